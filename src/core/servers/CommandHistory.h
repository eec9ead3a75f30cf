#pragma once

#include <QString>
#include <QStringList>

// The commands typed into a console. The last element is the line being typed; earlier elements
// are earlier commands, oldest first. Walking with Up and Down keeps what was typed in each slot.
class CommandHistory
{
public:
    CommandHistory() { Reset(); }

    // One empty line, position 0 (a server opened, the registry reloaded).
    void Reset();

    // A command is run: it becomes the newest command, unless it was recalled with a single Up
    // from the line being typed. The position returns to the line being typed.
    void Store(const QString& text);

    // Up and Down keys: store boxText in the current slot and move. Returns false (and leaves shown
    // alone) at either end.
    bool Up(const QString& boxText, QString& shown);
    bool Down(const QString& boxText, QString& shown);

    const QStringList& Items() const { return m_items; }
    int Position() const { return m_position; }

private:
    QStringList m_items;
    int m_position = 0;
};
