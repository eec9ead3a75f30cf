#include "core/access/TAccess.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ConfigEditor.h"
#include "core/servers/IConfigEditorUi.h"
#include "core/servers/ServerRegistry.h"
#include "CountingRunner.h"
#include "TestSession.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Answers the questions in the order given (Yes when none is left) and keeps their titles.
class ScriptedUi : public IConfigEditorUi
{
public:
    QList<bool> answers;
    QStringList titles;

    bool Confirm(const QString& title, const QString&) override
    {
        titles << title;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
};

TServer entry(const QString& name, const QString& id, const QString& folder)
{
    TServer s;
    s.Name = name;
    s.UXID = id;
    s.Folder = folder;
    return s;
}

QByteArray fixture(const QString& name)
{
    QFile file(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/data/servers/" + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// The editor on a session with the test host, survival (folder survival-world) open.
struct Rig
{
    CountingRunner runner;
    RemoteFiles files{runner};
    ServerRegistry registry{runner, files};
    TAccess access;
    ScriptedUi ui;
    ConfigEditor editor{runner, files, registry, access, ui};

    explicit Rig(ICommandRunner& real) : runner(real)
    {
        registry.Servers = {entry("Lobby", "lobby", "lobby"), entry("Survival World", "survival", "survival-world")};
        registry.SelectedIndex = 1;
    }
};

} // namespace

// The Config Editor against the test host: what opening the tab reads, the file written back as it
// was with only the changed values, the read-only mode of a running server, the right, and a file
// that changed on the host in between.
class ConfigEditorHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<Rig> m_rig;

    static constexpr const char* File = "Servers/survival-world/server.properties";

    QByteArray hostFile()
    {
        QByteArray out;
        m_host.shell(QString("cat ~/") + File, &out);
        return out;
    }

    void putHostFile(const QByteArray& bytes)
    {
        QCOMPARE(m_host.shell(QString("printf %1 | base64 -d > ~/%2").arg(QString(bytes.toBase64()), File)), 0);
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_host.resetTree());
    }

    void init()
    {
        m_host.killTmux();
        m_host.shell("chmod 755 ~/Servers/survival-world");
        putHostFile(fixture("vanilla-1.20.4.properties"));
        m_rig = std::make_unique<Rig>(*m_session.runner);
    }

    void cleanup()
    {
        m_rig.reset();
        m_host.shell("chmod 755 ~/Servers/survival-world");
    }

    void cleanupTestCase()
    {
        m_host.killTmux();
        QVERIFY(m_host.resetTree());
        m_session.close();
    }

    // Opening the tab: one command for the state and the file. Saving without a change writes the
    // same bytes; a change touches its own line only. One command each.
    void vanillaRoundTrip()
    {
        ConfigEditor& editor = m_rig->editor;
        QSignalSpy loaded(&editor, &ConfigEditor::loaded);
        QVERIFY(editor.LoadConfigEditor().ok());
        QCOMPARE(m_rig->runner.count(), 1);
        QCOMPARE(loaded.count(), 1);
        QVERIFY(!editor.ReadOnly());
        QVERIFY(!editor.Modified());
        QCOMPARE(editor.Properties().Count(), 58);
        QCOMPARE(editor.Properties().Value("resource-pack"),
                 QString("https\\://example.com/packs/velmora.zip?version\\=3&dl\\=1"));

        m_rig->runner.reset();
        QVERIFY(editor.Save().ok());
        QCOMPARE(m_rig->runner.count(), 1);
        QCOMPARE(m_rig->ui.titles, QStringList{ConfigEditor::SaveQuestionTitle});
        QCOMPARE(hostFile(), fixture("vanilla-1.20.4.properties"));

        QSignalSpy modified(&editor, &ConfigEditor::modifiedChanged);
        QSignalSpy saved(&editor, &ConfigEditor::saved);
        QVERIFY(editor.SetConfigValue("difficulty", "3"));
        QVERIFY(editor.SetConfigValue("motd", "a=b \\:c"));
        QVERIFY(editor.Modified());
        m_rig->runner.reset();
        QVERIFY(editor.Save().ok());
        QCOMPARE(m_rig->runner.count(), 1);
        QVERIFY(!editor.Modified());
        QCOMPARE(modified.count(), 2);
        QByteArray expected = fixture("vanilla-1.20.4.properties");
        expected.replace("\ndifficulty=2\n", "\ndifficulty=3\n");
        expected.replace("\nmotd=\\u00A76Velmora \\u00A7rtest server \\= fun\n", "\nmotd=a=b \\:c\n");
        QCOMPARE(hostFile(), expected);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString().toUtf8(), expected);

