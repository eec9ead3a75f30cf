/*
 * Tests how an SSH session connects, logs in with a password, closes, records and checks host
 * keys, gives up on hosts that never answer, and stops when a login is cancelled. initTestCase
 * must run first: it loads the test host, whose address, port, user and password most tests use.
 * Sessions made by connect() all use one known_hosts file in the temporary directory, and that
 * file lasts from one test function to the next. FakeListener supplies loopback ports that are not
 * SSH servers. keyFingerprint computes the fingerprint that a session is expected to report for a
 * key read from the test host's .pub files.
 */
#include "core/transport/SshSession.h"
#include "core/transport/LoginCancel.h"
#include "core/transport/SshErrors.h"
#include "core/transport/SshExec.h"
#include "core/transport/SshLogin.h"
#include "TestHost.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A TCP listener on loopback that is no SSH server: it never accepts (the kernel still completes the
// connection), greets like an SSH server and then says nothing more, or lets no connection in at all.
class FakeListener
{
public:
    // Silent listens with a queue of 8 and never accepts, so the TCP connection completes but
    // nothing is ever sent. BannerOnly accepts on a thread and sends only the greeting line. Full
    // fills a zero-length queue so the next connect is never answered.
    enum class Kind
    {
        Silent,
        BannerOnly,
        Full
    };

    explicit FakeListener(Kind kind)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // sin_port stays zero, so bind lets the kernel pick a free port, which getsockname then
        // reads back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // With a queue of none, one connection fills it and the next one's SYN goes unanswered.
        ::listen(m_socket, kind == Kind::Full ? 0 : 8);
        // The filler takes the only queue slot and stays open until the destructor, so the session
        // under test is the connection left waiting.
        if (kind == Kind::Full) {
            m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        }
        if (kind == Kind::BannerOnly) {
            // Accepted sockets are kept in m_clients instead of being closed, so the client sees a
            // live connection that goes quiet after the greeting. Only this thread touches
            // m_clients until the destructor joins it.
            m_thread = std::thread([this] {
                while (!m_stop) {
                    const int client = ::accept(m_socket, nullptr, nullptr);
                    if (client < 0)
                        return;
                    // sizeof minus one drops the terminating NUL, so only the text up to and
                    // including CRLF goes on the wire.
                    const char banner[] = "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n";
                    (void)::write(client, banner, sizeof(banner) - 1);
                    m_clients.push_back(client);
                }
            });
        }
    }

    ~FakeListener()
    {
        // m_stop by itself cannot wake a thread blocked in accept. Shutting the listening socket
        // makes accept fail so the loop returns. The join has to come before m_clients is closed,
        // because the thread may still be appending to it.
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        for (int client : m_clients)
            ::close(client);
        if (m_filler >= 0)
            ::close(m_filler);
        ::close(m_socket);
    }

    quint16 port = 0;

private:
    int m_socket = -1;
    int m_filler = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<int> m_clients;
};

// Decodes the base64 key, hashes it with SHA-256, re-encodes the hash in base64 without its '='
// padding and adds the prefix "SHA256:". A 32-byte digest encodes to 44 characters with one '=',
// so 43 remain after the prefix.
QString keyFingerprint(const QByteArray& base64Key)
{
    QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromBase64(base64Key), QCryptographicHash::Sha256).toBase64();
    while (hash.endsWith('='))
        hash.chop(1);
    return "SHA256:" + QString::fromLatin1(hash);
}

} // namespace

