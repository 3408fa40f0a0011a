// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain: the one main window: its controls, which read what the user chose and hand it to
// the port's session, and show the session's state.
#pragma once

#include "AnsiColours.h"
#include "CommandHistory.h"
#include "ControlLines.h"
#include "PortSession.h"
#include "ReceiveMemo.h"
#include "ReceivePane.h"
#include "ReceiveStream.h"
#include "SendSource.h"
#include "SessionListener.h"
#include "SessionLog.h"
#include "TerminalPane.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

class ConfigurationStore;
class ConfigurationWrites;
class FindBar;
struct FileSending;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TTabControl;
class UpperCaseLineEdit;

// Where the window finds its files, and whether its session's passes run by themselves.
struct WindowOptions {
    QString exeFolder; // stands in for the executable's folder; empty: the real one
    // The port's reader and the session's timers run the passes; unit tests run them
    // themselves (PortSession::Pass), and a pass then reads the line itself.
    bool passesRunThemselves = true;
};

// The caption languages, by the codes Pellum.cfg stores under "Language".
enum Language : int32_t { Chinese = 1, English = 2 };

class TfrmMain : public QMainWindow, private SessionListener {
    Q_OBJECT

  public:
    // Builds the window and reads the settings; with `options.passesRunThemselves` the port's
    // session runs from here on. Tools and tests find every control by its object name
    // (MainNames.cpp).
    explicit TfrmMain(const WindowOptions& options = {});
    // Ends what is still on its way (a file, the logs) and writes the settings.
    ~TfrmMain() override;
    // The port's session: the port, its passes, counters, lines and sender.
    PortSession& Session() { return *session; }
    // The receive pane the session's stream shows in.
    ReceivePane& Pane() { return *pane; }
    // A change of the settings is written this long after the last one (on the pool).
    static constexpr int kSaveDelayMs = 1000;
    // A rate typed while ON takes effect once the typing has paused this long.
    static constexpr int kRateTypingPauseMs = 500;

  signals:
    // The window was closed: its session has ended, everything read is shown and logged.
    void SessionEnded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // --- Window and life cycle: Main.cpp (design: MainDesign.cpp, object names:
    // MainNames.cpp, connections: MainBindings.cpp) ---
    void FormCreate();
    void FormDestroy();
    void FormCloseQuery(bool& canClose);
    bool closing = false; // set by a close: the session ends with it
    TComPort& Port() { return session->Port(); }
    const TComPort& Port() const { return session->Port(); }
    // The window repaints at most once per frame of the receive pane: while data streams in,
    // painting at every pass of the session would cost far more than showing the data.
    static constexpr int kRepaintIntervalMs = ReceivePane::kFlushIntervalMs;

    // --- Menu: Captions.cpp (languages), AboutBox.cpp (help) ---
    QMenuBar* menuLanguage;          // the window's menu bar
    QMenu* Language1;                // "Language" menu
    QAction* menuChinesesimple;      // simplified Chinese captions
    QAction* menuEnglish;            // English captions
    QMenu* Help1;                    // "Help" menu
    QAction* About1;                 // the About box
    Language languageCode = Chinese; // captions shown; stored as "Language"
    void menuChinesesimpleClick();
    void menuEnglishClick();
    void About1Click();

