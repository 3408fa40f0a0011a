// SPDX-License-Identifier: GPL-3.0-or-later
// The Log menu: a raw or text log of the session, written beside the window's work.
#include "Main.h"

#include "ModalBoxes.h"
#include "SessionLog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

void TfrmMain::menuStartLogClick() {
    const bool english = languageCode == English;
    const QStringList filters = {
        english ? QStringLiteral("Text log with times (*.log *.txt)")
                : QStringLiteral("带时间的文本日志 (*.log *.txt)"),
        english ? QStringLiteral("Raw bytes (*.bin)") : QStringLiteral("原始字节 (*.bin)"),
        english ? QStringLiteral("All files (*)") : QStringLiteral("所有文件 (*)")};
    ModalBoxes::AskFileToWrite(
        english ? QStringLiteral("Start logging") : QStringLiteral("开始记录"), logFolder, filters,
        [this](const QString& path) { StartLogTo(path); });
}

void TfrmMain::StartLogTo(const QString& path) {
    // The running log on the same file ends first: its last second would otherwise be
    // written after the new log emptied the file, and begin it.
    if (sessionLog && QFileInfo(sessionLog->Path()) == QFileInfo(path))
        StopLogging();
    if (LogFile::StillWritten(path)) {
        // Its last text would land in the new log: the user may wait, or choose another file.
        ModalBoxes::ShowMessage(
            QStringLiteral("Unable to write to %1: %2")
                .arg(path, languageCode == English
                               ? QStringLiteral("the last log there is still being written")
                               : QStringLiteral("上一个日志仍在写入该文件")));
        return;
    }
    auto log = std::make_unique<SessionLog>(path);
    QString reason;
    // A folder that hangs past the bound leaves the log running; its failure comes later,
    // as a failed write does.
    if (!log->Start(reason, kLogStartWait)) {
        // A log that runs goes on: only a new one that could start ends it.
        ModalBoxes::ShowMessage(QStringLiteral("Unable to write to %1: %2").arg(path, reason));
        return;
    }
    logFolder = QFileInfo(path).absolutePath();
    ConfigurationChanged(); // the folder is kept
    StopLogging();          // one log at a time
    sessionLog = std::move(log);
    logBehindSaid = false;
    // A raw log takes every byte from the port's reader as it is read: nothing that holds
    // the window, and nothing the pane cannot keep, is missing from it.
    if (sessionLog->LogKind() == SessionLog::Kind::Raw)
        port.SetReadTap([log = sessionLog.get()](const uint8_t* bytes, size_t count) {
            log->Received(bytes, uint32_t(count));
        });
    if (sessionLog->LogKind() == SessionLog::Kind::Text) {
        pane->Flush(); // what came before the log is not in it
        sessionLog->Attach(pane->EndsWithLineBreak());
        pane->SetListener(sessionLog.get());
        if (portOpen)
            sessionLog->Switched(QStringLiteral("ON ") + DescribePort(),
                                 QDateTime::currentMSecsSinceEpoch());
    }
    logTick.start();
    menuStopLog->setEnabled(true);
    ApplySessionCaptions(languageCode);
    labelLogging->show();
}

void TfrmMain::menuStopLogClick() {
    StopLogging();
}

void TfrmMain::StopLogging(bool windowClosing) {
    logTick.stop();
    if (sessionLog) {
        // What was read before the stop, and the frame still waiting, belong in the log,
        // before the OFF line.
        ShowEverythingRead();
        pane->Flush();
    }
    if (sessionLog && windowClosing && portOpen) // the close switches the port off
        sessionLog->Switched(QStringLiteral("OFF ") + cboComN->currentText(),
                             QDateTime::currentMSecsSinceEpoch());
    bool ended = true;
    const QString path = sessionLog ? sessionLog->Path() : QString();
    if (sessionLog) {
        port.SetReadTap({}); // no call into the log after this
        pane->SetListener(nullptr);
        // A file on a disk ends within the bound; a FIFO nobody reads or a network folder
        // that hangs is left to finish alone, and a failure of its last write still comes.
        auto lateFailure = [path, windowClosing](const QString& reason) {
            if (windowClosing) {
                qWarning("Unable to write to %s: %s", qPrintable(path), qPrintable(reason));
                return;
            }
            QMetaObject::invokeMethod(
                qApp,
                [path, reason] {
                    ModalBoxes::ShowWithoutWaiting(
                        QApplication::applicationName(),
                        QStringLiteral("Unable to write to %1: %2. Logging stopped.")
                            .arg(path, reason),
                        QMessageBox::Critical);
                },
                Qt::QueuedConnection);
        };
        ended = sessionLog->Stop(windowClosing ? kLogCloseWait : kLogStopWait, lateFailure);
        if (!ended && windowClosing)
            qWarning("The log %s was still being written as the program ended: its last "
                     "text may be missing",
                     qPrintable(path));
    }
    const QString failure = sessionLog && ended ? sessionLog->Failure() : QString();
    sessionLog.reset();
    menuStopLog->setEnabled(false);
    labelLogging->setToolTip(QString());
    ApplySessionCaptions(languageCode);
    labelLogging->hide();
    if (!failure.isEmpty() && windowClosing)
        qWarning("Unable to write to %s: %s", qPrintable(path), qPrintable(failure));
    else if (!failure.isEmpty())
        ModalBoxes::ShowWithoutWaiting(
            QApplication::applicationName(),
            QStringLiteral("Unable to write to %1: %2. Logging stopped.").arg(path, failure),
            QMessageBox::Critical);
}

void TfrmMain::LogTick() {
    if (!sessionLog)
        return;
    sessionLog->Flush(hexRows.Shown());
    if (!sessionLog->Failure().isEmpty()) {
        StopLogging(); // says why, in one box
        return;
    }
    // A writer that waits (a FIFO nobody reads, a hung network folder) holds what it was
    // given up to a bound; past it the log loses bytes, and says so once.
    if (const uint64_t dropped = sessionLog->Dropped(); dropped > 0 && !logBehindSaid) {
        logBehindSaid = true;
        const bool english = languageCode == English;
        ModalBoxes::ShowWithoutWaiting(
            QApplication::applicationName(),
            (english ? QStringLiteral("The log %1 falls behind: its file takes nothing, and %2 "
                                      "bytes were not written to it.")
                     : QStringLiteral("日志 %1 写入跟不上：文件无法写入，%2 字节未写入日志。"))
                .arg(sessionLog->Path())
                .arg(dropped),
            QMessageBox::Warning);
    }
}

void TfrmMain::LogPortFailure(const SystemFailure& failure) {
    const QString text = FailureText(failure);
    if (!sessionLog || text == loggedFailure)
        return;
    loggedFailure = text;
    pane->Flush(); // what came before the failure comes before its line
    sessionLog->Switched(QStringLiteral("ERROR ") + cboComN->currentText() + QLatin1Char(' ') +
                             text,
                         QDateTime::currentMSecsSinceEpoch());
}

QString TfrmMain::DescribePort() const {
    // "Com3 /dev/ttyUSB0 115200 8 1 None": the name, what it reaches, the settings.
    QStringList parts = {cboComN->currentText(), cboComN->toolTip().section(QLatin1Char(' '), 0, 0),
                         cboRate->currentText(), cboN->currentText(),
                         cboStop->currentText(), cboEven->currentText()};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}
