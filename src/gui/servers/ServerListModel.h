#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <QVector>

class ServerRegistry;

// The registry as the side bar lists it: one row per server, in registry order. The state is read
// afresh at every paint; icons are decoded once per reload.
class ServerListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        DetailRole = Qt::UserRole + 1, // "ID: %S, Version: %S"
        StateRole,                     // TServState as int
        IdRole,
    };

    static constexpr int IconSize = 42;

    explicit ServerListModel(const ServerRegistry& registry, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The side bar's item count follows the registry (after a reload); Clear empties the list.
    void Reset();
    void Clear();
    // Repaints every row (states, names after an edit).
    void Refresh();

private:
    const ServerRegistry& m_registry;
    QVector<QPixmap> m_icons;
    int m_rows = 0;
};