    // --- Session log, arrival times, find and save: SessionRecord.cpp, PaneTools.cpp ---
    QMenu* menuLog;            // "Log" menu, between "Language" and "Help"
    QAction* menuStartLog;     // asks for a file and starts logging (Ctrl+L)
    QAction* menuStopLog;      // stops logging; says where the log goes
    QLabel* labelLogging;      // the mark over the pane's ruler while a log runs
    QAction* menuArrivalTimes; // pane context menu: each line led by its arrival time
    QAction* menuAnsiColours;  // pane context menu: SGR colours shown, other CSI left out
    QAction* menuHexWithText;  // pane context menu: hex rows of 16 with their text beside
    QAction* menuLineEndsOnly; // pane context menu: text lines end at the board's line ends only
    QAction* menuRowsAtPause;  // pane context menu: a hex row begins after a pause
    QAction* menuShowSent;     // pane context menu: sent commands among the received lines
    QAction*
        menuTerminalView;  // pane context menu: the pane as a terminal whose keys go to the board
    QAction* menuSavePane; // pane context menu: what copying all would give, to a file
    QAction* menuFind;     // Ctrl+F: the find box over the pane
    FindBar* findBar;      // the find box
    FindBar* termFindBar;  // the find box of the terminal view
    QString logFolder;     // where the last log or saved pane went; kept in Pellum.cfg
    std::unique_ptr<SessionLog> sessionLog; // the text log, while one runs
    std::unique_ptr<SessionLog> rawLog;     // the raw log, while one runs (both may at once)
    bool logBehindSaid = false; // the text log fell behind its file, and the box said so
    bool rawBehindSaid = false; // the same for the raw log
    void menuStartLogClick();
    // A new log on the file the user chose; a running one of its kind (text or raw) ends only
    // if the new one starts, and one of the other kind goes on.
    void StartLogTo(const QString& path);
    void menuStopLogClick();
    // Ends both logs (their last text written); the window shows that no log runs. A closing
    // window notes the port's OFF first, and a failure goes to stderr, not into a box.
    void StopLogging(bool windowClosing = false);
    void StopLog(std::unique_ptr<SessionLog>& log, bool windowClosing = false);
    // The menu, the mark over the ruler and the flush timer as the logs stand.
    void ShowLogging();
    // How long starting a log waits for its file to be made, and ending it for its writer:
    // a file on a disk is done within it.
    static constexpr std::chrono::milliseconds kLogStartWait{200};
    static constexpr std::chrono::milliseconds kLogStopWait{200};
    static constexpr std::chrono::milliseconds kLogCloseWait{2000};
    // How long Save as waits for its file: a disk is done within it.
    static constexpr std::chrono::milliseconds kSaveWait{200};
    // Once a second: hands the log's text to its writer, and stops the log if it failed.
    void LogTick();
    void menuArrivalTimesClick();
    void menuAnsiColoursClick();
    void menuSavePaneClick();
    void SavePaneTo(const QString& path);
    void menuFindClick();
    // The pane's context menu: the standard one with the items above.
    void ShowPaneMenu(const QPoint& where);
    // The pane's font size (PaneTools.cpp): window shortcuts, Ctrl+wheel over the pane
    // (ReceiveMemo), kept in Pellum.cfg.
    QAction* menuFontLarger;                 // Ctrl+plus or Ctrl+=: a pixel larger
    QAction* menuFontSmaller;                // Ctrl+minus: a pixel smaller
    QAction* menuFontReset;                  // Ctrl+0: the design's size
    static constexpr int kPaneFontSize = 12; // the design's size, in pixels
    // The rulers number the design's grid: they stand beside the pane only at its size.
    void PaneFontSizeChanged(int pixels);
    // The port's settings as the log names them.
    QString DescribePort() const;
    // A text log notes a port failure once ("ERROR Com1 Input/output error"), not at each
    // pass that meets it again; a switch ON or OFF lets the next one be noted.
    void LogPortFailure(const SystemFailure& failure);
    QString loggedFailure; // the failure noted last

    // --- Sending a file: FileSend.cpp (reader: FileReader.cpp, progress: SendProgress.cpp) ---
    QAction* menuSendFile; // Log menu: asks for a file and sends its bytes as they are
    QString sendFolder;    // where the last file sent came from
    std::unique_ptr<FileSending> fileSend; // the file on its way; null while none goes
    // Why a file's send ended before its last byte went, or that it went whole.
    enum class SendEnd {
        Whole,
        Cancelled,
        SwitchedOff,
        Reopened,
        WindowClosed,
        PortFailed,
        FileFault
    };
    void menuSendFileClick();
    // Starts sending the file at `path` while the port is ON and no other file goes.
    void StartFileSend(const QString& path);
    // What each pass does for a file on its way: the next piece once the port can send
    // (`portReady`), the progress, and the end. True when it wrote a piece.
    bool SendFilePass(bool portReady);
    // Ends the send: the reader stops, the progress closes, the log notes an early end, and a
    // fault the user did not ask for is said in one box.
    void EndFileSend(SendEnd why, const QString& reason = QString());
    // Greyed while the port is OFF and while a file goes.
    void UpdateSendFileItem();

