/*
 * Builds and drives the access rule editor dialog. The constructor lays out the global right
 * boxes, the rule list with its buttons and the boxes of the shown rule, then connects them.
 * m_serverIndex ties the list to the data: row 0 is FDefaultAccess and row n is FServers[n-1], and
 * CurrentServer resolves that index. ShowRule copies the chosen rule and the global rights into
 * the boxes, and StoreBoxes copies every box back after each click by the user. The buttons add,
 * delete or load rules, then rebuild the rows with RefreshRows and show a rule again. All edits
 * stay in m_accessItem until the caller reads it.
 */
#include "gui/access/AccessRuleEditorWindow.h"

#include "core/access/PermissionNames.h"
#include "gui/servers/ServerPictures.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/SectionHeading.h"
#include "gui/toolkit/Theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Edge length in pixels of the list's icon size and of every icon loaded for it.
constexpr int IconSize = 28;
// Actions are laid out three to a row, while pages use four.
constexpr int ActionColumns = 3;

QCheckBox* box(const QString& caption, const QString& name, QWidget* parent)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

AccessRuleEditorWindow::AccessRuleEditorWindow(const QVector<TServer>& servers, QWidget* parent)
    : QDialog(parent), m_servers(servers)
{
    setObjectName(QStringLiteral("AccessRuleEditorWindow"));
    setWindowTitle(QString::fromLatin1(Header));
    setMinimumSize(860, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);
    auto* header = new QLabel(QString::fromLatin1(Header), this);
    header->setObjectName(QStringLiteral("EditorHeader"));
    QFont headerFont = header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.4);
    header->setFont(headerFont);
    layout->addWidget(header);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(28);
    layout->addLayout(columns, 1);

    // Left: the global rights and the rule list.
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(new SectionHeading(QStringLiteral("Access key settings"), this));
    // One box per global right in enum order, so box i stands for bit i of FPerms; both ShowRule
    // and StoreBoxes depend on this index match.
    for (int i = 0; i < TAccess::MainPermCount; ++i) {
        QCheckBox* check =
            box(PermissionNames::MainPermCaption(TMainPerms(i)), QStringLiteral("MainPerm%1").arg(i), this);
        m_mainPerms << check;
        left->addWidget(check);
    }
    left->addSpacing(10);
    left->addWidget(new SectionHeading(QStringLiteral("Servers"), this));
    auto* ruleRow = new QHBoxLayout;
    m_rules = new QListWidget(this);
    m_rules->setObjectName(QStringLiteral("RuleList"));
    m_rules->setIconSize(QSize(IconSize, IconSize));
    m_rules->setMinimumWidth(230);
    ruleRow->addWidget(m_rules, 1);
    auto* ruleButtons = new QVBoxLayout;
    QPushButton* add = button(QStringLiteral("Add Server"), "AddServerButton", this);
    QPushButton* remove = button(QStringLiteral("Delete"), "DeleteRuleButton", this);
    QPushButton* loadFrom = button(QStringLiteral("Load from"), "LoadFromButton", this);
    ruleButtons->addWidget(add);
    ruleButtons->addWidget(remove);
    ruleButtons->addWidget(loadFrom);
    ruleButtons->addStretch();
    ruleRow->addLayout(ruleButtons);
    left->addLayout(ruleRow, 1);
    // The left column gets two parts of the width and the right column three.
    columns->addLayout(left, 2);

    // Right: the shown rule.
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* idRow = new QHBoxLayout;
    auto* idCaption = new QLabel(QStringLiteral("Server ID:"), this);
    idCaption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    idRow->addWidget(idCaption);
    m_serverId = new QLabel(this);
    m_serverId->setObjectName(QStringLiteral("ServerIdLabel"));
    m_serverId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    idRow->addWidget(m_serverId, 1);
    right->addLayout(idRow);
    // View server is a field of the rule, not a bit in one of its sets, so it has a box and a
    // handler of its own.
    m_viewServer = box(QString::fromLatin1(PermissionNames::ViewServerCaption), QStringLiteral("ViewServerBox"), this);
    right->addWidget(m_viewServer);
    right->addSpacing(8);

    right->addWidget(new SectionHeading(QStringLiteral("GIVE ACCESS TO PAGES:"), this));
    auto* pages = new QGridLayout;
    pages->setHorizontalSpacing(18);
    // Page i goes to row i / 4, column i % 4, so page 5 sits on row 1, column 1.
    for (int i = 0; i < TServerAccess::PageCount; ++i) {
        QCheckBox* check = box(PermissionNames::PageCaption(TServPageAccess(i)), QStringLiteral("Page%1").arg(i), this);
        m_pages << check;
        pages->addWidget(check, i / 4, i % 4);
    }
    right->addLayout(pages);
    right->addSpacing(8);

    right->addWidget(new SectionHeading(QStringLiteral("User can..."), this));
    auto* actions = new QGridLayout;
    actions->setHorizontalSpacing(18);
    for (int i = 0; i < TServerAccess::ActionCount; ++i) {
        QCheckBox* check = box(PermissionNames::ActionCaption(TServAccess(i)), QStringLiteral("Action%1").arg(i), this);
        m_actions << check;
        // With ActionColumns at 3, action 7 sits on row 2, column 1.
        actions->addWidget(check, i / ActionColumns, i % ActionColumns);
    }
    right->addLayout(actions);
    right->addStretch();
    columns->addLayout(right, 3);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton* done = button(QStringLiteral("Done!"), "DoneButton", this);
    done->setProperty("accent", true);
    done->setDefault(true);
    QPushButton* cancel = button(QStringLiteral("Cancel"), "CancelButton", this);
    bottom->addWidget(done);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    // clicked comes from the user only: the program setting a box while it shows a rule stores nothing.
    for (QCheckBox* check : m_mainPerms + m_pages + m_actions)
        connect(check, &QCheckBox::clicked, this, &AccessRuleEditorWindow::StoreBoxes);
    // This box gets its own handler so that ticking it on the default rule can be confirmed first.
    connect(m_viewServer, &QCheckBox::clicked, this, &AccessRuleEditorWindow::OnViewServerClicked);
    // currentRowChanged gives -1 when the list has no current row, and that case is ignored.
    // RefreshRows and ShowRule block the list's signals, so this lambda reacts only when the user
    // picks a row.
    connect(m_rules, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ShowRule(row);
    });
    connect(add, &QPushButton::clicked, this, &AccessRuleEditorWindow::AddServer);
    connect(remove, &QPushButton::clicked, this, &AccessRuleEditorWindow::DeleteServer);
    connect(loadFrom, &QPushButton::clicked, this, &AccessRuleEditorWindow::LoadFrom);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Shows m_accessItem as it stands after construction. A caller that fills AccessItem later
    // must call LoadFromAccess again.
    LoadFromAccess();
}

