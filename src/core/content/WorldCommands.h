#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The world of a server as the world page shows it.
struct TWorldInfo
{
    QString ServerID; // the server it was read for; empty before the first read
    QString Path;     // "~/Servers/<folder>/world/"
    bool Running = false;
    bool Split = false;       // world_nether/ exists: the nether and the end lie beside world/
    bool WorldExists = false; // world/ exists
    qint64 WorldSize = 0;
    qint64 OverworldSize = 0;
    qint64 NetherSize = 0;
    qint64 EndSize = 0;
    QStringList DataPacks; // the plain files of world/datapacks/, in listing order
};

// The shell snippets of the world page and the reading of their output.
class WorldCommands
{
public:
    // The temporary folder (and archive) of an upload beside the world: ".velmora-world-<token>".
    static constexpr const char* UploadPrefix = ".velmora-world-";
    // The new world is in place, but the old one was not removed completely.
    static constexpr int LeftoverStatus = 3;

    // "~/Servers/<folder>", where the world lies.
    static QString ServerFolder(const QString& folder);

    // Whether the server runs, the layout, whether world/ exists, the sizes of world/,
    // world_nether/, world_the_end/, world/DIM-1/ and world/DIM1/ (0 when missing) and the data
    // packs, in one command.
    static QString Info(const QString& serverID, const QString& serverFolder);

    // Deletes folders (relative to the server folder) unless the server runs.
    static QString DeleteParts(const QString& serverID, const QString& serverFolder, const QStringList& folders);

    // The name, in the server folder, of an upload's archive.
    static QString UploadArchive(const QString& token);
    // Unpacks the uploaded archive into a folder beside the world and, once that is complete,
    // puts it in the world's place and deletes the old world. Any failure before the swap leaves
    // the old world as it was and removes what was unpacked; the archive is removed in any case.
    // An existing world is replaced only when replace is set (the user agreed).
    static QString ReplaceWorld(const QString& serverFolder, const QString& token, bool replace);

    // The sizes shown, from the byte counts of the folders (see Info).
    static void SetSizes(TWorldInfo& info, qint64 world, qint64 worldNether, qint64 worldTheEnd, qint64 dimNether,
                         qint64 dimEnd);

    struct Output
    {
        bool Parsed = false;
        int ActionStatus = 0;
        QString ActionError;
        TWorldInfo Info; // ServerID and Path are left to the caller
    };
    static Output Parse(const QByteArray& output, bool withAction);
};
