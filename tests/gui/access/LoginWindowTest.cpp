/*
 * Exercises the login window and the security login window through Qt Test. initTestCase loads the
 * test host's connection details, points the app data folder at a temporary directory and applies
 * the theme before any test runs. Widgets are looked up by object name through child. The security
 * login tests run the dialog's exec loop while callbacks registered beforehand with whenShown and
 * whenTrue fill its fields and press its buttons from inside that loop. Screenshots go to the
 * folder named by an environment variable, or beside the executable when it is unset.
 */
#include "gui/access/LoginWindow.h"

#include "core/access/ConnectionSettings.h"
#include "core/platform/AppDataFolder.h"
#include "gui/access/SecurityLoginWindow.h"
#include "gui/toolkit/Theme.h"
#include "TestHost.h"
#include "UiDriver.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Saved for a look at each window as the user sees it.
void screenshot(QWidget* window, const QString& name)
{
    // The window is shown and exposed before grabbing, so the grab captures a painted window
    // rather than an unmapped one.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // qEnvironmentVariable returns the application directory when VELMORA_SCREENSHOT_DIR is unset,
    // so shots land next to the test binary by default.
    const QString path = QDir(qEnvironmentVariable("VELMORA_SCREENSHOT_DIR", QCoreApplication::applicationDirPath()))
                             .filePath(name + ".png");
    QVERIFY(window->grab().save(path));
    qInfo("screenshot: %s", qPrintable(path));
}

// T defaults to QWidget, so checks that only need isVisible or isEnabled can omit the type.
template <typename T = QWidget>
T* child(QWidget* window, const char* name)
{
    // Returns whatever findChild finds, logging the missing name when nothing matches.
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

} // namespace

// The login window's panels and buttons, and the security login window against the test host.
class LoginWindowTest : public QObject
{
    Q_OBJECT

private:
    // Filled by initTestCase and read by hostSettings and the security login tests.
    TestHost m_host;
    QTemporaryDir m_dir;

    // A zero port keeps the test host's port; any other value replaces it, e.g. hostSettings(1)
    // keeps host, user and password but uses port 1.
    ConnectionSettings hostSettings(quint16 port = 0) const
    {
        return {m_host.host, port ? port : m_host.port, m_host.user, m_host.password};
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
        // Whatever the windows write under the app data folder lands in the temporary directory,
        // which QTemporaryDir removes when the test object is destroyed.
        AppData::SetAppDataFolder(m_dir.path());
        Theme::Apply(*qApp);
    }

    // Qt Test runs this after every test function, including each data row of securityLogin.
    void cleanup() { cancelDrivers(); }

    void panels()
    {
        LoginWindow window;
        window.show();
        auto* panels = child<QStackedWidget>(&window, "LoginPanels");
        QCOMPARE(window.Panel(), TLoginPanel::KeyEntry);
        QCOMPARE(panels->currentWidget()->objectName(), QString("KeyPanel"));
        QCOMPARE(child<QLineEdit>(&window, "LoginKeyEdit")->placeholderText(), QString("Enter your login key here"));
        QCOMPARE(child<QLineEdit>(&window, "AccountUsernameEdit")->placeholderText(),
                 QString("Your username (eg. John)"));
        // The list ends on KeyEntry, so the last step checks the return to the panel the window
        // starts on.
        const struct
        {
            TLoginPanel panel;
            const char* name;
        } expected[] = {{TLoginPanel::Credentials, "CredentialsPanel"},
                        {TLoginPanel::Working, "WorkingPanel"},
                        {TLoginPanel::KeyEntry, "KeyPanel"}};
        for (const auto& each : expected) {
            window.ShowPanel(each.panel);
            QCOMPARE(panels->currentWidget()->objectName(), QString(each.name));
            // Exactly one panel shows; the ways in that are always there stay.
            int shown = 0;
            for (int i = 0; i < panels->count(); ++i)
                shown += panels->widget(i)->isVisible() ? 1 : 0;
            QCOMPARE(shown, 1);
            for (const char* always : {"CredentialsLoginButton", "AccessKeyButton", "HelpButton", "QuitButton"})
                QVERIFY2(child(&window, always)->isVisible(), always);
        }
        QCOMPARE(child<QLabel>(&window, "WorkingLabel")->text(), QString("Authenticating with server..."));
    }

