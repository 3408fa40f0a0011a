// SPDX-License-Identifier: GPL-3.0-or-later
// "Send a file…": the file's bytes as they are, read ahead on a thread of its own and handed to
// the port a piece at a time by the window's passes, at the line's rate.
#include "Main.h"

#include "FileSending.h"
#include "ModalBoxes.h"
#include "SystemError.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {
// The progress window and the Send counter are brought up to date this often while a file goes.
constexpr qint64 kShowEveryMs = 200;

QString sendTitle(bool english) {
    return english ? QStringLiteral("Send a file") : QStringLiteral("发送文件");
}
} // namespace

void TfrmMain::UpdateSendFileItem() {
    menuSendFile->setEnabled(Port().IsOpen() && !fileSend && !closing);
}

void TfrmMain::menuSendFileClick() {
    if (!Port().IsOpen() || fileSend)
        return;
    ModalBoxes::AskFileToRead(sendTitle(languageCode == English),
                              sendFolder.isEmpty() ? logFolder : sendFolder,
                              [this](const QString& path) { StartFileSend(path); });
}

void TfrmMain::StartFileSend(const QString& path) {
    // The dialog leaves the window usable: the port may have gone OFF meanwhile.
    if (!Port().IsOpen() || fileSend || closing)
        return;
    const QFileInfo named(path); // names only: nothing here asks the disk
    sendFolder = named.absolutePath();
    auto sending = std::make_unique<FileSending>();
    sending->name = named.fileName();
    // The reader asks the session for a pass when it has something new: the size, a chunk,
    // the end. It stops before the session goes (EndFileSend).
    PortSession* const told = session.get();
    sending->reader = std::make_unique<FileReader>(QFile::encodeName(path).toStdString(),
                                                   [told] { told->PassSoonFromAnyThread(); });
    sending->sinceStart.start();
    sending->sinceShown.start();
    sending->progress = new SendProgress(this, sending->name, languageCode == English,
                                         [this] { EndFileSend(SendEnd::Cancelled); });
    sending->progress->show();
    fileSend = std::move(sending);
    // No command goes between two pieces of the file.
    btnSend->setEnabled(false);
    UpdateSendFileItem();
    session->PassSoon();
}

bool TfrmMain::SendFilePass(bool portReady) {
    if (!fileSend)
        return false;
    FileSending& file = *fileSend;
    if (!file.portFailure.isEmpty()) {
        EndFileSend(SendEnd::PortFailed, file.portFailure);
        return false;
    }
    if (!Port().IsOpen()) {
        EndFileSend(SendEnd::SwitchedOff);
        return false;
    }
    const FileReader::State outcome = file.reader->Outcome();
    if (outcome != FileReader::State::Reading) {
        EndFileSend(outcome == FileReader::State::Done ? SendEnd::Whole : SendEnd::FileFault);
        return false;
    }
    if (!file.started) {
        const std::optional<uint64_t> size = file.reader->Size();
        if (!size)
            return false; // still opening
        file.size = *size;
        file.started = true;
        if (file.size == 0) {
            EndFileSend(SendEnd::FileFault);
            return false;
        }
        if (sessionLog) {
            pane->Flush(); // what came before the file comes before its line
            sessionLog->SentFile(file.name, file.size, QDateTime::currentMSecsSinceEpoch());
        }
    }
    bool wrote = false;
    if (portReady && !file.finishing) {
        if (file.offset == file.chunk.size())
            if (std::optional<QByteArray> next = file.reader->Take()) {
                file.chunk = std::move(*next);
                file.offset = 0;
            }
        const qsizetype left = file.chunk.size() - file.offset;
        if (left > 0) {
            // Written as it is: no command parsing, no check byte, no line end, and not to the
            // log piece by piece (the port's sent observer hears only commands).
            const uint32_t count = uint32_t(
                std::min<qsizetype>(left, qsizetype(FileReader::PieceBytes(Port().BaudRate()))));
            wrote = Port().Write(
                reinterpret_cast<const uint8_t*>(file.chunk.constData()) + file.offset, count);
            if (!file.portFailure.isEmpty()) {
                EndFileSend(SendEnd::PortFailed, file.portFailure);
                return false;
            }
            if (wrote) {
                file.offset += qsizetype(count);
                file.sent += count;
                session->CountSent(count);
            }
        }
        if (file.sent == file.size) {
            // The reader looks at the file once more; its answer ends the send.
            file.finishing = true;
            file.reader->Finish();
        }
    }
    if (file.sinceShown.hasExpired(kShowEveryMs)) {
        file.sinceShown.restart();
        ShowCount(labelSend, session->SentCount());
        if (file.progress)
            file.progress->Show(file.sent, file.size, file.sinceStart.elapsed());
    }
    return wrote;
}

