#include "core/app/UserSettings.h"

#include "core/platform/AppDataFolder.h"
#include "core/platform/IniFile.h"

#include <QFile>

namespace {

struct Key
{
    const char* section;
    const char* name;
    int UserSettings::*number; // set for integer keys
    bool UserSettings::*flag;  // set for Boolean keys
};

// In the order of writing: the state before the bounds, so that a maximized window stores its state
// and then its normal bounds.
const Key keys[] = {
    {"Positions", "State", &UserSettings::State, nullptr},
    {"Positions", "Left", &UserSettings::Left, nullptr},
    {"Positions", "Top", &UserSettings::Top, nullptr},
    {"Positions", "Width", &UserSettings::Width, nullptr},
    {"Positions", "Height", &UserSettings::Height, nullptr},
    {"Settings", "SidebarWidth", &UserSettings::SidebarWidth, nullptr},
    {"Settings", "FriendlyConfig", nullptr, &UserSettings::FriendlyConfig},
    {"Settings", "KeepLogs", nullptr, &UserSettings::KeepLogs},
    {"Settings", "Chat Color", &UserSettings::ChatColor, nullptr},
    {"Settings", "Auto Update chat", nullptr, &UserSettings::AutoUpdateChat},
    {"Settings", "Chat sounds", nullptr, &UserSettings::ChatSounds},
};

} // namespace

bool UserSettings::Load(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    IniFile ini(path);
    if (!ini.Load())
        return false;
    for (const Key& key : keys) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.name);
        if (key.number)
            this->*key.number = ini.ReadInteger(section, name, this->*key.number);
        else
            this->*key.flag = ini.ReadBool(section, name, this->*key.flag);
    }
    return true;
}

bool UserSettings::Save(const QString& path) const
{
    IniFile ini(path);
    ini.Load(); // keys the program does not know stay in the file
    for (const Key& key : keys) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.name);
        if (key.number)
            ini.WriteInteger(section, name, this->*key.number);
        else
            ini.WriteBool(section, name, this->*key.flag);
    }
    return ini.Save();
}

QString UserSettings::DefaultPath()
{
    return AppData::AppDataFolder() + QLatin1String(FileName);
}
