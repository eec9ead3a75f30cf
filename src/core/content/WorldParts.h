#pragma once

#include <QString>
#include <QStringList>

// The parts of a world that the world page deletes, in the order of its drop-down. Folders are
// relative to the server folder; either layout's folders are listed (vanilla: the nether and the
// end inside world/; split: world_nether/ and world_the_end/ beside it).
class WorldParts
{
public:
    static constexpr int Count = 8;
    static constexpr int Everything = 0;
    static constexpr int Overworld = 1; // selected at start

    // "Everything", "Overworld", "Nether", "End", "Player Data", "Player Stats",
    // "Player Advancements", "Datapacks".
    static QString PartName(int index);
    static QStringList PartNames();
    // The folders of one row: index 0 is "world/" alone.
    static QStringList PartFolders(int index);
    // What choosing index deletes, in order: "Everything" is row 0 and then every other row.
    static QStringList FoldersToDelete(int index);
};
