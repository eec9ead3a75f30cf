#pragma once

#include "gui/toolkit/MessageBox.h"

#include <QDialog>

class QHBoxLayout;

// The window of the program's message box: the kind's icon and colour, the text, and the buttons.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    MessageDialog(const QString& title, const QString& text, TDialogKind kind, TDialogButtons buttons,
                  QWidget* parent = nullptr);

    TModalResult Result() const { return m_result; }

private:
    void addButton(const QString& caption, const QString& name, TModalResult result, bool accent);

    TModalResult m_result = mrNone;
    QHBoxLayout* m_buttons = nullptr;
};
