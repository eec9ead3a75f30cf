/*
 * Exposes the registry's servers as list rows in registry order. m_rows is the count taken at the
 * last Reset or Clear, not the live registry size, so the row count the view sees changes only
 * inside a model reset; icons are decoded in Reset and reused until the next one.
 */
#include "gui/servers/ServerListModel.h"

#include "core/servers/ServerOverview.h"
#include "core/servers/ServerRegistry.h"
#include "gui/servers/ServerPictures.h"

ServerListModel::ServerListModel(const ServerRegistry& registry, QObject* parent)
    : QAbstractListModel(parent), m_registry(registry)
{
}

int ServerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const
{
    // Rows beyond the registry (it shrank in place) draw nothing until the next reset.
    if (!index.isValid() || index.row() >= m_registry.Servers.size())
        return QVariant();
    const TServer& server = m_registry.Servers[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return server.Name;
    case Qt::ToolTipRole:
        return server.Name + QLatin1Char('\n') + ServerOverview::ListDetail(server);
    case Qt::DecorationRole:
        // When the registry has grown since the last Reset, rows without a decoded icon show the
        // default picture.
        return index.row() < m_icons.size() ? m_icons[index.row()] : ServerPictures::DefaultIcon(IconSize);
    case DetailRole:
        return ServerOverview::ListDetail(server);
    case StateRole:
        return int(m_registry.GetState(index.row()));
    case IdRole:
        return server.UXID;
    default:
        return QVariant();
    }
}

void ServerListModel::Reset()
{
    beginResetModel();
    m_icons.clear();
    for (const TServer& server : m_registry.Servers)
        m_icons.append(ServerPictures::Icon(server.Image, IconSize));
    // Set before endResetModel so the view reads the new count when the reset finishes.
    m_rows = m_registry.Servers.size();
    endResetModel();
}

void ServerListModel::Clear()
{
    beginResetModel();
    m_icons.clear();
    m_rows = 0;
    endResetModel();
}

void ServerListModel::Refresh()
{
    // A changed count cannot be announced by dataChanged, so it takes a full reset; otherwise
    // every row is repainted.
    if (m_registry.Servers.size() != m_rows) {
        Reset();
        return;
    }
    // Skipped when empty, where index(m_rows - 1) would be index(-1).
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1));
}
