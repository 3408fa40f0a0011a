// SPDX-License-Identifier: GPL-3.0-or-later
// SendProgress: a label, a bar and Cancel, told by the window's passes how far the file went.
#include "SendProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// The bar counts in steps of this size: a file may hold more bytes than an int counts.
constexpr int kBarSteps = 1000;
// Before this much time has passed the rate says little.
constexpr int64_t kRateAfterMs = 500;

// Units step by 1024, not 1000: 1536 bytes a second reads "1.5 KB/s", and whole bytes are shown
// below 1024.
QString rateText(double bytesPerSecond) {
    if (bytesPerSecond >= 1024 * 1024)
        return QStringLiteral("%1 MB/s").arg(bytesPerSecond / (1024 * 1024), 0, 'f', 1);
    if (bytesPerSecond >= 1024)
        return QStringLiteral("%1 KB/s").arg(bytesPerSecond / 1024, 0, 'f', 1);
    return QStringLiteral("%1 B/s").arg(qRound64(bytesPerSecond));
}

// "1:05:09", "3:07", "0:04".
QString durationText(uint64_t seconds) {
    // Minutes wrap at 60 and get two digits only when there are hours to carry the rest: 3909 s
    // gives 1, 65 % 60 = 5 and 9, so "1:05:09", while 187 s gives "3:07".
    const uint64_t hours = seconds / 3600;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(hours > 0 ? (seconds / 60) % 60 : seconds / 60,
                                               hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesAndSeconds)
                     : minutesAndSeconds;
}
} // namespace

SendProgress::SendProgress(QWidget* owner, const QString& fileName, bool english,
                           std::function<void()> cancel)
    : QDialog(owner), english(english), cancel(std::move(cancel)) {
    setWindowTitle(english ? QStringLiteral("Send a file") : QStringLiteral("发送文件"));
    setObjectName(QStringLiteral("sendProgress"));
    setWindowModality(Qt::NonModal);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(
        (english ? QStringLiteral("Sending %1") : QStringLiteral("正在发送 %1")).arg(fileName),
        this);
    // A file name may contain markup characters; plain text shows them as they are.
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);
    bar = new QProgressBar(this);
    bar->setRange(0, kBarSteps);
    bar->setValue(0);
    bar->setAccessibleName(english ? QStringLiteral("Bytes sent") : QStringLiteral("已发送"));
    layout->addWidget(bar);
    counts = new QLabel(this);
    counts->setTextFormat(Qt::PlainText);
    // Room for 48 digits is kept from the start, so the dialog need not widen as the counts grow.
    counts->setMinimumWidth(counts->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 48);
    layout->addWidget(counts);
    cancelButton =
        new QPushButton(english ? QStringLiteral("Cancel") : QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("sendProgressCancel"));
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, this, &SendProgress::reject);
    // A total of 0 stands for a size not known yet: empty bar, "Opening the file…".
    Show(0, 0, 0);
}

// QDialog's own reject is not called, so the dialog stays up after Cancel or Escape. The callback
// is moved out before it runs, so a second call, even from inside it, finds nothing to tell.
void SendProgress::reject() {
    // Told once; the window closes this window as the send ends.
    if (auto told = std::exchange(cancel, {}))
        told();
}

void SendProgress::Show(uint64_t sent, uint64_t total, int64_t elapsedMs) {
    // The division is done in double, as sent * kBarSteps could pass an int; a total of 0 must not
    // reach it.
    bar->setValue(total == 0 ? 0 : int(double(sent) / double(total) * kBarSteps));
    counts->setText(Describe(sent, total, elapsedMs, english));
}

QString SendProgress::Describe(uint64_t sent, uint64_t total, int64_t elapsedMs, bool english) {
    if (total == 0)
        return english ? QStringLiteral("Opening the file…") : QStringLiteral("正在打开文件…");
    QString text = english ? QStringLiteral("%1 of %2 bytes").arg(sent).arg(total)
                           : QStringLiteral("%1 / %2 字节").arg(sent).arg(total);
    // Returning on 0 bytes sent also keeps the rate below from being 0, which the time left is
    // divided by.
    if (elapsedMs < kRateAfterMs || sent == 0)
        return text;
    // The average since the start, not the speed of the moment.
    const double rate = double(sent) * 1000.0 / double(elapsedMs);
    // The min keeps the unsigned difference from wrapping if more was sent than the total; 0.5
    // rounds to the nearest second. 3000 of 10000 bytes in 2000 ms is 1500 a second, and 7000 /
    // 1500 + 0.5 = 5.17 gives "0:05".
    const uint64_t secondsLeft = uint64_t(double(total - std::min(sent, total)) / rate + 0.5);
    return text + QStringLiteral(" - ") + rateText(rate) + QStringLiteral(" - ") +
           (english ? QStringLiteral("%1 left") : QStringLiteral("剩余 %1"))
               .arg(durationText(secondsLeft));
}
