/*
 * Replays scripted key sequences against CommandHistory. keys() keeps the box text in a local
 * QString and passes it to Up and Down. It takes the returned text only when they return true, so
 * a refused key leaves the box as it was. The step assertions check the box after every key, and
 * "items" steps check the stored list.
 */
#include "core/servers/CommandHistory.h"

#include <QtTest>

// The command box's history walked with Up and Down. Each step of a row is one of:
//   "type X"  the box now holds X          "run"    run the box's text (the box is cleared)
//   "up=X"    Up; the box then shows X      "down=X" Down; the box then shows X
//   "items=A|B|" the history's elements, '|'-separated
class CommandHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QStringList>("steps");
        // Joining yields "" both for no elements and for one empty element, so "items=" accepts
        // either.
        QTest::newRow("up on an empty history does nothing") << QStringList{"type half", "up=half", "items="};
        QTest::newRow("down at the newest line does nothing") << QStringList{"type a", "run", "type b", "down=b"};
        QTest::newRow("up, up, down keeps the half-typed line")
            << QStringList{"type list", "run",     "type say hi", "run",      "type hal",
                           "up=say hi", "up=list", "down=say hi", "down=hal", "items=list|say hi|hal"};
        QTest::newRow("up stops at the oldest")
            << QStringList{"type a", "run", "type b", "run", "up=b", "up=a", "up=a", "down=b", "down=", "down="};
        QTest::newRow("an edited recalled line stays in its slot")
            << QStringList{"type a", "run", "type b", "run", "up=b", "type b2", "up=a", "down=b2", "down="};
        QTest::newRow("running a command recalled with one Up adds nothing")
            << QStringList{"type a", "run", "type b", "run", "up=b", "run", "items=a|b|", "up=b", "up=a"};
        QTest::newRow("running one recalled with two Ups adds it again")
            << QStringList{"type a", "run", "type b", "run", "up=b", "up=a", "run", "items=a|b|a|", "up=a", "up=b"};
        QTest::newRow("each run is kept, oldest first")
            << QStringList{"type one", "run", "type two", "run", "type three", "run", "items=one|two|three|"};
    }

    void keys()
    {
        QFETCH(QStringList, steps);
        CommandHistory history;
        QString box;
        for (const QString& step : steps) {
            QString shown;
            if (step.startsWith("type ")) {
                box = step.mid(5);
            } else if (step == "run") {
                history.Store(box);
                box.clear();
            } else if (step.startsWith("up=")) {
                // The current box text is passed in, which is how an edited recalled line is
                // written back to its slot before moving on.
                if (history.Up(box, shown))
                    box = shown;
                QVERIFY2(box == step.mid(3), qPrintable(step + " shows " + box));
            } else if (step.startsWith("down=")) {
                if (history.Down(box, shown))
                    box = shown;
                QVERIFY2(box == step.mid(5), qPrintable(step + " shows " + box));
            } else if (step.startsWith("items=")) {
                // Elements are joined with '|' to match the step's text after "items=".
                QCOMPARE(history.Items().join('|'), step.mid(6));
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }

    void resetLeavesOneEmptyLine()
    {
        CommandHistory history;
        history.Store("a");
        history.Reset();
        // After Reset, Items holds one empty string and Position is 0, the same shape as a fresh
        // box with no history.
        QCOMPARE(history.Items(), QStringList{QString()});
        QCOMPARE(history.Position(), 0);
    }
};

QTEST_GUILESS_MAIN(CommandHistoryTest)
#include "CommandHistoryTest.moc"
