// SPDX-License-Identifier: GPL-3.0-or-later
// The port's reader thread: every byte kept in order with its read time, one wake-up until the
// owner takes, a count where the owner fell too far behind, and the failure after the data.
#include "MsTime.h"
#include "PortReader.h"
#include "PortTransport.h"
#include "PtyPair.h"
#include "TermiosSettings.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>

class TestPortReader : public QObject {
    Q_OBJECT
  private slots:
    void keepsEveryByteWithItsTime();
    void pastTheLimitBytesAreCounted();
    void aLineThatGoesAwayEndsAfterItsData();
    void aStreamThatStopsIsNotHeldBack();
    void aTakeMovesAReadLargerThanItsBound();
};

namespace {
struct ReaderOnPty {
    PtyPair pty;
    std::unique_ptr<PortTransport> line;
    std::mutex lock;
    std::atomic<int> wakes{0};
    std::atomic<qsizetype> read{0}; // bytes the reader has read, told by its tap
    qsizetype sent = 0;
    std::unique_ptr<PortReader> reader;

    explicit ReaderOnPty(size_t limit = 1 << 20)
        : line(OpenTtyTransport(pty.slavePath().toStdString())) {
        // Raw, as the port's open leaves a line: a terminal's line mode would hold the bytes
        // back until a line end.
        if (line && !line->Configure(MakeLineSettings(115200, 8, 0, 0, false)))
            line.reset();
        auto tap = std::make_shared<PortReadTap>();
        tap->tap = [this](const uint8_t*, size_t count) { read += qsizetype(count); };
        if (line)
            reader = std::make_unique<PortReader>(
                *line, lock, [this] { ++wakes; }, limit, tap);
    }
    // Sends and waits until the reader has read it all.
    bool sendRead(const QByteArray& bytes) {
        sent += bytes.size();
        return pty.send(bytes) && QTest::qWaitFor([&] { return read.load() == sent; });
    }
    QByteArray takeAll(std::deque<ReceivedChunk>& chunks, uint64_t& skipped) {
        reader->Take(chunks, SIZE_MAX);
        QByteArray bytes;
        skipped = 0;
        for (const ReceivedChunk& chunk : chunks) {
            bytes.append(reinterpret_cast<const char*>(chunk.bytes.data()),
                         qsizetype(chunk.bytes.size()));
            skipped += chunk.skipped;
        }
        return bytes;
    }
};
} // namespace

void TestPortReader::keepsEveryByteWithItsTime() {
    ReaderOnPty r;
    QVERIFY(r.reader);
    const uint64_t before = MonotonicMsTime();
    QByteArray sent;
    for (int i = 0; i < 20; ++i) {
        const QByteArray part = QByteArray::number(i) + ":" + QByteArray(100, char('a' + i));
        sent += part;
        QVERIFY(r.sendRead(part));
    }
    const uint64_t after = MonotonicMsTime();
    QCOMPARE(r.wakes.load(), 1); // one wake-up until the owner takes
    QVERIFY(r.reader->HasWaiting());
    std::deque<ReceivedChunk> chunks;
    uint64_t skipped = 0;
    QCOMPARE(r.takeAll(chunks, skipped), sent);
    QCOMPARE(skipped, 0u);
    QVERIFY(!r.reader->HasWaiting());
    for (const ReceivedChunk& chunk : chunks)
        QVERIFY(chunk.msTime >= before && chunk.msTime <= after && chunk.wallMs > 0);
    // After a take the next read wakes the owner again.
    QVERIFY(r.sendRead("z"));
    QTRY_COMPARE(r.wakes.load(), 2);
    QVERIFY(!r.reader->Failure());
}

