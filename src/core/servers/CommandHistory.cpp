/*
 * Keeps typed console commands, the last slot being the line being typed, under one cursor.
 */
#include "core/servers/CommandHistory.h"

void CommandHistory::Reset()
{
    m_items = QStringList{QString()};
    m_position = 0;
}

void CommandHistory::Store(const QString& text)
{
    // After one Up in ["a","b",""] the position is 1 and 3 == 1+2, so "b" is not added again;
    // otherwise text fills the typed slot and an empty one follows.
    if (m_items.size() != m_position + 2) {
        m_items.last() = text;
        m_items.append(QString());
    }
    m_position = m_items.size() - 1;
}

bool CommandHistory::Up(const QString& boxText, QString& shown)
{
    if (m_position <= 0)
        return false;
    m_items[m_position] = boxText;
    --m_position;
    shown = m_items.at(m_position);
    return true;
}

bool CommandHistory::Down(const QString& boxText, QString& shown)
{
    if (m_position >= m_items.size() - 1)
        return false;
    m_items[m_position] = boxText;
    ++m_position;
    shown = m_items.at(m_position);
    return true;
}