void AccessRuleEditorWindow::LoadFromAccess()
{
    // The rows come first, because ShowRule selects a row that must already exist.
    RefreshRows();
    ShowRule(0);
}

TServerAccess& AccessRuleEditorWindow::CurrentServer()
{
    // Index 0 falls back to the default rule, and so does any index past the rules, so the
    // returned reference always points to a rule.
    if (m_serverIndex >= 1 && m_serverIndex <= m_accessItem.FServers.size())
        return m_accessItem.FServers[m_serverIndex - 1];
    return m_accessItem.FDefaultAccess;
}

QPixmap AccessRuleEditorWindow::RuleIcon(const QString& serverId) const
{
    // The first server whose UXID matches gives the icon; a rule for an unknown ID gets the
    // default icon.
    for (const TServer& server : m_servers) {
        if (server.UXID == serverId)
            return ServerPictures::Icon(server.Image, IconSize);
    }
    return ServerPictures::DefaultIcon(IconSize);
}

void AccessRuleEditorWindow::RefreshRows()
{
    // Blocked so that clearing and refilling the list does not emit currentRowChanged, which would
    // call ShowRule on rows that are still being rebuilt.
    const QSignalBlocker blocker(m_rules);
    m_rules->clear();
    // Row 0 is always the bold defaults row and the rules follow in FServers order, so list row n
    // matches m_serverIndex n.
    auto* defaults =
        new QListWidgetItem(QIcon(ServerPictures::DefaultIcon(IconSize)), QString::fromLatin1(DefaultsRow), m_rules);
    QFont bold = defaults->font();
    bold.setBold(true);
    defaults->setFont(bold);
    for (const TServerAccess& rule : m_accessItem.FServers)
        new QListWidgetItem(QIcon(RuleIcon(rule.ServerID)), rule.ServerID, m_rules);
}

void AccessRuleEditorWindow::ShowRule(int position)
{
    // Clamped to 0..FServers.size(): with two rules, 5 becomes 2 and -1 becomes 0.
    m_serverIndex = qBound(0, position, int(m_accessItem.FServers.size()));
    {
        // The selection changes without emitting currentRowChanged, so ShowRule does not call
        // itself again.
        const QSignalBlocker blocker(m_rules);
        m_rules->setCurrentRow(m_serverIndex);
    }
    const TServerAccess& rule = CurrentServer();
    m_serverId->setText(rule.ServerID);
    m_viewServer->setChecked(rule.ViewServer);
    for (int i = 0; i < m_mainPerms.size(); ++i)
        m_mainPerms[i]->setChecked(m_accessItem.FPerms.HasBit(i));
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setChecked(rule.PagesAccess.HasBit(i));
    for (int i = 0; i < m_actions.size(); ++i)
        m_actions[i]->setChecked(rule.SettingsAccess.HasBit(i));
}