void TfrmMain::EndFileSend(SendEnd why, const QString& reason) {
    if (!fileSend)
        return;
    // Gone before anything below runs: a call from a handler it causes finds nothing to end.
    const std::unique_ptr<FileSending> ended = std::move(fileSend);
    const FileReader::State outcome = ended->reader->Outcome();
    const int error = ended->reader->Error();
    ended->reader->Stop();
    if (ended->progress) {
        // Hidden, not closed: a close would ask it to cancel again.
        ended->progress->hide();
        ended->progress->deleteLater();
    }
    ShowCount(labelSend, session->SentCount());
    UpdateSendFileItem();
    session->PassSoon(); // commands may go again
    if (why == SendEnd::Whole)
        return;

    const bool english = languageCode == English;
    const QString& name = ended->name;
    QString logWhy; // for the log, in English as its other lines
    QString said;   // for the box, in the caption language
    switch (why) {
    case SendEnd::Whole:
    case SendEnd::Cancelled:
        logWhy = QStringLiteral("cancelled");
        break;
    case SendEnd::SwitchedOff:
        logWhy = QStringLiteral("switched off");
        break;
    case SendEnd::WindowClosed:
        logWhy = QStringLiteral("the window closed");
        break;
    case SendEnd::Reopened:
        logWhy = QStringLiteral("the port was opened again with new settings");
        said = english ? QStringLiteral("The port was opened again with new settings while %1 "
                                        "was sent.")
                             .arg(name)
                       : QStringLiteral("发送 %1 时串口以新的设置重新打开。").arg(name);
        break;
    case SendEnd::PortFailed:
        logWhy = QStringLiteral("the port failed: ") + reason;
        said = english ? QStringLiteral("The port failed while %1 was sent (%2).").arg(name, reason)
                       : QStringLiteral("发送 %1 时串口出错（%2）。").arg(name, reason);
        break;
    case SendEnd::FileFault:
        switch (outcome) {
        case FileReader::State::Reading: // started, and empty
        case FileReader::State::Done:
            said = english ? QStringLiteral("%1 is empty.").arg(name)
                           : QStringLiteral("%1 是空文件。").arg(name);
            break;
        case FileReader::State::Unreadable:
            logWhy = QStringLiteral("unable to read it: ") + SystemErrorText(error);
            said = (english ? QStringLiteral("Unable to read %1: %2.")
                            : QStringLiteral("无法读取 %1：%2。"))
                       .arg(name, SystemErrorText(error));
            break;
        case FileReader::State::NotAFile:
            said = english ? QStringLiteral("%1 is not a regular file.").arg(name)
                           : QStringLiteral("%1 不是普通文件。").arg(name);
            break;
        case FileReader::State::Vanished:
            logWhy = QStringLiteral("the file was deleted");
            said = english ? QStringLiteral("%1 was deleted while it was sent.").arg(name)
                           : QStringLiteral("%1 在发送过程中被删除。").arg(name);
            break;
        case FileReader::State::Replaced:
            logWhy = QStringLiteral("the file was replaced");
            said = english ? QStringLiteral("%1 was replaced while it was sent.").arg(name)
                           : QStringLiteral("%1 在发送过程中被替换。").arg(name);
            break;
        case FileReader::State::Rewritten:
            logWhy = QStringLiteral("the file was rewritten");
            said = english ? QStringLiteral("%1 was rewritten while it was sent.").arg(name)
                           : QStringLiteral("%1 在发送过程中被改写。").arg(name);
            break;
        case FileReader::State::Grew:
            logWhy = QStringLiteral("the file grew");
            said = english ? QStringLiteral("%1 grew while it was sent.").arg(name)
                           : QStringLiteral("%1 在发送过程中变大了。").arg(name);
            break;
        case FileReader::State::Shrank:
            logWhy = QStringLiteral("the file shrank");
            said = english ? QStringLiteral("%1 shrank while it was sent.").arg(name)
                           : QStringLiteral("%1 在发送过程中变小了。").arg(name);
            break;
        }
        break;
    }
    // A send that had begun ends in the log too; one that never began leaves no line.
    if (sessionLog && ended->started && ended->size > 0)
        sessionLog->FileStopped(name, ended->sent, ended->size, logWhy,
                                QDateTime::currentMSecsSinceEpoch());
    // What the user asked for (Cancel, OFF, the close) needs no box; anything else says why
    // and how far the file went, in one box.
    if (said.isEmpty())
        return;
    said += QLatin1Char(' ');
    if (ended->sent == 0)
        said += english ? QStringLiteral("Nothing was sent.") : QStringLiteral("未发送任何字节。");
    else
        said += (english ? QStringLiteral("%1 of %2 bytes were sent.")
                         : QStringLiteral("已发送 %1 / %2 字节。"))
                    .arg(ended->sent)
                    .arg(ended->size);
    ModalBoxes::ShowWithoutWaiting(sendTitle(english), said,
                                   why == SendEnd::FileFault && ended->started && ended->size == 0
                                       ? QMessageBox::Information
                                       : QMessageBox::Warning);
}
