#include "core/transport/SshLogin.h"
#include "core/platform/AppDataFolder.h"
#include "TestHost.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

// The login's connection procedure against the real test sshd, with a host key that changed since
// the last login: the question is asked on the caller's thread, and the long-lived session keeps
// nothing of it once the login is over.
class SshLoginTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    QTemporaryDir m_dir;

    QString knownHosts() const { return m_dir.filePath("known_hosts"); }

    // Records the host's key, then spoils it so that the next login meets a changed key.
    void recordChangedKey()
    {
        QFile::remove(knownHosts());
        const TSshLoginResult first = SshLogin::Connect(m_host.host, m_host.port, m_host.user, m_host.password, {});
        QVERIFY2(first.Authorized(), qPrintable(first.Error));
        first.Session->CloseConnection();
        QFile file(knownHosts());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        file.close();
        QVERIFY(fields.size() >= 3);
        QByteArray key = QByteArray::fromBase64(fields[2]);
        key[key.size() - 1] = char(key[key.size() - 1] ^ 0x5a);
        fields[2] = key.toBase64();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fields.join(' ') + "\n");
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
        AppData::SetAppDataFolder(m_dir.path());
    }

    void cleanupTestCase() { AppData::SetAppDataFolder(QString()); }

    void changedHostKeyIsAskedOnTheCallersThreadAndForgotten_data()
    {
        QTest::addColumn<bool>("trust");
        QTest::newRow("trusted") << true;
        QTest::newRow("refused") << false;
    }

    void changedHostKeyIsAskedOnTheCallersThreadAndForgotten()
    {
        QFETCH(bool, trust);
        recordChangedKey();
        // Stands for what the question holds: it must not outlive the login in the session.
        auto held = std::make_shared<int>(0);
        int asked = 0;
        bool onCaller = false;
        THostKeyPrompt prompt = [held, &asked, &onCaller, trust](const THostKeyMismatch&) {
            ++asked;
            onCaller = QThread::currentThread() == QCoreApplication::instance()->thread();
            return trust;
        };
        TSshLoginResult result = SshLogin::Connect(m_host.host, m_host.port, m_host.user, m_host.password, prompt);
        prompt = nullptr;
        QCOMPARE(asked, 1);
        QVERIFY(onCaller);
        QCOMPARE(held.use_count(), 1L);
        if (!trust) {
            QCOMPARE(result.Status, TLoginStatus::ConnectFailed);
            QVERIFY(!result.Session);
            return;
        }
        QVERIFY2(result.Authorized(), qPrintable(result.Error));
        QString out;
        QString err;
        int exitCode = -1;
        result.Exec->Execute("echo still here", out, err, exitCode);
        QCOMPARE(out, QString("still here\n"));
        result.Session->CloseConnection();
    }
};

QTEST_GUILESS_MAIN(SshLoginTest)
#include "SshLoginTest.moc"