void AccessRuleEditorWindow::StoreBoxes()
{
    // Every box is read, not only the one clicked, so after any click both the rule and the global
    // rights match the screen.
    TServerAccess& rule = CurrentServer();
    rule.ViewServer = m_viewServer->isChecked();
    // Each set starts fresh and gets a bit for each ticked box, so an unticked box clears its bit.
    TMainPermsSet perms;
    for (int i = 0; i < m_mainPerms.size(); ++i) {
        if (m_mainPerms[i]->isChecked())
            perms.IncludeBit(i);
    }
    m_accessItem.FPerms = perms;
    TServPageAccessSet pages;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->isChecked())
            pages.IncludeBit(i);
    }
    rule.PagesAccess = pages;
    TServAccessSet actions;
    for (int i = 0; i < m_actions.size(); ++i) {
        if (m_actions[i]->isChecked())
            actions.IncludeBit(i);
    }
    rule.SettingsAccess = actions;
}

void AccessRuleEditorWindow::OnViewServerClicked(bool checked)
{
    // Asked only on the default rule. Any answer but Yes unticks the box again before it is
    // stored.
    if (checked && m_serverIndex == 0 &&
        ShowDialog(QStringLiteral("DANGER"),
                   QStringLiteral("This will allow anyone to view ALL servers. Very dangerous. Continue?"),
                   TDialogKind::Warning, TDialogButtons::YesNo) != mrYes)
        m_viewServer->setChecked(false);
    // Stored in every case, so a refused confirmation writes ViewServer as false.
    StoreBoxes();
}

void AccessRuleEditorWindow::AddServer()
{
    QString id;
    // Both Cancel and an empty ID leave the rules as they are.
    if (!InputBox::Ask(QStringLiteral("Add new server"), QStringLiteral("Enter server ID"), id) || id.isEmpty())
        return;
    // CheckID runs before the registry or duplicates are looked at, and its text() is the message
    // shown.
    const Result<> representable = TAccess::CheckID(id);
    if (!representable) {
        ShowDialog(QStringLiteral("Invalid Server ID"), representable.text(), TDialogKind::Warning);
        return;
    }
    bool known = false;
    // An ID that is missing from the registry can still be added once the user answers Yes.
    for (const TServer& server : m_servers)
        known = known || server.UXID == id;
    if (!known &&
        ShowDialog(QStringLiteral("Invalid Server ID"),
                   QStringLiteral("That server ID does not match any servers. Would you like to continue anyways"),
                   TDialogKind::Warning, TDialogButtons::YesNo) != mrYes)
        return;
    // IDs are compared exactly, so two IDs that differ only in case both get rules.
    for (const TServerAccess& rule : m_accessItem.FServers) {
        if (rule.ServerID == id) {
            ShowDialog(QStringLiteral("ID already taken"),
                       QStringLiteral("That server ID is already taken by a server rule!"), TDialogKind::Information);
            return;
        }
    }
    // A new rule starts as a copy of the default rule's pages and actions, with its own ID and
    // viewing on.
    TServerAccess rule = m_accessItem.FDefaultAccess;
    rule.ServerID = id;
    rule.ViewServer = true;
    // AddServer returns the position in FServers, so the list row is one higher because of the
    // defaults row.
    const int index = m_accessItem.AddServer(rule);
    RefreshRows();
    ShowRule(index + 1);
}

void AccessRuleEditorWindow::DeleteServer()
{
    if (m_serverIndex == 0) {
        ShowDialog(QStringLiteral("Can't delete default server."),
                   QStringLiteral("This server rule applies to all other servers, and so can't be deleted"),
                   TDialogKind::Warning);
        return;
    }
    const int position = m_serverIndex;
    // position is a list row, so the rule sits at position - 1 in FServers.
    m_accessItem.FServers.removeAt(position - 1);
    RefreshRows();
    // Shows the row that now takes the same place, or the last one: deleting row 3 of 3 shows row
    // 2, and deleting the only rule shows the defaults row (qMin(1, 0) = 0).
    ShowRule(qMin(position, int(m_accessItem.FServers.size())));
}

void AccessRuleEditorWindow::LoadFrom()
{
    const QString file =
        FileDialogs::OpenFileName(this, QStringLiteral("Load from"), QStringLiteral("Access Files (*.access)"));
    // An empty name means the dialog was closed without choosing a file.
    if (file.isEmpty())
        return;
    QString password;
    TInputOptions options;
    options.Masked = true;
    if (!InputBox::Ask(QStringLiteral("Enter Password"),
                       QStringLiteral("Please enter the access file password. This is only required once."), password,
                       options))
        return;
    // Only the rules are taken: the program's own connection stays as it is.
    ConnectionSettings fileHost;
    // The rows are rebuilt and the defaults shown even after a failed load, from whatever
    // m_accessItem then holds.
    if (!m_accessItem.LoadFromFile(file, password, fileHost))
        ShowDialog(QStringLiteral("Incorrect password"), QStringLiteral("The password you entered is incorrect."),
                   TDialogKind::Warning);
    RefreshRows();
    // The default rule is shown because the earlier index may no longer exist after the load.
    ShowRule(0);
}
