// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a test sees it: its controls, found by the object names the window gives
// them; its port's session; and the window's state as its controls show it.
#pragma once

#include "FindBar.h"
#include "ListView.h"
#include "Main.h"
#include "SendProgress.h"
#include "SessionLog.h"
#include "TabControl.h"
#include "UpperCaseLineEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

struct WindowUnderTest {
    explicit WindowUnderTest(TfrmMain& window);
    TfrmMain& window;

    // --- The controls, by their object names ---
    QTreeWidget* lstvCmd;
    QComboBox* cboRate;
    QComboBox* cboComN;
    UpperCaseLineEdit* edtCmd;
    QLineEdit* edtTxt;
    ReceiveMemo* mem;
    QPushButton* btnSend;
    QPushButton* btnAdd;
    QPushButton* btnReplace;
    QPushButton* btnDel;
    QPushButton* btnClear;
    QMenuBar* menuLanguage;
    QMenu* Language1;
    QAction* menuChinesesimple;
    QAction* menuEnglish;
    TTabControl* tabMenu;
    QGroupBox* groupAvr1;
    QComboBox* cboAvr;
    QGroupBox* groupAvr2;
    QComboBox* cboAvrcom;
    QLabel* labelA;
    QComboBox* cboAvrbps;
    QLabel* labelB;
    QGroupBox* groupAvr3;
    QCheckBox* checkAvr;
    QGroupBox* groupAvr4;
    QComboBox* cboAvrbits;
    QLabel* labelC;
    QComboBox* cboAvreven;
    QLabel* Label5;
    QLabel* labelE;
    QComboBox* cboAvrstop;
    QLabel* labelD;
    QLineEdit* edtAvrcmd;
    QPushButton* cmdAvrsend;
    QComboBox* cboAvrinbps;
    QLineEdit* Edit1;
    QCheckBox* checkEcc;
    QCheckBox* checkAsc;
    QCheckBox* checkN;
    QGroupBox* groupR;
    QGroupBox* groupS;
    QLabel* labelSend;
    QLabel* labelRev;
    QPushButton* cmdCls;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QCheckBox* checkSasc;
    QComboBox* cboN;
    QComboBox* cboStop;
    QComboBox* cboEven;
    QCheckBox* checkDTR;
    QCheckBox* chectRTS;
    QMenu* Help1;
    QAction* About1;
    QMenu* menuLog;
    QAction* menuStartLog;
    QAction* menuStopLog;
    QAction* menuSendFile;
    QLabel* labelLogging;
    QAction* menuArrivalTimes;
    QAction* menuAnsiColours;
    QAction* menuHexWithText;
    QAction* menuLineEndsOnly;
    QAction* menuRowsAtPause;
    QAction* menuShowSent;
    QAction* menuTerminalView;
    ReceiveMemo* termMemo;
    FindBar* termFindBar;
    QAction* menuSavePane;
    QAction* menuFind;
    QAction* menuFontLarger;
    QAction* menuFontSmaller;
    QAction* menuFontReset;
    FindBar* findBar;
    QPushButton* cmdCom;
    QLineEdit* edtPrj;
    QPushButton* btnInsert;
    QMenu* menuDTR;
    QAction* PulseDTR1;
    QMenu* menuRTS;
    QAction* PulseRTS1;
    QMenu* menuCom;
    QAction* SendBreak1;
    QAction* ReopenWhenBack1;
    QMenu* menuLineEnd;
    QMenu* menuSend;
    QAction* RepeatEvery1;
    QMenu* menuCheckKind;
    QAction* LineEnd1[4];             // "LineEnd0" to "LineEnd3": the text command's line ends
    QAction* CheckKind1[kCheckKinds]; // "CheckKind0" on: the checks

    // --- The port's session ---
    PortSession& Session() const { return window.Session(); }
    TComPort& Port() const { return window.Session().Port(); }
    ReceivePane& Pane() const { return window.Pane(); }
    const ReceiveStream& Stream() const { return window.Session().Stream(); }

    // Start logging…, the file dialog answered with `path`.
    void StartLogTo(const QString& path) const;
    void StopLogging() const { menuStopLog->trigger(); }
    // Repeat every…, its box answered with `period` ("10 ms"); whether the box took it.
    bool StartRepeat(const QString& period) const;
    // A double click on the command list (or Return on it), as its view reports one.
    void DoubleClickEntry() const { emit static_cast<TListView*>(lstvCmd)->DoubleClicked(); }

    // --- The window's state, as its controls show it ---
    // The toggle says ON (also while the port opens, or waits for its board).
    bool SwitchedOn() const { return cmdCom->text() == QLatin1String("ON"); }
    // ON and greyed: the port waits for its board to come back (the toggle's tooltip says so).
    bool WaitingForBoard() const;
    // A log runs (text or raw): Stop logging can be chosen.
    bool Logging() const { return menuStopLog->isEnabled(); }
    // A text log, or a raw log, runs to `path` (Stop logging says where each goes).
    bool LoggingTo(const QString& path) const {
        return Logging() && menuStopLog->text().contains(path);
    }
    // A command repeats: the yellow field shows how often it went.
    bool Repeating() const { return !Edit1->text().isEmpty(); }
    int RepeatCount() const { return Edit1->text().toInt(); }
    // The captions are English (Send says so).
    bool English() const { return btnSend->text() == QLatin1String("Send"); }
    // The chosen line end of a text command, and the chosen check, by their items' order.
    int LineEndChosen() const;
    int CheckKindChosen() const;
    // The file a text log, or a raw log, goes to, as Stop logging names it; empty: none runs.
    QString LogPath(SessionLog::Kind kind) const;
    bool TextLogging() const { return !LogPath(SessionLog::Kind::Text).isEmpty(); }
    bool RawLogging() const { return !LogPath(SessionLog::Kind::Raw).isEmpty(); }
    // The logs' once-a-second hand-over to their writers, now: their timer fires.
    void LogTick() const;
    // A file is on its way: its progress window, while it is open; null otherwise.
    SendProgress* Progress() const;
    bool SendingFile() const { return Progress() != nullptr; }

    // --- The window as any widget ---
    void show() const { window.show(); }
    bool close() const { return window.close(); }
    void resize(const QSize& size) const { window.resize(size); }
    void resize(int w, int h) const { window.resize(w, h); }
    void move(const QPoint& to) const { window.move(to); }
    void move(int x, int y) const { window.move(x, y); }
    void activateWindow() const { window.activateWindow(); }
    void repaint() const { window.repaint(); }
    QSize size() const { return window.size(); }
    QSize minimumSize() const { return window.minimumSize(); }
    QPoint pos() const { return window.pos(); }
    QRect geometry() const { return window.geometry(); }
    QRect frameGeometry() const { return window.frameGeometry(); }
    QRect rect() const { return window.rect(); }
    int height() const { return window.height(); }
    int width() const { return window.width(); }
    int minimumWidth() const { return window.minimumWidth(); }
    int minimumHeight() const { return window.minimumHeight(); }
    bool isVisible() const { return window.isVisible(); }
    QString windowTitle() const { return window.windowTitle(); }
    Qt::WindowFlags windowFlags() const { return window.windowFlags(); }
    WId winId() const { return window.winId(); }
    QWidget* centralWidget() const { return window.centralWidget(); }
    template <typename T> T findChild(const QString& name = QString()) const {
        return window.findChild<T>(name);
    }
    template <typename T> QList<T> findChildren(const QString& name = QString()) const {
        return window.findChildren<T>(name);
    }
};
