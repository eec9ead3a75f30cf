#include "core/transport/SshSession.h"
#include "core/transport/SshErrors.h"
#include "core/transport/SshExec.h"
#include "TestHost.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>

// Connecting, authenticating, closing and the host-key record, against the real test sshd.
class SshSessionTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    QTemporaryDir m_dir;

    ISshSessionPtr connect(quint16 port = 0)
    {
        ISshSessionPtr session = NewSshSession(m_host.host, port ? port : m_host.port);
        session->SetKnownHostsFile(m_dir.filePath("known_hosts"));
        session->OpenConnection(AF_INET);
        return session;
    }

    quint16 noPasswordPort() const
    {
        QFile env(m_host.stateDir + "/host.env");
        env.open(QIODevice::ReadOnly);
        for (const QByteArray& line : env.readAll().split('\n'))
            if (line.startsWith("VELMORA_NOPASS_PORT="))
                return QByteArray(line.mid(20)).replace('\'', "").toUShort();
        return 0;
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
        QVERIFY(!session->AuthPassword(m_host.user, m_host.password));
    }

    void authBeforeConnectFails()
    {
        ISshSessionPtr session = NewSshSession(m_host.host, m_host.port);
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
            QVERIFY2(error.Message().contains("socket error:") && error.Message().endsWith("on API 'connect'"),
                     qPrintable(error.Message()));
        }
        session->CloseConnection();
    }

    void unresolvableHostRaisesSocketError()
    {
        ISshSessionPtr session = NewSshSession("no-such-host.invalid", 22);
        QVERIFY_THROWS_EXCEPTION(ESocketError, session->OpenConnection(AF_INET));
    }

    void firstConnectRecordsHostKey()
    {
        QFile::remove(m_dir.filePath("known_hosts"));
        ISshSessionPtr session = connect();
        QVERIFY(session->HostKeyFingerprint().startsWith("SHA256:"));
        QFile file(m_dir.filePath("known_hosts"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("[127.0.0.1]:" + QByteArray::number(m_host.port)), text.constData());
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
        const QString realFingerprint = connect()->HostKeyFingerprint();

        // Replace the recorded key with another ed25519/rsa key of the same type.
        QFile file(m_dir.filePath("known_hosts"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        file.close();
        QVERIFY(fields.size() >= 3);
        QByteArray key = QByteArray::fromBase64(fields[2]);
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
            QVERIFY(error.Message().contains(realFingerprint));
            QVERIFY(error.Message().contains(seen.RecordedFingerprint));
        }
        QCOMPARE(asked, 1);
        QCOMPARE(seen.OfferedFingerprint, realFingerprint);
        QVERIFY(seen.RecordedFingerprint != realFingerprint);

        // Without a prompt the key is refused too.
        ISshSessionPtr noPrompt = NewSshSession(m_host.host, m_host.port);
        noPrompt->SetKnownHostsFile(m_dir.filePath("known_hosts"));
        QVERIFY_THROWS_EXCEPTION(EHostKeyError, noPrompt->OpenConnection(AF_INET));

        // Accepted: the connection goes on and the new key replaces the old one.
        ISshSessionPtr accepted = NewSshSession(m_host.host, m_host.port);
        accepted->SetKnownHostsFile(m_dir.filePath("known_hosts"));
        accepted->SetHostKeyPrompt([](const THostKeyMismatch&) { return true; });
        accepted->OpenConnection(AF_INET);
        QVERIFY(accepted->AuthPassword(m_host.user, m_host.password));
        ISshSessionPtr again = connect(); // no prompt: must match now
        QCOMPARE(again->HostKeyFingerprint(), realFingerprint);
    }
};

QTEST_GUILESS_MAIN(SshSessionTest)
#include "SshSessionTest.moc"
