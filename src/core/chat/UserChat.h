#pragma once

#include "core/chat/TUserMessage.h"
#include "core/platform/Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class ICommandRunner;
class RemoteFiles;

// What one look at the chat file brought.
struct TChatUpdate
{
    // The messages appended to the list, in file order.
    QList<TUserMessage> Added;
    // Whether they are news to announce (the indicator and the sound): not on the first load of the
    // run, and only messages the list did not hold yet.
    bool Notify = false;
    // The file was replaced or cut short, so it was read again from its start.
    bool StartedOver = false;
};

// The chat room of the host: "~/Servers/Data/Accounts/messages.log", one message a line, to which
// every copy of the program appends. The list of messages read so far only ever grows.
//
// A look at the file (CheckMessagesUpdate) is one command that prints the file's size, change stamp
// and identity and, only when it changed, the bytes past what was read already: an idle look brings
// a line of a few dozen bytes. A file that was replaced or got shorter is read again from its start,
// and only the lines the list does not hold yet are added. Reads and appends of our copies take
// the file's host-side lock, so a read never sees half of someone's line.
class UserChat
{
public:
    static constexpr const char* FilePath = "~/Servers/Data/Accounts/messages.log";

    UserChat();

    const QList<TUserMessage>& Messages() const { return m_messages; }
    // Whether the file has been looked at in this run (the first load announces nothing).
    bool Loaded() const { return m_loaded; }
    // How many bytes of the file have been read, and the stamps of the last look.
    qint64 ReadOffset() const { return m_offset; }
    QString ChangeStamp() const { return m_changeStamp; }
    // The file's identity (its inode) at the last look; empty before the first.
    QString Identity() const { return m_identity; }

    // The command of a look at the file from where the last one ended (GetMessageFileChange and
    // GetMessageFile in one).
    QString PollCommand() const;
    // LoadNewMessages: applies the output of PollCommand. Fails (changing nothing) when the output
    // cannot be read.
    Result<TChatUpdate> LoadNewMessages(const QByteArray& output);

    // CheckMessagesUpdate: queues a look at the file on the runner (Submit: the user's input is never
    // held) and hands the update to done on this thread. False when a look is on its way already
    // (its answer will come); an answer of a closed session never comes, and the next call looks again.
    bool CheckMessagesUpdate(ICommandRunner& runner, std::function<void(const Result<TChatUpdate>&)> done);
    // Whether a look is on its way.
    bool Checking(ICommandRunner& runner) const;

    // A new message of user in color, stamped now, with line breaks of text made spaces (a line
    // break would begin a line of its own that anyone could make look like anyone's message).
    static TUserMessage NewMessage(const QString& user, quint32 color, const QString& text, const QDateTime& now);
    // SendMessage: appends a line feed and the message's line to the file (UTF-8), under its lock.
    static Result<> SendMessage(RemoteFiles& files, const TUserMessage& message);

    // One line of the file as text: UTF-8, or the single-byte code page of older copies.
    static QString DecodeLine(const QByteArray& line);

private:
    void append(const QString& line, QList<TUserMessage>& added, quint32& previousColor);

    QList<TUserMessage> m_messages;
    // How often each line read so far occurs, for reading a replaced file again without doubles.
    QHash<QString, int> m_lines;
    bool m_loaded = false;
    qint64 m_offset = 0;
    QString m_identity;    // the file's inode when last looked at
    QString m_changeStamp; // its modification time in seconds
    // The look on its way: its session generation, and a token that dies with this object.
    bool m_checking = false;
    quint64 m_checkGeneration = 0;
    std::shared_ptr<int> m_alive;
};
