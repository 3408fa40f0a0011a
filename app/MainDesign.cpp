// SPDX-License-Identifier: GPL-3.0-or-later
// The window's design: every control with its place, size, initial content, colours and fonts.
#include "Main.h"

#include "FindBar.h"

#include "ListView.h"
#include "Palette.h"
#include "PortList.h"
#include "ReceiveMemo.h"
#include "TabControl.h"
#include "UpperCaseLineEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTreeWidget>
#include <functional>
#include <limits>

namespace {

// Builds the main window in code at fixed pixel positions: BuildDesign creates the controls on one
// client widget and gives them their starting texts, colours and fonts. The helpers in the unnamed
// namespace make or dress a widget, and several hand the pointer back, so that creating, placing
// and storing a control fit in one expression. BuildContextMenus runs in the middle of
// BuildDesign, once the controls it touches exist. Resizes of the client reach FitControlsTo only
// through a callback set in the last step, after everything is placed. The serial setting lists
// serve both the port row and the AVR tab.
const QStringList kRates = {"55",    "75",    "100",   "110",   "134",   "150",  "300",
                            "600",   "1200",  "2400",  "4800",  "7200",  "9600", "14400",
                            "19200", "38400", "56000", "57600", "115200"};
// BuildDesign picks the port row's starting entries by position in these lists: 12 is "9600" in
// kRates and 3 is "8" here. An entry inserted before one of those shifts it, and the index in
// BuildDesign has to follow.
const QStringList kDataBits = {"5", "6", "7", "8"};
const QStringList kStopBits = {"1", "1.5", "2"};
const QStringList kParities = {"None", "Odd", "Even", "Mark", "Space"};

const QColor kRed(255, 0, 0);
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kBlack(0, 0, 0);
// Windows' classic "inactive caption text", which Qt's palette has no role for.
const QColor kInactiveCaptionText(212, 208, 200);

// A CJK face whose ASCII glyphs are half-width, so the hex ruler lines up with the pane.
QFont windowFont() {
    // The style hint matters only where this family is not installed: Qt then looks for another
    // fixed-width face. The size is in pixels, not points, because the controls are also placed in
    // pixels and would not grow with a screen's point scaling.
    QFont font(QStringLiteral("WenQuanYi Zen Hei Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    return font;
}

// Each element of the list becomes one line, joined by newlines with none after the last. Adjacent
// literals without a comma stay on one line; the comma after "Serial Lines," outside the quotes is
// what starts the "default bps" line.
QString helpText() {
    const QString rule(94, QLatin1Char('-'));
    const QString step = QStringLiteral("    ");
    const QString detail = QStringLiteral("    \t");
    return QStringList{
        rule,
        QStringLiteral("AVR IAP说明：") + QString(12, QLatin1Char(' ')) +
            QStringLiteral("ECC = 0x7F ^ *******"),
        step + QStringLiteral("step 1:"),
        detail + QStringLiteral(
                     "选择相应的芯片型号  （波特率,根据串口线的长度选择合适的大小，默认57600）"),
        QStringLiteral("        Sel MCU Type(the bps should be set according to the length of "
                       "Serial Lines,"),
        QStringLiteral("        default bps is 57600)"),
        step + QStringLiteral("step 2:"),
        detail + QStringLiteral("设置发送升级命令的端口参数"),
        step + QStringLiteral("step 3:"),
        detail + QStringLiteral("是否自动重新加载程序，方便调试"),
        step + QStringLiteral("step 4:"),
        detail + QStringLiteral("发送升级命令（Hex）"),
        step + QStringLiteral("备注："),
        detail +
            QStringLiteral("如果升级端口与串口调试端口相同，则升级成功后，自动开启串口调试端口"),
        rule,
    }
        .join(QLatin1Char('\n'));
}

// Widgets draw their text with different palette roles: entry fields and lists use Text, labels
// WindowText and push buttons ButtonText. Setting the three together lets one helper serve every
// kind of control used here.
void setTextColour(QWidget* widget, const QColor& colour) {
    SetRoleColour(widget, {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}, colour);
}

// Text fields fill themselves with Base, while a plain label takes Window and by default paints no
// background at all. The auto-fill flag is what makes the colour show on the labels.
void setBackground(QWidget* widget, const QColor& colour) {
    SetRoleColour(widget, {QPalette::Base, QPalette::Window}, colour);
    widget->setAutoFillBackground(true);
}

// Coordinates are relative to the widget's parent, not to the window. groupAvr1 at (8, 40) inside
// tabMenu at (712, 8) starts at (720, 48) in the client, and cboAvr at (8, 24) inside that group
// at (728, 72). The template returns the pointer with its own type, so the result can be stored in
// a member of a derived class without a cast.
template <typename Widget> Widget* place(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The text argument counts only for an editable box. A selected value of -1 leaves no entry
// current, and the box then shows the text alone.
QComboBox* comboBox(QWidget* parent, bool editable, const QStringList& items, int selected,
                    const QString& text) {
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->addItems(items);
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr); // the text is exactly what the user typed
    }
    // Adding items to an empty box makes the first one current, so the wanted index is set after
    // them. Changing the index also rewrites the edit field, so the text has to be set last; with
    // -1 the field would otherwise end up empty.
    box->setCurrentIndex(selected);
    if (editable)
        box->setEditText(text);
    return box;
}

// A single-line field that holds a text of any length: a stored command may be far longer
// than the 32767 characters a line edit takes by default.
template <typename Edit> Edit* unlimited(Edit* edit) {
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QCheckBox* checkBox(QWidget* parent, const QString& caption) {
    return new QCheckBox(caption, parent);
}

// A pane of fixed decoration: disabled, never focused, red on the inactive caption colour.
// The window's inside: tells the window when its size changes.
class GrowingClient : public QWidget {
  public:
    using QWidget::QWidget;
    // Empty until BuildDesign assigns it as its last step. Resizes that come earlier find no
    // callback and are passed over by the check in resizeEvent.
    std::function<void(const QSize&)> resized;

  protected:
    // The base class handles the event first; the callback then gets the size the widget already
    // has.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (resized)
            resized(size());
    }
};

// Wrapping and both scroll bars are off so that the text keeps its columns and rows at fixed
// places: a wrapped line or a bar taking up room would shift the marks against the pane beside
// them. Being disabled and without focus, the ruler is passed over by the keyboard.
QPlainTextEdit* ruler(QWidget* parent, const QString& text) {
    auto* memo = new QPlainTextEdit(text, parent);
    memo->setEnabled(false);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same margin as the pane's: the ruler's columns stand over the pane's.
    memo->document()->setDocumentMargin(ReceiveMemo::kMargin);
    memo->setFrameShape(QFrame::NoFrame);
    setBackground(memo, kInactiveCaptionText);
    setTextColour(memo, kRed);
    return memo;
}

} // namespace

// Creates the menus and their actions without captions and sets the starting choices. It stores
// pointers in members and then uses the check boxes and cmdCom, so those must have been created
// before the call. The menus are children of the window, which deletes them.
void TfrmMain::BuildContextMenus() {
    // Opened by the right button or by the menu key on the focused control (captions:
    // Captions.cpp).
    menuDTR = new QMenu(this);
    PulseDTR1 = menuDTR->addAction(QString());
    menuRTS = new QMenu(this);
    PulseRTS1 = menuRTS->addAction(QString());
    menuCom = new QMenu(this);
    SendBreak1 = menuCom->addAction(QString());
    ReopenWhenBack1 = menuCom->addAction(QString());
    ReopenWhenBack1->setCheckable(true);
    menuLineEnd = new QMenu(this);
    // An action group is exclusive by default, so checking one line end unchecks the others. Its
    // parent is the menu, so the two go together.
    auto* lineEnds = new QActionGroup(menuLineEnd);
    // The loop variable is a reference to the array's pointer, so assigning to it fills LineEnd1
    // itself. The actions are created in array order, and the array is later indexed with the
    // LineEnd value, so menu order and enum order are tied together.
    for (QAction*& item : LineEnd1) {
        item = menuLineEnd->addAction(QString());
        item->setCheckable(true);
        lineEnds->addAction(item);
    }
    LineEnd1[int(LineEnd::None)]->setChecked(true);
    menuSend = new QMenu(this);
    RepeatEvery1 = menuSend->addAction(QString());
    menuCheckKind = new QMenu(this);
    auto* checkKinds = new QActionGroup(menuCheckKind);
    for (QAction*& item : CheckKind1) {
        item = menuCheckKind->addAction(QString());
        item->setCheckable(true);
        checkKinds->addAction(item);
    }
    // As with the line ends, the enum value is the index into the array. The group has no checked
    // action until this line gives it one.
    CheckKind1[int(CheckKind::Xor)]->setChecked(true);
    // With this policy a control opens no menu itself but emits customContextMenuRequested, and a
    // connected handler shows the menu. The casts give the list a single element type. btnSend is
    // not in the list because it is created only after this method has run; BuildDesign sets its
    // policy there.
    for (QWidget* control : {static_cast<QWidget*>(checkDTR), static_cast<QWidget*>(chectRTS),
                             static_cast<QWidget*>(cmdCom), static_cast<QWidget*>(checkSasc),
                             static_cast<QWidget*>(checkEcc)})
        control->setContextMenuPolicy(Qt::CustomContextMenu);
}

// Must run once, before anything uses the control members, since it is what fills them. The order
// inside matters too: parents come before children, and where controls overlap, the one created
// later lies on top.
void TfrmMain::BuildDesign() {
    // Comes before any control is created; children without a font of their own inherit this one,
    // and the pane's font is derived from it further down.
    setFont(windowFont());
    // CustomizeWindowHint switches off the default title bar hints, so the title, system menu and
    // three buttons have to be named one by one. A hint left out here is a button missing from the
    // frame.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    // The window may grow; its room goes to the pane (see WindowGrowth.cpp).
    auto* client = new GrowingClient(this);
    client->setMinimumSize(kDefaultClientSize);
    setCentralWidget(client);

    // Command list and entry fields.
    lstvCmd = place(new TListView(client), 8, 8, 617, 177);
    lstvCmd->setColumnCount(4);
    lstvCmd->setHeaderLabels(
        {QStringLiteral("项目"), QStringLiteral("命令串"), QStringLiteral("说明"), QString()});
    lstvCmd->setRootIsDecorated(false);
    lstvCmd->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstvCmd->setSelectionMode(QAbstractItemView::SingleSelection);
    lstvCmd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstvCmd->setSortingEnabled(false);
    lstvCmd->setUniformRowHeights(true);
    // Qt stretches the last column over the spare width by default. With that off, the fourth
    // column, whose header is empty, keeps the width it is given.
    lstvCmd->header()->setStretchLastSection(false);
    lstvCmd->header()->setSectionsMovable(false);
    {
        // Copies the active selection colours to the inactive group, so the selected command looks
        // the same when the window is not the active one.
        QPalette palette = lstvCmd->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        lstvCmd->setPalette(palette);
        setTextColour(lstvCmd, kBlack);
        // The member has a more general type than the object. The cast holds because lstvCmd was
        // created as a TListView above, and it would have to change if another class were put
        // there.
        static_cast<TListView*>(lstvCmd)->ShareClientWidth();
    }

    edtPrj = place(unlimited(new QLineEdit(QStringLiteral("Project"), client)), 8, 200, 89, 20);
    edtCmd = place(unlimited(new UpperCaseLineEdit(client)), 8, 224, 521, 20);
    edtCmd->setText(QStringLiteral("COMMAND"));
    edtTxt = place(unlimited(new QLineEdit(QStringLiteral("comments"), client)), 8, 248, 617, 20);
    Edit1 = place(new QLineEdit(client), 536, 224, 41, 20);
    Edit1->setEnabled(false);
    Edit1->setFocusPolicy(Qt::NoFocus);
    // It shows how many times a repeated command went, readable though greyed.
    Edit1->setAlignment(Qt::AlignRight);
    {
        // Edit1 is disabled, so Qt draws its text from the Disabled group, which is normally grey.
        // Only that group's text is changed here.
        QPalette palette = Edit1->palette();
        palette.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
        Edit1->setPalette(palette);
    }
    setBackground(Edit1, kYellow);
    checkEcc = place(checkBox(client, QStringLiteral("ECC")), 592, 224, 49, 17);
    checkSasc = place(checkBox(client, QStringLiteral("ASC")), 648, 224, 57, 17);

    // Port settings row.
    cboComN = place(new PortList(client), 128, 192, 65, 20);
    cboRate = place(comboBox(client, true, kRates, 12, QStringLiteral("9600")), 200, 192, 65, 20);
    cboN = place(comboBox(client, true, kDataBits, 3, QStringLiteral("8")), 272, 192, 41, 20);
    cboStop = place(comboBox(client, true, kStopBits, 0, QStringLiteral("1")), 320, 192, 41, 20);
    cboEven = place(comboBox(client, true, kParities, 0, QStringLiteral("None")), 368, 192, 57, 20);
    checkDTR = place(checkBox(client, QStringLiteral("DTR")), 432, 192, 41, 17);
    chectRTS = place(checkBox(client, QStringLiteral("RTS")), 432, 208, 41, 17);
    // A port opens with both lines raised; the boxes say so from the start.
    checkDTR->setChecked(true);
    chectRTS->setChecked(true);
    cmdCom = place(new QPushButton(QStringLiteral("OFF"), client), 480, 192, 49, 25);
    {
        QFont font(QStringLiteral("WenQuanYi Zen Hei"));
        font.setPixelSize(19);
        font.setBold(true);
        cmdCom->setFont(font);
        setTextColour(cmdCom, kRed);
    }
    // Has to stand after checkDTR, chectRTS, cmdCom, checkSasc and checkEcc are created, because
    // the call sets a policy on each of them.
    BuildContextMenus();

    // Receive pane with its two rulers.
    Memo2 = place(ruler(client, ColumnRulerText(32)), 8, 272, 617, 17);
    Memo1 = place(ruler(client, RowRulerText(18)), 8, 288, 25, 201);
    mem = place(new ReceiveMemo(client), 32, 288, 593, 201);
    mem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows scroll sideways only where a large font makes them wider than the pane.
    mem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mem->setFrameShape(QFrame::NoFrame);
    {
        // Received text is drawn row by row as it streams in: skip shaping where the font
        // needs none (Latin and CJK text, the hex pairs).
        QFont paneFont = font();
        // Starts from the window's font and changes only size and shaping, so family and style
        // hint stay those of the rulers.
        paneFont.setPixelSize(kPaneFontSize);
        paneFont.setStyleStrategy(QFont::PreferNoShaping);
        mem->setFont(paneFont);
    }
    setTextColour(mem, kBlack);
    mem->SetText(helpText());
    // The terminal view's pane: in the place of the receive pane and its rulers, hidden until
    // chosen.
    termMemo = place(new ReceiveMemo(client), 8, 272, 617, 217);
    termMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    termMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // its rows fit the pane
    termMemo->setFrameShape(QFrame::NoFrame);
    // This is a copy, so it must come after the pane has received its own font. A later font
    // change on one of the two does not reach the other by itself.
    termMemo->setFont(mem->font());
    setTextColour(termMemo, kBlack);
    termMemo->hide();

    // Right-hand column.
    btnAdd = place(new QPushButton(client), 640, 64, 57, 25);
    btnInsert = place(new QPushButton(QStringLiteral("插入"), client), 640, 96, 57, 25);
    btnReplace = place(new QPushButton(client), 640, 128, 57, 25);
    btnDel = place(new QPushButton(client), 640, 160, 57, 25);
    btnSend = place(new QPushButton(client), 640, 248, 57, 25);
    btnSend->setContextMenuPolicy(Qt::CustomContextMenu); // menuSend
    btnClear = place(new QPushButton(client), 640, 280, 57, 25);
    checkN = place(checkBox(client, QStringLiteral("/R")), 648, 312, 49, 17);
    checkAsc = place(checkBox(client, QStringLiteral("ASC")), 648, 328, 57, 25);
    groupS = place(new QGroupBox(client), 632, 360, 73, 41);
    labelSend = new QLabel(QStringLiteral("0"), groupS);
    groupR = place(new QGroupBox(client), 632, 408, 73, 41);
    labelRev = new QLabel(QStringLiteral("0"), groupR);
    // These labels are moved, not placed: their size comes from adjustSize, which needs text,
    // format and font settled first. No layout holds them, so a longer text does not widen them
    // without another adjustSize. Plain text keeps Qt from reading the content as markup.
    for (auto [label, colour] : {std::pair{labelSend, kLime}, std::pair{labelRev, kYellow}}) {
        label->setTextFormat(Qt::PlainText);
        label->move(8, 16);
        setBackground(label, colour);
        label->adjustSize();
    }
    cmdCls = place(new QPushButton(client), 632, 456, 73, 25);

    // The "AVR IAP" tab: kept in the configuration file only.
    tabMenu = place(new TTabControl(client), 712, 8, 177, 473);
    tabMenu->tabs()->addTab(QStringLiteral("AVR IAP"));
    tabMenu->tabs()->addTab(QStringLiteral("Other"));
    tabMenu->tabs()->setCurrentIndex(0);
    groupAvr1 = place(new QGroupBox(tabMenu), 8, 40, 161, 81);
    cboAvr = place(
        comboBox(groupAvr1, true, {QStringLiteral("Atmega1280")}, 0, QStringLiteral("Atmega1280")),
        8, 24, 113, 20);
    // Index -1 leaves no entry current although "57600" is also in the list, so code that reads
    // this box must take its text and not its index. The other boxes on this tab that pass -1 work
    // the same way.
    cboAvrinbps =
        place(comboBox(groupAvr1, true, kRates, -1, QStringLiteral("57600")), 8, 48, 65, 20);
    groupAvr2 = place(new QGroupBox(tabMenu), 8, 136, 161, 185);
    labelA = place(new QLabel(groupAvr2), 16, 32, 24, 12);
    labelB = place(new QLabel(groupAvr2), 16, 64, 30, 12);
    labelC = place(new QLabel(groupAvr2), 16, 96, 30, 12);
    Label5 = place(new QLabel(groupAvr2), 16, 120, 6, 12);
    labelD = place(new QLabel(groupAvr2), 16, 128, 54, 12);
    labelE = place(new QLabel(groupAvr2), 16, 160, 54, 12);
    for (QLabel* label : {labelA, labelB, labelC, Label5, labelD, labelE}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
    }
    cboAvrcom = place(new PortList(groupAvr2), 80, 24, 73, 20);
    cboAvrbps =
        place(comboBox(groupAvr2, true, kRates, -1, QStringLiteral("9600")), 80, 56, 73, 20);
    cboAvrbits =
        place(comboBox(groupAvr2, true, kDataBits, -1, QStringLiteral("8")), 80, 88, 73, 20);
    cboAvrstop =
        place(comboBox(groupAvr2, true, kStopBits, -1, QStringLiteral("1")), 80, 120, 73, 20);
    cboAvreven =
        place(comboBox(groupAvr2, true, kParities, -1, QStringLiteral("None")), 80, 152, 73, 20);
    groupAvr3 = place(new QGroupBox(tabMenu), 8, 336, 161, 49);
    checkAvr = place(new QCheckBox(groupAvr3), 8, 24, 145, 17);
    groupAvr4 = place(new QGroupBox(tabMenu), 8, 392, 161, 73);
    edtAvrcmd =
        place(unlimited(new QLineEdit(QStringLiteral("59 48 00 fe 02 00 ff ff "), groupAvr4)), 8,
              16, 145, 20);
    cmdAvrsend = place(new QPushButton(groupAvr4), 56, 40, 49, 25);

    // Menu.
    menuLanguage = new QMenuBar(this);
    // The window takes ownership of the bar and lays it out above the client. The bar's height
    // therefore has to be added to the window's size at the end of this method.
    setMenuBar(menuLanguage);
    Language1 = menuLanguage->addMenu(QStringLiteral("&Language"));
    menuChinesesimple = Language1->addAction(QStringLiteral("Chinese"));
    menuEnglish = Language1->addAction(QStringLiteral("English"));
    menuLog = menuLanguage->addMenu(QStringLiteral("&Log"));
    menuStartLog = menuLog->addAction(QString());
    menuStartLog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    menuStopLog = menuLog->addAction(QString());
    // No log is running at the start, so there is nothing to stop.
    menuStopLog->setEnabled(false);
    menuLog->addSeparator();
    menuSendFile = menuLog->addAction(QString());
    menuSendFile->setEnabled(false); // the port is OFF
    Help1 = menuLanguage->addMenu(QStringLiteral("&Help"));
    About1 = Help1->addAction(QStringLiteral("About"));

    // The pane's own tools: its context menu, find, and the mark of a running log over the
    // right end of the column ruler, where no control stands.
    mem->setContextMenuPolicy(Qt::CustomContextMenu);
    // These actions belong to the window but are put in no menu here. The checkable ones hold an
    // on/off state from the moment they are created, and all of them start off.
    menuArrivalTimes = new QAction(this);
    menuArrivalTimes->setCheckable(true);
    menuAnsiColours = new QAction(this);
    menuAnsiColours->setCheckable(true);
    menuHexWithText = new QAction(this);
    menuHexWithText->setCheckable(true);
    menuLineEndsOnly = new QAction(this);
    menuLineEndsOnly->setCheckable(true);
    menuRowsAtPause = new QAction(this);
    menuRowsAtPause->setCheckable(true);
    menuShowSent = new QAction(this);
    menuShowSent->setCheckable(true);
    menuTerminalView = new QAction(this);
    menuTerminalView->setCheckable(true);
    termMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    menuSavePane = new QAction(this);
    menuFind = new QAction(this);
    // Ctrl+F is the board's in the terminal view; Ctrl+Shift+F finds there too.
    menuFind->setShortcuts(
        {QKeySequence(QKeySequence::Find), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)});
    // A shortcut works only while its action is attached to a widget. Attaching it to the window
    // makes the keys work wherever the focus is inside it.
    addAction(menuFind);
    // The pane's font size, from anywhere in the window (no field takes these keys).
    menuFontLarger = new QAction(this);
    // On many keyboards plus is Shift and the equals key, so Ctrl with the unshifted key is
    // accepted as well.
    menuFontLarger->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    menuFontSmaller = new QAction(this);
    menuFontSmaller->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    menuFontReset = new QAction(this);
    menuFontReset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // Attached to the window for the same reason as menuFind: without this the three sets of keys
    // would do nothing.
    addActions({menuFontLarger, menuFontSmaller, menuFontReset});
    // Each pane gets its own bar, created from the pane's pointer, so both panes must exist by
    // now.
    findBar = new FindBar(mem);
    termFindBar = new FindBar(termMemo);
    // Spans 607 to 623, just inside the right edge of the column ruler at 625. It is created after
    // the ruler and termMemo, so it lies over either of them when shown.
    labelLogging = place(new QLabel(QStringLiteral("\u25CF"), client), 607, 272, 16, 17);
    labelLogging->setAlignment(Qt::AlignCenter);
    setTextColour(labelLogging, kRed);
    labelLogging->hide();

