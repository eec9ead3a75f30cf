#include "core/transport/ShellFrame.h"

#include <QtTest>

// The answer of a command in the long-lived shell arrives in pieces of any size on two streams;
// the command's own bytes and its status must come out exactly, whatever the pieces and whatever
// the command prints.
class ShellFrameTest : public QObject
{
    Q_OBJECT

private:
    static QByteArray tokenOf(const ShellFrame& frame) { return frame.Token(); }

    struct Answer
    {
        QByteArray out;
        QByteArray err;
    };

    // What the shell sends for a command that printed out and err and ended with status.
    static Answer answer(const QByteArray& token, const QByteArray& before, const QByteArray& out,
                         const QByteArray& err, int status, const QByteArray& after)
    {
        return {before + token + ":s\n" + out + token + ":" + QByteArray::number(status) + "\n" + after,
                before + token + ":s\n" + err + token + ":e\n" + after};
    }

private slots:
    void piecesOfAnySize_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << 0 << QByteArray();
        QTest::newRow("plain") << QByteArray() << QByteArray("hello\n") << QByteArray("warn\n") << 3 << QByteArray();
        QTest::newRow("no line end") << QByteArray() << QByteArray("no end") << QByteArray("e") << 0 << QByteArray();
        QTest::newRow("left over before and after")
            << QByteArray("late output of an earlier command\n") << QByteArray("x\n") << QByteArray() << 0
            << QByteArray("more late output");
        QTest::newRow("marks of another command")
            << QByteArray("vlm00:s\n") << QByteArray("vlm0123456789abcdef0123456789abcdef:0\nvlm:s\n")
            << QByteArray("vlmffffffffffffffffffffffffffffffff:e\n") << 1 << QByteArray();
        QTest::newRow("binary") << QByteArray() << QByteArray("\0\1\377:\n", 5) << QByteArray() << 0 << QByteArray();
        QTest::newRow("signal status") << QByteArray() << QByteArray("a") << QByteArray() << 137 << QByteArray();
    }

    void piecesOfAnySize()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(int, status);
        QFETCH(QByteArray, after);
        ShellFrame probe;
        const QByteArray token = tokenOf(probe);
        QVERIFY(!token.isEmpty());
        const Answer sent = answer(token, before, out, err, status, after);
        for (int piece = 1; piece <= sent.out.size() + 1; ++piece) {
            // A fresh frame with the same token: the probe is fed once per piece size.
            ShellFrame frame = probe;
            QByteArray got[2];
            const ShellFrame::Body keep[2] = {[&](const char* d, qint64 n) { return got[0].append(d, n), true; },
                                              [&](const char* d, qint64 n) { return got[1].append(d, n), true; }};
            for (int stream = 0; stream < 2; ++stream) {
                const QByteArray& data = stream == 0 ? sent.out : sent.err;
                for (int at = 0; at < data.size(); at += piece)
                    QVERIFY(
                        frame.Feed(stream, data.constData() + at, qMin(piece, int(data.size()) - at), keep[stream]));
            }
            QVERIFY2(frame.Started() && frame.Ended(), qPrintable(QString("pieces of %1").arg(piece)));
            QCOMPARE(got[0], out);
            QCOMPARE(got[1], err);
            QCOMPARE(frame.ExitStatus(), status);
        }
    }

    void unfinishedAnswer()
    {
        ShellFrame frame;
        const QByteArray token = tokenOf(frame);
        QByteArray got;
        const ShellFrame::Body keep = [&](const char* d, qint64 n) { return got.append(d, n), true; };
        QVERIFY(frame.Feed(0, "noise", 5, keep));
        QVERIFY(!frame.Started());
        const QByteArray part = token + ":s\nsome output" + token.left(10);
        QVERIFY(frame.Feed(0, part.constData(), part.size(), keep));
        QVERIFY(frame.Started());
        QVERIFY(!frame.Ended());
        // Bytes that may be the beginning of the end mark are held back until it is clear.
        QVERIFY(QByteArray("some output").startsWith(got));
        const QByteArray rest = token.mid(10) + ":0\n";
        QVERIFY(frame.Feed(0, rest.constData(), rest.size(), keep));
        QCOMPARE(got, QByteArray("some output"));
        QVERIFY(!frame.Ended()); // standard error has not ended yet
    }

    void refusedBodyStopsTheFeed()
    {
        ShellFrame frame;
        const QByteArray data = tokenOf(frame) + ":s\n" + QByteArray(1000, 'x');
        QVERIFY(!frame.Feed(0, data.constData(), data.size(), [](const char*, qint64) { return false; }));
    }

    void tokensDiffer() { QVERIFY(tokenOf(ShellFrame()) != tokenOf(ShellFrame())); }
};

QTEST_GUILESS_MAIN(ShellFrameTest)
#include "ShellFrameTest.moc"
