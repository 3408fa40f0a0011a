// SPDX-License-Identifier: GPL-3.0-or-later
// The Telnet decoder and encoder, and the network addresses that ports/ entries may hold.
#include "NetworkPort.h"
#include "TelnetCodec.h"

#include <QTest>

using Telnet::Command;

// Makes the vector known to Qt's meta-type system, which the test table uses for its columns. The
// macro has to stand outside any namespace and before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(std::vector<Command>)

class TestTelnetCodec : public QObject {
    Q_OBJECT
  private slots:
    void decodes_data();
    void decodes();
    void encodes();
    void addresses_data();
    void addresses();
};

// Each row gives a raw stream, the data left once the Telnet parts are taken out, and the commands
// in order of arrival. Streams that contain a zero byte pass their length, since QByteArray would
// otherwise stop at it.
void TestTelnetCodec::decodes_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<std::vector<Command>>("commands");
    QTest::newRow("plain data") << QByteArray("abc") << QByteArray("abc") << std::vector<Command>{};
    QTest::newRow("IAC IAC is one 0xFF") << QByteArray("a\xFF\xFF"
                                                       "b")
                                         << QByteArray("a\xFF"
                                                       "b")
                                         << std::vector<Command>{};
    // FF FB 03 is IAC WILL 3 and FF FD 2C is IAC DO 44. Both vanish from the data, which leaves x
    // and y side by side.
    QTest::newRow("negotiations between data")
        << QByteArray("x\xFF\xFB\x03y\xFF\xFD\x2C") << QByteArray("xy")
        << std::vector<Command>{{Telnet::kWill, 3, {}}, {Telnet::kDo, 44, {}}};
    // The payload keeps its leading command byte: 65 hex is 101, the server's answer to command 1,
    // and 00 01 C2 00 is 115200 with the high byte first. The z after IAC SE is data again.
    QTest::newRow("answer to the baud rate")
        << QByteArray("\xFF\xFA\x2C\x65\x00\x01\xC2\x00\xFF\xF0z", 11) << QByteArray("z")
        << std::vector<Command>{{Telnet::kSb, 44, std::string("\x65\x00\x01\xC2\x00", 5)}};
    // Of the three FF in a row, the first two are one payload byte and the third starts the IAC SE
    // that ends the subnegotiation.
    QTest::newRow("0xFF doubled inside a subnegotiation")
        << QByteArray("\xFF\xFA\x2C\x65\xFF\xFF\xFF\xF0") << QByteArray()
        << std::vector<Command>{{Telnet::kSb, 44, std::string("\x65\xFF")}};
    QTest::newRow("NOP and GA carry nothing") << QByteArray("a\xFF\xF1"
                                                            "b\xFF\xF9"
                                                            "c")
                                              << QByteArray("abc") << std::vector<Command>{};
    // A payload of 1000 bytes is beyond what the decoder keeps. No command is reported, not even a
    // shortened one, but the closing IAC SE is still recognised, so "ok" comes through as data.
    QTest::newRow("an endless subnegotiation is dropped")
        << QByteArray("\xFF\xFA\x2C") + QByteArray(1000, 'q') + QByteArray("\xFF\xF0ok")
        << QByteArray("ok") << std::vector<Command>{};
    // IAC WILL arrives where IAC SE was due. The begun payload is dropped without a command, WILL
    // 0 is reported as usual, and the d after it is data.
    QTest::newRow("a command ends an unfinished subnegotiation")
        << QByteArray("\xFF\xFA\x2C\x01\xFF\xFB\x00"
                      "d",
                      8)
        << QByteArray("d") << std::vector<Command>{{Telnet::kWill, 0, {}}};
}

void TestTelnetCodec::decodes() {
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, data);
    QFETCH(std::vector<Command>, commands);
    // Whole, and cut at every place: a read may end anywhere in a command.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        // A fresh decoder for each cut, so the only state carried over is that between the two
        // Feed calls.
        Telnet::Decoder decoder;
        std::string gotData;
        std::vector<Command> gotCommands;
        const auto* bytes = reinterpret_cast<const uint8_t*>(stream.constData());
        // Both calls get the same output objects, so Feed has to append to them. At cut 0 this
        // call gets no bytes, and at the last cut the second one gets none. With "a FF FF b" cut
        // after the first FF, the decoder must remember the open IAC.
        decoder.Feed(bytes, size_t(cut), gotData, gotCommands);
        decoder.Feed(bytes + cut, size_t(stream.size() - cut), gotData, gotCommands);
        QCOMPARE(QByteArray::fromStdString(gotData), data);
        QVERIFY2(gotCommands == commands, qPrintable(QString("cut at %1").arg(cut)));
    }
}

