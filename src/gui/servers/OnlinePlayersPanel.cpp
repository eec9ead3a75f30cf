/*
 * Shows either an offline notice or a panel with the join and leave status line over a
 * PlayerListWidget carrying Ban and Kick buttons, as two pages of one stacked layout. The
 * constructor builds both pages and starts on the offline notice. ShowPlayers then picks the page
 * from the Running flag of each TOnlinePlayers it is given.
 */
#include "gui/servers/OnlinePlayersPanel.h"

#include "core/servers/JoinLeaveReplay.h"
#include "gui/servers/PlayerListWidget.h"

#include <QLabel>
#include <QListWidget>
#include <QStackedLayout>
#include <QVBoxLayout>

OnlinePlayersPanel::OnlinePlayersPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OnlinePlayersPanel"));

    m_offline = new QLabel(QStringLiteral("Server is currently offline."), this);
    m_offline->setObjectName(QStringLiteral("OnlineOfflineLabel"));
    m_offline->setAlignment(Qt::AlignCenter);

    m_listPanel = new QWidget(this);
    m_listPanel->setObjectName(QStringLiteral("OnlineListPanel"));
    // This text is shown only until ShowPlayers first receives a running server and replaces it
    // with the real status line.
    m_status = new QLabel(QStringLiteral("Join Count: X, Leave Count: Y"), m_listPanel);
    m_status->setObjectName(QStringLiteral("OnlineStatusLabel"));
    m_list = new PlayerListWidget({QStringLiteral("Ban"), QStringLiteral("Kick")}, m_listPanel);
    m_list->setObjectName(QStringLiteral("OnlinePlayersList"));
    auto* listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(12, 12, 12, 12);
    listLayout->setSpacing(8);
    listLayout->addWidget(m_status);
    listLayout->addWidget(m_list, 1);

    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_offline);
    m_stack->addWidget(m_listPanel);
    m_stack->setCurrentWidget(m_offline);
}

QListWidget* OnlinePlayersPanel::List() const
{
    return m_list;
}

void OnlinePlayersPanel::SetHeads(HeadCache* heads)
{
    m_list->SetHeads(heads);
}

void OnlinePlayersPanel::ShowPlayers(const TOnlinePlayers& players)
{
    // A stopped server leaves the previous status and rows untouched behind the offline page, so
    // they are rebuilt only from data of a running server.
    if (players.Running) {
        m_status->setText(players.StatusLine());
        m_list->clear();
        m_list->addItems(players.Players);
    }
    m_stack->setCurrentWidget(players.Running ? m_listPanel : m_offline);
}
