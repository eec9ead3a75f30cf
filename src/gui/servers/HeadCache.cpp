/*
 * Hands out player pictures at once, starting one download for each new name and swapping the
 * picture in when the download ends. m_index maps a name to its position in m_entries, Store looks
 * the name up again when the answer comes, and headChanged tells views to ask again.
 */
#include "gui/servers/HeadCache.h"

#include "core/servers/PlayerHeadDownloader.h"
#include "gui/toolkit/Icons.h"

#include <QImage>
#include <QPointer>

HeadCache::HeadCache(QObject* parent) : QObject(parent), m_downloader(new PlayerHeadDownloader(this)) {}

HeadCache::~HeadCache() = default;

QPixmap HeadCache::GetPlayerHead(const QString& name)
{
    const auto found = m_index.constFind(name);
    if (found != m_index.constEnd())
        return m_entries.at(*found).Head;

    m_index.insert(name, m_entries.size());
    m_entries.append({Icons::DefaultServerPicture(), name});
    // A late answer that arrives after this cache is destroyed finds the QPointer null and does
    // nothing.
    QPointer<HeadCache> self(this);
    m_downloader->DownloadPlayerHead(name, [self, name](const QByteArray& png) {
        if (self)
            self->Store(name, png);
    });
    return m_entries.last().Head;
}

void HeadCache::Store(const QString& name, const QByteArray& png)
{
    const auto found = m_index.constFind(name);
    if (found == m_index.constEnd())
        return;
    QImage image;
    // Any failure (no answer, or an answer that is not a PNG picture) keeps the default picture.
    if (!png.isEmpty() && image.loadFromData(png, "PNG") && !image.isNull())
        m_entries[*found].Head = QPixmap::fromImage(image);
    m_settled.insert(name, true);
    emit headChanged(name);
}
