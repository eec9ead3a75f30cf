#pragma once

#include "core/servers/PlayerLists.h"

#include <QWidget>

class HeadCache;
class PlayerListWidget;
class QLabel;
class QPushButton;

// One list of the "Players && Bans" tab ("Whitelisted", "Server Operators", "Banned Players",
// "Banned IPs"): its rows with their Delete buttons and the "Add player" ("Add IP") button.
class PlayerListPage : public QWidget
{
    Q_OBJECT

public:
    explicit PlayerListPage(TPlayerList list, QWidget* parent = nullptr);

    TPlayerList List() const { return m_list; }
    PlayerListWidget* Rows() const { return m_rows; }
    QPushButton* AddButton() const { return m_add; }

    void SetHeads(HeadCache* heads);
    void ShowEntries(const QList<TPlayerEntry>& entries);

    // The object names of a list's page ("WhitelistPage"), rows ("WhitelistList"), add button
    // ("WhitelistAddButton") and count ("WhitelistCount").
    static QString ObjectPrefix(TPlayerList list);

signals:
    // The add button was released; whether Shift was held then.
    void addRequested(bool shiftHeld);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPlayerList m_list;
    PlayerListWidget* m_rows = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_count = nullptr;
    Qt::KeyboardModifiers m_releaseModifiers;
};
