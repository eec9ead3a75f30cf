#include "core/chat/TUserMessage.h"

#include "core/chat/ChatColors.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QChar Hyphen = QLatin1Char('-');

TUserMessage invalidMessage()
{
    TUserMessage message;
    message.TimeStamp = QString::fromLatin1(TUserMessage::InvalidTimeStamp);
    message.User = QString::fromLatin1(TUserMessage::InvalidUser);
    message.Color = TUserMessage::InvalidColor;
    message.Msg = QString::fromLatin1(TUserMessage::InvalidText);
    return message;
}

// A date written with hyphens at the start of a line (older copies with such regional settings),
// followed by the space before the time, or by the hyphen after the stamp when the time was left out.
const QRegularExpression& hyphenatedDate()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,4}-(?:\\d{1,2}|\\p{L}{2,})\\.?-\\d{1,4}(?=[ -])"));
    return pattern;
}

} // namespace

QString TUserMessage::ToString() const
{
    return TimeStamp + Hyphen + User + Hyphen + ChatColors::ColorToString(Color) + Hyphen + Msg;
}

TUserMessage TUserMessage::ParseMessageContents(const QString& AContent, quint32 previousColor)
{
    QString stamp;
    QString rest;
    const QRegularExpressionMatch date = hyphenatedDate().match(AContent);
    const int stampEnd = AContent.indexOf(Hyphen, date.hasMatch() ? date.capturedLength() : 0);
    if (stampEnd < 0)
        return invalidMessage();
    stamp = AContent.left(stampEnd);
    rest = AContent.mid(stampEnd + 1);

    // User, colour and the message, which may hold hyphens of its own.
    const QStringList parts = rest.split(Hyphen);
    if (parts.size() < 3)
        return invalidMessage();

    // The colour is the first part after the user's; a user name with hyphens puts it further on,
    // where a part in the form the chat writes colours is looked for (leaving one for the message).
    int colorAt = 1;
    if (!ChatColors::IsWrittenColor(parts.at(1))) {
        for (int i = 2; i <= parts.size() - 2; ++i) {
            if (ChatColors::IsWrittenColor(parts.at(i))) {
                colorAt = i;
                break;
            }
        }
    }

    TUserMessage message;
    message.TimeStamp = stamp;
    message.User = parts.mid(0, colorAt).join(Hyphen);
    message.Color = previousColor;
    ChatColors::StringToColor(parts.at(colorAt), message.Color);
    message.Msg = parts.mid(colorAt + 1).join(Hyphen);
    return message;
}

QString TUserMessage::TimeStampText(const QDateTime& when, const QLocale& locale)
{
    QString date = locale.toString(when.date(), QLocale::ShortFormat);
    date.replace(Hyphen, QLatin1Char('/'));
    QString text = date + QLatin1Char(' ') + when.time().toString(QStringLiteral("HH:mm:ss"));
    // Whatever the regional settings, no hyphen may reach the line: it separates the fields.
    text.replace(Hyphen, QLatin1Char('/'));
    return text;
}
