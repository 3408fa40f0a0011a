// SPDX-License-Identifier: GPL-3.0-or-later
// Recorded board sessions replayed through the receive stream, the pane and a text log, with
// no window: each folder of tests/reference holds the view, the reads with their times, and
// the pane's rows and the log's text they must give. TARVEX_REFERENCE_WRITE=1 writes what a
// replay gives into its folder instead (a new case, or one whose change was meant).
#include "LineStore.h"
#include "LocaleCodec.h"
#include "ReceiveMemo.h"
#include "ReceivePane.h"
#include "ReceiveStream.h"
#include "SessionLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

namespace {
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class TestReference : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // The log's times are local: every replay reads them in one zone.
        qputenv("TZ", "UTC");
        tzset();
        LocaleCodec::SetCharsetForTesting("UTF-8");
    }
    void recordedSessionsGiveTheirRowsAndLog_data();
    void recordedSessionsGiveTheirRowsAndLog();
};

void TestReference::recordedSessionsGiveTheirRowsAndLog_data() {
    QTest::addColumn<QString>("folder");
    const QDir cases(QStringLiteral(TARVEX_REFERENCE_DIR));
    for (const QString& name : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QTest::newRow(qPrintable(name)) << cases.filePath(name);
}

void TestReference::recordedSessionsGiveTheirRowsAndLog() {
    // view: "hex", "text" or "rows", then any of "breaks", "colours", "times", "lineends"
    // (a line only at the board's line end), "pause" (a hex row after a pause), "sent" (sent
    // commands shown).
    // reads: a line a read, "READMS WALLMS HEX"; "frame" (the pane shows what waits); or
    // "sent WALLMS HEX" (a command the port took, with its text log line).
    QFETCH(QString, folder);
    const QStringList view = QString::fromUtf8(readFile(folder + "/view"))
                                 .split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    QVERIFY(!view.isEmpty());
    const bool text = view[0] == "text";
    ReceiveView chosen{text, text && view.contains("breaks"), text && view.contains("colours")};
    chosen.lineEndsOnly = view.contains("lineends");
    chosen.rowsAtPause = view.contains("pause");
    chosen.showSent = view.contains("sent");
    QTemporaryDir dir;
    ReceiveMemo memo;
    ReceivePane pane(&memo);
    ReceiveStream stream(pane);
    pane.SetFrameEndHandler([&] { stream.ReleaseHeld(false); });
    pane.ShowArrivalTimes(view.contains("times"));
    stream.ShowHexRows(view[0] == "rows");
    SessionLog log(dir.filePath("session.log"));
    QString reason;
    QVERIFY2(log.Start(reason), qPrintable(reason));
    log.Attach(pane.EndsWithLineBreak());
    pane.AddListener(&log);
    for (const QString& line : QString::fromUtf8(readFile(folder + "/reads")).split('\n')) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts[0].startsWith('#'))
            continue;
        if (parts[0] == "frame") {
            pane.Flush();
            continue;
        }
        QCOMPARE(parts.size(), 3);
        const QByteArray bytes = QByteArray::fromHex(parts[2].toLatin1());
        if (parts[0] == "sent") {
            // As the session hands a command on: the log's line, then the pane's.
            log.Sent(bytes, LocaleCodec::ToQString(bytes), text, parts[1].toLongLong());
            if (chosen.showSent)
                stream.ShowSent(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                uint32_t(bytes.size()), chosen, parts[1].toLongLong());
            continue;
        }
        stream.Show(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()),
                    chosen, parts[1].toLongLong(), parts[0].toULongLong());
    }
    pane.Flush();
    pane.RemoveListener(&log);
    log.Flush(stream.ShownHexRow());
    QVERIFY(log.Stop(std::chrono::seconds(10)));
    QStringList rows;
    const LineStore& store = memo.Store();
    for (qsizetype n = store.First(); n < store.End(); ++n)
        rows << store.Line(n).toString();
    const QByteArray shown = rows.join('\n').toUtf8() + '\n';
    const QByteArray logged = readFile(dir.filePath("session.log"));
    if (qEnvironmentVariableIntValue("TARVEX_REFERENCE_WRITE") == 1) {
        QVERIFY(writeFile(folder + "/rows", shown));
        QVERIFY(writeFile(folder + "/log", logged));
        return;
    }
    QCOMPARE(QString::fromUtf8(shown), QString::fromUtf8(readFile(folder + "/rows")));
    QCOMPARE(QString::fromUtf8(logged), QString::fromUtf8(readFile(folder + "/log")));
}

QTEST_MAIN(TestReference)
#include "tst_reference.moc"
