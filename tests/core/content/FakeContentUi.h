#pragma once

#include "core/content/IContentUi.h"

#include <QList>
#include <QStringList>

// Answers the add-on manager's and the world page's questions from queues and records what was
// asked. An empty queue answers No, Cancel, or an empty file name.
class FakeContentUi : public IContentUi
{
public:
    QList<bool> confirms;
    // Each answer: the text typed, or a null string for Cancel.
    QStringList texts;
    QStringList fileNames;
    // "title|text" of every question and "title|prompt|value" of every input box, in order.
    QStringList asked;

    bool Confirm(const QString& title, const QString& text, TDialogKind kind) override
    {
        asked << title + "|" + text + "|" + QString::number(int(kind));
        return !confirms.isEmpty() && confirms.takeFirst();
    }

    bool AskText(const QString& title, const QString& prompt, QString& value) override
    {
        asked << title + "|" + prompt + "|" + value;
        if (texts.isEmpty())
            return false;
        const QString answer = texts.takeFirst();
        if (answer.isNull())
            return false;
        value = answer;
        return true;
    }

    QString OpenFileName(const QString& title, const QString& filter, const QString& suggestedName) override
    {
        asked << "open|" + title + "|" + filter + "|" + suggestedName;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }

    QString SaveFileName(const QString& title, const QString& filter, const QString& suggestedName) override
    {
        asked << "save|" + title + "|" + filter + "|" + suggestedName;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
};
