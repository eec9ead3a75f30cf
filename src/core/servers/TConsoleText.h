#pragma once

#include <QString>
#include <QVector>

// How a stretch of console text is drawn, as the server's colour escapes asked for.
struct TConsoleStyle
{
    // Colours: DefaultColor is the view's own; 0-255 the terminal palette (0-7 normal, 8-15 bright,
    // 16-255 the xterm cube and greys); RgbColor | 0xRRGGBB a direct colour.
    static constexpr int DefaultColor = -1;
    static constexpr int RgbColor = 0x1000000;

    int Foreground = DefaultColor;
    int Background = DefaultColor;
    bool Bold = false;
    bool Faint = false;
    bool Italic = false;
    bool Underline = false;
    bool Inverse = false;

    bool IsDefault() const { return *this == TConsoleStyle(); }
    bool operator==(const TConsoleStyle& other) const
    {
        return Foreground == other.Foreground && Background == other.Background && Bold == other.Bold &&
               Faint == other.Faint && Italic == other.Italic && Underline == other.Underline &&
               Inverse == other.Inverse;
    }
    bool operator!=(const TConsoleStyle& other) const { return !(*this == other); }
};

// A run of Text drawn in one style other than the default.
struct TConsoleSpan
{
    int Start = 0;
    int Length = 0;
    TConsoleStyle Style;

    bool operator==(const TConsoleSpan& other) const
    {
        return Start == other.Start && Length == other.Length && Style == other.Style;
    }
};

// Console output as plain text plus its colours. Everything that reads the console (copying,
// comparing, counting joins) works on Text; only the view draws the spans.
struct TConsoleText
{
    QString Text;
    QVector<TConsoleSpan> Spans; // in order, not overlapping

    // Splits terminal output into text and colour spans. SGR escapes become spans; every other
    // escape sequence (cursor moves, titles, hyperlinks) is dropped.
    static TConsoleText FromAnsi(const QString& ansi);
    static TConsoleText FromPlain(const QString& text);

    // Drops the empty lines at the end, and the line break before them.
    void RemoveTrailingEmptyLines();

    bool operator==(const TConsoleText& other) const { return Text == other.Text && Spans == other.Spans; }
    bool operator!=(const TConsoleText& other) const { return !(*this == other); }
};