    void buttonsDisabledTogether()
    {
        LoginWindow window;
        // Only the four action buttons follow this flag; NextButton, HelpButton and QuitButton
        // stay enabled either way.
        window.SetButtonsEnabled(false);
        for (const char* name : {"CredentialsLoginButton", "AccessKeyButton", "AccountLoginButton", "StartOverButton"})
            QVERIFY2(!child(&window, name)->isEnabled(), name);
        for (const char* name : {"NextButton", "HelpButton", "QuitButton"})
            QVERIFY2(child(&window, name)->isEnabled(), name);
        // Turning the flag back on re-enables all four buttons disabled above.
        window.SetButtonsEnabled(true);
        for (const char* name : {"CredentialsLoginButton", "AccessKeyButton", "AccountLoginButton", "StartOverButton"})
            QVERIFY2(child(&window, name)->isEnabled(), name);
    }

    void whatTheButtonsSay()
    {
        LoginWindow window;
        window.show();
        // These two spies are checked for arguments; the five in others are only counted.
        QSignalSpy next(&window, &LoginWindow::nextClicked);
        QSignalSpy account(&window, &LoginWindow::accountLoginClicked);
        QSignalSpy others[] = {
            QSignalSpy(&window, &LoginWindow::credentialsLoginClicked),
            QSignalSpy(&window, &LoginWindow::accessKeyClicked), QSignalSpy(&window, &LoginWindow::helpClicked),
            QSignalSpy(&window, &LoginWindow::quitClicked), QSignalSpy(&window, &LoginWindow::startOverClicked)};
        auto* key = child<QLineEdit>(&window, "LoginKeyEdit");
        key->setText("0A1B");
        child<QPushButton>(&window, "NextButton")->click();
        // Return in the key field emits nextClicked as well, so one click plus one Return gives a
        // count of 2.
        QTest::keyClick(key, Qt::Key_Return);
        QCOMPARE(next.count(), 2);
        // The second emission's first argument is the text typed into the key field.
        QCOMPARE(next.at(1).at(0).toString(), QString("0A1B"));

        window.ShowPanel(TLoginPanel::Credentials);
        child<QLineEdit>(&window, "AccountUsernameEdit")->setText("John");
        auto* password = child<QLineEdit>(&window, "AccountPasswordEdit");
        password->setText("secret");
        child<QPushButton>(&window, "AccountLoginButton")->click();
        // Return in the password field emits accountLoginClicked too, giving 2 emissions.
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(account.count(), 2);
        // The signal carries the username first, then the password.
        QCOMPARE(account.at(1), (QList<QVariant>{"John", "secret"}));

        for (const char* name :
             {"CredentialsLoginButton", "AccessKeyButton", "HelpButton", "QuitButton", "StartOverButton"})
            child<QPushButton>(&window, name)->click();
        // Each of the five buttons was clicked once in the loop above, so each spy sees exactly
        // one emission.
        for (QSignalSpy& spy : others)
            QCOMPARE(spy.count(), 1);
        // The buttons only say what was pressed: the window stays until the flow closes it.
        QVERIFY(window.isVisible());
    }

