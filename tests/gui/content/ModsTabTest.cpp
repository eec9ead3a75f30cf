/*
 * Exercises the server view's add-on tab against a live test host, with one ModsPage wired to a
 * ServerController and an AddonController that share a CountingRunner, so every test can count the
 * remote commands an action costs. init resets the host's tree and the shared login state, builds
 * runner, remote files, server controller, page and add-on controller in that order, loads the
 * servers, selects lobby and opens the tab, keeping the opening's command count before zeroing it.
 * Dialogs run in test mode: answers and texts are queued beforehand and the boxes shown are read
 * back from their history. cleanup stops started servers, restores write permission and destroys
 * the objects in reverse order.
 */
#include "core/access/LoginState.h"
#include "core/content/AddonManager.h"
#include "core/remotefs/RemoteFiles.h"
#include "CountingRunner.h"
#include "gui/content/AddonController.h"
#include "gui/content/AddonListPanel.h"
#include "gui/content/ModsPage.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "HttpResponder.h"
#include "TestSession.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>

// The "Mods && Plugins" tab in the server view against the test host, as the main window wires it:
// lobby open (plugins/SpawnTools-1.2.jar ticked, plugins_disabled/OldChat-0.9.jar not).
class ModsTabTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<CountingRunner> m_runner;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<ServerController> m_servers;
    // A QPointer reads null rather than dangling if the page is deleted along with a widget tree
    // it was placed into.
    QPointer<ModsPage> m_page;
    std::unique_ptr<AddonController> m_controller;
    // Measured in init between two resets of the runner, so it covers only the switch to this tab;
    // opening expects exactly one.
    int m_openingCommands = 0;

    ServerView* view() { return m_servers->View(); }
    ModsPage* page() { return m_controller->Page(); }
    AddonListPanel* panel() { return m_controller->Panel(); }
    QListWidget* list() { return panel()->List(); }

    void openTab(TServPageAccess tab) { view()->Tabs()->setCurrentWidget(view()->Page(tab)); }
    // Switching away and back makes the tab go through its opening again, which re-reads the list
    // and the server's running state.
    void reopenModsTab()
    {
        openTab(TServPageAccess::Information);
        openTab(TServPageAccess::Mods);
    }

    // Each entry is "+" for a ticked line or "-" otherwise, then the file name, e.g.
    // "-OldChat-0.9.jar".
    QStringList shown()
    {
        QStringList entries;
        for (int row = 0; row < list()->count(); ++row)
            entries << (list()->item(row)->checkState() == Qt::Checked ? "+" : "-") + list()->item(row)->text();
        return entries;
    }

    void select(const QString& name)
    {
        // The name must match one line exactly; a missing or repeated name fails the test.
        const QList<QListWidgetItem*> found = list()->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list()->setCurrentItem(found.first());
    }

    // The path is taken relative to ~/Servers; the shell's test returns 0 only when it exists.
    bool exists(const QString& relative) { return m_host.shell("[ -e ~/Servers/" + relative + " ]") == 0; }

    // Returns a reference into the history, so callers use it only after at least one box was
    // shown.
    const MessageBox::Shown& lastBox() { return MessageBox::history().last(); }

