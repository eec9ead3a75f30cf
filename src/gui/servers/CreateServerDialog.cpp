/*
 * Builds the modal form for a new server's name, ID, folder and software, and keeps its Create
 * button in step with what is typed. Every edit ends in UpdateCreate, which checks the fields in a
 * fixed order and shows only the first complaint. ID and folder edits first pass through
 * applyRule, which may rewrite the text and so fire textChanged again. The caller reads the four
 * getters after exec() returns Accepted; Software() gives the raw item name stored as combo data,
 * not the shown label.
 */
#include "gui/servers/CreateServerDialog.h"

#include "core/servers/ServerNames.h"
#include "core/servers/ServerRegistry.h"
#include "gui/toolkit/SectionHeading.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Replaces the text only when the rule changed it, keeping the caret where it was.
void applyRule(QLineEdit* edit, QString (*rule)(const QString&))
{
    const QString text = edit->text();
    const QString changed = rule(text);
    // This comparison ends the recursion: setText fires textChanged, which calls this again, and
    // that second pass finds nothing to change and returns here.
    if (changed == text)
        return;
    // setText moves the caret to the end, so it is saved first and restored at the same index;
    // when the rule keeps the length, typing continues where it was.
    const int caret = edit->cursorPosition();
    edit->setText(changed);
    edit->setCursorPosition(caret);
}

} // namespace

CreateServerDialog::CreateServerDialog(const QVector<TSoftwareItem>& software, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CreateServerDialog"));
    setWindowTitle(QString::fromLatin1(Title));
    setMinimumWidth(460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(new SectionHeading(QStringLiteral("Create a new server"), this));
    auto* intro = new QLabel(QStringLiteral("Give your new server a name, an ID and a folder, and choose the software "
                                            "it runs. Its folder is made under ~/Servers on the host."),
                             this);
    intro->setObjectName(QStringLiteral("MutedText"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto field = [this](const char* name, const char* hint) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(QString::fromLatin1(hint));
        return edit;
    };
    m_name = field("ServerNameEdit", "Epic Server");
    m_id = field("ServerIDEdit", "epic");
    m_folder = field("FolderNameEdit", "Epic-Server");
    m_software = new QComboBox(this);
    m_software->setObjectName(QStringLiteral("ServerSoftwareBox"));
    // Each row shows the display name with the raw name in brackets, so display name X and name y
    // give "X  (y)". The raw name is stored as the item's data for Software().
    for (const TSoftwareItem& item : software)
        m_software->addItem(QStringLiteral("%1  (%2)").arg(ServerRegistry::SoftwareDisplayName(item.Name), item.Name),
                            item.Name);
    // With an empty library there is no current item (index -1), which UpdateCreate reads as a
    // reason to keep Create off. Otherwise the first item is preselected.
    m_software->setCurrentIndex(software.isEmpty() ? -1 : 0);
    form->addRow(QStringLiteral("Server Name"), m_name);
    form->addRow(QStringLiteral("Server ID"), m_id);
    form->addRow(QStringLiteral("Folder Name"), m_folder);
    form->addRow(QStringLiteral("Server Software"), m_software);
    layout->addLayout(form);

    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("CreateServerReason"));
    m_reason->setWordWrap(true);
    m_reason->setStyleSheet(QStringLiteral("color: #ff8a80;"));
    m_reason->hide();
    layout->addWidget(m_reason);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_create = new QPushButton(QStringLiteral("Create"), this);
    m_create->setObjectName(QStringLiteral("CreateButton"));
    m_create->setProperty("accent", true);
    m_create->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(m_create);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The name has no typing rule, so its edits go straight to the check; the ID and folder slots
    // apply their rule first.
    connect(m_name, &QLineEdit::textChanged, this, &CreateServerDialog::UpdateCreate);
    connect(m_id, &QLineEdit::textChanged, this, &CreateServerDialog::OnIDChanged);
    connect(m_folder, &QLineEdit::textChanged, this, &CreateServerDialog::OnFolderChanged);
    connect(m_software, &QComboBox::currentIndexChanged, this, &CreateServerDialog::UpdateCreate);
    connect(m_create, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once so the dialog opens in a consistent state: all three fields start empty, so Create
    // starts off.
    UpdateCreate();
}

QString CreateServerDialog::ServerName() const
{
    return m_name->text();
}

QString CreateServerDialog::ServerID() const
{
    return m_id->text();
}

QString CreateServerDialog::FolderName() const
{
    return m_folder->text();
}

QString CreateServerDialog::Software() const
{
    // currentData() is the name stored by addItem; with no current item it is an invalid variant,
    // and this returns an empty string.
    return m_software->currentData().toString();
}

void CreateServerDialog::OnIDChanged()
{
    // When the rule rewrites the text, setText re-enters this slot, so UpdateCreate runs for the
    // new text inside that call and once more here; both runs see the same text.
    applyRule(m_id, &ServerNames::TypedID);
    UpdateCreate();
}

void CreateServerDialog::OnFolderChanged()
{
    applyRule(m_folder, &ServerNames::TypedFolder);
    UpdateCreate();
}

void CreateServerDialog::UpdateCreate()
{
    const QString name = m_name->text();
    const QString id = m_id->text();
    const QString folder = m_folder->text();
    bool enabled = !name.isEmpty() && !id.isEmpty() && !folder.isEmpty();
    // Only what is typed is judged; an empty field just keeps "Create" off.
    QString reason;
    // Each check runs only while no earlier one has found a reason, so at most one reason is
    // shown, in the order name, ID, folder, software.
    if (!name.isEmpty())
        reason = ServerNames::CheckName(name);
    if (reason.isEmpty() && !id.isEmpty())
        reason = ServerNames::CheckID(id);
    if (reason.isEmpty() && !folder.isEmpty())
        reason = ServerNames::CheckFolder(folder);
    // The software is checked last, so a name, ID or folder problem is shown first. An empty
    // library blocks creation even when all three texts are valid.
    if (reason.isEmpty() && m_software->currentIndex() < 0)
        reason = QStringLiteral("The server software library on the host is empty: there is no software to install.");
    // Both conditions are needed. For example, name "A", ID empty and folder "b" that pass their
    // checks show no reason, yet Create stays off.
    enabled = enabled && reason.isEmpty();
    m_reason->setText(reason);
    // The label is hidden when there is no reason, so it takes no room under the form.
    m_reason->setVisible(!reason.isEmpty());
    m_create->setEnabled(enabled);
}
