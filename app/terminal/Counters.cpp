// SPDX-License-Identifier: GPL-3.0-or-later
// The sent and received counters: showing a count and resetting both.
#include "Main.h"

#include <QLabel>

void TfrmMain::ShowCount(QLabel* label, int32_t count) {
    const QString text = QString::number(count);
    const bool resize = text.size() != label->text().size();
    label->setText(text);
    if (resize) // the label keeps its size while the number of digits does
        label->adjustSize();
    SpeakCount(label);
}

void TfrmMain::SpeakCount(QLabel* label) {
    const bool english = languageCode == English;
    const bool sent = label == labelSend;
    const QString purpose =
        english ? (sent ? QStringLiteral("Bytes sent: ") : QStringLiteral("Bytes received: "))
                : (sent ? QStringLiteral("已发送字节数：") : QStringLiteral("已接收字节数："));
    label->setAccessibleName(purpose + label->text());
}

void TfrmMain::cmdClsClick() {
    session->ResetCounts();
    countRefresh.stop();
    ShowCount(labelRev, 0);
    ShowCount(labelSend, 0);
}
