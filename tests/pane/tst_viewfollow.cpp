// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the view follows the pane's end, with no scroll bar: the moves of a user and of the
// program (a match held in view) against what the next text does to the view.
#include "ViewFollow.h"

#include <QTest>

class TestViewFollow : public QObject {
    Q_OBJECT
  private slots:
    void theViewFollowsUntilMovedAway_data();
    void theViewFollowsUntilMovedAway();
};

void TestViewFollow::theViewFollowsUntilMovedAway_data() {
    // Steps, the pane's end at 100 before each addition and 110 after it: "add" (text comes;
    // a following view goes to the new end), "scroll N" (the user moves the view), "hold",
    // "release", "end" (Ctrl+End), "reset" (Clear). Then whether the next text follows.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("follows");
    QTest::newRow("at the start") << QStringList{} << true;
    QTest::newRow("while text comes") << QStringList{"add", "add"} << true;
    QTest::newRow("scrolled back by the user") << QStringList{"add", "scroll 40"} << false;
    QTest::newRow("and back at the end") << QStringList{"add", "scroll 40", "scroll 110"} << true;
    QTest::newRow("still back after more text")
        << QStringList{"add", "scroll 40", "add", "add"} << false;
    QTest::newRow("a match held at the end, released unmoved")
        << QStringList{"add", "hold", "release"} << true;
    QTest::newRow("a match held at the end, moved before the release")
        << QStringList{"add", "hold", "scroll 30", "release"} << false;
    QTest::newRow("a match held further up stays after the release")
        << QStringList{"add", "scroll 40", "hold", "release"} << false;
    QTest::newRow("Ctrl+End follows again") << QStringList{"add", "scroll 40", "end"} << true;
    QTest::newRow("Ctrl+End on a held match at the end")
        << QStringList{"add", "hold", "end", "add"} << true;
    QTest::newRow("Clear follows again") << QStringList{"add", "scroll 40", "reset"} << true;
}

void TestViewFollow::theViewFollowsUntilMovedAway() {
    QFETCH(QStringList, steps);
    QFETCH(bool, follows);
    ViewFollow follow;
    int value = 0; // where the view stands
    int maximum = 0;
    for (const QString& step : steps) {
        if (step == "add") {
            maximum = 100;
            const bool toEnd = follow.BeforeAdding(value, maximum);
            maximum = 110;
            if (toEnd)
                value = maximum;
            follow.Added(value);
        } else if (step.startsWith("scroll ")) {
            value = step.mid(7).toInt();
            maximum = 110;
        } else if (step == "hold") {
            follow.Hold(value, maximum);
        } else if (step == "release") {
            follow.Release(value);
        } else if (step == "end") {
            value = maximum; // the key takes the view there too
            follow.ToEnd();
        } else if (step == "reset") {
            follow.Reset();
            value = maximum = 0;
        }
    }
    QCOMPARE(follow.BeforeAdding(value, std::max(maximum, 1)), follows);
}

QTEST_APPLESS_MAIN(TestViewFollow)
#include "tst_viewfollow.moc"
