// TfrmMain: the one main window, its controls, its life cycle and the loop that polls the port.
#pragma once

#include "ComPort.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>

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
class ReceivePane;
class TTabControl;
class UpperCaseLineEdit;

// Where the window finds its files, and whether it starts polling by itself.
struct WindowOptions {
    QString exeFolder;            // folder of Pellum.cfg and ports/; empty: the executable's
    bool startReceiveLoop = true; // unit tests run the passes themselves
};

class TfrmMain : public QMainWindow {
    Q_OBJECT

  public:
    explicit TfrmMain(const WindowOptions& options = {});
    ~TfrmMain() override;

    QTreeWidget* lstvCmd;
    QComboBox* cboRate;
    QComboBox* cboComN;
    UpperCaseLineEdit* edtCmd;
    QLineEdit* edtTxt;
    QPlainTextEdit* mem;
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
    QPushButton* cmdCom;
    QLineEdit* edtPrj;
    QPushButton* btnInsert;

    bool closing = false;
    uint64_t lastRxTime = 0;
    TComPort port;

    // Life cycle and loop.
    void FormCreate();
    void FormDestroy();
    void FormCloseQuery(bool& canClose);
    void ReceiveLoop();
    void ReceivePass();

    // Captions.
    void menuChinesesimpleClick();
    void menuEnglishClick();

    // Receive display.
    void ShowReceived(const uint8_t* bytes, uint32_t count);
    void checkNClick();
    void checkAscClick();

    // Port control panel.
    void FillPortLists();
    void cmdComClick();
    void cboComNChange();
    void cboRateChange();
    void cboNChange();
    void cboStopChange();

    // Command list and send controls.
    void lstvCmdDblClick();
    void lstvCmdSelectItem(QTreeWidgetItem* item, bool selected);
    void btnAddClick();
    void btnInsertClick();
    void btnReplaceClick();
    void btnDelClick();
    void edtCmdKeyPress(QChar& key);
    void btnSendClick();
    void btnClearClick();
    void cmdClsClick();
    void About1Click();

    // Configuration file: reading returns the stored command count.
    int32_t ReadConfiguration();
    void WriteConfiguration();
    QString ConfigurationPath() const;

    // The window repaints at most this often: while data streams in, painting at every pass
    // of the receive loop would cost far more than showing the data.
    static constexpr int kRepaintIntervalMs = 50;

    ReceivePane& Pane() { return *pane; }

  signals:
    // The receive loop has returned after the window was closed.
    void ReceiveLoopEnded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void BuildDesign();
    void NameControls();
    void BindHandlers();
    void ApplyCaptions(int table);
    // A counter label sizes itself to its text.
    static void ShowCount(QLabel* label, int32_t count);
    void ReopenIfOn();

    QString exeFolder;
    std::unique_ptr<ReceivePane> pane;
    QByteArray partialCharacter; // received text's last bytes, waiting for the rest
    QElapsedTimer sinceRepaint;
    bool repaintDue = false;
};

// Program-wide state shared by the handlers.
extern TfrmMain* frmMain;
extern int32_t rxTotal;
extern int32_t txTotal;
extern bool portOpen;
extern int32_t languageCode;
