/*
 * Holds the fixed table of server.properties panels and the conversions between a value in the
 * file and each kind of control. Table builds the list once through the small helpers below and
 * hands out the same vector afterwards; Find scans it by key. ReadInteger is the strict number
 * reader that ReadChoice uses to tell an index from an item name, and ChoiceValue writes a change
 * back in the form ReadChoice found, so a value read as an index stays an index.
 */
#include "core/servers/FriendlyPanels.h"

namespace {

using Panel = FriendlyPanels::Panel;
using Control = FriendlyPanels::Control;

Panel number(const char* caption, const char* key, int min, int max)
{
    // The only helper that sets a range and turns the arrows on; the others leave Min and Max at 0
    // with Arrows off.
    return {QString::fromLatin1(caption), QString::fromLatin1(key), Control::Number, min, max, true, {}};
}

Panel boxOnly(const char* caption, const char* key)
{
    // A number box without a range: arrows off, so no Min..Max stepping applies.
    return {QString::fromLatin1(caption), QString::fromLatin1(key), Control::Number, 0, 0, false, {}};
}

Panel toggle(const char* caption, const char* key)
{
    return {QString::fromLatin1(caption), QString::fromLatin1(key), Control::Switch, 0, 0, false, {}};
}

Panel text(const char* caption, const char* key)
{
    return {QString::fromLatin1(caption), QString::fromLatin1(key), Control::Text, 0, 0, false, {}};
}

Panel choice(const char* caption, const char* key, Control kind, const QStringList& items)
{
    return {QString::fromLatin1(caption), QString::fromLatin1(key), kind, 0, 0, false, items};
}

QVector<Panel> makeTable()
{
    return {
        number("Player Slots", "max-players", 0, 1000),
        choice("Gamemode", "gamemode", Control::Choice, {"survival", "creative", "adventure", "spectator"}),
        choice("Difficulty", "difficulty", Control::Choice, {"peaceful", "easy", "normal", "hard"}),
        toggle("Whitelist", "white-list"),
        toggle("Enforce Whitelist", "enforce-whitelist"),
        toggle("Cracked", "online-mode"),
        toggle("PVP", "pvp"),
        toggle("Enable Command-Blocks", "enable-command-block"),
        toggle("Enable Flying", "allow-flight"),
        toggle("Animals", "spawn-animals"),
        toggle("Monster", "spawn-monsters"),
        toggle("Villagers", "spawn-npcs"),
        toggle("Enable Nether", "allow-nether"),
        toggle("Force Gamemode", "force-gamemode"),
        text("Generator", "generator-settings"),
        toggle("Hardcore", "hardcore"),
        toggle("Broadcast console to OPs", "broadcast-console-to-ops"),
        number("Spawn Protection", "spawn-protection", 0, 1000),
        number("Render Distance", "view-distance", 1, 64),
        number("Simulation Distance", "simulation-distance", 3, 20),
        number("Max build height", "max-build-height", 1, 16384),
        number("OP perms level", "op-permission-level", 1, 4),
        number("Max tick time", "max-tick-time", 1, 16384),
        number("Max world size", "max-world-size", 1, 29999984),
        text("World name", "level-name"),
        text("Message of the Day", "motd"),
        text("Seed", "level-seed"),
        choice("World Type", "level-type", Control::EditableChoice, {"default", "flat", "amplified", "largeBiomes"}),
        boxOnly("Server Port", "server-port"),
        toggle("Require Resource Pack", "require-resource-pack"),
        text("Resource Pack", "resource-pack"),
    };
}

} // namespace

const QVector<FriendlyPanels::Panel>& FriendlyPanels::Table()
{
    // A function-local static is built on the first call only, so the pointers that Find returns
    // point into this one vector for the rest of the program.
    static const QVector<Panel> table = makeTable();
    return table;
}

const FriendlyPanels::Panel* FriendlyPanels::Find(const QString& key)
{
    for (const Panel& panel : Table()) {
        if (panel.Key == key)
            return &panel;
    }
    return nullptr;
}

bool FriendlyPanels::ReadInteger(const QString& value, int& number)
{
    // QString::toInt would also take blanks around the digits; the file's value is taken as it is.
    int start = 0;
    if (value.startsWith(QLatin1Char('-')) || value.startsWith(QLatin1Char('+')))
        start = 1;
    // A lone sign, or an empty value (start 0, size 0), has no digits and is rejected.
    if (value.size() == start)
        return false;
    for (int i = start; i < value.size(); ++i) {
        // Only ASCII digits pass, so " 5", "5 " and "1e3" are all rejected here.
        if (value.at(i) < QLatin1Char('0') || value.at(i) > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    // Digits alone can still overflow an int, as in "99999999999": toInt then fails and number
    // keeps its old value.
    const int read = value.toInt(&ok, 10);
    if (ok)
        number = read;
    return ok;
}

bool FriendlyPanels::SwitchOn(const QString& value)
{
    // "TRUE" and "True" are on; "yes", "0" and an empty value are off.
    return value.toLower() == QLatin1String("true") || value == QLatin1String("1") || value == QLatin1String("-1");
}

QString FriendlyPanels::SwitchValue(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

FriendlyPanels::Choice FriendlyPanels::ReadChoice(const Panel& panel, const QString& value)
{
    Choice choice;
    int index = 0;
    // For difficulty, "2" gives Index 2 ("normal") in Number form, while "7" keeps Form Number but
    // leaves Index at -1.
    if (ReadInteger(value, index)) {
        choice.Form = ChoiceForm::Number;
        if (index >= 0 && index < panel.Items.size())
            choice.Index = index;
    } else {
        choice.Form = ChoiceForm::Name;
        // Names match case-sensitively: "hard" gives 3, "Hard" gives -1.
        choice.Index = panel.Items.indexOf(value);
    }
    return choice;
}

QString FriendlyPanels::ChoiceValue(const Panel& panel, int index, ChoiceForm form)
{
    if (form == ChoiceForm::Number)
        return QString::number(index);
    // An index outside Items gives an empty string through QStringList::value.
    return panel.Items.value(index);
}
