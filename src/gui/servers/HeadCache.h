#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVector>

class PlayerHeadDownloader;

// One player's head as the lists show it.
struct TPlayerHead
{
    QPixmap Head;
    QString Username;
};

// The heads of the players seen during the run: one entry, and one download, per distinct name.
// Entries are never dropped or fetched again; a head that could not be fetched stays the default
// picture for the rest of the run.
class HeadCache : public QObject
{
    Q_OBJECT

public:
    explicit HeadCache(QObject* parent = nullptr);
    ~HeadCache() override;

    PlayerHeadDownloader& Downloader() { return *m_downloader; }

    // The picture to show now: the player's head once it has arrived, else the default server
    // picture. A name seen for the first time gets its entry and its download here.
    QPixmap GetPlayerHead(const QString& name);

    int Count() const { return m_entries.size(); }
    const TPlayerHead& Entry(int index) const { return m_entries.at(index); }
    // True once the download of name has ended (with a head or with the default picture).
    bool Settled(const QString& name) const { return m_settled.contains(name); }

signals:
    // The download of name has ended; lists showing it repaint.
    void headChanged(const QString& name);

private:
    void Store(const QString& name, const QByteArray& png);

    PlayerHeadDownloader* m_downloader = nullptr;
    // Grows while downloads are under way: a finished download finds its entry by name when it
    // stores, and never holds on to an entry across the wait.
    QVector<TPlayerHead> m_entries;
    QHash<QString, int> m_index;
    QHash<QString, bool> m_settled;
};