    // --- Port settings row: PortControlPanel.cpp ---
    QComboBox* cboComN;    // port: "Com1" to "Com256", present devices in bold
    QComboBox* cboRate;    // baud rate, editable
    QComboBox* cboN;       // data bits, editable
    QComboBox* cboStop;    // stop bits, editable
    QComboBox* cboEven;    // parity, editable
    QCheckBox* checkDTR;   // DTR raised while ON when ticked (LineControls.cpp)
    QCheckBox* chectRTS;   // RTS raised while ON when ticked (LineControls.cpp)
    QPushButton* cmdCom;   // the ON/OFF toggle
    bool portOpen = false; // what the toggle shows: ON
    // Entries of the port lists.
    static constexpr int kPortNames = 256;
    void FillPortLists();
    // In both port lists: bold for each entry whose device is there now, and a tooltip
    // naming the device.
    void MarkPresentDevices();
    // The port list's tooltip: the device of the chosen entry, looked up now.
    void ShowChosenDevice();
    void cmdComClick();
    // Switches the port on with the row's settings (OFF again if that fails), or off.
    void SwitchPort(bool on);
    // Any change of a box of the row while ON: reopen with the new settings.
    void PortSettingChange();
    QTimer* rateTyping = nullptr; // runs while a typed rate waits for the pause

    // --- A board that comes back: ReopenPort.cpp (an item of cmdCom's context menu) ---
    QAction* ReopenWhenBack1;       // "Reopen when it comes back"; kept as [LINES] ReopenWhenBack
    QTimer reopenCheck;             // every kReopenCheckMs while the board is away
    bool waitingForBoard = false;   // ON, with the port closed until its device or server is back
    bool lookingForBoard = false;   // a close or an open for it: its failure shows nothing
    bool serverLookRunning = false; // a server is being asked on a thread of the pool
    uint64_t serverLook = 0;        // the number of the server look asked for last
    int64_t lastReopenMs = 0;       // MonotonicMsTime of the last loss or reopen attempt
    std::string openedPath;         // what the COM name led to at the last open
    std::string lostPath;           // what it led to when the port was lost: only that is reopened
    int lostComIndex = -1; // the COM name lost; another one chosen while waiting is looked for
    static constexpr int kReopenCheckMs = 500;
    static constexpr int64_t kReopenIntervalMs = 1000;
    static constexpr int64_t kLongestReopenMs = 60000;
    int64_t reopenIntervalMs = kReopenIntervalMs; // longer after an attempt that took long
    // A failure met at a pass while ON, with ReopenWhenBack1 ticked: the port closes, the pane
    // and the log say so, and the window waits for the board. False when it does not apply:
    // the failure is shown as always.
    bool BoardLost(const SystemFailure& failure);
    void LookForBoard();
    void TryReopen();
    void StopWaitingForBoard();
    // A line of the pane and of a text log that says what happened to the port.
    // `afterWhatWasRead`: everything read until now is shown first (not for a port just opened,
    // whose board's first words come after the line).
    void ShowPortEvent(const QString& text, bool afterWhatWasRead = true);
    // The toggle's colour and tooltip as the port stands: ON, OFF, or waiting for its board.
    void ShowPortToggle();
    // Opens the chosen port with the settings of the row: a device at once (Opened, or Failed
    // reported), a network port on a thread of its own (Pending: PortOpenEnded comes on the
    // window's thread when it is done). `purgeInput` false: a board that came back keeps what
    // it said first.
    TComPort::OpenStart OpenChosenPort(bool purgeInput = true);
    // What waits for a pending open: a switch ON (after a reopen of a port that was ON, with
    // what its close dropped unsent) or a reopen attempt for a board that went away.
    struct OpenUnderWay {
        bool reopen = false;
        bool wasOpen = false;
        QString unsent;
        int64_t startMs = 0; // MonotonicMsTime of the attempt's start
    };
    std::optional<OpenUnderWay> openUnderWay;
    // A session the log has an ON line for: ON, and not a first switch-on still under way.
    bool SessionIsOn() const {
        return portOpen && !(openUnderWay && !openUnderWay->reopen && !openUnderWay->wasOpen);
    }
    void PortOpenEnded();
    void SwitchedOn(bool opened, bool wasOpen, const QString& unsent);
    void ReopenEnded(bool opened, int64_t startMs);
    void LogOff(const QString& unsent);
    // After a close: what it dropped unsent leaves the Send counter (and a file's count), and
    // the log's next line says how much it was.
    QString TakeBackUnsent();

