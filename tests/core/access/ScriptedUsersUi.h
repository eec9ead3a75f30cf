#pragma once

#include "core/access/IUsersManagerUi.h"
#include "core/access/TAccess.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The windows of the users manager for tests: input boxes and questions answered from queues, the
// access-rule editor replaced by a function, and a record of every box asked.
class ScriptedUsersUi : public IUsersManagerUi
{
public:
    struct AskedText
    {
        QString title;
        QString prompt;
        QString value;
        TTextEntry entry;
    };

    // Answers in order; an empty optional closes the box without OK. When they run out, boxes
    // close without OK and questions are answered Cancel.
    QList<std::optional<QString>> texts;
    QList<Answer> answers;
    QStringList saveNames;
    // The editor: changes the access and says whether "Done!" was pressed. By default it leaves the
    // access as it is and presses "Done!".
    std::function<bool(TAccess&)> editor;

    QList<AskedText> asked;
    QStringList questions; // "title|text"
    QList<TAccess> edited; // the access each editor opened with
    QStringList saveTitles;
    QStringList order; // the titles of every box and question, in the order they came

    void text(const QString& value) { texts.append(value); }
    void cancelText() { texts.append(std::nullopt); }

    bool AskText(const QString& title, const QString& prompt, QString& value, TTextEntry entry) override
    {
        asked.append({title, prompt, value, entry});
        order.append(title);
        if (texts.isEmpty())
            return false;
        const std::optional<QString> answer = texts.takeFirst();
        if (!answer)
            return false;
        value = *answer;
        return true;
    }

    Answer Ask(const QString& title, const QString& text, TDialogKind, bool withCancel) override
    {
        questions.append(title + "|" + text);
        order.append(title);
        if (answers.isEmpty())
            return withCancel ? Answer::Cancel : Answer::No;
        return answers.takeFirst();
    }

    bool EditAccess(TAccess& access) override
    {
        edited.append(access);
        return editor ? editor(access) : true;
    }

    QString SaveAccessFileName(const QString& title) override
    {
        saveTitles.append(title);
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }

    QStringList titles() const
    {
        QStringList list;
        for (const AskedText& a : asked)
            list << a.title;
        return list;
    }
};
