/*
 * Tests SecurityLogin against a live host that TestHost::load describes. It covers NameSupported's
 * name rule, the error texts Check gives, and that each SecurityLogin holds its own host
 * connection from construction until destruction. initTestCase loads the host once and points app
 * data at a temporary directory. In the checks rows, "host" and "right" are placeholders that
 * checks replaces with the loaded user and password.
 */
#include "core/access/SecurityLogin.h"

#include "core/platform/AppDataFolder.h"
#include "TestHost.h"

#include <QTemporaryDir>
#include <QtTest>

// The security login against the test host: its own session, the name rule and the password.
class SecurityLoginTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QString error;
        // If the host cannot be loaded, every test stops with the loader's message.
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
        AppData::SetAppDataFolder(m_dir.path());
    }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("connectionUser");
        QTest::addColumn<bool>("supported");
        // "quarryman" is accepted in any letter case, whatever the connection user is.
        QTest::newRow("the server account") << "quarryman"
                                            << "other" << true;
        QTest::newRow("the server account, any letter case") << "QuarryMan"
                                                             << "other" << true;
        // The connection's own user is also accepted, compared without regard to letter case.
        QTest::newRow("the connection's own user") << "mc-admin"
                                                   << "mc-admin" << true;
        QTest::newRow("the connection's user, any letter case") << "MC-Admin"
                                                                << "mc-admin" << true;
        QTest::newRow("another name") << "root"
                                      << "mc-admin" << false;
        // An empty name is not supported even when the connection user is also empty.
        QTest::newRow("no connection user") << ""
                                            << "" << false;
    }

    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, connectionUser);
        QFETCH(bool, supported);
        QCOMPARE(SecurityLogin::NameSupported(typed, connectionUser), supported);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("userName"); // "host": the test host's user
        QTest::addColumn<QString>("password"); // "right": the test host's password
        QTest::addColumn<QString>("error");
        QTest::newRow("right password") << "host"
                                        << "right"
                                        << "";
        QTest::newRow("wrong password") << "host"
                                        << "wrong"
                                        << "Authentication has failed.";
        // A missing name or password gets the "required" message, not the unsupported-name
        // message.
        QTest::newRow("no name") << ""
                                 << "right"
                                 << "Username and password are required";
        QTest::newRow("no password") << "host"
                                     << ""
                                     << "Username and password are required";
        QTest::newRow("another name") << "root"
                                      << "right"
                                      << "Username is not supported.";
        // The name is accepted in any letter case but goes to the host as typed.
        QTest::newRow("name in upper case") << "HOST"
                                            << "right"
                                            << "Authentication has failed.";
        // "quarryman" passes the name rule but fails at the host unless the host's user is that
        // account.
        QTest::newRow("server account absent here") << "quarryman"
                                                    << "right"
                                                    << "Authentication has failed.";
    }

    void checks()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QString, error);
        // Where the test host's user is the server account itself, that name logs in.
        if (userName == "quarryman" && m_host.user == userName)
            error.clear();
        // Placeholder names are replaced; "HOST" becomes the host user in upper case, which passes
        // the name rule but not the host.
        if (userName == "host")
            userName = m_host.user;
        else if (userName == "HOST")
            userName = m_host.user.toUpper();
        if (password == "right")
            password = m_host.password;
        // The host's user is also the connection user, so NameSupported accepts that name.
        SecurityLogin login(m_host.host, m_host.port, m_host.user);
        // If the session did not open, the failure message shows why.
        QVERIFY2(login.Usable(), qPrintable(login.OpenError()));
        const Result<> checked = login.Check(userName, password);
        // Check succeeds exactly when no error is expected, and on success its error text is
        // empty.
        QCOMPARE(checked.ok(), error.isEmpty());
        QCOMPARE(checked.error(), error);
    }

    void rightPasswordAfterAWrongOne()
    {
        SecurityLogin login(m_host.host, m_host.port, m_host.user);
        QCOMPARE(login.Check(m_host.user, "wrong").error(), QString("Authentication has failed."));
        // A failed check leaves the session usable for the next attempt; here the Result is tested
        // as a bool.
        QVERIFY(login.Check(m_host.user, m_host.password));
    }

    void sessionThatCannotOpen()
    {
        // With port 1 the session is expected not to open, and Check then gives the ordinary
        // authentication failure rather than the open error.
        SecurityLogin login(m_host.host, 1, m_host.user);
        QVERIFY(!login.Usable());
        QVERIFY(!login.OpenError().isEmpty());
        QCOMPARE(login.Check(m_host.user, m_host.password).error(), QString("Authentication has failed."));
    }

    void sessionClosedWithIt()
    {
        // The host's side of each established connection to its port (this machine's TCP table).
        const auto connections = [this] {
            QFile table("/proc/net/tcp");
            if (!table.open(QIODevice::ReadOnly))
                return -1;
            // The table lists the local port as four uppercase hex digits, so port 22 is matched
            // as "0016".
            const QString port = QString("%1").arg(m_host.port, 4, 16, QChar('0')).toUpper();
            int count = 0;
            for (const QByteArray& line : table.readAll().split('\n')) {
                const QList<QByteArray> fields = line.simplified().split(' ');
                // After simplified, field 1 is the local address and field 3 the state. The header
                // line's state column never equals "01".
                if (fields.size() > 3 && fields.at(1).endsWith(":" + port.toLatin1()) && fields.at(3) == "01")
                    ++count;
            }
            return count;
        };
        const int before = connections();
        {
            SecurityLogin login(m_host.host, m_host.port, m_host.user);
            QVERIFY(login.Usable());
            // Polls until the count rises by one, since the host's side may show up a moment after
            // construction.
            QTRY_COMPARE(connections(), before + 1);
        }
        // Leaving the scope destroys the login, and its connection must then drop out of the
        // table.
        QTRY_COMPARE(connections(), before);
    }
};

QTEST_GUILESS_MAIN(SecurityLoginTest)
#include "SecurityLoginTest.moc"
