// SPDX-License-Identifier: GPL-3.0-or-later
// Which texts are whole numbers.
#include "WholeNumber.h"

#include <QTest>

// Checks ParseWholeNumber against a table of texts. QtTest pairs parse_data() with parse() by name
// and runs parse() once for each row, so a new case needs only a new row.
class TestWholeNumber : public QObject {
    Q_OBJECT
  private slots:
    void parse_data();
    void parse();
};

void TestWholeNumber::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // the fallback -7 when the text is no whole number
    QTest::newRow("digits") << "9600" << 9600;
    QTest::newRow("blanks around") << " \t115200 " << 115200;
    QTest::newRow("plus sign") << "+8" << 8;
    QTest::newRow("minus") << "-1" << -1;
    QTest::newRow("int max") << "2147483647" << 2147483647;
    // The literal 2147483648 does not fit an int, so the minimum is built as -2147483647 - 1.
    QTest::newRow("int min") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("over int max") << "2147483648" << -7;
    QTest::newRow("far over") << "99999999999999999999" << -7;
    QTest::newRow("empty") << "" << -7;
    QTest::newRow("blank") << "  " << -7;
    QTest::newRow("sign only") << "-" << -7;
    QTest::newRow("letters") << "fast" << -7;
    QTest::newRow("decimal point") << "1.5" << -7;
    QTest::newRow("hex") << "0x10" << -7;
    QTest::newRow("inner blank") << "96 00" << -7;
    // Unicode counts this character as a decimal digit of value 9, yet the row expects the
    // fallback.
    QTest::newRow("full-width digit") << "９" << -7;
}

void TestWholeNumber::parse() {
    QFETCH(QString, text);
    QFETCH(int, value);
    // No accepted row has the value -7, so a refusal can't pass for a parsed number.
    QCOMPARE(ParseWholeNumber(text, -7), value);
}

QTEST_APPLESS_MAIN(TestWholeNumber)
#include "tst_wholenumber.moc"
