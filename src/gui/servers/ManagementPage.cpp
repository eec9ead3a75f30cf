/*
 * Lays out the Server Management tab as a scrolling column of two groups. Personalise holds the
 * server's picture, name, ID and folder, each with a change button; Server holds the clone and
 * delete buttons, each beside a note. The page only builds widgets and shows a server, and the
 * buttons are exposed for a controller to connect. ShowServer refreshes the values and enables the
 * ID, folder and delete buttons only while the server is stopped.
 */
#include "gui/servers/ManagementPage.h"

#include "gui/servers/ElidedLabel.h"
#include "gui/servers/ServerPictures.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The object name picks up the muted text style from the application style sheet.
    label->setObjectName(QStringLiteral("MutedText"));
    return label;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // The common minimum width lines the action buttons up in their column.
    button->setMinimumWidth(170);
    return button;
}

QLabel* note(const QString& text, QWidget* parent)
{
    // A note is a caption that also wraps, so long explanations fit beside the buttons.
    QLabel* label = caption(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

ManagementPage::ManagementPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ManagementPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content is resized to the viewport, so scroll bars appear only when the groups cannot
    // fit.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    auto* personalise = new QGroupBox(QStringLiteral("Personalise"), content);
    personalise->setObjectName(QStringLiteral("PersonaliseGroup"));
    auto* grid = new QGridLayout(personalise);
    grid->setContentsMargins(16, 16, 16, 14);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);

    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->setSpacing(10);
    m_icon = new QLabel(personalise);
    m_icon->setObjectName(QStringLiteral("ManagementIcon"));
    // The fixed size matches the pixmap size that ShowServer asks ServerPictures for.
    m_icon->setFixedSize(IconSize, IconSize);
    pictureColumn->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_loadPicture = button(QStringLiteral("Load new picture"), QStringLiteral("LoadPictureButton"), personalise);
    // This button alone drops the shared minimum width so it fits the narrow picture column.
    m_loadPicture->setMinimumWidth(0);
    pictureColumn->addWidget(m_loadPicture);
    pictureColumn->addStretch();
    // The picture column spans grid rows 0 to 3 in column 0, beside the three value rows and the
    // note.
    grid->addLayout(pictureColumn, 0, 0, 4, 1);

    // Elided labels keep a long name, ID or folder from widening the grid.
    m_name = new ElidedLabel(personalise);
    m_name->setObjectName(QStringLiteral("ManagementName"));
    m_id = new ElidedLabel(personalise);
    m_id->setObjectName(QStringLiteral("ManagementID"));
    m_folder = new ElidedLabel(personalise);
    m_folder->setObjectName(QStringLiteral("ManagementFolder"));
    m_changeName = button(QStringLiteral("Change Server Name"), QStringLiteral("ChangeNameButton"), personalise);
    m_changeID = button(QStringLiteral("Change Server ID"), QStringLiteral("ChangeIDButton"), personalise);
    m_changeFolder = button(QStringLiteral("Change Folder Name"), QStringLiteral("ChangeFolderButton"), personalise);
    const struct
    {
        const char* Caption;
        QLabel* Value;
        QPushButton* Change;
    } rows[] = {{"Name:", m_name, m_changeName}, {"ID:", m_id, m_changeID}, {"Folder:", m_folder, m_changeFolder}};
    // Each row places its caption, value and change button in columns 1, 2 and 3.
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(caption(QString::fromLatin1(rows[row].Caption), personalise), row, 1);
        grid->addWidget(rows[row].Value, row, 2);
        grid->addWidget(rows[row].Change, row, 3);
    }
    m_stoppedNote =
        note(QStringLiteral("The ID and the folder can be changed only while the server is stopped."), personalise);
    // The note sits under the three rows and spans columns 1 to 3.
    grid->addWidget(m_stoppedNote, 3, 1, 1, 3);
    // The value column takes the spare width, so the buttons stay at the right edge.
    grid->setColumnStretch(2, 1);
    layout->addWidget(personalise);

    auto* manage = new QGroupBox(QStringLiteral("Server"), content);
    manage->setObjectName(QStringLiteral("ManageServerGroup"));
    auto* actions = new QGridLayout(manage);
    actions->setContentsMargins(16, 16, 16, 14);
    actions->setHorizontalSpacing(18);
    actions->setVerticalSpacing(10);
    m_clone = button(QStringLiteral("Clone Server"), QStringLiteral("CloneServerButton"), manage);
    m_cloneConfig = button(QStringLiteral("Clone Server Config"), QStringLiteral("CloneConfigButton"), manage);
    m_delete = button(QStringLiteral("Delete Server"), QStringLiteral("DeleteServerButton"), manage);
    // The style applies only while the button is enabled, so a disabled Delete looks like any
    // other disabled button.
    m_delete->setStyleSheet(QStringLiteral("QPushButton:enabled { color: #ff8a80; border-color: #6b3a36; }"));
    actions->addWidget(m_clone, 0, 0);
    actions->addWidget(note(QStringLiteral("A new server with a copy of every file of this one."), manage), 0, 1);
    actions->addWidget(m_cloneConfig, 1, 0);
    actions->addWidget(
        note(QStringLiteral("A new server with this one's software and fresh template files, without its worlds "
                            "and settings."),
             manage),
        1, 1);
    actions->addWidget(m_delete, 2, 0);
    actions->addWidget(note(QStringLiteral("Removes the server, its folder and its service script from the host. "
                                           "Only while it is stopped."),
                            manage),
                       2, 1);
    // The note column takes the spare width, so the buttons keep their minimum width.
    actions->setColumnStretch(1, 1);
    layout->addWidget(manage);
    // The stretch keeps both groups at the top when the page is taller than they are.
    layout->addStretch();
}

void ManagementPage::ShowServer(const TServer& server)
{
    m_icon->setPixmap(ServerPictures::Icon(server.Image, IconSize));
    m_name->setText(server.Name);
    m_id->setText(server.UXID);
    m_folder->setText(server.Folder);
    // The name change and both clone buttons are left enabled whatever the server's state; only
    // the ID change, folder change and Delete follow it.
    const bool stopped = !server.Running();
    m_changeID->setEnabled(stopped);
    m_changeFolder->setEnabled(stopped);
    m_delete->setEnabled(stopped);
}
