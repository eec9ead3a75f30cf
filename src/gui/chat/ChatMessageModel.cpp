#include "gui/chat/ChatMessageModel.h"

#include "core/chat/ChatColors.h"

#include <QApplication>
#include <QPalette>

ChatMessageModel::ChatMessageModel(QObject* parent) : QAbstractListModel(parent) {}

int ChatMessageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatMessageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_messages.size())
        return QVariant();
    const TUserMessage& message = m_messages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return message.Msg;
    case Qt::ToolTipRole:
        return message.ToString();
    case UserRole:
        return message.User;
    case ColorRole:
        return DisplayColor(message.Color);
    case TimeStampRole:
        return message.TimeStamp;
    default:
        return QVariant();
    }
}

void ChatMessageModel::Append(const QList<TUserMessage>& messages)
{
    if (messages.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(m_messages.size()), int(m_messages.size() + messages.size() - 1));
    m_messages.append(messages);
    endInsertRows();
}

QColor ChatMessageModel::DisplayColor(quint32 color)
{
    const int system = ChatColors::SystemColorIndex(color);
    if (system >= 0) {
        // The system colours by their number, as the nearest role of the palette.
        const QPalette palette = QApplication::palette();
        switch (system) {
        case 1:  // background
        case 5:  // window
        case 12: // application work space
            return palette.color(QPalette::Base);
        case 2:  // active caption
        case 13: // highlight
        case 26: // hot light
        case 27: // gradient active caption
        case 29: // menu highlight
            return palette.color(QPalette::Highlight);
        case 14: // highlight text
            return palette.color(QPalette::HighlightedText);
        case 4:  // menu
        case 15: // button face
        case 30: // menu bar
            return palette.color(QPalette::Button);
        case 16: // button shadow
        case 21: // 3D dark shadow
            return palette.color(QPalette::Dark);
        case 17: // grey text
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 18: // button text
            return palette.color(QPalette::ButtonText);
        case 20: // button highlight
        case 22: // 3D light
            return palette.color(QPalette::Light);
        case 23: // info text
            return palette.color(QPalette::ToolTipText);
        case 24: // info background
            return palette.color(QPalette::ToolTipBase);
        default:
            return palette.color(QPalette::WindowText);
        }
    }
    if (color == 0x1FFFFFFF || color == 0x20000000) // none, default
        return QApplication::palette().color(QPalette::WindowText);
    return QColor(ChatColors::Red(color), ChatColors::Green(color), ChatColors::Blue(color));
}