    // --- Control lines: LineControls.cpp (the boxes above, their menus and the toggle's) ---
    QMenu* menuDTR;      // context menu of checkDTR
    QAction* PulseDTR1;  // "Pulse for 100 ms": DTR dropped, then raised again
    QMenu* menuRTS;      // context menu of chectRTS
    QAction* PulseRTS1;  // the same for RTS
    QMenu* menuCom;      // context menu of cmdCom
    QAction* SendBreak1; // "Send break": a break of kBreakMs
    static constexpr int kPulseMs = 100;
    static constexpr int kBreakMs = 250;
    // A box ticked or cleared: the lines as the boxes say, at once while ON.
    void LineBoxClick();
    void PulseLine(ControlLine line);
    void SendBreak();
    // Ends a pulse or break still running, as the port switches off or opens anew.
    void EndLinePulses();
    // A line change the network server refused after it was asked: the box shows the line.
    void LineChangeRefused(const RefusedChange& change);
    // The menu items greyed where they cannot act, and the boxes' tooltips.
    void UpdateLineControls();
    // The lines as the boxes say.
    ControlLines BoxLines() const;
    // Whether the chosen port has lines to drive: a tcp:// entry has none.
    bool ChosenPortHasLines() const;

    // --- Receive pane and its controls: ReceiveDisplay.cpp (the pane: ReceivePane.cpp) ---
    ReceiveMemo* mem;      // the receive pane
    ReceiveMemo* termMemo; // the terminal view's pane, in the place of the receive pane and rulers
    QPlainTextEdit* Memo2; // column ruler over the pane: "00" then "01" to "32"
    QPlainTextEdit* Memo1; // row ruler beside the pane: "01" to "18"
    QPushButton* btnClear; // empties the pane
    QCheckBox* checkAsc;   // show received bytes as text, not hex pairs
    QCheckBox* checkN;     // "/R": a line break before each '/' (text only)
    void btnClearClick();
    // Forgets the start of a character still waiting for its rest.
    void DropHeldBytes();
    // Shows the start of a character still waiting for its rest as it stands, where it came;
    // `final`: its rest can no longer complete it (the view changes).
    void ShowHeldCharacter(bool final);
    void checkNClick();
    void checkAscClick();

    // --- "Hex with text beside": HexRowsView.cpp (the rows: HexRows.cpp) ---
    void menuHexWithTextClick();
    // The hex rows on or off as the menu item and the view box say, the item greyed in the text
    // view. Each start of the rows is offset 0.
    void FollowHexRowsChoice();
    // What comes next begins the rows again at offset 0, on a line of its own; a partial row
    // shown stays as it stands.
    void RestartHexRows();

    // --- Command list and its entry fields: CommandList.cpp ---
    QTreeWidget* lstvCmd;      // the stored commands: project, command, comment
    QLineEdit* edtPrj;         // the entry's project name
    UpperCaseLineEdit* edtCmd; // the command, hex pairs or text
    QLineEdit* edtTxt;         // the entry's comment
    QPushButton* btnAdd;       // append the fields as a new entry
    QPushButton* btnInsert;    // insert them before the selected entry
    QPushButton* btnReplace;   // overwrite the selected entry
    QPushButton* btnDel;       // delete the selected entry
    // An entry's command item holds under this role whether it is text (else hex pairs).
    static constexpr int kEntryIsText = Qt::UserRole + 1;
    // ... whether the check is added (a bool), and a text command's LineEnd (an int); an entry
    // stored before these were kept holds neither, and leaves the boxes as they are.
    static constexpr int kEntryCheck = Qt::UserRole + 2;
    static constexpr int kEntryLineEnd = Qt::UserRole + 3;
    bool loadingFirstEntry = false; // the start's load of the first entry: modes as kept
    void lstvCmdDblClick();
    void lstvCmdSelectItem(QTreeWidgetItem* item, bool selected);
    void btnAddClick();
    void btnInsertClick();
    void btnReplaceClick();
    void btnDelClick();
    void edtCmdKeyPress(QChar& key);
    // Up and Down in the command field: the commands sent, kept as [HISTORY] in Pellum.cfg.
    CommandHistory commandHistory;
    void RecallCommand(bool older);

