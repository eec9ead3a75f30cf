#pragma once

#include "core/content/IContentUi.h"

#include <QPointer>
#include <QWidget>

// The add-on manager's and the world page's questions, through the program's message box, input
// box and file dialogs (and so their test hooks).
class ContentDialogs : public IContentUi
{
public:
    // The window the file dialogs belong to.
    void SetParent(QWidget* parent) { m_parent = parent; }

    bool Confirm(const QString& title, const QString& text, TDialogKind kind) override;
    bool AskText(const QString& title, const QString& prompt, QString& value) override;
    QString OpenFileName(const QString& title, const QString& filter, const QString& suggestedName) override;
    QString SaveFileName(const QString& title, const QString& filter, const QString& suggestedName) override;

private:
    QPointer<QWidget> m_parent;
};