        // The save is what the host holds now: a second one finds it unchanged.
        QVERIFY(editor.SetConfigValue("pvp", "false"));
        QVERIFY(editor.Save().ok());
        expected.replace("\npvp=true\n", "\npvp=false\n");
        QCOMPARE(hostFile(), expected);
    }

    // The state comes from the host when the tab opens, not from the last poll.
    void readOnlyWhileRunning()
    {
        ConfigEditor& editor = m_rig->editor;
        QCOMPARE(m_host.shell("~/Servers/Services/survival.sh"), 0);
        QVERIFY(m_rig->registry.Sessions.isEmpty());
        QVERIFY(editor.LoadConfigEditor().ok());
        QCOMPARE(m_rig->runner.count(), 1);
        QVERIFY(editor.ReadOnly());
        QCOMPARE(editor.Properties().Count(), 58);
        QVERIFY(!editor.SetConfigValue("pvp", "false"));
        QVERIFY(!editor.Modified());
        m_rig->runner.reset();
        QCOMPARE(editor.Save().status(), TResultStatus::Ignored);
        QCOMPARE(m_rig->runner.count(), 0);

        // Another server whose ID begins with the same letters does not count.
        m_host.killTmux();
        QCOMPARE(m_host.shell("tmux new-session -d -s survival2 sleep 60"), 0);
        QVERIFY(editor.LoadConfigEditor().ok());
        QVERIFY(!editor.ReadOnly());
        QVERIFY(editor.SetConfigValue("pvp", "false"));
    }

    void rightRefused()
    {
        m_rig->access.Enabled = true;
        m_rig->access.FDefaultAccess.ViewServer = true;
        m_rig->access.FDefaultAccess.SettingsAccess = TAccess::AllAccess().SettingsAccess;
        m_rig->access.FDefaultAccess.SettingsAccess.Exclude(TServAccess::SaveConfiguration);
        ConfigEditor& editor = m_rig->editor;
        QVERIFY(editor.LoadConfigEditor().ok());
        QVERIFY(editor.SetConfigValue("pvp", "false"));
        m_rig->runner.reset();
        const Result<> result = editor.Save();
        QVERIFY(result.refused());
        QCOMPARE(result.text(), QString("You are not allowed to save the configuration."));
        QVERIFY(m_rig->ui.titles.isEmpty());
        QCOMPARE(m_rig->runner.count(), 0);
        QVERIFY(editor.Modified());
        QCOMPARE(hostFile(), fixture("vanilla-1.20.4.properties"));
    }

    void questionDeclined()
    {
        ConfigEditor& editor = m_rig->editor;
        QVERIFY(editor.LoadConfigEditor().ok());
        QVERIFY(editor.SetConfigValue("pvp", "false"));
        m_rig->ui.answers = {false};
        m_rig->runner.reset();
        QCOMPARE(editor.Save().status(), TResultStatus::Cancelled);
        QCOMPARE(m_rig->runner.count(), 0);
        QVERIFY(editor.Modified());
    }

    // Someone changed the file after the tab loaded it: it is not replaced; the user may reload.
    void changedOnHost()
    {
        ConfigEditor& editor = m_rig->editor;
        QVERIFY(editor.LoadConfigEditor().ok());
        QVERIFY(editor.SetConfigValue("max-players", "64"));
        QCOMPARE(m_host.shell(QString("sed -i 's/^white-list=false$/white-list=true/' ~/") + File), 0);
        const QByteArray changed = hostFile();
        QVERIFY(changed.contains("\nwhite-list=true\n"));

        m_rig->ui.answers = {true, false};
        QCOMPARE(editor.Save().status(), TResultStatus::Cancelled);
        QCOMPARE(m_rig->ui.titles, (QStringList{ConfigEditor::SaveQuestionTitle, ConfigEditor::ChangedTitle}));
        QCOMPARE(hostFile(), changed);
        QVERIFY(editor.Modified());
        QCOMPARE(editor.Properties().Value("max-players"), QString("64"));

        // Yes to the reload: the host's file shows, the change is gone.
        m_rig->ui.answers = {true, true};
        QSignalSpy loaded(&editor, &ConfigEditor::loaded);
        m_rig->runner.reset();
        QVERIFY(editor.Save().ok());
        QCOMPARE(m_rig->runner.count(), 2);
        QCOMPARE(loaded.count(), 1);
        QVERIFY(!editor.Modified());
        QCOMPARE(editor.Properties().Value("white-list"), QString("true"));
        QCOMPARE(editor.Properties().Value("max-players"), QString("20"));
        QCOMPARE(hostFile(), changed);
    }

    void writeFails()
    {
        ConfigEditor& editor = m_rig->editor;
        QVERIFY(editor.LoadConfigEditor().ok());
        QVERIFY(editor.SetConfigValue("pvp", "false"));
        // The new file is made beside the old one and renamed over it: a folder that cannot take
        // it leaves the old file whole.
        QCOMPARE(m_host.shell("chmod 555 ~/Servers/survival-world"), 0);
        const Result<> result = editor.Save();
        QCOMPARE(result.status(), TResultStatus::Failed);
        QVERIFY2(result.text().startsWith("Could not save server.properties: "), qPrintable(result.text()));
        QVERIFY(result.text().size() > QString("Could not save server.properties: ").size());
        QVERIFY(editor.Modified());
        QCOMPARE(hostFile(), fixture("vanilla-1.20.4.properties"));

        QCOMPARE(m_host.shell("chmod 755 ~/Servers/survival-world"), 0);
        QVERIFY(editor.Save().ok());
        QVERIFY(hostFile().contains("\npvp=false\n"));
    }

    // A file that is not UTF-8 goes back in its own bytes; a character it cannot hold is refused.
    void latin1File()
    {
        const QByteArray latin1("#Minecraft server properties\nmotd=Caf\xe9 \xa7"
                                "6gold\npvp=true\n");
        putHostFile(latin1);
        ConfigEditor& editor = m_rig->editor;
        QVERIFY(editor.LoadConfigEditor().ok());
        QCOMPARE(editor.Properties().Value("motd"), QString::fromLatin1("Caf\xe9 \xa7"
                                                                        "6gold"));
        QVERIFY(editor.SetConfigValue("pvp", "false"));
        QVERIFY(editor.Save().ok());
        QCOMPARE(hostFile(), QByteArray("#Minecraft server properties\nmotd=Caf\xe9 \xa7"
                                        "6gold\npvp=false\n"));

        QVERIFY(editor.SetConfigValue("motd", QString::fromUtf8("price 5\xe2\x82\xac")));
        const Result<> result = editor.Save();
        QCOMPARE(result.status(), TResultStatus::Failed);
        QVERIFY2(result.text().startsWith("Could not save server.properties: "), qPrintable(result.text()));
        QVERIFY(editor.Modified());
        QCOMPARE(hostFile(), QByteArray("#Minecraft server properties\nmotd=Caf\xe9 \xa7"
                                        "6gold\npvp=false\n"));
    }

    void missingFile()
    {
        QCOMPARE(m_host.shell(QString("rm ~/") + File), 0);
        ConfigEditor& editor = m_rig->editor;
        QVERIFY(editor.LoadConfigEditor().ok());
        QVERIFY(editor.Properties().IsEmpty());
        QVERIFY(!editor.ReadOnly());
        QVERIFY(!editor.SetConfigValue("pvp", "false"));
        QVERIFY(!editor.Modified());
    }

    // A file that cannot be read: its failure, and nothing that could be written over it.
    void unreadableFile()
    {
        QCOMPARE(m_host.shell(QString("chmod 000 ~/") + File), 0);
        ConfigEditor& editor = m_rig->editor;
        const Result<> result = editor.LoadConfigEditor();
        m_host.shell(QString("chmod 644 ~/") + File);
        QCOMPARE(result.status(), TResultStatus::Failed);
        QVERIFY2(result.text().startsWith("Could not read server.properties: "), qPrintable(result.text()));
        QVERIFY(editor.Properties().IsEmpty());
        QCOMPARE(editor.Save().status(), TResultStatus::Ignored);
    }

    // A save belongs to the server whose file was loaded.
    void otherServerOpened()
    {
        ConfigEditor& editor = m_rig->editor;
        QVERIFY(editor.LoadConfigEditor().ok());
        QVERIFY(editor.SetConfigValue("pvp", "false"));
        m_rig->registry.SelectedIndex = 0;
        m_rig->runner.reset();
        QCOMPARE(editor.Save().status(), TResultStatus::Ignored);
        QCOMPARE(m_rig->runner.count(), 0);
    }
};

QTEST_GUILESS_MAIN(ConfigEditorHostTest)
#include "ConfigEditorHostTest.moc"
