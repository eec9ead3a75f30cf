/*
 * Tests the "Config Editor" tab of ServerView, built by ServerController and
 * ConfigEditorController on a CountingRunner. The host's survival-world server.properties is reset
 * to the vanilla fixture before each test. init rebuilds that stack for every test, reloads the
 * servers and selects "survival". It resets the counter before opening the Configuration tab, so
 * the counts seen first come from the tab alone. Each test checks the host file byte for byte
 * against the fixture with only the edited lines replaced. Questions are answered from
 * MessageBox's queue, and cleanup checks that every queued answer was used.
 */
#include "core/access/LoginState.h"
#include "core/platform/AppDataFolder.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ConfigEditor.h"
#include "CountingRunner.h"
#include "gui/app/AppShell.h"
#include "gui/app/MainWindow.h"
#include "gui/servers/ConfigEditorController.h"
#include "gui/servers/ConfigEditorPage.h"
#include "gui/servers/FriendlyConfigView.h"
#include "gui/servers/RangeSpinBox.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerInfoPage.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "gui/toolkit/ToggleSwitch.h"
#include "TestSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Fixtures are read from tests/data/servers under VELMORA_SOURCE_DIR; a missing file stops the
// whole run through qFatal.
QByteArray fixture(const QString& name)
{
    QFile file(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/data/servers/" + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

} // namespace

// The "Config Editor" tab in the server view against the test host, as the main window wires it:
// survival (folder survival-world) open, its server.properties the vanilla fixture.
class ConfigEditorTabTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<CountingRunner> m_runner;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<ServerController> m_servers;
    std::unique_ptr<ConfigEditorController> m_controller;

    static constexpr const char* File = "Servers/survival-world/server.properties";

    ServerView* view() { return m_servers->View(); }
    ConfigEditorPage* page() { return m_controller->Page(); }
    FriendlyConfigView* friendly() { return page()->Friendly(); }
    QTableWidget* grid() { return page()->Grid(); }
    QPushButton* save() { return page()->SaveButton(); }

    template <typename T>
    T* control(const QString& key)
    {
        return qobject_cast<T*>(friendly()->Control(key));
    }

    QByteArray hostFile()
    {
        QByteArray out;
        // cat gives the exact bytes on the host, backslash escapes and line order included.
        m_host.shell(QString("cat ~/") + File, &out);
        return out;
    }

    void putHostFile(const QByteArray& bytes)
    {
        // The bytes pass to the shell as base64 and are decoded on the host, so backslashes, "="
        // and newlines in the fixture reach the file unchanged.
        QCOMPARE(m_host.shell(QString("printf %1 | base64 -d > ~/%2").arg(QString(bytes.toBase64()), File)), 0);
    }

    void openTab(TServPageAccess tab) { view()->Tabs()->setCurrentWidget(view()->Page(tab)); }

    // Another tab and back: the tab is opened anew.
    void reopenConfigTab()
    {
        openTab(TServPageAccess::Information);
        openTab(TServPageAccess::Configuration);
    }

    QTableWidgetItem* valueItem(const QString& key)
    {
        // Searches column 0 for the key and returns the value cell beside it, or nullptr when no
        // row holds the key.
        for (int row = 0; row < grid()->rowCount(); ++row) {
            if (grid()->item(row, 0)->text() == key)
                return grid()->item(row, 1);
        }
        return nullptr;
    }

    QStringList shownPanels()
    {
        // Keys of the panels not hidden, in the order of FriendlyPanels::Table().
        QStringList keys;
        for (const FriendlyPanels::Panel& panel : FriendlyPanels::Table()) {
            if (!friendly()->Panel(panel.Key)->isHidden())
                keys << panel.Key;
        }
        return keys;
    }

    const MessageBox::Shown& lastBox() { return MessageBox::history().last(); }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        MessageBox::setTestMode(true);
        Theme::Apply(*qApp);
        QVERIFY(m_host.resetTree());
    }

    void init()
    {
        // Stops any server left running and gives the folder back its write permission, so each
        // test starts stopped and writable.
        m_host.killTmux();
        m_host.shell("chmod 755 ~/Servers/survival-world");
        putHostFile(fixture("vanilla-1.20.4.properties"));
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        // Runner, files and both controllers are built anew for each test on the same session.
        m_runner = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_runner);
        m_servers = std::make_unique<ServerController>(*m_runner, *m_files, LoginState::Instance().Access());
        m_controller =
            std::make_unique<ConfigEditorController>(*m_runner, *m_files, *m_servers, LoginState::Instance().Access());
        view()->resize(1100, 720);
        view()->show();
        m_servers->ReloadServers();
        m_servers->SelectServer(m_servers->Registry().SearchServerID("survival"));
        // The reset comes after server selection, so the first count covers only the opening of
        // the tab.
        m_runner->reset();
        openTab(TServPageAccess::Configuration);
    }

    void cleanup()
    {
        // Released in reverse order of creation, as each was built on references to the ones
        // released after it.
        m_controller.reset();
        m_servers.reset();
        m_files.reset();
        m_runner.reset();
        m_host.shell("chmod 755 ~/Servers/survival-world");
        // An answer left in the queue means a question expected by the test was never asked.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void cleanupTestCase()
    {
        m_host.killTmux();
        QVERIFY(m_host.resetTree());
        m_session.close();
    }

    // One command; the grid in the file's order; the panels of the keys the file holds, in order.
    void opening()
    {
        QCOMPARE(m_runner->count(), 1);
        // The tab's single command also checks the survival tmux session, which decides whether
        // the tab is read-only.
        QVERIFY(m_runner->commands().first().contains("tmux has-session -t '=survival'"));
        QVERIFY(!page()->Banner()->isVisible());
        QVERIFY(save()->isVisible());
        QVERIFY(!save()->isEnabled());
        QVERIFY(page()->FriendlyCheck()->isChecked());
        QCOMPARE(page()->FriendlyCheck()->text(), QString("Friendly-View Mode"));
        QCOMPARE(grid()->horizontalHeaderItem(0)->text(), QString("Setting"));
        QCOMPARE(grid()->horizontalHeaderItem(1)->text(), QString("Value"));
        // 58 rows, in the fixture's order, starting with allow-flight.
        QCOMPARE(grid()->rowCount(), 58);
        QCOMPARE(grid()->item(0, 0)->text(), QString("allow-flight"));
        QCOMPARE(valueItem("resource-pack")->text(),
                 QString("https\\://example.com/packs/velmora.zip?version\\=3&dl\\=1"));
        QVERIFY(!(grid()->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(grid()->item(0, 1)->flags() & Qt::ItemIsEditable);

        QStringList expected;
        for (const FriendlyPanels::Panel& panel : FriendlyPanels::Table()) {
            // The fixture holds every panel key except max-build-height, whose panel stays hidden.
            if (panel.Key != "max-build-height")
                expected << panel.Key;
        }
        QCOMPARE(shownPanels(), expected);
        QVERIFY(friendly()->Panel("max-build-height")->isHidden());
        QCOMPARE(control<RangeSpinBox>("max-players")->value(), 20);
        QCOMPARE(control<QComboBox>("gamemode")->currentText(), QString("survival"));
        QCOMPARE(control<QComboBox>("difficulty")->currentText(), QString("normal"));
        QVERIFY(control<ToggleSwitch>("pvp")->isChecked());
        QCOMPARE(control<ToggleSwitch>("pvp")->text(), QString("Enabled"));
        QCOMPARE(control<ToggleSwitch>("hardcore")->text(), QString("Disabled"));
        QCOMPARE(control<QComboBox>("level-type")->currentText(), QString("minecraft\\:normal"));
        QCOMPARE(control<QLineEdit>("motd")->text(), QString("\\u00A76Velmora \\u00A7rtest server \\= fun"));
        QVERIFY(control<RangeSpinBox>("server-port")->buttonSymbols() == QAbstractSpinBox::NoButtons);

        // For looking at the tab: VELMORA_SCREENSHOT_DIR=... under a real display.
        const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QTest::qWait(200);
            view()->grab().save(shots + "/config-friendly.png");
            page()->FriendlyCheck()->click();
            QTest::qWait(200);
            view()->grab().save(shots + "/config-grid.png");
            QCOMPARE(m_host.shell("~/Servers/Services/survival.sh"), 0);
            reopenConfigTab();
            QTest::qWait(200);
            view()->grab().save(shots + "/config-grid-readonly.png");
            page()->SetFriendlyView(true);
            QTest::qWait(200);
            view()->grab().save(shots + "/config-friendly-readonly.png");
        }
    }

    // Friendly controls write their forms; Save asks, writes in one command and tells the
    // information page.
    void friendlyEditAndSave()
    {
        auto* difficulty = control<QComboBox>("difficulty");
        // Setting a friendly control enables Save and writes the grid cell at once; this key goes
        // out as a number.
        difficulty->setCurrentIndex(3); // the file holds a number: written as one
        QVERIFY(save()->isEnabled());
        QCOMPARE(valueItem("difficulty")->text(), QString("3"));
        // Unlike difficulty, gamemode is written as a name: index 3 becomes "spectator" in the
        // expected file.
        control<QComboBox>("gamemode")->setCurrentIndex(3); // held as a name
        control<ToggleSwitch>("pvp")->click();
        QCOMPARE(control<ToggleSwitch>("pvp")->text(), QString("Disabled"));
        auto* players = control<RangeSpinBox>("max-players");
        players->setFocus();
        QTest::keyClick(players, Qt::Key_Up);
        QCOMPARE(valueItem("max-players")->text(), QString("21"));
        QLineEdit* motd = control<QLineEdit>("motd");
        motd->selectAll();
        QTest::keyClicks(motd, "Hi=there");
        control<QComboBox>("level-type")->setCurrentIndex(1);

        // Answers the "Are you sure?" question, the only box this save shows; check and write go
        // out as one command.
        MessageBox::setNextAnswer(mrYes);
        m_runner->reset();
        save()->click();
        QCOMPARE(m_runner->count(), 1);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(lastBox().title, QString("Are you sure?"));
        QCOMPARE(lastBox().text, QString("Editing this configuration is NOT recommended as some string data could "
                                         "potentially be lost. Continue?"));
        QVERIFY(!save()->isEnabled());

        // Only the edited lines change; every other line, with its order and escapes, must come
        // back byte for byte. The motd typed as "Hi=there" is written without escaping.
        QByteArray expected = fixture("vanilla-1.20.4.properties");
        expected.replace("\ndifficulty=2\n", "\ndifficulty=3\n");
        expected.replace("\ngamemode=survival\n", "\ngamemode=spectator\n");
        expected.replace("\npvp=true\n", "\npvp=false\n");
        expected.replace("\nmax-players=20\n", "\nmax-players=21\n");
        expected.replace("\nmotd=\\u00A76Velmora \\u00A7rtest server \\= fun\n", "\nmotd=Hi=there\n");
        expected.replace("\nlevel-type=minecraft\\:normal\n", "\nlevel-type=flat\n");
        QCOMPARE(hostFile(), expected);
        QCOMPARE(view()->InfoPage()->PropertyValue("difficulty")->text(), QString("3"));
    }

    // The arrows stay in the range; typed numbers do not.
    void numberRanges()
    {
        // Starts at 4, the top of its range, so stepping up leaves it unchanged and Save disabled.
        // A typed 9 is kept and written, but the next step down clamps it to 4. Likewise,
        // simulation-distance steps down no further than 3, and the port does not step at all.
        auto* op = control<RangeSpinBox>("op-permission-level");
        QCOMPARE(op->value(), 4);
        op->stepBy(1);
        QCOMPARE(op->value(), 4);
        QVERIFY(!save()->isEnabled());
        op->selectAll();
        QTest::keyClicks(op, "9");
        QCOMPARE(op->value(), 9);
        QCOMPARE(valueItem("op-permission-level")->text(), QString("9"));
        op->stepBy(-1);
        QCOMPARE(op->value(), 4);
        auto* simulation = control<RangeSpinBox>("simulation-distance");
        simulation->stepBy(-100);
        QCOMPARE(simulation->value(), 3);
        auto* port = control<RangeSpinBox>("server-port");
        port->stepBy(1);
        QCOMPARE(port->value(), 25565);
    }

    // The grid alone, a key without a panel edited there, and the friendly view following it.
    void gridEditAndSave()
    {
        // Unchecking Friendly-View Mode shows the grid and hides the friendly controls.
        page()->FriendlyCheck()->click();
        QVERIFY(grid()->isVisible());
        QVERIFY(!friendly()->isVisible());
        valueItem("enable-rcon")->setText("true");
        QVERIFY(save()->isEnabled());
        // The switch reads "TRUE" as on, while the file keeps the text as typed.
        valueItem("white-list")->setText("TRUE");
        QVERIFY(control<ToggleSwitch>("white-list")->isChecked());
        // The grid's "1" shows as "creative" in the combo box, and the file gets "1".
        valueItem("gamemode")->setText("1");
        QCOMPARE(control<QComboBox>("gamemode")->currentText(), QString("creative"));

        MessageBox::setNextAnswer(mrYes);
        save()->click();
        QByteArray expected = fixture("vanilla-1.20.4.properties");
        expected.replace("\nenable-rcon=false\n", "\nenable-rcon=true\n");
        expected.replace("\nwhite-list=false\n", "\nwhite-list=TRUE\n");
        expected.replace("\ngamemode=survival\n", "\ngamemode=1\n");
        QCOMPARE(hostFile(), expected);

        // Reload drops what was not saved.
        valueItem("pvp")->setText("false");
        QVERIFY(save()->isEnabled());
        m_runner->reset();
        // Reload costs one command, drops the unsaved pvp edit and disables Save.
        page()->ReloadButton()->click();
        QCOMPARE(m_runner->count(), 1);
        QVERIFY(!save()->isEnabled());
        QCOMPARE(valueItem("pvp")->text(), QString("true"));
    }

    // A server running when the tab opens: nothing can be edited or saved.
    void readOnlyWhileRunning()
    {
        // Starts the survival server on the host; reopening the tab reads its state again in one
        // command.
        QCOMPARE(m_host.shell("~/Servers/Services/survival.sh"), 0);
        m_runner->reset();
        reopenConfigTab();
        QCOMPARE(m_runner->count(), 1);
        QVERIFY(page()->Banner()->isVisible());
        QCOMPARE(page()->Banner()->text(), QString("[READ ONLY] Can't edit configuration while server is online."));
        QVERIFY(!save()->isVisible());
        QVERIFY(!page()->ReloadButton()->isVisible());
        QVERIFY(!page()->FriendlyCheck()->isVisible());
        QVERIFY(!friendly()->isEnabled());
        QCOMPARE(grid()->rowCount(), 58);
        QVERIFY(!(valueItem("pvp")->flags() & Qt::ItemIsEditable));

        // Stopped again: the next opening of the tab allows editing.
        m_host.killTmux();
        reopenConfigTab();
        QVERIFY(!page()->Banner()->isVisible());
        QVERIFY(save()->isVisible());
        QVERIFY(friendly()->isEnabled());
        QVERIFY(valueItem("pvp")->flags() & Qt::ItemIsEditable);
    }

    void rightRefused()
    {
        // Access checks are on, with all pages and all settings but SaveConfiguration. Save shows
        // "Access error" and sends no command. The edit stays pending and the host file keeps the
        // fixture's bytes.
        TAccess& access = LoginState::Instance().Access();
        access.Enabled = true;
        access.FDefaultAccess.ViewServer = true;
        access.FDefaultAccess.PagesAccess = TAccess::AllAccess().PagesAccess;
        access.FDefaultAccess.SettingsAccess = TAccess::AllAccess().SettingsAccess;
        access.FDefaultAccess.SettingsAccess.Exclude(TServAccess::SaveConfiguration);
        control<ToggleSwitch>("pvp")->click();
        m_runner->reset();
        MessageBox::setNextAnswer(mrOk);
        save()->click();
        QCOMPARE(m_runner->count(), 0);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(lastBox().title, QString("Access error"));
        QCOMPARE(lastBox().text, QString("You are not allowed to save the configuration."));
        QVERIFY(save()->isEnabled());
        QCOMPARE(hostFile(), fixture("vanilla-1.20.4.properties"));
    }

    // The host's file changed after the tab loaded it: not replaced; reloaded when the user wants.
    void changedOnHost()
    {
        control<ToggleSwitch>("pvp")->click();
        // max-players becomes 99 on the host after the tab loaded the file with 20.
        QCOMPARE(m_host.shell(QString("sed -i 's/^max-players=20$/max-players=99/' ~/") + File), 0);
        const QByteArray changed = hostFile();

        // The first answer is for "Are you sure?" and the second for the changed-file question.
        // With No, the host file, the edit and the enabled Save all stay.
        MessageBox::setNextAnswer(mrYes);
        MessageBox::setNextAnswer(mrNo);
        save()->click();
        QCOMPARE(MessageBox::history().size(), 2);
        QCOMPARE(lastBox().title, QString(ConfigEditor::ChangedTitle));
        QCOMPARE(lastBox().buttons, TDialogButtons::YesNo);
        QCOMPARE(hostFile(), changed);
        QVERIFY(save()->isEnabled());
        QVERIFY(!control<ToggleSwitch>("pvp")->isChecked());

        // Yes to the changed-file question reloads the host's file rather than writing: the edit
        // is dropped, Save is disabled, and the tab shows 99.
        MessageBox::setNextAnswer(mrYes);
        MessageBox::setNextAnswer(mrYes);
        save()->click();
        QCOMPARE(hostFile(), changed);
        QVERIFY(!save()->isEnabled());
        QCOMPARE(control<RangeSpinBox>("max-players")->value(), 99);
        QVERIFY(control<ToggleSwitch>("pvp")->isChecked());
    }

    void saveFails()
    {
        control<ToggleSwitch>("pvp")->click();
        // With the folder read-only, the save shows two boxes: the confirmation and then a warning
        // starting "Could not save server.properties: ". The edit stays pending.
        QCOMPARE(m_host.shell("chmod 555 ~/Servers/survival-world"), 0);
        MessageBox::setNextAnswer(mrYes);
        MessageBox::setNextAnswer(mrOk);
        save()->click();
        QCOMPARE(MessageBox::history().size(), 2);
        QVERIFY2(lastBox().text.startsWith("Could not save server.properties: "), qPrintable(lastBox().text));
        QCOMPARE(lastBox().kind, TDialogKind::Warning);
        QVERIFY(save()->isEnabled());
        QCOMPARE(hostFile(), fixture("vanilla-1.20.4.properties"));
    }

    // Opening another server reads its file when the tab is opened, once.
    void anotherServer()
    {
        // The opening shows the first tab: nothing is read for this one.
        m_runner->reset();
        // Selecting a server shows the Information tab, and its configuration is read only once
        // the Configuration tab opens.
        m_servers->SelectServer(m_servers->Registry().SearchServerID("lobby"));
        QCOMPARE(view()->Tabs()->currentWidget(), view()->Page(TServPageAccess::Information));
        QCOMPARE(m_runner->count("tmux has-session"), 0);
        QCOMPARE(grid()->rowCount(), 0);
        openTab(TServPageAccess::Configuration);
        QCOMPARE(m_runner->count("tmux has-session"), 1);
        QCOMPARE(valueItem("motd")->text(), QString("Velmora Lobby"));
        QCOMPARE(control<QComboBox>("gamemode")->currentText(), QString("adventure"));

        // A user whose only tab this is: it stays the current one while another server opens.
        TAccess& access = LoginState::Instance().Access();
        access.Enabled = true;
        access.FDefaultAccess.ViewServer = true;
        // The only page this user may see is Configuration, so it stays current and is loaded at
        // once for the newly selected server.
        access.FDefaultAccess.PagesAccess = TServPageAccessSet();
        access.FDefaultAccess.PagesAccess.Include(TServPageAccess::Configuration);
        m_runner->reset();
        m_servers->SelectServer(m_servers->Registry().SearchServerID("creative"));
        QCOMPARE(view()->Tabs()->currentWidget(), page());
        QCOMPARE(m_runner->count("tmux has-session"), 1);
        // The tab's command names the creative server's file, quoted after "~/".
        QVERIFY(
            m_runner->commands().filter("tmux has-session").first().contains("~/'Servers/creative/server.properties'"));
        // After a short wait the count is still one, so the load was not repeated.
        QTest::qWait(50);
        QCOMPARE(m_runner->count("tmux has-session"), 1);
        QCOMPARE(valueItem("motd")->text(), QString("Creative building server"));
        QVERIFY(control<ToggleSwitch>("white-list")->isChecked());
    }

    // "FriendlyConfig" of config.ini: on by default, read into the check box, stored when changed.
    void friendlySetting()
    {
        // App data goes to a temporary folder, so the test reads and writes its own config.ini.
        QTemporaryDir dir;
        AppData::SetAppDataFolder(dir.path());
        const QString ini = dir.filePath("config.ini");
        {
            // Each shell lives in its own block. It loads with FormData(true), and the first one
            // stores with FormData(false) before it is destroyed at the closing brace. The file is
            // read only after that.
            AppShell app;
            QVERIFY(app.Main()->FormData(true));
            ConfigEditorPage* shown = app.ConfigEditing()->Page();
            QVERIFY(shown->FriendlyCheck()->isChecked());
            shown->FriendlyCheck()->click();
            QCOMPARE(app.Main()->Preferences().FriendlyConfig, false);
            QVERIFY(app.Main()->FormData(false));
        }
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Unchecking the box is stored as FriendlyConfig=0, and the second shell reads it back
        // unchecked.
        QVERIFY(file.readAll().contains("FriendlyConfig=0"));
        file.close();
        {
            AppShell app;
            QVERIFY(app.Main()->FormData(true));
            QVERIFY(!app.ConfigEditing()->Page()->FriendlyCheck()->isChecked());
            QVERIFY(!app.ConfigEditing()->Page()->FriendlyView());
        }
    }
};

QTEST_MAIN(ConfigEditorTabTest)
#include "ConfigEditorTabTest.moc"