    // --- Send controls: SendControls.cpp ---
    QPushButton* btnSend; // sends the command field
    QCheckBox* checkEcc;  // add the chosen check (XOR byte by default)
    QCheckBox* checkSasc; // the command is text, not hex pairs
    QLineEdit* Edit1;     // yellow field beside the command (decoration)
    void btnSendClick();
    // Sends the command field as the boxes say and counts what went: nothing for a command
    // that is not valid, 0 when the port did not take it (its failure is reported).
    std::optional<int32_t> SendCommand();
    // What the box says of a command SendCommand refused: "命令串无效", then in the caption
    // language what is wrong with the field (which character is not a hex digit) and what to do.
    QString RefusedCommandText() const;
    // What a command sent as text ends with; chosen in checkSasc's context menu.
    enum class LineEnd : int32_t { None = 0, Cr = 1, Lf = 2, CrLf = 3 };
    LineEnd textLineEnd = LineEnd::None;
    QMenu* menuLineEnd;   // context menu of checkSasc
    QAction* LineEnd1[4]; // one item per LineEnd, the chosen one checked
    void SetTextLineEnd(LineEnd end);
    // The check the ECC box adds; chosen in its context menu.
    CheckKind checkKind = CheckKind::Xor;
    QMenu* menuCheckKind;             // context menu of checkEcc
    QAction* CheckKind1[kCheckKinds]; // one item per CheckKind, the chosen one checked
    void SetCheckKind(CheckKind kind);

    // --- Repeated send: RepeatSend.cpp (btnSend's context menu) ---
    QMenu* menuSend;              // context menu of btnSend
    QAction* RepeatEvery1;        // "Repeat every…": asks for a period and starts repeating
    QTimer repeatTimer;           // the period, from the last send
    qint64 repeatPeriodMs = 1000; // the period asked for last
    int repeatCount = 0;          // sends that went since the repeat started (shown in Edit1)
    bool repeating = false;
    bool repeatDue = false; // the period is over: the send waits for the line to take it
    void RepeatEvery1Click();
    void StartRepeat(qint64 periodMs);
    void StopRepeat();
    void RepeatPeriodEnded();
    void SendRepeated();
    // The count, and the button's tooltip, as the repeat stands (also its captions).
    void ShowRepeatState();

    // --- Counters: Counters.cpp ---
    QGroupBox* groupS;   // frame of the sent count
    QLabel* labelSend;   // bytes sent
    QGroupBox* groupR;   // frame of the received count
    QLabel* labelRev;    // bytes received
    QPushButton* cmdCls; // resets both counts
    void cmdClsClick();

    // --- The "AVR IAP" tab: kept in the configuration file only (MainDesign.cpp) ---
    TTabControl* tabMenu;    // the tabs "AVR IAP" and "Other"
    QGroupBox* groupAvr1;    // chip
    QComboBox* cboAvr;       // chip type
    QComboBox* cboAvrinbps;  // the chip's update baud rate
    QGroupBox* groupAvr2;    // the port that sends the update command
    QComboBox* cboAvrcom;    // its port
    QLabel* labelA;          // caption of the port
    QComboBox* cboAvrbps;    // its baud rate
    QLabel* labelB;          // caption of the baud rate
    QComboBox* cboAvrbits;   // its data bits
    QLabel* labelC;          // caption of the data bits
    QComboBox* cboAvrstop;   // its stop bits
    QLabel* Label5;          // empty label of the design
    QLabel* labelD;          // caption of the stop bits
    QComboBox* cboAvreven;   // its parity
    QLabel* labelE;          // caption of the parity
    QGroupBox* groupAvr3;    // reload
    QCheckBox* checkAvr;     // reload the program after the update
    QGroupBox* groupAvr4;    // the update command
    QLineEdit* edtAvrcmd;    // the command, hex pairs
    QPushButton* cmdAvrsend; // sends it (no behaviour)

    // --- Pellum.cfg onto the controls and back: Configuration.cpp ---
    // Reading returns the stored command count.
    int32_t ReadConfiguration();
    // At the close, on the window's thread: the session has ended.
    void WriteConfiguration();
    QString ConfigurationPath() const;
    // What the file is to hold, read from the controls; no disk is asked.
    ConfigurationWrites CollectConfiguration() const;
    // --- ... and soon after each change: ConfigurationAutosave.cpp ---
    void WatchConfiguration();
    void ConfigurationChanged();
    void SaveConfigurationAside();
    void ConfigurationSaved(bool stored, const QString& failure);
    QTimer saveLater;
    std::unique_ptr<ConfigurationWrites> savedConfiguration; // handed to the file last
    std::shared_ptr<ConfigurationStore> configurationStore;
    uint64_t configurationGeneration = 0;
    bool saveRunning = false;
    bool saveAgain = false;
    bool saveFailureShown = false;

