#pragma once

#include <QString>

// The four kinds of add-on, in the order of the add-on manager's tabs. Each kind has its folder in
// the server folder; a switched-off add-on lies in the sibling folder of the same name followed
// by "_disabled".
class AddonKinds
{
public:
    enum Kind
    {
        Plugins = 0,
        Mods = 1,
        Addons = 2,
        Datapacks = 3,
    };
    static constexpr int Count = 4;
    static constexpr const char* DisabledSuffix = "_disabled";

    static bool Valid(int kind) { return kind >= 0 && kind < Count; }

    // "plugin", "mod", "addon", "datapack".
    static QString AddonKindName(int kind);
    // The enabled folder without a trailing "/": "~/Servers/lobby/plugins", ".../world/datapacks".
    static QString AddonFolder(const QString& serverPath, int kind);
    static QString DisabledFolder(const QString& serverPath, int kind);

    // "Installed plugins".
    static QString Heading(int kind);
    // The text shown instead of the list when the enabled folder does not exist.
    static QString NotConfiguredText(int kind);
};
