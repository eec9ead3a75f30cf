#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An action on the host followed, in the same command, by a listing of what the page shows, so
// that a user's action and the page's refresh cost one round trip. The output starts with the
// action's exit status and its error text, each ending with a NUL; the listing follows whatever
// the action came to, and the command's own exit status is the listing's.
class ContentCommand
{
public:
    struct Answer
    {
        bool Parsed = false;
        int ActionStatus = 0;
        QString ActionError;      // the action's standard error, trimmed
        QList<QByteArray> Fields; // the listing's NUL-ended fields
    };

    // action runs in a subshell with no input: its exit ends only the action.
    static QString ActionThen(const QString& action, const QString& listing);

    // Splits output at its NULs; with an action, its status and error text come first.
    static Answer Split(const QByteArray& output, bool withAction);

    // A failure's sentence followed by why, when the host said why.
    static QString Because(const QString& sentence, const QString& reason);
};
