// SPDX-License-Identifier: GPL-3.0-or-later
// A file read ahead of its send, on a thread of its own: every byte in order when it stays as
// it was, and the change named when it does not, whichever way it changes.
#include "FileReader.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <sys/stat.h>

Q_DECLARE_METATYPE(FileReader::State)

namespace {
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(seed);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes,
               QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// Takes chunks as a sender does, until `enough` bytes came or the reader has no more to give.
void takeUntil(FileReader& reader, QByteArray& taken, qsizetype enough) {
    const QDeadlineTimer deadline(10000);
    while (taken.size() < enough && !deadline.hasExpired()) {
        if (std::optional<QByteArray> chunk = reader.Take())
            taken += *chunk;
        else if (reader.Outcome() != FileReader::State::Reading)
            return;
        else
            QThread::msleep(1); // the reader's disk; the test has nothing else to do
    }
}
} // namespace

class TestFileReader : public QObject {
    Q_OBJECT
  private slots:
    void aFileComesWholeOrItsChangeIsNamed_data();
    void aFileComesWholeOrItsChangeIsNamed();
    void whatIsNoFileIsNeverRead_data();
    void whatIsNoFileIsNeverRead();
};

void TestFileReader::aFileComesWholeOrItsChangeIsNamed_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<FileReader::State>("outcome");
    QTest::newRow("left alone") << "none" << FileReader::State::Done;
    QTest::newRow("written over in place, as long as it was")
        << "rewrite" << FileReader::State::Rewritten;
    QTest::newRow("grown") << "grow" << FileReader::State::Grew;
    QTest::newRow("cut short") << "shrink" << FileReader::State::Shrank;
    QTest::newRow("deleted") << "delete" << FileReader::State::Vanished;
    QTest::newRow("replaced by a rename") << "rename" << FileReader::State::Replaced;
}

void TestFileReader::aFileComesWholeOrItsChangeIsNamed() {
    QFETCH(QString, change);
    QFETCH(FileReader::State, outcome);
    QTemporaryDir dir;
    const QString path = dir.filePath("firmware.bin");
    // More than the chunks read ahead: the change comes while the reader waits for room.
    const qsizetype size = FileReader::kChunkBytes * qsizetype(FileReader::kChunksAhead + 6) + 123;
    const QByteArray original = randomBytes(size, 7);
    QVERIFY(writeFile(path, original));
    std::atomic<int> wakes{0};
    FileReader reader(path.toStdString(), [&] { ++wakes; });
    QTRY_VERIFY(reader.Size().has_value());
    QCOMPARE(*reader.Size(), uint64_t(size));
    QByteArray taken;
    takeUntil(reader, taken, 1);
    QVERIFY(!taken.isEmpty());
    if (change == "rewrite") {
        QVERIFY(writeFile(path, randomBytes(size, 8), QIODevice::ReadWrite));
    } else if (change == "grow") {
        QVERIFY(writeFile(path, "more", QIODevice::Append));
    } else if (change == "shrink") {
        QVERIFY(QFile::resize(path, size / 2));
    } else if (change == "delete") {
        QVERIFY(QFile::remove(path));
    } else if (change == "rename") {
        const QString other = dir.filePath("other.bin");
        QVERIFY(writeFile(other, original));
        QCOMPARE(std::rename(qPrintable(other), qPrintable(path)), 0);
    }
    takeUntil(reader, taken, size);
    reader.Finish();
    QTRY_VERIFY(reader.Outcome() != FileReader::State::Reading);
    QCOMPARE(reader.Outcome(), outcome);
    QVERIFY(wakes > 0);
    // What was taken is the file's start as it was, never bytes of what changed it.
    QVERIFY(taken.size() <= size);
    if (outcome == FileReader::State::Done)
        QCOMPARE(taken, original);
    else if (change != "rewrite")
        QCOMPARE(taken, original.left(taken.size()));
}

void TestFileReader::whatIsNoFileIsNeverRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FileReader::State>("outcome");
    QTest::newRow("a FIFO") << "fifo" << FileReader::State::NotAFile;
    QTest::newRow("a folder") << "folder" << FileReader::State::NotAFile;
    QTest::newRow("nothing by that name") << "missing" << FileReader::State::Unreadable;
}

void TestFileReader::whatIsNoFileIsNeverRead() {
    QFETCH(QString, kind);
    QFETCH(FileReader::State, outcome);
    QTemporaryDir dir;
    QString path = dir.filePath("input");
    if (kind == "fifo")
        QCOMPARE(mkfifo(qPrintable(path), 0600), 0); // nobody writes it: an open would wait
    else if (kind == "folder")
        path = dir.path();
    FileReader reader(path.toStdString(), [] {});
    QTRY_VERIFY(reader.Outcome() != FileReader::State::Reading);
    QCOMPARE(reader.Outcome(), outcome);
    QVERIFY(!reader.Take());
    if (outcome == FileReader::State::Unreadable)
        QCOMPARE(reader.Error(), ENOENT);
}

QTEST_GUILESS_MAIN(TestFileReader)
#include "tst_filereader.moc"
