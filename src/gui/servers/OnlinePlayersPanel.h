#pragma once

#include <QWidget>

class HeadCache;
class PlayerListWidget;
class QLabel;
class QListWidget;
class QStackedLayout;
struct TOnlinePlayers;

// The "Online Players" view: the join and leave count over the list of players online (each row
// with its head and the Ban and Kick buttons), or, while the server is stopped, "Server is
// currently offline.".
class OnlinePlayersPanel : public QWidget
{
    Q_OBJECT

public:
    explicit OnlinePlayersPanel(QWidget* parent = nullptr);

    void ShowPlayers(const TOnlinePlayers& players);

    QListWidget* List() const;
    PlayerListWidget* Players() const { return m_list; }
    void SetHeads(HeadCache* heads);

private:
    QStackedLayout* m_stack = nullptr;
    QWidget* m_listPanel = nullptr;
    QLabel* m_offline = nullptr;
    QLabel* m_status = nullptr;
    PlayerListWidget* m_list = nullptr;
};