// Connecting, authenticating, closing and the host-key record, against the real test sshd.
class SshSessionTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    QTemporaryDir m_dir;

    // A port of 0 means the test host's main port. The session is opened over IPv4 before it is
    // returned, so any host-key check has already run by then.
    ISshSessionPtr connect(quint16 port = 0)
    {
        ISshSessionPtr session = NewSshSession(m_host.host, port ? port : m_host.port);
        session->SetKnownHostsFile(m_dir.filePath("known_hosts"));
        session->OpenConnection(AF_INET);
        return session;
    }

    // Looks in host.env in the test host's state directory for a line NAME=value and strips single
    // quotes, so NAME='2222' gives 2222. It returns 0 when no line matches or the value does not
    // parse, and callers take 0 to mean that sshd is not available.
    quint16 envPort(const QByteArray& name) const
    {
        QFile env(m_host.stateDir + "/host.env");
        env.open(QIODevice::ReadOnly);
        for (const QByteArray& line : env.readAll().split('\n'))
            if (line.startsWith(name + "="))
                return QByteArray(line.mid(name.size() + 1)).replace('\'', "").toUShort();
        return 0;
    }

    quint16 noPasswordPort() const { return envPort("VELMORA_NOPASS_PORT"); }

    // The second field of the test host's public key of this type.
    QByteArray hostKey(const QString& type) const
    {
        QFile file(m_host.stateDir + "/ssh_host_" + type + "_key.pub");
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        // value(1) returns an empty array when the file has no second field, just as a file that
        // fails to open does.
        return file.readAll().split(' ').value(1);
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
    }

    void passwordLoginAuthorizes()
    {
        ISshSessionPtr session = connect();
        QCOMPARE(session->CurrentState(), session_Connected);
        const TAuthMethods methods = session->QueryAuthMethods(m_host.user);
        // QueryAuthMethods returns a bit set, and AuthMethodBit gives the bit for one method.
        QVERIFY(methods & AuthMethodBit(amPassword));
        QVERIFY(session->AuthPassword(m_host.user, m_host.password));
        QCOMPARE(session->CurrentState(), session_Authorized);
        // Already authorized: true at once.
        QVERIFY(session->AuthPassword(m_host.user, "anything"));
    }

    void wrongPasswordIsAResultNotAnError()
    {
        ISshSessionPtr session = connect();
        QVERIFY(!session->AuthPassword(m_host.user, m_host.password + "x"));
        // A rejected password is reported as false, and the session stays connected instead of
        // being dropped.
        QCOMPARE(session->CurrentState(), session_Connected);
    }

    void serverWithoutPasswordAuthIsRefusedWithoutSendingIt()
    {
        const quint16 port = noPasswordPort();
        QVERIFY2(port != 0, "the test host has no publickey-only sshd");
        ISshSessionPtr session = connect(port);
        const TAuthMethods methods = session->QueryAuthMethods(m_host.user);
        QVERIFY(!(methods & AuthMethodBit(amPassword)));
        QVERIFY(methods & AuthMethodBit(amKey));
        // This sshd offers key authentication but not password, and AuthPassword reports false for
        // it.
        QVERIFY(!session->AuthPassword(m_host.user, m_host.password));
    }

    void authBeforeConnectFails()
    {
        ISshSessionPtr session = NewSshSession(m_host.host, m_host.port);
        // With no OpenConnection the session is not connected, and AuthPassword returns false
        // instead of throwing.
        QVERIFY(!session->AuthPassword(m_host.user, m_host.password));
    }

    void closingTwiceOrUnconnectedIsHarmless()
    {
        ISshSessionPtr never = NewSshSession(m_host.host, m_host.port);
        never->CloseConnection();
        never->CloseConnection();
        QCOMPARE(never->CurrentState(), session_Disconnected);

        ISshSessionPtr session = connect();
        QVERIFY(session->AuthPassword(m_host.user, m_host.password));
        session->CloseConnection();
        session->CloseConnection();
        QCOMPARE(session->CurrentState(), session_Disconnected);
        // After the close the socket handle is reset to InvalidSocket, whether or not the session
        // was ever connected.
        QCOMPARE(session->SocketHandle(), InvalidSocket);
    }

    void refusedPortRaisesSocketError()
    {
        // Port 1 on loopback is closed.
        ISshSessionPtr session = NewSshSession("127.0.0.1", 1);
        try {
            session->OpenConnection(AF_INET);
            QFAIL("connect to a closed port succeeded");
        } catch (const ESocketError& error) {
            // The message has to contain the "socket error:" text and end by naming the failed
            // API, 'connect'.
            QVERIFY2(error.Message().contains("socket error:") && error.Message().endsWith("on API 'connect'"),
                     qPrintable(error.Message()));
        }
        session->CloseConnection();
    }

    void unresolvableHostRaisesSocketError()
    {
        ISshSessionPtr session = NewSshSession("no-such-host.invalid", 22);
        // Names under the reserved .invalid domain never resolve, so the lookup fails and is
        // reported as ESocketError, the same type as a refused port.
        QVERIFY_THROWS_EXCEPTION(ESocketError, session->OpenConnection(AF_INET));
    }

    void firstConnectRecordsHostKey()
    {
        // With no file, this connect is the first contact with the host, and its key is recorded
        // without any prompt.
        QFile::remove(m_dir.filePath("known_hosts"));
        ISshSessionPtr session = connect();
        QVERIFY(session->HostKeyFingerprint().startsWith("SHA256:"));
        QFile file(m_dir.filePath("known_hosts"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("[127.0.0.1]:" + QByteArray::number(m_host.port)), text.constData());
        // Group and others must not be able to read the file.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // The same key again: accepted silently, file unchanged.
        file.close();
        connect();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
    }

    void changedHostKeyIsRefusedOrAcceptedOnRequest()
    {
        QFile::remove(m_dir.filePath("known_hosts"));
        // The temporary session records the real key, so the file then holds one line whose third
        // field is that key.
        const QString realFingerprint = connect()->HostKeyFingerprint();

        // Replace the recorded key with another ed25519/rsa key of the same type.
        QFile file(m_dir.filePath("known_hosts"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        file.close();
        QVERIFY(fields.size() >= 3);
        QByteArray key = QByteArray::fromBase64(fields[2]);
        // Changing the bits of the last byte of the decoded key keeps its type and length, so the
        // line still parses but no longer matches the key the server shows.
        key[key.size() - 1] = char(key[key.size() - 1] ^ 0x5a);
        fields[2] = key.toBase64();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fields.join(' ') + "\n");
        file.close();

        THostKeyMismatch seen;
        int asked = 0;
        ISshSessionPtr refused = NewSshSession(m_host.host, m_host.port);
        refused->SetKnownHostsFile(m_dir.filePath("known_hosts"));
        refused->SetHostKeyPrompt([&](const THostKeyMismatch& mismatch) {
            seen = mismatch;
            ++asked;
            return false;
        });
        try {
            refused->OpenConnection(AF_INET);
            QFAIL("a changed host key was accepted");
        } catch (const EHostKeyError& error) {
            // The error names both the fingerprint the server offered and the recorded one, so a
            // user can compare them.
            QVERIFY(error.Message().contains(realFingerprint));
            QVERIFY(error.Message().contains(seen.RecordedFingerprint));
        }
        QCOMPARE(asked, 1);
        QCOMPARE(seen.OfferedFingerprint, realFingerprint);
        QVERIFY(seen.RecordedFingerprint != realFingerprint);

        // Without a prompt the key is refused too.
        ISshSessionPtr noPrompt = NewSshSession(m_host.host, m_host.port);
        noPrompt->SetKnownHostsFile(m_dir.filePath("known_hosts"));
        // With no prompt set, a mismatch is refused in the same way as a prompt that answers
        // false.
        QVERIFY_THROWS_EXCEPTION(EHostKeyError, noPrompt->OpenConnection(AF_INET));

        // Accepted: the connection goes on and the new key replaces the old one.
        ISshSessionPtr accepted = NewSshSession(m_host.host, m_host.port);
        accepted->SetKnownHostsFile(m_dir.filePath("known_hosts"));
        accepted->SetHostKeyPrompt([](const THostKeyMismatch&) { return true; });
        accepted->OpenConnection(AF_INET);
        QVERIFY(accepted->AuthPassword(m_host.user, m_host.password));
        // connect() sets no prompt, so it succeeds only if the accepted session wrote the real key
        // over the changed one.
        ISshSessionPtr again = connect(); // no prompt: must match now
        QCOMPARE(again->HostKeyFingerprint(), realFingerprint);
    }

    // Whatever type the recorded key has: a host that shows a key matching none of the recorded
    // ones has changed its key.
    void hostKeyOfAnotherTypeIsAChangedKey_data()
    {
        QTest::addColumn<QStringList>("recorded"); // key types recorded for the host
        QTest::addColumn<bool>("changed");
        QTest::newRow("ed25519 recorded, ecdsa shown") << QStringList{"ed25519"} << true;
        QTest::newRow("rsa and ed25519 recorded, ecdsa shown") << QStringList{"rsa", "ed25519"} << true;
        // A match with any one recorded key is enough, so no prompt is raised when the ECDSA key
        // is among them.
        QTest::newRow("ed25519 and ecdsa recorded") << QStringList{"ed25519", "ecdsa"} << false;
    }

    void hostKeyOfAnotherTypeIsAChangedKey()
    {
        QFETCH(QStringList, recorded);
        QFETCH(bool, changed);
        const quint16 port = envPort("VELMORA_ECDSA_PORT");
        QVERIFY2(port != 0, "the test host has no sshd with an ECDSA host key");
        // The sshd on this port is expected to present this key, and its fingerprint is checked
        // against the session's report.
        const QByteArray shown = hostKey("ecdsa");
        QVERIFY(!shown.isEmpty());

        static const QMap<QString, QByteArray> algorithms{
            {"ed25519", "ssh-ed25519"}, {"rsa", "ssh-rsa"}, {"ecdsa", "ecdsa-sha2-nistp256"}};
        QByteArray lines;
        for (const QString& type : recorded)
            lines +=
                "[127.0.0.1]:" + QByteArray::number(port) + " " + algorithms.value(type) + " " + hostKey(type) + "\n";
        const QString path = m_dir.filePath("known_hosts");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines);
        file.close();

        QList<THostKeyMismatch> asked;
        // Each call opens a fresh session on the ECDSA port whose prompt records the mismatch and
        // answers accept. When the key is refused, OpenConnection throws out of open.
        auto open = [&](bool accept) {
            ISshSessionPtr session = NewSshSession(m_host.host, port);
            session->SetKnownHostsFile(path);
            session->SetHostKeyPrompt([&, accept](const THostKeyMismatch& mismatch) {
                asked.append(mismatch);
                return accept;
            });
            session->OpenConnection(AF_INET);
            return session;
        };

        if (!changed) {
            QCOMPARE(open(false)->HostKeyFingerprint(), keyFingerprint(shown));
            QVERIFY(asked.isEmpty());
            return;
        }

        QVERIFY_THROWS_EXCEPTION(EHostKeyError, open(false));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].OfferedFingerprint, keyFingerprint(shown));
        // The recorded fingerprint reported is that of the first recorded line. For the row with
        // rsa and ed25519 that is the rsa key.
        QCOMPARE(asked[0].RecordedFingerprint, keyFingerprint(hostKey(recorded.first())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A refused key leaves the file exactly as it was written.
        QCOMPARE(file.readAll(), lines);
        file.close();

        // Accepted: the shown key takes the place of every key recorded for the host.
        open(true);
        QCOMPARE(asked.size(), 2);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        file.close();
        QVERIFY2(now.contains(shown), now.constData());
        for (const QString& type : recorded)
            QVERIFY2(!now.contains(hostKey(type)), now.constData());
        // Now the shown key is recorded, so a session whose prompt would refuse connects without
        // asking, and the count stays at 2.
        open(false);
        QCOMPARE(asked.size(), 2);
    }

    // A port that takes the connection but never speaks SSH, or stops after its greeting, or takes
    // no connection at all: the connection gives up with a plain reason.
    void hostThatDoesNotAnswerIsGivenUp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        // Each expected error is a suffix: the session prefixes "host:port " to it, as the
        // comparison below shows.
        QTest::newRow("silent") << int(FakeListener::Kind::Silent)
                                << "did not answer as an SSH server within 3 seconds";
        QTest::newRow("banner only") << int(FakeListener::Kind::BannerOnly)
                                     << "did not answer as an SSH server within 3 seconds";
        QTest::newRow("connection not taken")
            << int(FakeListener::Kind::Full) << "did not accept a connection within 2 seconds";
    }

    void hostThatDoesNotAnswerIsGivenUp()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        FakeListener listener{FakeListener::Kind(kind)};
        ISshSessionPtr session = NewSshSession("127.0.0.1", listener.port);
        session->SetKnownHostsFile(QString());
        // The first limit, 2000 ms, applies to the TCP connection being accepted and the second,
        // 3000 ms, to the SSH answer, as the messages show. Full trips the first limit. Silent and
        // BannerOnly complete TCP but never finish the SSH exchange, so they trip the second.
        session->SetConnectTimeouts(2000, 3000);
        QElapsedTimer timer;
        timer.start();
        try {
            session->OpenConnection(AF_INET);
            QFAIL("a host that does not answer was taken for an SSH server");
        } catch (const ESshError& failure) {
            QCOMPARE(failure.Message(), "127.0.0.1:" + QString::number(listener.port) + " " + error);
        }
        // 8000 ms is above the longer 3 s limit with a margin, yet short enough to show the
        // configured limits were the ones used.
        QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
        session->CloseConnection();
        QCOMPARE(session->CurrentState(), session_Disconnected);
    }

    // The login window's Cancel ends a login at once, wherever it waits.
    void loginCanBeCancelled_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("cancelAfterMs");
        QTest::newRow("during the handshake") << int(FakeListener::Kind::Silent) << 300;
        QTest::newRow("after the greeting") << int(FakeListener::Kind::BannerOnly) << 300;
        QTest::newRow("while connecting") << int(FakeListener::Kind::Full) << 300;
        QTest::newRow("before it began") << int(FakeListener::Kind::Silent) << -1;
    }

    void loginCanBeCancelled()
    {
        QFETCH(int, kind);
        QFETCH(int, cancelAfterMs);
        FakeListener listener{FakeListener::Kind(kind)};
        LoginCancel cancel;
        // -1 cancels before Connect starts. Otherwise a timer calls Cancel after the delay.
        if (cancelAfterMs < 0)
            cancel.Cancel();
        else
            QTimer::singleShot(cancelAfterMs, [&cancel] { cancel.Cancel(); });
        QElapsedTimer timer;
        timer.start();
        const TSshLoginResult result =
            SshLogin::Connect("127.0.0.1", listener.port, m_host.user, m_host.password, {}, &cancel);
        QCOMPARE(result.Status, TLoginStatus::Cancelled);
        QVERIFY(!result.Session);
        QVERIFY(!result.Exec);
        // A cancel raised at 300 ms must end the login well within 3 s, even for the Full
        // listener, whose connect would otherwise hang.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }

    void cancelAfterTheLoginIsTooLate()
    {
        LoginCancel cancel;
        const TSshLoginResult result =
            SshLogin::Connect(m_host.host, m_host.port, m_host.user, m_host.password, {}, &cancel);
        // Cancelling after Connect has returned changes nothing: the session stays authorized and
        // still runs commands.
        cancel.Cancel();
        QCOMPARE(result.Status, TLoginStatus::Authorized);
        QCOMPARE(result.Session->CurrentState(), session_Authorized);
        QString out, err;
        int code = -1;
        result.Exec->Execute("echo fine", out, err, code);
        QCOMPARE(out, QString("fine\n"));
        result.Session->CloseConnection();
    }
};

QTEST_GUILESS_MAIN(SshSessionTest)
#include "SshSessionTest.moc"
