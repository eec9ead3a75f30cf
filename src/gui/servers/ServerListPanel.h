#pragma once

#include <QWidget>

class QListView;
class QToolButton;
class ServerListModel;

// The server list of the side bar: a title row with the reload button and one entry per server.
class ServerListPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ServerListPanel(ServerListModel* model, QWidget* parent = nullptr);

    QListView* List() const { return m_list; }
    QToolButton* ReloadButton() const { return m_reload; }

    // Marks the entry of the open server (-1: none) without telling anyone.
    void SetSelectedIndex(int index);

signals:
    // The user picked an entry (mouse or keyboard).
    void serverClicked(int index);
    void reloadRequested();

private:
    void OnCurrentChanged(const QModelIndex& current);

    ServerListModel* m_model;
    QListView* m_list = nullptr;
    QToolButton* m_reload = nullptr;
    bool m_settingSelection = false;
};
