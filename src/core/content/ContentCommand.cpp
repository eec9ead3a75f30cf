#include "core/content/ContentCommand.h"

QString ContentCommand::ActionThen(const QString& action, const QString& listing)
{
    // Only the action's error text is kept; what it prints on standard output is not wanted.
    return "e=$( {\n" + action + "\n} < /dev/null 2>&1 > /dev/null ); s=$?\nprintf '%d\\0%s\\0' \"$s\" \"$e\"\n" +
           listing;
}

ContentCommand::Answer ContentCommand::Split(const QByteArray& output, bool withAction)
{
    Answer answer;
    QList<QByteArray> fields = output.split('\0');
    // Every field ends with a NUL: what follows the last one is empty (or a cut-off field).
    fields.removeLast();
    int first = 0;
    if (withAction) {
        if (fields.size() < 2)
            return answer;
        bool ok = false;
        answer.ActionStatus = fields.at(0).toInt(&ok);
        if (!ok)
            return answer;
        answer.ActionError = QString::fromUtf8(fields.at(1)).trimmed();
        first = 2;
    }
    answer.Fields = fields.mid(first);
    answer.Parsed = true;
    return answer;
}

QString ContentCommand::Because(const QString& sentence, const QString& reason)
{
    const QString why = reason.trimmed();
    return why.isEmpty() ? sentence : sentence + "\n\n" + why;
}
