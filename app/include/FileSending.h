// SPDX-License-Identifier: GPL-3.0-or-later
// A file on its way to the port: what the window keeps between the passes that send it.
#pragma once

#include "FileReader.h"
#include "SendProgress.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

struct FileSending {
    QString name;                       // the file's name, without its folder
    std::unique_ptr<FileReader> reader; // reads ahead on its own thread
    QPointer<SendProgress> progress;    // closed by the end of the send
    QByteArray chunk;                   // taken from the reader, partly written
    qsizetype offset = 0;               // how much of `chunk` went
    uint64_t size = 0;                  // as the file was at the start; known once started
    bool started = false;               // the size is known and the log has its TX line
    uint64_t sent = 0;                  // bytes the port took
    bool finishing = false;             // every byte went: the reader's last look is awaited
    QString portFailure;                // the port failed while the file was sent
    QElapsedTimer sinceStart;
    QElapsedTimer sinceShown; // the progress and the counter are shown a few times a second
};
