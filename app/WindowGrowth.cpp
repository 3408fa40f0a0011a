// SPDX-License-Identifier: GPL-3.0-or-later
// Where the room of an enlarged window goes: to the pane, the command list and the fields
// beside them. At the default size every control stands where it always did.
#include "Main.h"

#include "ListView.h"
#include "ReceiveMemo.h"
#include "TabControl.h"
#include "UpperCaseLineEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <algorithm>

namespace {
// The rows the row ruler numbers at the default size.
constexpr int kRulerRows = 18;
} // namespace

QString TfrmMain::ColumnRulerText(int columns) {
    QString ruler = QStringLiteral("00  ");
    for (int i = 1; i <= columns; ++i)
        ruler += QStringLiteral("%1 ").arg(i, 2, 10, QLatin1Char('0'));
    return ruler;
}

QString TfrmMain::RowRulerText(int rows) {
    QStringList numbers;
    for (int i = 1; i <= rows; ++i)
        numbers << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return numbers.join(QLatin1Char('\n'));
}

void TfrmMain::NoteHowControlsGrow() {
    using Grows = GrowingControl::Grows;
    const std::pair<QWidget*, Grows> controls[] = {
        {lstvCmd, Grows::Wide},       {edtCmd, Grows::Wide},         {edtTxt, Grows::Wide},
        {Memo2, Grows::Wide},         {Memo1, Grows::Tall},          {mem, Grows::WideAndTall},
        {Edit1, Grows::Right},        {checkEcc, Grows::Right},      {checkSasc, Grows::Right},
        {btnAdd, Grows::Right},       {btnInsert, Grows::Right},     {btnReplace, Grows::Right},
        {btnDel, Grows::Right},       {btnSend, Grows::Right},       {btnClear, Grows::Right},
        {checkN, Grows::Right},       {checkAsc, Grows::Right},      {groupS, Grows::Right},
        {groupR, Grows::Right},       {cmdCls, Grows::Right},        {tabMenu, Grows::Right},
        {labelLogging, Grows::Right}, {termMemo, Grows::WideAndTall}};
    for (const auto& [control, grows] : controls)
        growing.push_back({control, control->geometry(), grows});
}

void TfrmMain::FitControlsTo(const QSize& client) {
    using Grows = GrowingControl::Grows;
    const int wider = std::max(0, client.width() - kDefaultClientSize.width());
    const int taller = std::max(0, client.height() - kDefaultClientSize.height());
    for (const GrowingControl& control : growing) {
        QRect place = control.base;
        if (control.grows == Grows::Right)
            place.translate(wider, 0);
        if (control.grows == Grows::Wide || control.grows == Grows::WideAndTall)
            place.setWidth(place.width() + wider);
        if (control.grows == Grows::Tall || control.grows == Grows::WideAndTall)
            place.setHeight(place.height() + taller);
        if (control.widget->geometry() != place)
            control.widget->setGeometry(place);
    }
    // The row ruler numbers as many rows as the pane now shows. A row holds 32 byte columns
    // whatever the width (the pane wraps at a fixed count), so the column ruler stays.
    int rows = kRulerRows;
    if (taller > 0)
        rows += taller / Memo1->fontMetrics().lineSpacing();
    if (const QString text = RowRulerText(rows); Memo1->toPlainText() != text)
        Memo1->setPlainText(text);
}

QSize TfrmMain::ClientSize() const {
    // From the window's own size: the inside of a window not yet shown is laid out only when
    // it is. The menu bar is what the window has besides its inside (its minimum is the
    // default inside and the menu bar). A maximized window comes back at its size before.
    const QSize menuBar = minimumSize() - kDefaultClientSize;
    return (isMaximized() ? normalGeometry().size() : size()) - menuBar;
}

void TfrmMain::RestoreClientSize(const QSize& stored, bool maximized) {
    keptClientSize = stored;
    QSize wanted = stored.expandedTo(kDefaultClientSize);
    // A size kept on a larger screen is cut to this one's, and a window that would not fit
    // where it starts is centred on the screen instead.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize menuBar = minimumSize() - kDefaultClientSize;
        wanted = wanted.boundedTo(available.size() - menuBar).expandedTo(kDefaultClientSize);
        if (wanted != kDefaultClientSize) {
            resize(wanted + menuBar);
            if (!available.contains(QRect(pos(), size()))) {
                const QPoint centred = available.center() - QPoint(width() / 2, height() / 2);
                move(std::max(centred.x(), available.left()),
                     std::max(centred.y(), available.top()));
            }
        }
    }
    restoredClientSize = wanted;
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

QSize TfrmMain::ClientSizeToKeep() const {
    // A size cut to this screen is not written over the one the file had.
    const QSize now = ClientSize();
    return now == restoredClientSize ? keptClientSize : now;
}
