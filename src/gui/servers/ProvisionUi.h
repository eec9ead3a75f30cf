#pragma once

#include "core/servers/IProvisionUi.h"

#include <QPointer>
#include <QWidget>

// The boxes and dialogs of provisioning: the program's message box, input box and open-file
// dialog.
class ProvisionUi : public IProvisionUi
{
public:
    // The window the file dialog belongs to.
    void SetParent(QWidget* parent) { m_parent = parent; }

    bool Confirm(const QString& title, const QString& text, TDialogKind kind) override;
    void Inform(const QString& title, const QString& text, TDialogKind kind) override;
    bool AskText(const QString& title, const QString& prompt, QString& value) override;
    QString ChooseFile(const QString& title, const QString& filter) override;

private:
    QPointer<QWidget> m_parent;
};
