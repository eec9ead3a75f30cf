/*
 * Builds the users-manager dialog as a tree of accounts above a row of buttons, and answers, as
 * IUsersManagerUi, the prompts of the UsersManager it owns. Each button, the key tool button and a
 * click in the state column hand a lambda to RunAction. RunAction runs the manager call inside
 * ActionGuard, rebuilds the rows from the AccountStore unless the result was cancelled, ignored or
 * refused, and then reports the result. Row numbers passed to the manager are positions in the
 * tree's top level, which ShowAccounts fills with one item per account in the order of the store's
 * Accounts().
 */
#include "gui/access/UsersManagerWindow.h"

#include "core/access/AccountStore.h"
#include "gui/access/AccessRuleEditorWindow.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/SectionHeading.h"
#include "gui/toolkit/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Draws a disc of the given color, centred in a transparent square. The 0.25 inset leaves a
// quarter of the side free on each edge, so at size 16 the disc spans 4 to 12, 8 pixels wide.
QPixmap dot(const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const qreal inset = size * 0.25;
    p.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    return pixmap;
}

// A key: a ring with a shaft and two teeth.
QPixmap keyGlyph(int size, const QColor& color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is never thinner than 1.5. At the 20 pixels used by the key button, 20 * 0.1 = 2
    // wins.
    QPen pen(color, qMax(1.5, size * 0.1));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // At size 20 the ring has radius 4 and centre (6, 10), so the shaft runs from x 10 to x 18
    // along y 10.
    const qreal r = size * 0.2;
    const QPointF ring(size * 0.3, size * 0.5);
    p.drawEllipse(ring, r, r);
    const qreal shaftStart = ring.x() + r;
    const qreal shaftEnd = size * 0.9;
    p.drawLine(QPointF(shaftStart, ring.y()), QPointF(shaftEnd, ring.y()));
    // The teeth hang down from the shaft. At size 20 the outer one sits at its end and is 3.2
    // long, and the inner one sits 2.8 to the left and is 2.4 long.
    p.drawLine(QPointF(shaftEnd, ring.y()), QPointF(shaftEnd, ring.y() + size * 0.16));
    p.drawLine(QPointF(shaftEnd - size * 0.14, ring.y()), QPointF(shaftEnd - size * 0.14, ring.y() + size * 0.12));
    return pixmap;
}

// These two colors serve both the online dots and the text of the Enabled/Disabled labels, so the
// two states look alike in both columns.
const QColor OnlineColor(0x3d, 0xd6, 0x8c);
const QColor OfflineColor(0xe0, 0x4f, 0x4f);

} // namespace

UsersManagerWindow::UsersManagerWindow(AccountStore& store, const TAccess& access, const ConnectionSettings& settings,
                                       const QVector<TServer>& servers, QWidget* parent)
    : QDialog(parent), m_manager(store, access, settings, *this), m_store(store), m_servers(servers)
{
    setObjectName(QStringLiteral("UsersManagerWindow"));
    setWindowTitle(QString::fromLatin1(Title));
    setMinimumSize(560, 420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(10);
    layout->addWidget(new SectionHeading(QString::fromLatin1(Title), this));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("AccountList"));
    // Three columns: a fixed 28-pixel dot column, the name stretched to take the spare width, and
    // the state label sized to its text. The last section is not stretched, so the name column
    // gets the slack.
    m_list->setColumnCount(3);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(OnlineColumn, QHeaderView::Fixed);
    m_list->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(StateColumn, QHeaderView::ResizeToContents);
    m_list->setColumnWidth(OnlineColumn, 28);
    // Mouse tracking makes the viewport send MouseMove without a pressed button. The filter
    // installed next needs this to change the cursor over the state labels.
    m_list->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Each button is a child of the dialog and gets an object name, so it can be looked up by
    // name.
    const auto makeButton = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* makeFile = makeButton(QStringLiteral("Make file..."), "MakeFileButton");
    QPushButton* add = makeButton(QStringLiteral("Add new user"), "AddUserButton");
    // A dynamic property that a style sheet can select on.
    add->setProperty("accent", true);
    m_edit = makeButton(QStringLiteral("Edit Access"), "EditAccessButton");
    m_delete = makeButton(QStringLiteral("Delete"), "DeleteUserButton");
    auto* key = new QToolButton(this);
    key->setObjectName(QStringLiteral("LoginKeyButton"));
    key->setIcon(QIcon(keyGlyph(20, Theme::Text())));
    key->setIconSize(QSize(20, 20));
    key->setToolTip(QStringLiteral("Show the login key"));
    key->setFixedSize(34, 30);
    // Key and "Make file..." sit at the left. The stretch pushes Add, Edit and Delete to the right
    // edge.
    buttons->addWidget(key);
    buttons->addWidget(makeFile);
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons);

    // With single selection, SelectedRow is either -1 or one row, so Edit and Delete are enabled
    // exactly while a row is picked.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool selected = SelectedRow() >= 0;
        m_edit->setEnabled(selected);
        m_delete->setEnabled(selected);
    });
    connect(m_list, &QTreeWidget::itemClicked, this, &UsersManagerWindow::OnItemClicked);
    // The outer lambda is the slot. The inner one is what RunAction calls, and its Result decides
    // whether the rows are rebuilt.
    connect(add, &QPushButton::clicked, this, [this] { RunAction([this] { return m_manager.AddUser(); }); });
    connect(m_edit, &QPushButton::clicked, this,
            [this] { RunAction([this] { return m_manager.EditAccess(SelectedRow()); }); });
    connect(m_delete, &QPushButton::clicked, this,
            [this] { RunAction([this] { return m_manager.DeleteUser(SelectedRow()); }); });
    connect(makeFile, &QPushButton::clicked, this, [this] { RunAction([this] { return m_manager.MakeFile(); }); });
    connect(key, &QToolButton::clicked, this, [this] { RunAction([this] { return m_manager.ShowLoginKey(); }); });

    // Shows whatever the store holds when the dialog is made. Open is the call that asks the
    // manager to load.
    ShowAccounts();
}