    void passwordShownOnlyWhileThePointerRests()
    {
        LoginWindow window;
        window.ShowPanel(TLoginPanel::Credentials);
        window.show();
        auto* password = child<QLineEdit>(&window, "AccountPasswordEdit");
        QWidget* reveal = child(&window, "RevealPasswordButton");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // Events are sent straight to the reveal button, so no real pointer movement is needed.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(reveal, &enter);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(reveal, &leave);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    // Captures the three panels: key entry with a status line, credentials with the status
    // cleared, and working with the buttons disabled.
    void loginWindowScreenshots()
    {
        LoginWindow window;
        window.SetStatus("Loading Server 2/5...");
        child<QLineEdit>(&window, "LoginKeyEdit")->setText("5F3A09C2E1");
        screenshot(&window, "login-key-entry");
        window.ShowPanel(TLoginPanel::Credentials);
        child<QLineEdit>(&window, "AccountUsernameEdit")->setText("John");
        child<QLineEdit>(&window, "AccountPasswordEdit")->setText("secret");
        window.SetStatus(QString());
        screenshot(&window, "login-credentials");
        window.ShowPanel(TLoginPanel::Working);
        window.SetButtonsEnabled(false);
        window.SetStatus("Checking password...");
        screenshot(&window, "login-working");
    }

    void securityLogin_data()
    {
        QTest::addColumn<QString>("userName"); // "host": the test host's user
        QTest::addColumn<QString>("password"); // "right": the test host's password
        QTest::addColumn<bool>("enter");       // Enter in the password field instead of the button
        QTest::addColumn<QString>("error");    // empty: the window closes with Yes
        // Each row drives one exec of the dialog; a non-empty error must match the SecurityError
        // label text after the dialog closes.
        QTest::newRow("right password") << "host"
                                        << "right" << false << "";
        QTest::newRow("right password, Enter") << "host"
                                               << "right" << true << "";
        QTest::newRow("wrong password") << "host"
                                        << "wrong" << true << "Authentication has failed.";
        QTest::newRow("nothing typed") << ""
                                       << "" << false << "Username and password are required";
        QTest::newRow("another name") << "root"
                                      << "right" << false << "Username is not supported.";
    }

    void securityLogin()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(bool, enter);
        QFETCH(QString, error);
        // The label pointer is taken from this window before exec so the whenTrue condition and
        // the final comparison read the same label.
        SecurityLoginWindow window(hostSettings());
        QCOMPARE(window.windowTitle(), QString("Security Login"));
        auto* line = child<QLabel>(&window, "SecurityError");
        QVERIFY(child(&window, "LoginToServerButton")->isEnabled());
        bool shown = false;
        // The callback has to be registered before exec, because exec blocks and the window
        // appears only inside its loop.
        whenShown("SecurityLoginWindow", [&](QWidget* shownWindow) {
            shown = true;
            // The name "host" is replaced by the test host's user; any other name, such as "root",
            // is typed as is.
            setField(shownWindow, "UsernameEdit", userName == "host" ? m_host.user : userName);
            auto* passwordEdit = child<QLineEdit>(shownWindow, "PasswordEdit");
            passwordEdit->setText(password == "right" ? m_host.password : password);
            if (enter)
                QTest::keyClick(passwordEdit, Qt::Key_Return);
            else
                clickLater(shownWindow, "LoginToServerButton");
            // Still open after a failure: the user may try again or cancel.
            whenTrue([line] { return line->isVisible(); },
                     [shownWindow] { clickLater(shownWindow, "CancelLoginButton"); });
        });
        // Blocks until the dialog is accepted or cancelled by the callbacks above.
        const int result = window.exec();
        // Confirms the callback ran, so the result comes from the typed input and not from some
        // other path out of exec.
        QVERIFY(shown);
        // Accepted exactly when no error is expected; e.g. "wrong password" shows the error,
        // Cancel is clicked, exec returns Rejected, and both sides are false.
        QCOMPARE(result == QDialog::Accepted, error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(line->text(), error);
    }

    void securityLoginWithoutASession()
    {
        // Port 1 replaces the test host's port while keeping its user and password.
        SecurityLoginWindow window(hostSettings(1));
        // The input fields and the login button start disabled, leaving Cancel as the only way
        // out.
        for (const char* name : {"UsernameEdit", "PasswordEdit", "LoginToServerButton"})
            QVERIFY2(!child(&window, name)->isEnabled(), name);
        QVERIFY(child(&window, "CancelLoginButton")->isEnabled());
        QCOMPARE(child<QLabel>(&window, "SecurityError")->text(),
                 QString("Severe SSH autenthication error. Login disabled"));
        screenshot(&window, "security-login-disabled");
    }

    void securityLoginScreenshot()
    {
        // The login button is clicked without exec, so the window is captured outside a running
        // dialog loop.
        SecurityLoginWindow window(hostSettings());
        setField(&window, "UsernameEdit", m_host.user);
        setField(&window, "PasswordEdit", "wrong");
        child<QPushButton>(&window, "LoginToServerButton")->click();
        screenshot(&window, "security-login");
    }
};

// QTEST_MAIN creates the application object that initTestCase uses through qApp; the moc include
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(LoginWindowTest)
#include "LoginWindowTest.moc"
