/*
 * Maps the world page's drop-down indices to display names and folder lists, kept in one table
 * that is built on first use. Indices outside 0 to Count-1 give empty results.
 */
#include "core/content/WorldParts.h"

namespace {

struct PartRow
{
    const char* Name;
    QStringList Folders;
};

const PartRow& Row(int index)
{
    static const PartRow rows[WorldParts::Count] = {
        {"Everything", {"world/"}},
        {"Overworld", {"world/data/", "world/entities/", "world/poi/", "world/region/"}},
        {"Nether", {"world/DIM-1/", "world_nether/"}},
        {"End", {"world/DIM1/", "world_the_end/"}},
        {"Player Data", {"world/playerdata/"}},
        {"Player Stats", {"world/stats/"}},
        {"Player Advancements", {"world/advancements/"}},
        {"Datapacks", {"world/datapacks/"}},
    };
    // Row does not check the index; callers test it with Valid first.
    return rows[index];
}

bool Valid(int index)
{
    return index >= 0 && index < WorldParts::Count;
}

} // namespace

QString WorldParts::PartName(int index)
{
    return Valid(index) ? QString::fromLatin1(Row(index).Name) : QString();
}

QStringList WorldParts::PartNames()
{
    QStringList names;
    for (int i = 0; i < Count; ++i)
        names << PartName(i);
    return names;
}

QStringList WorldParts::PartFolders(int index)
{
    return Valid(index) ? Row(index).Folders : QStringList();
}

QStringList WorldParts::FoldersToDelete(int index)
{
    // Everything collects every row, so besides world/ it reaches world_nether/ and
    // world_the_end/, which lie beside world/. The entries inside world/ repeat, and DeleteParts
    // skips any name that is already gone.
    if (index != Everything)
        return PartFolders(index);
    QStringList folders;
    for (int i = 0; i < Count; ++i)
        folders << PartFolders(i);
    return folders;
}
