#pragma once

#include "core/chat/TUserMessage.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>

// The chat's messages as rows, in file order; rows are only ever added.
class ChatMessageModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles
    {
        UserRole = Qt::UserRole + 1, // the sender's name
        ColorRole,                   // the colour of the name (QColor)
        TimeStampRole,               // the time stamp as written
    };

    explicit ChatMessageModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void Append(const QList<TUserMessage>& messages);
    const TUserMessage& At(int row) const { return m_messages.at(row); }

    // The colour to draw a chat colour in: system colours come from the palette.
    static QColor DisplayColor(quint32 color);

private:
    QList<TUserMessage> m_messages;
};
