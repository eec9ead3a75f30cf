/*
 * Drives ISshExec directly against the real test sshd, over one password-authenticated session
 * opened in initTestCase. The run helper wraps Execute into a Result holding standard output and
 * error as text plus the exit code. The ExecuteIo tests instead pass a TExecIo with callbacks for
 * streamed input, an output sink, progress, and signal and abort reporting. Cases cover exact
 * output and status, isolation between commands, replacement of a shell that died, a host limited
 * to one channel, UTF-8 across read boundaries, multi-megabyte transfers and the idle limit.
 * Before each test, init resets the idle limit to the default.
 */
#include "core/transport/SshExec.h"
#include "core/transport/SshErrors.h"
#include "core/transport/SshSession.h"
#include "TestHost.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <sys/socket.h>

// Running commands over one authorized session against the real test sshd.
class SshExecTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    ISshSessionPtr m_session;
    ISshExecPtr m_exec;
    // The idle limit is 30 s; the tests of it run with a few seconds so as not to wait that long.
    static constexpr int ShortIdleLimitMs = 4000;

    struct Result
    {
        QString out;
        QString err;
        // -99 marks a code that Execute never set.
        int code = -99;
    };

    Result run(const QString& command)
    {
        Result result;
        m_exec->Execute(command, result.out, result.err, result.code);
        return result;
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        m_session = NewSshSession(m_host.host, m_host.port);
        m_session->SetKnownHostsFile(QString());
        // AF_INET limits the connection to IPv4.
        m_session->OpenConnection(AF_INET);
        QVERIFY(m_session->AuthPassword(m_host.user, m_host.password));
        m_exec = NewSshExec(m_session);
    }

    // init runs before every test slot, so the short idle limit set by the silence tests does not
    // carry over.
    void init() { m_exec->SetIdleLimit(ISshExec::DefaultIdleLimitMs); }

    void results_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("errStart");
        QTest::addColumn<int>("code");
        QTest::newRow("empty output") << "true"
                                      << ""
                                      << "" << 0;
        QTest::newRow("output keeps its final line feed") << "echo hello"
                                                          << "hello\n"
                                                          << "" << 0;
        QTest::newRow("failing command") << "ls ~/no-such-folder"
                                         << ""
                                         << "ls: cannot access" << 2;
        QTest::newRow("exit status passes through") << "exit 7"
                                                    << ""
                                                    << "" << 7;
        QTest::newRow("stderr on success") << "echo out; echo warn >&2"
                                           << "out\n"
                                           << "warn" << 0;
        // The expected folder comes from the test host's settings, because commands must start in
        // the user's home.
        QTest::newRow("runs in the home folder") << "pwd" << m_host.home + "\n"
                                                 << "" << 0;
        QTest::newRow("utf-8 both ways") << "printf '%s' 'Grüße ✓ 世界'"
                                         << "Grüße ✓ 世界"
                                         << "" << 0;
        QTest::newRow("quotes and expansions as written") << "printf '%s|' 'a  b' \"it's\" `echo x` $(echo y) \\$"
                                                          << "a  b|it's|x|y|$|"
                                                          << "" << 0;
        // Line breaks in the command text separate commands; the empty line adds no output.
        QTest::newRow("several lines") << "echo one\n\necho two\n"
                                       << "one\ntwo\n"
                                       << "" << 0;
        // Standard input is closed at once, so cat ends immediately and read gets nothing,
        // printing "[]".
        QTest::newRow("reading input sees its end at once") << "cat; read x; echo \"[$x]\""
                                                            << "[]\n"
                                                            << "" << 0;
        // Output that resembles another command's start and end marks must pass through unchanged
        // on both streams.
        QTest::newRow("output that looks like end marks")
            << "printf 'vlm0123456789abcdef0123456789abcdef:0\\nvlm:s\\n'; printf 'vlm00:e\\n' >&2"
            << "vlm0123456789abcdef0123456789abcdef:0\nvlm:s\n"
            << "vlm00:e" << 0;
        // 200 must come back as the exit code itself, not be taken as 128 plus a signal number.
        QTest::newRow("a status above 128 that is no signal") << "exit 200"
                                                              << ""
                                                              << "" << 200;
    }

    void results()
    {
        QFETCH(QString, command);
        QFETCH(QString, out);
        QFETCH(QString, errStart);
        QFETCH(int, code);
        const Result result = run(command);
        QCOMPARE(result.out, out);
        // Only the start of standard error is compared, so a row fixes a message prefix without
        // the full text.
        if (errStart.isEmpty())
            QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
        else
            QVERIFY2(result.err.startsWith(errStart), qPrintable(result.err));
        QCOMPARE(result.code, code);
    }

    // Each command starts afresh: what one changes in its shell never reaches the next.
    void nothingLeaksToTheNextCommand()
    {
        const Result fresh = run("umask; echo \"[$VELMORA_LEAK]\"");
        // This command changes the folder, an exported variable, the umask and an alias, then
        // exits 3. The next command must see the same umask and empty variable as the first, the
        // home folder and a working ls.
        QCOMPARE(run("cd /tmp; export VELMORA_LEAK=1; umask 077; alias ls=false; exit 3").code, 3);
        const Result next = run("umask; echo \"[$VELMORA_LEAK]\"; pwd; ls -d /");
        QCOMPARE(next.out, fresh.out + m_host.home + "\n/\n");
        QCOMPARE(next.code, 0);
    }

    // Output that a command's background work sends after the command has ended is not the next
    // command's.
    void lateOutputOfBackgroundWorkIsDropped()
    {
        const Result started = run("(sleep 0.5; echo late; echo late >&2) &");
        QCOMPARE(started.code, 0);
        // Waiting well past the 0.5 s delay ensures the late output has been sent before the next
        // command starts.
        QThread::msleep(1500);
        const Result next = run("echo next; echo warn >&2");
        QCOMPARE(next.out, QString("next\n"));
        QCOMPARE(next.err, QString("warn\n"));
    }

    // A command that ends the shell it runs in has failed; the next command gets a new shell.
    void commandEndingItsShell_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("signal");
        QTest::newRow("killed") << "echo partial; kill -KILL $PPID; sleep 5"
                                << "KILL";
        QTest::newRow("terminated") << "kill -TERM $PPID; sleep 5"
                                    << "TERM";
    }

    void commandEndingItsShell()
    {
        QFETCH(QString, command);
        QFETCH(QString, signal);
        // A command runs first so that there is a shell for the test command to end through $PPID.
        run("true"); // a shell to end
        TExecIo io;
        m_exec->ExecuteIo(command, io);
        // A shell ended by a signal gives ExitCode -1 and the signal name without its SIG prefix.
        QCOMPARE(io.ExitCode, -1);
        QCOMPARE(io.ExitSignal, signal);
        QCOMPARE(run("echo still").out, QString("still\n"));
    }

    // A shell that ended between two commands (killed on the host, say) is replaced before the next
    // command runs: the command neither fails nor runs twice.
    void shellEndedBetweenCommandsIsReplaced()
    {
        const Result shell = run("echo $PPID");
        const QString pid = shell.out.trimmed();
        QVERIFY2(!pid.isEmpty() && pid.toInt() > 1, qPrintable(shell.out));
        // The shell is killed from a separate host-side shell, and kill -0 is polled until the
        // process is gone, so the next run meets a dead shell.
        QCOMPARE(m_host.shell("kill -KILL " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done"), 0);
        // Appending to a file named after the new shell's pid proves the command ran once: the
        // file must hold exactly one line.
        const Result next = run("echo once >> /tmp/velmora-once-$PPID; echo next; echo $PPID");
        QCOMPARE(next.code, 0);
        const QStringList lines = next.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QString("next"));
        QVERIFY(lines.value(1) != pid); // another shell
        QCOMPARE(run("cat /tmp/velmora-once-" + lines.value(1) + "; rm -f /tmp/velmora-once-" + lines.value(1)).out,
                 QString("once\n"));
    }

    // A host that allows one channel per connection at a time: commands with input need a channel of
    // their own, and the shell makes way for it for good.
    void hostWithOneChannelAtATime()
    {
        QFile env(m_host.stateDir + "/host.env");
        QVERIFY(env.open(QIODevice::ReadOnly));
        quint16 port = 0;
        // mid(25) skips the 25 characters of "VELMORA_ONE_SESSION_PORT=", and any single quotes
        // around the value are removed before parsing.
        for (const QByteArray& line : env.readAll().split('\n'))
            if (line.startsWith("VELMORA_ONE_SESSION_PORT="))
                port = QByteArray(line.mid(25)).replace('\'', "").toUShort();
        QVERIFY2(port != 0, "the test host has no sshd that allows one channel at a time");
        ISshSessionPtr session = NewSshSession(m_host.host, port);
        session->SetKnownHostsFile(QString());
        session->OpenConnection(AF_INET);
        QVERIFY(session->AuthPassword(m_host.user, m_host.password));
        ISshExecPtr exec = NewSshExec(session);
        // Three rounds alternate a plain command with one that takes input, so plain commands must
        // keep working after the shell gave way.
        for (int round = 0; round < 3; ++round) {
            QString out, err;
            int code = -1;
            exec->Execute("echo plain", out, err, code);
            QCOMPARE(out, QString("plain\n"));
            TExecIo up;
            bool given = false;
            // ReadInput hands over four bytes once, then returns 0 to mark the end of input.
            up.ReadInput = [&](char* buffer, qint64) -> qint64 {
                if (given)
                    return 0;
                given = true;
                memcpy(buffer, "data", 4);
                return 4;
            };
            exec->ExecuteIo("cat", up);
            QCOMPARE(up.ExitCode, 0);
            QCOMPARE(up.StdOut, QByteArray("data"));
        }
        session->CloseConnection();
    }

    void utf8SplitAcrossReads_data()
    {
        // 8189 to 8191 place the multi-byte characters around the first 8191-byte boundary, and
        // 16381 and 16382 around the second, at 16382.
        QTest::addColumn<int>("padding");
        // Reads are 8191 bytes: put a multi-byte character across that boundary and others.
        for (int padding : {8189, 8190, 8191, 16381, 16382})
            QTest::addRow("%d ascii bytes first", padding) << padding;
    }

    void utf8SplitAcrossReads()
    {
        QFETCH(int, padding);
        const Result result = run(QString("head -c %1 /dev/zero | tr '\\0' a; printf '€𝄞é'").arg(padding));
        QCOMPARE(result.code, 0);
        // The text must decode exactly, so a character split between two reads must be joined
        // before decoding.
        QCOMPARE(result.out, QString(padding, 'a') + QString::fromUtf8("€𝄞é"));
    }

    void largeOutputArrivesIntact()
    {
        // Tens of MB of text, compared by checksum with what the host computes.
        const QString file = "/tmp/velmora-large-" + QString::number(QCoreApplication::applicationPid());
        // 30000000 random bytes grow by a third in base64, plus line breaks, to over 40000000
        // characters.
        QCOMPARE(run(QString("head -c 30000000 /dev/urandom | base64 > %1").arg(file)).code, 0);
        const Result sum = run(QString("sha256sum %1 | cut -d' ' -f1").arg(file));
        const Result data = run("cat " + file);
        run("rm -f " + file);
        QCOMPARE(data.code, 0);
        QVERIFY(data.out.size() > 40000000);
        // base64 output is ASCII, so toLatin1 gives back the exact bytes the host hashed.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(data.out.toLatin1(), QCryptographicHash::Sha256).toHex()),
                 sum.out.trimmed());
    }

    void streamedInputAndOutput()
    {
        // 20 MB of random bytes up through standard input and back down into a sink.
        QByteArray payload(20 * 1024 * 1024, Qt::Uninitialized);
        // A linear congruential generator with a fixed seed makes the payload repeatable; each
        // byte is the top byte of the state.
        quint32 seed = 12345;
        for (char& c : payload) {
            seed = seed * 1103515245 + 12345;
            c = char(seed >> 24);
        }
        TExecIo up;
        qint64 offset = 0;
        up.ReadInput = [&](char* buffer, qint64 size) {
            // Once the payload is used up the count is 0, which ends the input.
            const qint64 count = qMin(size, qint64(payload.size()) - offset);
            memcpy(buffer, payload.constData() + offset, size_t(count));
            offset += count;
            return count;
        };
        qint64 lastSent = 0;
        up.Progress = [&](qint64 sent, qint64) { lastSent = sent; };
        m_exec->ExecuteIo("sha256sum | cut -d' ' -f1", up);
        QCOMPARE(up.ExitCode, 0);
        // The first Progress count is bytes sent, which must reach the full payload.
        QCOMPARE(lastSent, qint64(payload.size()));
        QCOMPARE(up.StdOut.trimmed(), QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex());

        TExecIo down;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 total = 0;
        down.WriteOutput = [&](const char* data, qint64 size) {
            hash.addData(QByteArrayView(data, size));
            total += size;
            return true;
        };
        m_exec->ExecuteIo("head -c 20000000 /dev/zero", down);
        QCOMPARE(down.ExitCode, 0);
        QCOMPARE(total, qint64(20000000));
        // With WriteOutput set, output goes only to the sink and StdOut stays empty.
        QVERIFY(down.StdOut.isEmpty());
        QCOMPARE(hash.result(), QCryptographicHash::hash(QByteArray(20000000, '\0'), QCryptographicHash::Sha256));
    }

    void failingSinkAbortsWithoutTransportError()
    {
        TExecIo io;
        // A sink that refuses data stops the transfer; Aborted must be set, and the session must
        // go on working.
        io.WriteOutput = [](const char*, qint64) { return false; };
        m_exec->ExecuteIo("head -c 5000000 /dev/zero", io);
        QVERIFY(io.Aborted);
        // The session stays usable.
        QCOMPARE(run("echo still").out, QString("still\n"));
    }

    void commandThatStopsReadingInput()
    {
        TExecIo io;
        io.ReadInput = [](char* buffer, qint64 size) {
            memset(buffer, 'x', size_t(size));
            // Input never ends: the command reads 10 bytes and stops reading, and ExecuteIo must
            // still finish with the command's own status.
            return size; // endless
        };
        m_exec->ExecuteIo("head -c 10 >/dev/null; echo done", io);
        QCOMPARE(io.ExitCode, 0);
        QCOMPARE(io.StdOut, QByteArray("done\n"));
    }

    void errorStreamFloodWhileOutputOpenDoesNotHang()
    {
        // Several MB on standard error before standard output ends.
        const Result result = run("head -c 6000000 /dev/zero | tr '\\0' e >&2; echo out");
        // 6000000 bytes arrive on standard error while standard output is still open, so both
        // streams must be drained for the command to end.
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, QString("out\n"));
        QCOMPARE(result.err.size(), 6000000);
    }

    void silenceEndsTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("silent from the start") << "sleep 12; echo late";
        QTest::newRow("silent after some output") << "echo first; sleep 12; echo never";
    }

    void silenceEndsTheCommand()
    {
        QFETCH(QString, command);
        // With a 4000 ms limit against a 12 s sleep, the read must time out; an elapsed time under
        // 10000 ms shows it fired near the limit.
        m_exec->SetIdleLimit(ShortIdleLimitMs);
        QElapsedTimer timer;
        timer.start();
        try {
            run(command);
            QFAIL("a command that sent nothing for longer than the idle limit did not time out");
        } catch (const ESshError& error) {
            // The error must name the timeout and the libssh2_channel_read_ex call that hit it.
            QVERIFY2(error.Message().contains("Timed out") && error.Message().contains("libssh2_channel_read_ex"),
                     qPrintable(error.Message()));
        }
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        // The host still answers: the session goes on.
        QCOMPARE(run("echo still").out, QString("still\n"));
    }

    void expectedQuietCommandIsWaitedFor()
    {
        m_exec->SetIdleLimit(ShortIdleLimitMs);
        TExecIo io;
        // ExpectQuiet lets a command stay silent longer than the idle limit (10 s against 4 s) and
        // still run to its end.
        io.ExpectQuiet = true;
        m_exec->ExecuteIo("sleep 10; echo late", io);
        QCOMPARE(io.ExitCode, 0);
        QCOMPARE(io.StdOut, QByteArray("late\n"));
    }

    void closedSessionRefusesCommands()
    {
        ISshSessionPtr session = NewSshSession(m_host.host, m_host.port);
        session->SetKnownHostsFile(QString());
        session->OpenConnection(AF_INET);
        QVERIFY(session->AuthPassword(m_host.user, m_host.password));
        ISshExecPtr exec = NewSshExec(session);
        // The exec object was created while the session was open; after the close, Execute must
        // throw ESshError with exactly this message.
        session->CloseConnection();
        QString out, err;
        int code = 0;
        try {
            exec->Execute("true", out, err, code);
            QFAIL("command ran on a closed session");
        } catch (const ESshError& error) {
            QCOMPARE(error.Message(), QString("LibSsh2 session is not connected and authorised"));
        }
    }
};

QTEST_GUILESS_MAIN(SshExecTest)
#include "SshExecTest.moc"
