/*
 * Builds one page per TPlayerList: a count label and an add button above a PlayerListWidget with a
 * single Delete button, and a hint naming the list's file. Captions, the file name and the object
 * names all derive from the list kind, through PlayerLists::Info and ObjectPrefix. An event filter
 * on the add button stores the keyboard modifiers of each release, so the clicked handler can
 * report in addRequested whether Shift was held. ShowEntries rebuilds the rows and the count text
 * together.
 */
#include "gui/servers/PlayerListPage.h"

#include "gui/servers/PlayerListWidget.h"
#include "gui/toolkit/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

PlayerListPage::PlayerListPage(TPlayerList list, QWidget* parent) : QWidget(parent), m_list(list)
{
    // The per-list info supplies the add button's caption and the file name used in the hint and
    // the count.
    const TPlayerListInfo& info = PlayerLists::Info(list);
    const QString prefix = ObjectPrefix(list);
    setObjectName(prefix + QStringLiteral("Page"));

    m_count = new QLabel(this);
    m_count->setObjectName(prefix + QStringLiteral("Count"));
    m_add = new QPushButton(QString::fromLatin1(info.AddButton), this);
    m_add->setObjectName(prefix + QStringLiteral("AddButton"));
    m_add->setProperty("accent", true);
    m_add->setCursor(Qt::PointingHandCursor);
    // The page watches the button's own events, so it sees the modifiers of the release that comes
    // just before the clicked signal.
    m_add->installEventFilter(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_count, 1);
    top->addWidget(m_add);

    m_rows = new PlayerListWidget({QStringLiteral("Delete")}, this);
    m_rows->setObjectName(prefix + QStringLiteral("List"));

    auto* hint = new QLabel(QStringLiteral("While the server runs, changes are typed into its console. While it "
                                           "is stopped, or with Shift held, %1 is edited directly.")
                                .arg(QString::fromLatin1(info.FileName)),
                            this);
    hint->setObjectName(prefix + QStringLiteral("Hint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addWidget(m_rows, 1);
    layout->addWidget(hint);

    // Starts empty, so the count reads "0 entries in" the file before any data arrives.
    ShowEntries({});
    // The lambda reads the modifiers stored by eventFilter, not the keyboard state at the moment
    // the signal is handled.
    connect(m_add, &QPushButton::clicked, this,
            [this] { emit addRequested(m_releaseModifiers.testFlag(Qt::ShiftModifier)); });
}

QString PlayerListPage::ObjectPrefix(TPlayerList list)
{
    switch (list) {
    case TPlayerList::Whitelist:
        return QStringLiteral("Whitelist");
    case TPlayerList::Operators:
        return QStringLiteral("Operators");
    case TPlayerList::BannedPlayers:
        return QStringLiteral("BannedPlayers");
    case TPlayerList::BannedIps:
        return QStringLiteral("BannedIps");
    }
    // Reached only for a value outside the four cases, which leaves the object names without a
    // prefix.
    return QString();
}

void PlayerListPage::SetHeads(HeadCache* heads)
{
    // Addresses have no heads.
    if (m_list != TPlayerList::BannedIps)
        m_rows->SetHeads(heads);
}

// Each entry becomes the text shown plus the list's second text. SetRows stores the second text
// only when it is non-null, so lists without one get rows that have no second field.
void PlayerListPage::ShowEntries(const QList<TPlayerEntry>& entries)
{
    QList<QPair<QString, QString>> rows;
    for (const TPlayerEntry& entry : entries)
        rows.append({PlayerLists::ShownText(m_list, entry), PlayerLists::SecondText(m_list, entry)});
    m_rows->SetRows(rows);
    const QString file = QString::fromLatin1(PlayerLists::Info(m_list).FileName);
    // Exactly one entry gives "1 entry in" the file. Any other count, zero included, takes the
    // plural: 3 gives "3 entries in" the file.
    m_count->setText(entries.size() == 1
                         ? QStringLiteral("1 entry in %1").arg(file)
                         : QStringLiteral("%1 entries in %2").arg(QString::number(entries.size()), file));
}

bool PlayerListPage::eventFilter(QObject* watched, QEvent* event)
{
    // The keys held when the button is released decide the mode, as the click comes right after.
    if (watched == m_add) {
        if (event->type() == QEvent::MouseButtonRelease)
            m_releaseModifiers = static_cast<QMouseEvent*>(event)->modifiers();
        else if (event->type() == QEvent::KeyRelease)
            m_releaseModifiers = static_cast<QKeyEvent*>(event)->modifiers();
    }
    // Events are only observed, never consumed, so the button still handles every press and
    // release itself.
    return QWidget::eventFilter(watched, event);
}
