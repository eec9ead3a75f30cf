/*
 * Drives the access-rule editor window offscreen with real clicks and checks what its rule list
 * and check boxes show and what ends up in its TAccess. Each test builds a TAccess from the rule
 * and server helpers, opens a fresh editor on it, then reads the state back through rows, boxes
 * and shownTitles. Message, input and file dialogs run in test mode: a test queues the answer for
 * the next dialog before pressing a button, then compares the recorded history. init clears that
 * history and the login state, and cleanup destroys the editor.
 */
#include "core/access/LoginState.h"
#include "gui/access/AccessRuleEditorWindow.h"
#include "gui/servers/ServerPictures.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Reads a file under the source tree named by VELMORA_SOURCE_DIR; a missing or unreadable file
// gives an empty array rather than a failure.
QByteArray hostFixture(const QString& name)
{
    QFile file(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/host/fixtures/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the path only; whether the file exists is up to the dialog that receives it.
QString accessFixture(const QString& name)
{
    return qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/data/access/" + name;
}

// Puts one id in the name, UXID and folder, so a test need not know which of them the editor
// matches a rule's ServerID against.
TServer server(const QString& id, const QByteArray& icon = QByteArray())
{
    TServer s;
    s.Name = id;
    s.UXID = id;
    s.Folder = id;
    s.Image = icon;
    return s;
}

// pages defaults to the empty set, and the rule's other fields keep their defaults.
TServerAccess rule(const QString& id, bool view, TServAccessSet actions, TServPageAccessSet pages = {})
{
    TServerAccess r;
    r.ServerID = id;
    r.ViewServer = view;
    r.SettingsAccess = actions;
    r.PagesAccess = pages;
    return r;
}

// Both sides of an icon comparison go through the same 28-pixel size and ARGB32 format, so equal
// pictures compare equal pixel by pixel.
QImage image(const QIcon& icon)
{
    return icon.pixmap(28, 28).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The access-rule editor offscreen: what its boxes and rows show, what a click of the user stores
// (and what the program's own setting of a box does not), and its buttons with their questions.
class AccessRuleEditorTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by each open and released in cleanup, so no window outlives its test.
    std::unique_ptr<AccessRuleEditorWindow> m_editor;

    AccessRuleEditorWindow* editor() { return m_editor.get(); }
    QStringList rows()
    {
        QStringList list;
        // In every test row 0 is the default rule, and the server rules follow in the order of
        // FServers.
        for (int i = 0; i < editor()->RuleList()->count(); ++i)
            list << editor()->RuleList()->item(i)->text();
        return list;
    }
    // Which boxes are ticked, as "V|perms|pages|actions" with each set's bit numbers.
    QString boxes()
    {
        // Lists the indices of the ticked boxes: boxes 1 and 17 ticked give "1,17", and none
        // ticked gives an empty string.
        const auto bits = [](const QList<QCheckBox*>& list) {
            QStringList on;
            for (int i = 0; i < list.size(); ++i) {
                if (list[i]->isChecked())
                    on << QString::number(i);
            }
            return on.join(',');
        };
        QList<QCheckBox*> perms, pages, actions;
        for (int i = 0; i < TAccess::MainPermCount; ++i)
            perms << editor()->MainPermBox(TMainPerms(i));
        for (int i = 0; i < TServerAccess::PageCount; ++i)
            pages << editor()->PageBox(TServPageAccess(i));
        for (int i = 0; i < TServerAccess::ActionCount; ++i)
            actions << editor()->ActionBox(TServAccess(i));
        // A result such as "V|4|5|1,17" reads as view-server ticked, main box 4, page box 5 and
        // action boxes 1 and 17; "-|||" means nothing is ticked.
        return QString("%1|%2|%3|%4")
            .arg(editor()->ViewServerBox()->isChecked() ? "V" : "-", bits(perms), bits(pages), bits(actions));
    }
    void clickRow(int row)
    {
        QListWidget* list = editor()->RuleList();
        // A mouse click at the row's centre selects it the way a user would, so the editor's own
        // selection handling runs.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }
    void press(const char* name)
    {
        // Buttons are found by object name, and a missing one fails the test through QVERIFY.
        auto* button = editor()->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY(button);
        button->click();
    }
    void open(const TAccess& access, const QVector<TServer>& servers = {})
    {
        // LoadFromAccess fills the list and boxes from the AccessItem set just before it. Showing
        // the window and waiting for exposure gives the rows real geometry for clickRow.
        m_editor = std::make_unique<AccessRuleEditorWindow>(servers);
        m_editor->AccessItem() = access;
        m_editor->LoadFromAccess();
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    }
    QStringList shownTitles()
    {
        QStringList titles;
        for (const MessageBox::Shown& shown : MessageBox::history())
            titles << shown.title;
        return titles;
    }

private slots:
    void initTestCase()
    {
        // In test mode the dialogs do not wait for a user: they take the answers queued with the
        // setNext calls and record what they showed.
        MessageBox::setTestMode(true);
        InputBox::setTestMode(true);
        FileDialogs::setTestMode(true);
    }

    void init()
    {
        MessageBox::clearHistory();
        InputBox::clearHistory();
        FileDialogs::clearHistory();
        // loadFrom changes the shared login settings, so each test starts from a reset state.
        LoginState::Instance().Reset();
    }

    void cleanup() { m_editor.reset(); }

    void newEditorIsEmpty()
    {
        open(TAccess());
        QCOMPARE(editor()->windowTitle(), QString("Access rule editor"));
        QCOMPARE(rows(), QStringList{"Server Defaults"});
        // Only the default row, nothing ticked, no ID in the label and the default rule selected.
        QCOMPARE(boxes(), QString("-|||"));
        QCOMPARE(editor()->findChild<QLabel*>("ServerIdLabel")->text(), QString());
        QCOMPARE(editor()->ServerIndex(), 0);
        QCOMPARE(image(editor()->RuleList()->item(0)->icon()),
                 ServerPictures::DefaultIcon(28).toImage().convertToFormat(QImage::Format_ARGB32));
    }

    void showingRulesStoresNothing()
    {
        TAccess access;
        access.Enabled = true;
        access.FPerms = {TMainPerms::GlobalChat};
        access.FDefaultAccess = rule(QString(), false, {TServAccess::Start}, {TServPageAccess::Console});
        access.FServers << rule("lobby", true, {TServAccess::Stop, TServAccess::ToggleMods}, {TServPageAccess::World})
                        << rule("survival", false, {});
        open(access);
        QCOMPARE(rows(), (QStringList{"Server Defaults", "lobby", "survival"}));
        // On the default row view-server is off, the global GlobalChat box is ticked, and the
        // default rule shows its one page and one action.
        QCOMPARE(boxes(), QString("-|4|1|0"));
        clickRow(1);
        QCOMPARE(editor()->ServerIndex(), 1);
        QCOMPARE(editor()->findChild<QLabel*>("ServerIdLabel")->text(), QString("lobby"));
        // On lobby the global box stays ticked, while the page and action boxes switch to lobby's
        // own.
        QCOMPARE(boxes(), QString("V|4|5|1,17"));
        clickRow(2);
        QCOMPARE(boxes(), QString("-|4||"));
        clickRow(0);
        clickRow(1);
        // Setting the boxes for each rule shown changed no rule.
        QCOMPARE(editor()->AccessItem(), access);
    }

    void everyClickStoresEveryBox()
    {
        TAccess access;
        access.FServers << rule("lobby", true, {});
        open(access);
        clickRow(1);
        // Boxes the program set without a click are taken along with the next click.
        editor()->ActionBox(TServAccess::Terminate)->setChecked(true);
        // The tick set by the program has not reached the rule yet.
        QCOMPARE(editor()->AccessItem(), access);
        // This click stores every box of the row, the Terminate tick included, and leaves the
        // default rule alone.
        editor()->PageBox(TServPageAccess::Console)->click();
        const TServerAccess& lobby = editor()->AccessItem().FServers[0];
        QCOMPARE(lobby.PagesAccess, TServPageAccessSet({TServPageAccess::Console}));
        QCOMPARE(lobby.SettingsAccess, TServAccessSet({TServAccess::Terminate}));
        QVERIFY(lobby.ViewServer);
        QVERIFY(editor()->AccessItem().FDefaultAccess.PagesAccess.IsEmpty());
    }

    void globalRightsAreNotPerServer()
    {
        TAccess access;
        access.FServers << rule("lobby", true, {});
        open(access);
        clickRow(1);
        // A main-permission box clicked with a server row selected changes FPerms, which every row
        // shows.
        editor()->MainPermBox(TMainPerms::ViewUsers)->click();
        QCOMPARE(editor()->AccessItem().FPerms, TMainPermsSet({TMainPerms::ViewUsers}));
        clickRow(0);
        QVERIFY(editor()->MainPermBox(TMainPerms::ViewUsers)->isChecked());
        editor()->MainPermBox(TMainPerms::ViewUsers)->click();
        QVERIFY(editor()->AccessItem().FPerms.IsEmpty());
    }

    void viewServerQuestion_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("startChecked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("stored");

        QTest::newRow("default rule, yes") << 0 << false << int(mrYes) << true << true;
        QTest::newRow("default rule, no") << 0 << false << int(mrNo) << true << false;
        // Unticking the default rule's box asks nothing and stores false; mrNone means no answer
        // is queued.
        QTest::newRow("default rule, switched off") << 0 << true << int(mrNone) << false << false;
        // On a server rule the box ticks and stores without a question.
        QTest::newRow("server rule") << 1 << false << int(mrNone) << false << true;
    }

    void viewServerQuestion()
    {
        QFETCH(int, row);
        QFETCH(bool, startChecked);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, stored);

        TAccess access;
        access.FDefaultAccess.ViewServer = startChecked;
        access.FServers << rule("lobby", false, {});
        open(access);
        clickRow(row);
        if (answer != mrNone)
            MessageBox::setNextAnswer(TModalResult(answer));
        editor()->ViewServerBox()->click();
        QCOMPARE(MessageBox::history().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(MessageBox::history()[0].title, QString("DANGER"));
            QCOMPARE(MessageBox::history()[0].text,
                     QString("This will allow anyone to view ALL servers. Very dangerous. Continue?"));
            QCOMPARE(MessageBox::history()[0].buttons, TDialogButtons::YesNo);
        }
        // The box and the stored rule must agree, so a No leaves both unticked.
        QCOMPARE(editor()->ViewServerBox()->isChecked(), stored);
        QCOMPARE(editor()->CurrentServer().ViewServer, stored);
    }

    void addServer_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("answer"); // the unknown-ID question's
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("rows");

        // Every case ends with the new ID added after these rows or with the rows unchanged.
        const QStringList before{"Server Defaults", "lobby"};
        QTest::newRow("listed server") << "survival" << int(mrNone) << QStringList()
                                       << (before + QStringList{"survival"});
        QTest::newRow("unknown ID, go on")
            << "nether" << int(mrYes) << QStringList{"Invalid Server ID"} << (before + QStringList{"nether"});
        QTest::newRow("unknown ID, stop") << "nether" << int(mrNo) << QStringList{"Invalid Server ID"} << before;
        QTest::newRow("taken") << "lobby" << int(mrNone) << QStringList{"ID already taken"} << before;
        // An ID in another letter case is not taken by lobby, but it is not a listed server
        // either, so it gets the unknown-ID question.
        QTest::newRow("other letter case")
            << "Lobby" << int(mrYes) << QStringList{"Invalid Server ID"} << (before + QStringList{"Lobby"});
        // A colon is refused outright, without a question.
        QTest::newRow("colon") << "a:b" << int(mrNone) << QStringList{"Invalid Server ID"} << before;
        // An empty ID adds nothing and shows no box.
        QTest::newRow("empty") << "" << int(mrNone) << QStringList() << before;
        // "<cancel>" marks a case in which the input box is cancelled.
        QTest::newRow("cancelled") << "<cancel>" << int(mrNone) << QStringList() << before;
    }

    void addServer()
    {
        QFETCH(QString, id);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, rows);

        TAccess access;
        access.FServers << rule("lobby", true, {TServAccess::Stop});
        open(access, {server("lobby", hostFixture("icon-lobby.png")), server("survival")});
        // The default rule as the user changed it is what a new rule starts from.
        editor()->ActionBox(TServAccess::Start)->click();
        editor()->PageBox(TServPageAccess::Mods)->click();
        // Taken after the two clicks, so it holds Start and Mods.
        const TServerAccess defaults = editor()->AccessItem().FDefaultAccess;

        if (id == "<cancel>")
            InputBox::setNextCancel();
        else
            InputBox::setNextText(id);
        if (answer != mrNone)
            MessageBox::setNextAnswer(TModalResult(answer));
        press("AddServerButton");
        QCOMPARE(InputBox::history().size(), 1);
        QCOMPARE(InputBox::history()[0].title, QString("Add new server"));
        QCOMPARE(InputBox::history()[0].prompt, QString("Enter server ID"));
        QCOMPARE(shownTitles(), boxes);
        QCOMPARE(this->rows(), rows);
        // Two rows mean nothing was added, and FServers must still hold only lobby.
        if (rows.size() == 2) {
            QCOMPARE(editor()->AccessItem().FServers.size(), 1);
            return;
        }
        // The new rule is selected and shown: the changed default, viewable, with its ID.
        QCOMPARE(editor()->ServerIndex(), 2);
        QCOMPARE(editor()->RuleList()->currentRow(), 2);
        TServerAccess expected = defaults;
        expected.ServerID = id;
        expected.ViewServer = true;
        QCOMPARE(editor()->AccessItem().FServers[1], expected);
        // The new rule shows view-server ticked, the Mods page and the Start action, and no global
        // box, while the default rule's own view-server stays off.
        QCOMPARE(this->boxes(), QString("V||4|0"));
        QVERIFY(!editor()->AccessItem().FDefaultAccess.ViewServer);
    }

    void rowIcons()
    {
        TAccess access;
        access.FServers << rule("lobby", true, {}) << rule("creative", true, {}) << rule("gone", true, {});
        // lobby has a fixture icon, creative is listed without one, and gone matches no server at
        // all.
        open(access, {server("lobby", hostFixture("icon-lobby.png")), server("creative")});
        const QImage defaultPicture = ServerPictures::DefaultIcon(28).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(
            image(editor()->RuleList()->item(1)->icon()),
            ServerPictures::Icon(hostFixture("icon-lobby.png"), 28).toImage().convertToFormat(QImage::Format_ARGB32));
        // Keeps the first comparison from passing only because both sides are the default picture.
        QVERIFY(image(editor()->RuleList()->item(1)->icon()) != defaultPicture);
        QCOMPARE(image(editor()->RuleList()->item(2)->icon()), defaultPicture); // listed, without an icon
        QCOMPARE(image(editor()->RuleList()->item(3)->icon()), defaultPicture); // no such server
    }

    void deleteRule_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("rows");
        // shown is the rule index expected to be selected after the delete.
        QTest::addColumn<int>("shown");
        QTest::newRow("default rule") << 0 << QStringList{"Server Defaults", "a", "b", "c"} << 0;
        // After b is deleted, index 2 stays selected and now holds c; after the last rule is
        // deleted, the selection moves to the new last rule.
        QTest::newRow("middle") << 2 << QStringList{"Server Defaults", "a", "c"} << 2;
        QTest::newRow("last") << 3 << QStringList{"Server Defaults", "a", "b"} << 2;
        QTest::newRow("first") << 1 << QStringList{"Server Defaults", "b", "c"} << 1;
    }

    void deleteRule()
    {
        QFETCH(int, row);
        QFETCH(QStringList, rows);
        QFETCH(int, shown);
        TAccess access;
        access.FServers << rule("a", true, {TServAccess::Start}) << rule("b", true, {TServAccess::Stop})
                        << rule("c", false, {TServAccess::Terminate});
        open(access);
        clickRow(row);
        press("DeleteRuleButton");
        QCOMPARE(this->rows(), rows);
        QCOMPARE(editor()->ServerIndex(), shown);
        QCOMPARE(editor()->RuleList()->currentRow(), shown);
        // The label follows the rule that is selected after the delete.
        QCOMPARE(editor()->findChild<QLabel*>("ServerIdLabel")->text(), editor()->CurrentServer().ServerID);
        if (row == 0) {
            QCOMPARE(shownTitles(), QStringList{"Can't delete default server."});
            QCOMPARE(MessageBox::history()[0].text,
                     QString("This server rule applies to all other servers, and so can't be deleted"));
            // The refused delete changes nothing.
            QCOMPARE(editor()->AccessItem(), access);
        } else {
            QVERIFY(MessageBox::history().isEmpty());
        }
    }

    void loadFrom_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QStringList>("messages");

        // The password has non-ASCII letters, so its text must pass through the input box
        // unchanged.
        QTest::newRow("right password") << accessFixture("lobby-helper.access") << QString::fromUtf8("ünïcode pass")
                                        << QStringList{"Server Defaults", "lobby", "survival"} << "-|4||"
                                        << QStringList();
        // A wrong password still clears the rules shown, leaving only the default row.
        QTest::newRow("wrong password") << accessFixture("lobby-helper.access") << "nope"
                                        << QStringList{"Server Defaults"} << "-|||"
                                        << QStringList{"Incorrect password"};
        // An empty file name stands for no file chosen: the open rules stay, just as when the
        // password is cancelled.
        QTest::newRow("no file chosen") << ""
                                        << "" << QStringList{"Server Defaults", "mine"} << "V|||" << QStringList();
        QTest::newRow("password cancelled") << accessFixture("lobby-helper.access") << "<cancel>"
                                            << QStringList{"Server Defaults", "mine"} << "V|||" << QStringList();
    }

    void loadFrom()
    {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(QStringList, rows);
        QFETCH(QString, boxes);
        QFETCH(QStringList, messages);

        TAccess access;
        access.FServers << rule("mine", true, {});
        open(access);
        clickRow(1);
        ConnectionSettings& program = LoginState::Instance().Settings();
        program.Host = "our.host";
        // A copy to compare against, because loading a file must not change the program's own
        // connection.
        const ConnectionSettings before = program;

        FileDialogs::setNextFileName(file);
        if (password == "<cancel>")
            InputBox::setNextCancel();
        else
            InputBox::setNextText(password);
        press("LoadFromButton");
        QCOMPARE(this->rows(), rows);
        QCOMPARE(this->boxes(), boxes);
        QCOMPARE(shownTitles(), messages);
        if (!messages.isEmpty())
            QCOMPARE(MessageBox::history()[0].text, QString("The password you entered is incorrect."));
        // The password prompt is checked only when a file was chosen.
        if (!file.isEmpty()) {
            QCOMPARE(InputBox::history()[0].title, QString("Enter Password"));
            QCOMPARE(InputBox::history()[0].prompt,
                     QString("Please enter the access file password. This is only required once."));
            QVERIFY(InputBox::history()[0].options.Masked);
        }
        // A load that replaced the rules leaves the default rule selected.
        if (rows.size() != 2)
            QCOMPARE(editor()->ServerIndex(), 0);
        // The program's own connection is not the file's.
        QCOMPARE(LoginState::Instance().Settings(), before);
    }

    void doneAndCancel()
    {
        open(TAccess());
        press("DoneButton");
        // Done accepts the dialog and Cancel rejects it; the second open replaces the first
        // editor.
        QCOMPARE(editor()->result(), int(QDialog::Accepted));
        open(TAccess());
        press("CancelButton");
        QCOMPARE(editor()->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(AccessRuleEditorTest)
#include "AccessRuleEditorTest.moc"
