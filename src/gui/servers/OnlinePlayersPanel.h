#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QStackedLayout;
struct TOnlinePlayers;

// The "Online Players" view: the join and leave count over the list of players online, or, while
// the server is stopped, "Server is currently offline.".
class OnlinePlayersPanel : public QWidget
{
    Q_OBJECT

public:
    explicit OnlinePlayersPanel(QWidget* parent = nullptr);

    void ShowPlayers(const TOnlinePlayers& players);

    QListWidget* List() const { return m_list; }

private:
    QStackedLayout* m_stack = nullptr;
    QWidget* m_listPanel = nullptr;
    QLabel* m_offline = nullptr;
    QLabel* m_status = nullptr;
    QListWidget* m_list = nullptr;
};