private slots:
    void initTestCase()
    {
        QString error;
        // The session stays open for the whole run and is closed in cleanupTestCase.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        MessageBox::setTestMode(true);
        InputBox::setTestMode(true);
        Theme::Apply(*qApp);
    }

    void init()
    {
        // Restores the host's files, so every test starts from the lobby layout named in the class
        // comment.
        QVERIFY(m_host.resetTree());
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        InputBox::clearHistory();
        m_runner = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_runner);
        // The access object comes from the shared login state, which was reset just before.
        m_servers = std::make_unique<ServerController>(*m_runner, *m_files, LoginState::Instance().Access());
        m_page = new ModsPage;
        m_servers->View()->SetPage(TServPageAccess::Mods, m_page);
        m_controller =
            std::make_unique<AddonController>(*m_runner, *m_servers, *m_page, LoginState::Instance().Access());
        view()->resize(1000, 640);
        view()->show();
        m_servers->ReloadServers();
        m_servers->SelectServer(m_servers->Registry().SearchServerID("lobby"));
        // Zeroed before opening the tab, so m_openingCommands holds the opening's cost alone.
        m_runner->reset();
        openTab(TServPageAccess::Mods);
        m_openingCommands = m_runner->count();
        // Zeroed again, so each test counts only the commands its own actions run.
        m_runner->reset();
    }

    void cleanup()
    {
        // Stops any server started by running or by the screenshot path, and gives back the write
        // permission toggle removes; ";" lets chmod run even when no tmux server is up.
        m_host.shell("tmux kill-server; chmod -R u+w ~/Servers");
        // Destroyed in the reverse of init's order, so the controller goes before the server
        // controller, files and runner it was given.
        m_controller.reset();
        m_servers.reset();
        m_files.reset();
        m_runner.reset();
        // Every answer queued with setNextAnswer must have been used by a shown box.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void cleanupTestCase()
    {
        QVERIFY(m_host.resetTree());
        m_session.close();
    }

    // Opening the tab: "Plugins", its list in one command, disabled add-ons first.
    void opening()
    {
        QCOMPARE(m_openingCommands, 1);
        QCOMPARE(page()->Tabs()->count(), 5);
        QStringList captions;
        for (int i = 0; i < page()->Tabs()->count(); ++i)
            captions << page()->Tabs()->tabText(i);
        // Captions carry two spaces on each side.
        QCOMPARE(captions, QStringList({"  Plugins  ", "  Mods  ", "  Addons  ", "  Datapacks  ", "  Files  "}));
        // "&&" is how Qt shows a literal "&" in tab text.
        QCOMPARE(view()->Tabs()->tabText(int(TServPageAccess::Mods)), QString("Mods && Plugins"));
        QCOMPARE(page()->Tabs()->currentIndex(), 0);
        QCOMPARE(panel()->Heading()->text(), QString("Installed plugins"));
        QVERIFY(panel()->ListShown());
        QVERIFY(panel()->isVisible());
        QCOMPARE(shown(), QStringList({"-OldChat-0.9.jar", "+SpawnTools-1.2.jar"}));
        QVERIFY(!panel()->RunningLabel()->isVisible());
        QVERIFY(panel()->ButtonBar()->isEnabled());
        // Nothing is selected: Delete and Unzip wait for a line.
        QVERIFY(!panel()->DeleteButton()->isEnabled());
        QVERIFY(!panel()->UnzipButton()->isEnabled());
        select("OldChat-0.9.jar");
        QVERIFY(panel()->DeleteButton()->isEnabled());
        QVERIFY(panel()->UnzipButton()->isEnabled());

        // The Mods tab of a Paper server: the not-configured text, with the kind's word.
        page()->Tabs()->setCurrentIndex(1);
        // Nothing earlier in this test ran a command, so switching to Mods costs exactly one.
        QCOMPARE(m_runner->count(), 1);
        QVERIFY(!panel()->ListShown());
        QVERIFY(panel()->isVisible());
        QCOMPARE(panel()->Heading()->text(), QString("Installed mods"));
        QCOMPARE(panel()->NotConfiguredLabel()->text(),
                 QString("It seems mods are not configured on this server. This server may not support mods or the "
                         "server has never been started before."));

        // Reopening the page goes back to "Plugins".
        reopenModsTab();
        QCOMPARE(page()->Tabs()->currentIndex(), 0);
        QVERIFY(panel()->ListShown());

        const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        // Starting lobby.sh and polling the status makes the reopened tab show its running state
        // for the last picture.
        if (!shots.isEmpty()) {
            select("SpawnTools-1.2.jar");
            QTest::qWait(200);
            view()->grab().save(shots + "/mods-plugins.png");
            page()->Tabs()->setCurrentIndex(1);
            QTest::qWait(200);
            view()->grab().save(shots + "/mods-not-configured.png");
            QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
            m_servers->StatusPoll();
            reopenModsTab();
            QTest::qWait(200);
            view()->grab().save(shots + "/mods-running.png");
        }
    }

    // Unticking moves the file; a move that fails puts the mark back and says why.
    void toggle()
    {
        // Unticking moves the jar into plugins_disabled in one command with no box.
        list()->findItems("SpawnTools-1.2.jar", Qt::MatchExactly).first()->setCheckState(Qt::Unchecked);
        QCOMPARE(m_runner->count(), 1);
        QVERIFY(exists("lobby/plugins_disabled/SpawnTools-1.2.jar"));
        QVERIFY(MessageBox::history().isEmpty());

        // With plugins read-only, moving OldChat back fails; the queued mrOk answers the error
        // box.
        QCOMPARE(m_host.shell("chmod a-w ~/Servers/lobby/plugins"), 0);
        MessageBox::setNextAnswer(mrOk);
        list()->findItems("OldChat-0.9.jar", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        // The failed move leaves OldChat unticked and SpawnTools stays where the first step put
        // it.
        QCOMPARE(shown(), QStringList({"-OldChat-0.9.jar", "-SpawnTools-1.2.jar"}));
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(lastBox().title, QString("An error occured"));
        QVERIFY2(lastBox().text.startsWith("The file could not be moved.") &&
                     lastBox().text.contains("Permission denied"),
                 qPrintable(lastBox().text));
        QVERIFY(exists("lobby/plugins_disabled/OldChat-0.9.jar"));

        // A refusal puts the mark back as well.
        TAccess& access = LoginState::Instance().Access();
        // An enabled access that grants viewing and every page but sets no toggle right, so the
        // toggle is refused with an access box.
        access.Enabled = true;
        access.FDefaultAccess.ViewServer = true;
        access.FDefaultAccess.PagesAccess = TServPageAccessSet::FirstN(TServerAccess::PageCount);
        MessageBox::clearHistory();
        MessageBox::setNextAnswer(mrOk);
        list()->findItems("OldChat-0.9.jar", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        QCOMPARE(lastBox().title, QString("Access error"));
        QCOMPARE(lastBox().text, QString("You are not allowed to toggle mods/plugins/addons/datapacks."));
        QCOMPARE(shown(), QStringList({"-OldChat-0.9.jar", "-SpawnTools-1.2.jar"}));
    }

    // While the server runs the buttons are off, but ticking still moves files.
    void running()
    {
        QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
        // Reopening picks up that the server now runs.
        reopenModsTab();
        QVERIFY(panel()->RunningLabel()->isVisible());
        QCOMPARE(panel()->RunningLabel()->text(), QString(" (disabled, server running)"));
        QVERIFY(!panel()->ButtonBar()->isEnabled());
        for (QPushButton* button :
             {panel()->CloudDownloadButton(), panel()->DeleteButton(), panel()->UnzipButton(), panel()->BrowseButton()})
            QVERIFY(!button->isEnabled());
        // Only the button bar is disabled; the list stays usable, so ticking still moves the jar
        // into plugins.
        QVERIFY(list()->isEnabled());
        list()->findItems("OldChat-0.9.jar", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        QVERIFY(exists("lobby/plugins/OldChat-0.9.jar"));
    }

    // Delete asks first, then the list comes back with the deletion: one command.
    void deleteAddon()
    {
        select("OldChat-0.9.jar");
        // Answering No runs no command and leaves the file in place.
        MessageBox::setNextAnswer(mrNo);
        panel()->DeleteButton()->click();
        QCOMPARE(m_runner->count(), 0);
        QVERIFY(exists("lobby/plugins_disabled/OldChat-0.9.jar"));
        QCOMPARE(MessageBox::history().last().text, QString("Are you sure you want to delete \"OldChat-0.9.jar\""));

        select("OldChat-0.9.jar");
        MessageBox::setNextAnswer(mrYes);
        panel()->DeleteButton()->click();
        // Deleting and re-reading the list take a single command together.
        QCOMPARE(m_runner->count(), 1);
        QVERIFY(!exists("lobby/plugins_disabled/OldChat-0.9.jar"));
        QCOMPARE(shown(), QStringList({"+SpawnTools-1.2.jar"}));
        // The deleted line was the selected one, so Delete waits for a new selection.
        QVERIFY(!panel()->DeleteButton()->isEnabled());
    }

    void cloudDownload()
    {
        // A local web server answering /Fresh.jar with the body "fresh"; the input box takes the
        // URL first, then the file name.
        HttpResponder web;
        web.answer("/Fresh.jar", {200, "fresh", {}});
        MessageBox::setNextAnswer(mrOk);
        InputBox::setNextText(web.url("/Fresh.jar"));
        InputBox::setNextText("Fresh.jar");
        panel()->CloudDownloadButton()->click();
        // The downloaded jar lands in plugins, so it shows ticked at the end of the list.
        QCOMPARE(shown(), QStringList({"-OldChat-0.9.jar", "+SpawnTools-1.2.jar", "+Fresh.jar"}));
        QCOMPARE(InputBox::history().first().title, QString("Download plugin"));

        // No answer is set up for /Gone.jar, so the download fails and the box text carries 404.
        InputBox::setNextText(web.url("/Gone.jar"));
        InputBox::setNextText("Gone.jar");
        panel()->CloudDownloadButton()->click();
        QCOMPARE(lastBox().title, QString("Download Failed"));
        QVERIFY2(lastBox().text.contains("404"), qPrintable(lastBox().text));
    }

    void unzip()
    {
        // zip -m moves x.txt into the archive, so only Pack.ZIP is left in plugins.
        QCOMPARE(m_host.shell("cd ~/Servers/lobby/plugins && printf x > x.txt && zip -q -m Pack.ZIP x.txt"), 0);
        reopenModsTab();
        m_runner->reset();
        select("Pack.ZIP");
        MessageBox::setNextAnswer(mrOk);
        panel()->UnzipButton()->click();
        // The refusal runs no command, shows an Information box and keeps the selection.
        QCOMPARE(m_runner->count(), 0);
        QCOMPARE(lastBox().title, QString("An error occured"));
        QCOMPARE(lastBox().text, QString("That file is not a arhived zip."));
        QCOMPARE(lastBox().kind, TDialogKind::Information);
        QVERIFY(list()->currentItem());
    }

    // Browse opens the "Files" tab on the add-on folder; choosing "Files" by hand opens the browser
    // on the server's home list.
    void filesTab()
    {
        QSignalSpy browse(m_controller.get(), &AddonController::browseRequested);
        QSignalSpy files(page(), &ModsPage::filesTabChosen);
        // Browse switches to the Files tab and reports the add-on folder through browseRequested,
        // without emitting filesTabChosen and without any command.
        panel()->BrowseButton()->click();
        QCOMPARE(page()->Tabs()->currentIndex(), int(ModsPage::FilesTab));
        QCOMPARE(browse.size(), 1);
        QCOMPARE(browse.first().first().toString(), QString("~/Servers/lobby/plugins"));
        QCOMPARE(files.size(), 0);
        QCOMPARE(m_runner->count(), 0);

        // Index 2 is Addons; choosing Files from there by hand emits filesTabChosen once and no
        // further browseRequested.
        page()->Tabs()->setCurrentIndex(2);
        QCOMPARE(panel()->Heading()->text(), QString("Installed addons"));
        page()->Tabs()->setCurrentIndex(ModsPage::FilesTab);
        QCOMPARE(files.size(), 1);
        QCOMPARE(browse.size(), 1);
    }
};

QTEST_MAIN(ModsTabTest)
#include "ModsTabTest.moc"
