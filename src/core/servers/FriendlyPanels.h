#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The friendly editor of server.properties: one panel per common key, in the order they show,
// and how each kind of control reads a value of the file and writes its own back.
class FriendlyPanels
{
public:
    enum class Control
    {
        Number,         // a whole number; arrows step within Min..Max unless Arrows is off
        Choice,         // a fixed list whose value is an item's name or its index
        Switch,         // "Enabled" / "Disabled", written as "true" / "false"
        Text,           // any text
        EditableChoice, // a list of suggestions, or any typed text
    };

    struct Panel
    {
        QString Caption;
        QString Key;
        Control Kind = Control::Text;
        int Min = 0;
        int Max = 0;
        bool Arrows = true;
        QStringList Items;
    };

    // How a choice list found its value in the file, so that a change is written the same way.
    enum class ChoiceForm
    {
        Name,
        Number
    };

    struct Choice
    {
        int Index = -1; // the item shown; -1 for none
        ChoiceForm Form = ChoiceForm::Name;
    };

    static constexpr const char* SwitchOnText = "Enabled";
    static constexpr const char* SwitchOffText = "Disabled";

    static const QVector<Panel>& Table();
    // The panel of key, or nullptr.
    static const Panel* Find(const QString& key);

    // A decimal integer with an optional sign and nothing else; false leaves number unchanged.
    static bool ReadInteger(const QString& value, int& number);
    // On for "true" in any case, "1" and "-1".
    static bool SwitchOn(const QString& value);
    static QString SwitchValue(bool on);
    // A number picks the item at that index, anything else the item of that name.
    static Choice ReadChoice(const Panel& panel, const QString& value);
    // The value of the item at index in form: its name, or its index.
    static QString ChoiceValue(const Panel& panel, int index, ChoiceForm form);
};
