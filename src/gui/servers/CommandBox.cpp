/*
 * A one-line command entry that turns Up and Down key presses into history signals instead of
 * moving the cursor; every other key is edited as usual.
 */
#include "gui/servers/CommandBox.h"

#include <QKeyEvent>

CommandBox::CommandBox(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("ConsoleCommandBox"));
    setPlaceholderText(QStringLiteral("Type a command here then press Enter"));
}

void CommandBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up) {
        emit historyUp();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        emit historyDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