void TestPortReader::pastTheLimitBytesAreCounted() {
    ReaderOnPty r(1100); // each kept read costs 96 bytes beside its own
    QVERIFY(r.reader);
    QVERIFY(r.sendRead(QByteArray(600, 'a')));
    QVERIFY(r.sendRead(QByteArray(600, 'b'))); // past the limit: counted, not kept
    QVERIFY(r.sendRead(QByteArray(300, 'c')));
    std::deque<ReceivedChunk> chunks;
    uint64_t skipped = 0;
    const QByteArray kept = r.takeAll(chunks, skipped);
    // What was kept is whole and in order; what was not is counted where it was lost.
    QCOMPARE(kept, QByteArray(600, 'a') + QByteArray(300, 'c'));
    QCOMPARE(skipped, 600u);
    QVERIFY(chunks.front().skipped == 0 && chunks.back().skipped == 0);
    // Taken, the room is there again.
    chunks.clear();
    QVERIFY(r.sendRead(QByteArray(900, 'd')));
    QCOMPARE(r.takeAll(chunks, skipped), QByteArray(900, 'd'));
    QCOMPARE(skipped, 0u);
}

void TestPortReader::aLineThatGoesAwayEndsAfterItsData() {
    ReaderOnPty r;
    QVERIFY(r.reader);
    QVERIFY(r.sendRead("last words"));
    r.pty.closeMaster();
    // The failure waits behind the data.
    QVERIFY(!r.reader->Failure());
    std::deque<ReceivedChunk> chunks;
    uint64_t skipped = 0;
    QCOMPARE(r.takeAll(chunks, skipped), QByteArray("last words"));
    QTRY_VERIFY(r.reader->Failure().has_value());
    QCOMPARE(r.reader->Failure()->error, EIO);
    QVERIFY(r.reader->HasWaiting()); // the failure is a lasting one: the owner looks again
    r.reader->Stop();
    r.reader->Stop(); // twice is harmless
}

void TestPortReader::aStreamThatStopsIsNotHeldBack() {
    // Within a stream the reader lets the next bytes gather for a moment after a read (at most
    // 20 ms). A board that falls silent mid-stream, one that never sends again, and a stop
    // made while a gathering runs: none may hold the reader longer. The bounds here are far
    // above the gathering's own, so that a loaded machine does not fail them.
    ReaderOnPty r;
    QVERIFY(r.reader);
    auto stream = [&r](int parts) {
        for (int i = 0; i < parts; ++i) {
            r.sent += 64;
            QVERIFY(r.pty.send(QByteArray(64, 's')));
            QTest::qWait(2); // about 30 KB a second: each read is followed by a gathering
        }
    };
    stream(50);
    // Silent from here: the last bytes are read without more coming.
    QVERIFY(QTest::qWaitFor([&] { return r.read.load() == r.sent; }, 1000));
    // The stream comes again, and the reader is stopped just after a read of it.
    QTest::qWait(50);
    stream(20);
    QElapsedTimer stopping;
    stopping.start();
    r.reader->Stop(); // most likely within a gathering: the stream just came
    QVERIFY2(stopping.elapsed() < 1000, qPrintable(QString::number(stopping.elapsed())));
    std::deque<ReceivedChunk> chunks;
    uint64_t skipped = 0;
    QCOMPARE(r.takeAll(chunks, skipped).size(), r.read.load()); // every read byte was kept
    QCOMPARE(skipped, 0u);
}

void TestPortReader::aTakeMovesAReadLargerThanItsBound() {
    // A frame takes at most so many bytes, but a read larger than that is moved whole: kept
    // back, it would never be shown. What follows waits for the next take.
    ReaderOnPty r;
    QVERIFY(r.reader);
    QVERIFY(r.sendRead(QByteArray(300, 'a')));
    QVERIFY(r.sendRead(QByteArray(5, 'b')));
    std::deque<ReceivedChunk> chunks;
    r.reader->Take(chunks, 10);
    QCOMPARE(chunks.size(), size_t(1));
    QCOMPARE(chunks[0].bytes.size(), size_t(300));
    QVERIFY(r.reader->HasData());
    chunks.clear();
    r.reader->Take(chunks, 10);
    QCOMPARE(chunks.size(), size_t(1));
    QCOMPARE(chunks[0].bytes, std::vector<uint8_t>(5, 'b'));
    QVERIFY(!r.reader->HasData());
}

QTEST_MAIN(TestPortReader)
#include "tst_portreader.moc"
