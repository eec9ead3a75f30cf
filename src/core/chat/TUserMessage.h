#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QtGlobal>

// One chat message. Its line in the chat file is "<TimeStamp>-<User>-<Color>-<Msg>"; the message may
// hold hyphens, the time stamp holds none (see TimeStampText).
struct TUserMessage
{
    static constexpr const char* InvalidUser = "Error";
    static constexpr const char* InvalidTimeStamp = "none";
    static constexpr const char* InvalidText = "message is in invalid format!";
    // Pure red.
    static constexpr quint32 InvalidColor = 255;

    QString User;
    quint32 Color = 0; // 00BBGGRR
    QString TimeStamp;
    QString Msg;

    // The message's line in the chat file.
    QString ToString() const;

    // Reads one line of the chat file. A line of fewer than four parts is the message from "Error",
    // in red, with the time stamp "none". A colour that cannot be read takes previousColor (the
    // colour of the message read before it). Lines of other copies whose time stamp starts with a
    // date written with hyphens, and user names with hyphens, are read whole.
    static TUserMessage ParseMessageContents(const QString& AContent, quint32 previousColor = 0);

    // The local date and time as a message's time stamp: the date as the regional settings write it
    // but with "/" for any hyphen, a space, and the time as hours, minutes and seconds.
    static QString TimeStampText(const QDateTime& when, const QLocale& locale = QLocale::system());

    bool operator==(const TUserMessage& other) const
    {
        return User == other.User && Color == other.Color && TimeStamp == other.TimeStamp && Msg == other.Msg;
    }
    bool operator!=(const TUserMessage& other) const { return !(*this == other); }
};
