/*
 * Converts chat colours between 32-bit values and text. Writing uses a name only for an exact
 * match in Named, and otherwise "$" with eight hex digits. Reading accepts any name from both
 * tables, then the "$" form, then a decimal number, so every written form reads back as the same
 * value. IsWrittenColor accepts only the first two forms, which lets message parsing tell a colour
 * field from ordinary text such as a bare number.
 */
#include "core/chat/ChatColors.h"

#include <climits>

namespace {

struct NamedColor
{
    quint32 Value;
    const char* Name;
};

// The named colours, the only ones written by name.
const NamedColor Named[] = {
    {0x000000, "clBlack"},      {0x000080, "clMaroon"},  {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"},       {0x800080, "clPurple"},  {0x808000, "clTeal"},  {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},     {0x0000FF, "clRed"},     {0x00FF00, "clLime"},  {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},       {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},  {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
};

// Names other copies may write for the platform's system colours (read, never written by name).
const NamedColor SystemNames[] = {
    {0xFF000000, "clScrollBar"},
    {0xFF000001, "clBackground"},
    {0xFF000002, "clActiveCaption"},
    {0xFF000003, "clInactiveCaption"},
    {0xFF000004, "clMenu"},
    {0xFF000005, "clWindow"},
    {0xFF000006, "clWindowFrame"},
    {0xFF000007, "clMenuText"},
    {0xFF000008, "clWindowText"},
    {0xFF000009, "clCaptionText"},
    {0xFF00000A, "clActiveBorder"},
    {0xFF00000B, "clInactiveBorder"},
    {0xFF00000C, "clAppWorkSpace"},
    {0xFF00000D, "clHighlight"},
    {0xFF00000E, "clHighlightText"},
    {0xFF00000F, "clBtnFace"},
    {0xFF000010, "clBtnShadow"},
    {0xFF000011, "clGrayText"},
    {0xFF000012, "clBtnText"},
    {0xFF000013, "clInactiveCaptionText"},
    {0xFF000014, "clBtnHighlight"},
    {0xFF000015, "cl3DDkShadow"},
    {0xFF000016, "cl3DLight"},
    {0xFF000017, "clInfoText"},
    {0xFF000018, "clInfoBk"},
    {0xFF00001A, "clHotLight"},
    {0xFF00001B, "clGradientActiveCaption"},
    {0xFF00001C, "clGradientInactiveCaption"},
    {0xFF00001D, "clMenuHighlight"},
    {0xFF00001E, "clMenuBar"},
    {0x1FFFFFFF, "clNone"},
    {0x20000000, "clDefault"},
};

bool findName(const QString& text, quint32& color)
{
    // Matching ignores letter case, so "CLRED" reads as the clRed value.
    for (const NamedColor& entry : Named) {
        if (text.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0) {
            color = entry.Value;
            return true;
        }
    }
    for (const NamedColor& entry : SystemNames) {
        if (text.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0) {
            color = entry.Value;
            return true;
        }
    }
    return false;
}

// "$" and one to eight hexadecimal digits.
bool readHex(const QString& text, quint32& color)
{
    // At most eight digits may follow the "$", so the shifts below never push bits out of 32. For
    // example, "$00FFBF00" gives 0x00FFBF00, while a ninth digit is rejected rather than dropped.
    if (text.size() < 2 || text.size() > 9 || text.at(0) != QLatin1Char('$'))
        return false;
    quint32 value = 0;
    for (int i = 1; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return false;
        value = (value << 4) | quint32(digit);
    }
    color = value;
    return true;
}

} // namespace

QString ChatColors::ColorToString(quint32 color)
{
    for (const NamedColor& entry : Named) {
        if (entry.Value == color)
            return QString::fromLatin1(entry.Name);
    }
    // System colours and every other unnamed value take this form; for example, 0x00FFBF00 becomes
    // "$00FFBF00".
    return QLatin1Char('$') + QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

bool ChatColors::StringToColor(const QString& text, quint32& color)
{
    if (findName(text, color) || readHex(text, color))
        return true;
    // A decimal number; negative ones stand for the same 32 bits.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // The extra checks refuse surrounding spaces and a leading "+". The range lets "-1" through as
    // 0xFFFFFFFF and rejects anything wider than 32 bits.
    if (!ok || value < qlonglong(INT_MIN) || value > qlonglong(UINT_MAX) || text.trimmed() != text ||
        text.startsWith(QLatin1Char('+')))
        return false;
    color = quint32(value);
    return true;
}

bool ChatColors::IsWrittenColor(const QString& text)
{
    quint32 ignored = 0;
    // Decimal numbers are left out, so "42" in a message field is not taken for a colour.
    return findName(text, ignored) || readHex(text, ignored);
}

int ChatColors::SystemColorIndex(quint32 color)
{
    // The upper 24 bits must equal the flag and the low byte must be at most 30: 0xFF000005 gives
    // 5, and 0xFF00001F gives -1.
    if ((color & 0xFFFFFF00) != SystemColorFlag || (color & 0xFF) > 30)
        return -1;
    return int(color & 0xFF);
}