void UsersManagerWindow::Open()
{
    // Goes through RunAction like the buttons, so the rows are rebuilt after the load unless it
    // was cancelled, ignored or refused.
    RunAction([this] { return m_manager.Open(); });
}

void UsersManagerWindow::ShowAccounts()
{
    // clear() deletes the old items, so no earlier QTreeWidgetItem pointer survives this call.
    m_list->clear();
    // Each pixmap is drawn once per rebuild and shared by every row.
    const QPixmap online = dot(OnlineColor, 16);
    const QPixmap offline = dot(OfflineColor, 16);
    for (const TAccount& account : m_store.Accounts()) {
        auto* item = new QTreeWidgetItem(m_list);
        // Whether an account is online is decided against the store's list of online names.
        const bool isOnline = account.Online(m_store.OnlineNames());
        item->setIcon(OnlineColumn, QIcon(isOnline ? online : offline));
        item->setToolTip(OnlineColumn, isOnline ? QStringLiteral("Online") : QStringLiteral("Offline"));
        item->setText(NameColumn, account.Username);
        item->setText(StateColumn, QString::fromUtf8(account.Enabled ? EnabledLabel : DisabledLabel));
        item->setForeground(StateColumn, account.Enabled ? OnlineColor : OfflineColor);
        // This 28-pixel height hint sets the row height. With uniform row heights the same height
        // is used for every row.
        item->setSizeHint(NameColumn, QSize(0, 28));
        item->setToolTip(StateColumn,
                         account.Enabled ? QStringLiteral("Click to disable") : QStringLiteral("Click to enable"));
    }
    // The buttons are disabled here directly, so they match the empty selection after a rebuild,
    // whatever the selection signal did.
    m_list->clearSelection();
    m_edit->setEnabled(false);
    m_delete->setEnabled(false);
}

void UsersManagerWindow::RunAction(const std::function<Result<>()>& action)
{
    // The action, the rebuild and the report all run inside ActionGuard::Run.
    ActionGuard::Run([this, &action] {
        const Result<> result = action();
        // Only a cancelled, ignored or refused result skips the rebuild. Every other status,
        // errors included, rebuilds the rows before the result is reported.
        if (result.status() != TResultStatus::Cancelled && result.status() != TResultStatus::Ignored &&
            !result.refused())
            ShowAccounts();
        ActionGuard::Report(result);
    });
}

int UsersManagerWindow::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Maps the one selected item to its top-level index, or returns -1 when nothing is selected.
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void UsersManagerWindow::OnItemClicked(QTreeWidgetItem* item, int column)
{
    // Only a click on the Enabled/Disabled label toggles. Clicks on the dot or the name only
    // select.
    if (column != StateColumn)
        return;
    // The row is captured by value, because the rebuild after the action deletes item.
    const int row = m_list->indexOfTopLevelItem(item);
    RunAction([this, row] { return m_manager.ToggleEnabled(row); });
}

bool UsersManagerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A hand over the Enabled/Disabled labels, which are clicked to switch.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove) {
        // These are viewport coordinates, which itemAt and columnAt both expect.
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        // itemAt is null below the last row, so the empty space under the state column keeps the
        // normal cursor.
        const bool overLabel = m_list->itemAt(pos) && m_list->columnAt(pos.x()) == StateColumn;
        if (overLabel)
            m_list->viewport()->setCursor(Qt::PointingHandCursor);
        else
            m_list->viewport()->unsetCursor();
    }
    // Changing the cursor does not consume the event. It still goes on to the base class's filter.
    return QDialog::eventFilter(watched, event);
}

bool UsersManagerWindow::AskText(const QString& title, const QString& prompt, QString& value, TTextEntry entry)
{
    // Copies the two entry flags into the input box's options. value is read and written by
    // InputBox::Ask, and its return value is passed straight back.
    TInputOptions options;
    options.Masked = entry.Masked;
    options.HideCancel = entry.HideCancel;
    return InputBox::Ask(title, prompt, value, options);
}

IUsersManagerUi::Answer UsersManagerWindow::Ask(const QString& title, const QString& text, TDialogKind kind,
                                                bool withCancel)
{
    // Offers Cancel only when withCancel is set. Any answer other than Yes or No becomes Cancel,
    // or No when there was no Cancel button, so a caller without Cancel only ever sees Yes or No.
    switch (ShowDialog(title, text, kind, withCancel ? TDialogButtons::YesNoCancel : TDialogButtons::YesNo)) {
    case mrYes:
        return Answer::Yes;
    case mrNo:
        return Answer::No;
    default:
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

bool UsersManagerWindow::EditAccess(TAccess& access)
{
    // A modal editor on the stack. The rule is copied in before LoadFromAccess. access is
    // overwritten only when exec returns Accepted, so a cancelled editor leaves the caller's rule
    // unchanged and returns false.
    AccessRuleEditorWindow editor(m_servers, this);
    editor.AccessItem() = access;
    editor.LoadFromAccess();
    if (editor.exec() != QDialog::Accepted)
        return false;
    access = editor.AccessItem();
    return true;
}

QString UsersManagerWindow::SaveAccessFileName(const QString& title)
{
    // Returns the path FileDialogs gives back, offering only *.access files.
    return FileDialogs::SaveFileName(this, title, QStringLiteral("Access Files (*.access)"));
}