void TestTelnetCodec::encodes() {
    // Each FF is doubled and the zero byte passes unchanged, so four bytes become six.
    const uint8_t bytes[] = {0x41, 0xFF, 0x00, 0xFF};
    QCOMPARE(QByteArray::fromStdString(Telnet::EncodeData(bytes, 4)),
             QByteArray("\x41\xFF\xFF\x00\xFF\xFF", 6));
    // The value is 00 00 25 FF, or 9727. Its last byte has to be doubled inside the subnegotiation
    // too, or the receiver would read it as an IAC. That gives 3 bytes of opening, 1 of command, 5
    // of value and 2 of ending: 11.
    QCOMPARE(QByteArray::fromStdString(
                 Telnet::ComPortCommand(Telnet::kSetBaudRate, std::string("\x00\x00\x25\xFF", 4))),
             QByteArray("\xFF\xFA\x2C\x01\x00\x00\x25\xFF\xFF\xFF\xF0", 11));
    QCOMPARE(QByteArray::fromStdString(Telnet::Negotiation(Telnet::kWill, Telnet::kComPort)),
             QByteArray("\xFF\xFB\x2C"));
    // SET-CONTROL (5) with the values of the modem lines and the break.
    const std::pair<Telnet::ControlValue, char> controls[] = {
        {Telnet::kBreakOn, 5}, {Telnet::kBreakOff, 6}, {Telnet::kDtrOn, 8},
        {Telnet::kDtrOff, 9},  {Telnet::kRtsOn, 11},   {Telnet::kRtsOff, 12}};
    // Each command is seven bytes long; kDtrOn, for instance, gives FF FA 2C 05 08 FF F0.
    for (const auto& [value, code] : controls)
        QCOMPARE(QByteArray::fromStdString(Telnet::SetControlCommand(value)),
                 QByteArray("\xFF\xFA\x2C\x05", 4) + code + QByteArray("\xFF\xF0"));
}

// Rows with valid false leave host and service empty, and addresses() returns before it would
// compare them.
void TestTelnetCodec::addresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");
    QTest::newRow("IPv4") << "rfc2217://127.0.0.1:7000" << true << true << "127.0.0.1"
                          << "7000";
    QTest::newRow("name") << "tcp://board-7.lab:2001" << true << false << "board-7.lab"
                          << "2001";
    // The brackets keep the address's colons apart from the one before the port and are not part
    // of the host. 65535 is the highest port accepted.
    QTest::newRow("IPv6") << "rfc2217://[::1]:65535" << true << true << "::1"
                          << "65535";
    QTest::newRow("scheme in capitals") << "RFC2217://10.0.0.2:3001" << true << true << "10.0.0.2"
                                        << "3001";
    QTest::newRow("scheme in mixed case") << "Tcp://10.0.0.2:3001" << true << false << "10.0.0.2"
                                          << "3001";
    // A blank and a tab before the scheme are skipped, while a blank inside the host, further
    // down, makes the address invalid.
    QTest::newRow("leading blanks") << " \trfc2217://host:3001" << true << true << "host"
                                    << "3001";
    // The zone stays in the host after the percent sign, because a link-local address needs its
    // interface to be reachable.
    QTest::newRow("link-local IPv6 with its zone")
        << "rfc2217://[fe80::1%eth0]:3001" << true << true << "fe80::1%eth0"
        << "3001";
    QTest::newRow("empty zone") << "tcp://[fe80::1%]:3001" << false << false << ""
                                << "";
    QTest::newRow("zone with a blank") << "tcp://[fe80::1%e 0]:3001" << false << false << ""
                                       << "";
    QTest::newRow("no port") << "tcp://host" << false << false << ""
                             << "";
    // Together with the next row this fixes the port range at 1 to 65535.
    QTest::newRow("port 0") << "tcp://host:0" << false << false << ""
                            << "";
    QTest::newRow("port too big") << "tcp://host:65536" << false << false << ""
                                  << "";
    QTest::newRow("port not a number") << "tcp://host:http" << false << false << ""
                                       << "";
    // Without brackets nothing tells which colon starts the port, so the address is refused.
    QTest::newRow("IPv6 without brackets") << "tcp://::1:80" << false << false << ""
                                           << "";
    QTest::newRow("blank in the host") << "tcp://a b:80" << false << false << ""
                                       << "";
    // A leading dash does not make the host invalid, and it comes back unchanged.
    QTest::newRow("option in disguise") << "tcp://-oProxy:80" << true << false << "-oProxy"
                                        << "80";
    QTest::newRow("other scheme") << "telnet://host:23" << false << false << ""
                                  << "";
    QTest::newRow("a device path") << "/dev/ttyUSB0" << false << false << ""
                                   << "";
}

void TestTelnetCodec::addresses() {
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QFETCH(bool, rfc2217);
    QFETCH(QString, host);
    QFETCH(QString, service);
    const auto port = ParseNetworkPort(address.toStdString());
    QCOMPARE(port.has_value(), valid);
    // Checked in one direction: an address that parses must also be seen as a network address.
    // Nothing is asked of IsNetworkAddress for the invalid rows.
    if (valid) // never taken for a device path
        QVERIFY(IsNetworkAddress(address.toStdString()));
    // The optional is empty for an invalid address and must not be dereferenced below.
    if (!port)
        return;
    QCOMPARE(port->rfc2217, rfc2217);
    QCOMPARE(QString::fromStdString(port->host), host);
    QCOMPARE(QString::fromStdString(port->service), service);
}

// Runs without an application object, as these tests need neither an event loop nor a connection.
QTEST_APPLESS_MAIN(TestTelnetCodec)
#include "tst_telnetcodec.moc"
