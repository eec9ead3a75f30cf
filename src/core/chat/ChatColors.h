#pragma once

#include <QString>
#include <QtGlobal>

// Chat colours as the chat file writes them: a 32-bit value 00BBGGRR (red in the lowest byte), as
// text either one of the named colours or "$" with eight upper-case hexadecimal digits. Values
// FF0000nn are the platform's system colours, number nn; the GUI shows them in its palette.
class ChatColors
{
public:
    // Red 0, green 191, blue 255.
    static constexpr quint32 DefaultColor = 0x00FFBF00;
    static constexpr quint32 SystemColorFlag = 0xFF000000;

    static constexpr quint32 FromRgb(int red, int green, int blue)
    {
        return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
    }
    static constexpr int Red(quint32 color) { return int(color & 0xFF); }
    static constexpr int Green(quint32 color) { return int((color >> 8) & 0xFF); }
    static constexpr int Blue(quint32 color) { return int((color >> 16) & 0xFF); }

    // The colour's name when it is exactly one of the named colours, else "$" and eight digits.
    static QString ColorToString(quint32 color);
    // Reads a named colour or system-colour name (any letter case), a decimal number, or "$" with
    // hexadecimal digits. False (color unchanged) when text is none of them.
    static bool StringToColor(const QString& text, quint32& color);
    // Whether text is a colour in a form the chat writes: a name, or "$" with hexadecimal digits.
    static bool IsWrittenColor(const QString& text);

    // The system colour's number (0 to 30), or -1 when color is not one.
    static int SystemColorIndex(quint32 color);
};