    // Keyboard focus order, container by container.
    const QList<QWidget*> order = {
        lstvCmd,    cboRate,    cboComN,    edtCmd,     edtTxt,          mem,       btnSend,
        btnAdd,     btnReplace, btnDel,     btnClear,   tabMenu->tabs(), cboAvr,    cboAvrinbps,
        cboAvrcom,  cboAvrbps,  cboAvrbits, cboAvreven, cboAvrstop,      checkAvr,  edtAvrcmd,
        cmdAvrsend, checkEcc,   checkAsc,   checkN,     cmdCls,          checkSasc, cboN,
        cboStop,    cboEven,    checkDTR,   chectRTS,   cmdCom,          edtPrj,    btnInsert};
    // Each call places one control after the one before, so the pairs must be linked in list
    // order. With 35 entries, i runs from 0 to 33 and the last pair is edtPrj and btnInsert. A
    // control added to the window needs a place in this list to get a deliberate position in the
    // chain.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    move(369, 195);
    // The menu bar takes its height from the window, so adding its size hint leaves the client
    // exactly kDefaultClientSize. This is read after the menus are filled, since the hint depends
    // on them. The same size is the minimum, so the window can grow but not shrink below the
    // design.
    const QSize defaultSize(kDefaultClientSize.width(),
                            kDefaultClientSize.height() + menuLanguage->sizeHint().height());
    setMinimumSize(defaultSize);
    resize(defaultSize);
    // Runs while the controls still have the places given above, and before the callback exists.
    // In this order FitControlsTo is never reached through the client until this call is done.
    NoteHowControlsGrow();
    client->resized = [this](const QSize& size) { FitControlsTo(size); };
}