    void BuildDesign();
    // An enlarged window gives its room to the pane, the list and the fields beside them.
    struct GrowingControl {
        enum class Grows { Right, Wide, Tall, WideAndTall };
        QWidget* widget;
        QRect base; // where it stands at the default size
        Grows grows;
    };
    std::vector<GrowingControl> growing;
    static constexpr QSize kDefaultClientSize{897, 495};
    static QString ColumnRulerText(int columns);
    static QString RowRulerText(int rows);
    void NoteHowControlsGrow();
    void FitControlsTo(const QSize& client);
    // The window's inside, as it is kept in the settings.
    QSize ClientSize() const;
    void RestoreClientSize(const QSize& stored, bool maximized);
    // What the file is to keep: the size the user left, or the file's own while untouched.
    QSize ClientSizeToKeep() const;
    QSize keptClientSize = kDefaultClientSize;     // as the file had it
    QSize restoredClientSize = kDefaultClientSize; // what the window took of it
    void BuildContextMenus();
    void NameControls();
    void BindHandlers();
    void ApplyCaptions(Language language);
    // The log menu, the pane's tools and the find box, in the caption language.
    void ApplySessionCaptions(Language language);
    // Screen-reader names of the controls without a caption (AccessibleNames.cpp).
    void ApplyAccessibleNames(Language language);
    // A counter label sizes itself to its text; a screen reader reads the count with what it
    // counts.
    void ShowCount(QLabel* label, int32_t count);
    void SpeakCount(QLabel* label);
    // The selected entry of the command list, or null.
    QTreeWidgetItem* SelectedEntry() const;
    // The entry fields, trimmed, written into `item`.
    void FillEntry(QTreeWidgetItem* item) const;

    QString exeFolder;                    // the executable's folder (or the test's stand-in)
    QString settingsFolder;               // where Pellum.cfg and ports/ live
    bool configurationUnreadable = false; // Pellum.cfg is there but could not be read
    std::unique_ptr<ReceivePane> pane;
    // --- The terminal view: TerminalView.cpp (the screen: TerminalPane.cpp) ---
    std::unique_ptr<TerminalPane> terminal; // while the view is chosen
    bool TerminalViewOn() const { return bool(terminal); }
    // The pane in view, and its find box: the receive pane, or the terminal's.
    ReceiveMemo* ShownPane() const { return terminal ? termMemo : mem; }
    FindBar* ShownFindBar() const { return terminal ? termFindBar : findBar; }
    void FollowTerminalChoice();
    // What Return sends in the terminal view: CR, or the chosen text line end.
    QByteArray TerminalReturnBytes() const;
    std::unique_ptr<PortSession> session; // its stream shows in the pane
    // The view the boxes choose, handed to the session at each change.
    ReceiveView ChosenView() const;
    void ChosenViewChanged();
    // What the session tells the window (SessionListener).
    void Failed(const SystemFailure& failure) override;
    void LineRefused(const RefusedChange& change) override;
    void ReadHere(const uint8_t* bytes, uint32_t count) override;
    void ReceivedCounted() override;
    void CommandSent(const uint8_t* bytes, uint32_t count) override;
    void SenderLooked() override;
    void LinesSettled() override;
    void PassFailed(std::exception_ptr error) override;
    // A file on its way, then a due repeat: what sends through the session before commands.
    struct WindowSource : SendSource {
        std::function<bool(bool)> step;
        std::function<bool()> holds; // none: never holds the line
        bool Step(bool lineFree) override { return step(lineFree); }
        bool HoldsLine() const override { return holds && holds(); }
    };
    WindowSource fileSource, repeatSource;
    // The session ends with the window: nothing is read any more, and what was is shown.
    void EndSession();
    // Text from now on in the pane's own look; the filter forgets what it held.
    void EndColours();
    QElapsedTimer sinceRepaint;
    QTimer countRefresh;       // shows the received count in labelRev once a frame while bytes come
    QTimer* logTick = nullptr; // hands the log's text to its writer once a second
    // Everything read until now, given to the pane (for its next frame) and to the log at
    // once: what the window does next (a command's log line, a failure, OFF) comes after it.
    void ShowEverythingRead() { session->ShowEverythingRead(); }
    QTimer repaintLater;           // a repaint held back to kRepaintIntervalMs
    bool paneFrameWaiting = false; // the pane showed a frame that is not on screen yet
};
