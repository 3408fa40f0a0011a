// SPDX-License-Identifier: GPL-3.0-or-later
// The Log menu: a raw or text log of the session, written beside the window's work.
#include "Main.h"

#include "ModalBoxes.h"
#include "SessionLog.h"
#include "UpperCaseLineEdit.h"
#include "WindowThreadCall.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <utility>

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
    const bool raw = SessionLog::KindOf(path) == SessionLog::Kind::Raw;
    // A running log on the same file ends first: its last second would otherwise be written
    // after the new log emptied the file, and begin it.
    for (std::unique_ptr<SessionLog>* running : {&sessionLog, &rawLog})
        if (*running && QFileInfo((*running)->Path()) == QFileInfo(path))
            StopLog(*running);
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
    // A raw and a text log may run at once; a new one of a kind ends the running one of it.
    if (raw) {
        StopLog(rawLog);
        rawLog = std::move(log);
        rawBehindSaid = false;
        // A raw log takes every byte from the port's reader as it is read: nothing that holds
        // the window, and nothing the pane cannot keep, is missing from it.
        Port().SetReadTap([log = rawLog.get()](const uint8_t* bytes, size_t count) {
            log->Received(bytes, uint32_t(count));
        });
    } else {
        StopLog(sessionLog);
        sessionLog = std::move(log);
        logBehindSaid = false;
        pane->Flush(); // what came before the log is not in it
        sessionLog->Attach(pane->EndsWithLineBreak());
        pane->AddListener(sessionLog.get());
        if (SessionIsOn())
            sessionLog->Switched(QStringLiteral("ON ") + DescribePort(),
                                 QDateTime::currentMSecsSinceEpoch());
    }
    ShowLogging();
}

void TfrmMain::menuStopLogClick() {
    StopLogging();
}

void TfrmMain::ShowLogging() {
    const bool logging = sessionLog || rawLog;
    if (logging)
        logTick->start();
    else
        logTick->stop();
    menuStopLog->setEnabled(logging);
    if (!logging)
        labelLogging->setToolTip(QString());
    ApplySessionCaptions(languageCode);
    labelLogging->setVisible(logging);
}

void TfrmMain::StopLogging(bool windowClosing) {
    StopLog(sessionLog, windowClosing);
    StopLog(rawLog, windowClosing);
}

void TfrmMain::StopLog(std::unique_ptr<SessionLog>& log, bool windowClosing) {
    if (!log)
        return;
    const bool text = log->LogKind() == SessionLog::Kind::Text;
    if (text) {
        // What was read before the stop, and the frame still waiting, belong in the log,
        // before the OFF line.
        ShowEverythingRead();
        pane->Flush();
        if (windowClosing && SessionIsOn()) // the close switches the port off
            log->Switched(QStringLiteral("OFF ") + cboComN->currentText(),
                          QDateTime::currentMSecsSinceEpoch());
        pane->RemoveListener(log.get());
    } else {
        Port().SetReadTap({}); // no call into the log after this
    }
    const QString path = log->Path();
    // A file on a disk ends within the bound; a FIFO nobody reads or a network folder that
    // hangs is left to finish alone, and a failure of its last write still comes.
    auto lateFailure = [path, windowClosing](const QString& reason) {
        if (windowClosing) {
            qWarning("Unable to write to %s: %s", qPrintable(path), qPrintable(reason));
            return;
        }
        CallOnWindowThread([path, reason] {
            ModalBoxes::ShowWithoutWaiting(
                QApplication::applicationName(),
                QStringLiteral("Unable to write to %1: %2. Logging stopped.").arg(path, reason),
                QMessageBox::Critical);
        });
    };
    const bool ended = log->Stop(windowClosing ? kLogCloseWait : kLogStopWait, lateFailure);
    if (!ended && windowClosing)
        qWarning("The log %s was still being written as the program ended: its last "
                 "text may be missing",
                 qPrintable(path));
    const QString failure = ended ? log->Failure() : QString();
    log.reset();
    ShowLogging();
    if (!failure.isEmpty() && windowClosing)
        qWarning("Unable to write to %s: %s", qPrintable(path), qPrintable(failure));
    else if (!failure.isEmpty())
        ModalBoxes::ShowWithoutWaiting(
            QApplication::applicationName(),
            QStringLiteral("Unable to write to %1: %2. Logging stopped.").arg(path, failure),
            QMessageBox::Critical);
}

void TfrmMain::LogTick() {
    if (sessionLog)
        sessionLog->Flush(session->Stream().ShownHexRow());
    if (rawLog)
        rawLog->Flush();
    for (auto [log, said] : {std::pair{&sessionLog, &logBehindSaid}, {&rawLog, &rawBehindSaid}}) {
        if (!*log)
            continue;
        if (!(*log)->Failure().isEmpty()) {
            StopLog(*log); // says why, in one box
            continue;
        }
        // A writer that waits (a FIFO nobody reads, a hung network folder) holds what it was
        // given up to a bound; past it the log loses bytes, and says so once.
        if (const uint64_t dropped = (*log)->Dropped(); dropped > 0 && !*said) {
            *said = true;
            const bool english = languageCode == English;
            ModalBoxes::ShowWithoutWaiting(
                QApplication::applicationName(),
                (english ? QStringLiteral("The log %1 falls behind: its file takes nothing, and %2 "
                                          "bytes were not written to it.")
                         : QStringLiteral("日志 %1 写入跟不上：文件无法写入，%2 字节未写入日志。"))
                    .arg((*log)->Path())
                    .arg(dropped),
                QMessageBox::Warning);
        }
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

void TfrmMain::CommandSent(const uint8_t* bytes, uint32_t count) {
    // The text log names each command sent, as the port took it, after what was read before it.
    if (!sessionLog)
        return;
    ShowEverythingRead();
    if (sessionLog)
        sessionLog->Sent(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(count)),
                         edtCmd->text(), checkSasc->isChecked(),
                         QDateTime::currentMSecsSinceEpoch());
}
