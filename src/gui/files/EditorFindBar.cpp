/*
 * A find bar made of a text field, previous and next arrow buttons, a status label and a close
 * button. Every way of searching (the arrows, Enter, Shift+Enter) emits findRequested with the
 * field's text and a backward flag, and the owner answers by calling SetFound. The close button
 * and Escape both hide the bar and emit closed.
 */
#include "gui/files/EditorFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

EditorFindBar::EditorFindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FindBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(6);
    auto* caption = new QLabel(QStringLiteral("Find:"), this);
    layout->addWidget(caption);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("FindText"));
    m_field->setClearButtonEnabled(true);
    // Lets eventFilter see the field's key presses first, so Enter and Escape are taken before the
    // line edit acts on them.
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 1);
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("FindPrevious"));
    m_previous->setArrowType(Qt::UpArrow);
    m_previous->setToolTip(QStringLiteral("Find previous (Shift+Enter)"));
    layout->addWidget(m_previous);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("FindNext"));
    m_next->setArrowType(Qt::DownArrow);
    m_next->setToolTip(QStringLiteral("Find next (Enter)"));
    layout->addWidget(m_next);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    // Keeps room for "Not found", so the field does not resize each time that text appears or
    // clears.
    m_status->setMinimumWidth(70);
    layout->addWidget(m_status);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("FindClose"));
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close (Esc)"));
    layout->addWidget(m_close);

    connect(m_next, &QToolButton::clicked, this, [this] { emit findRequested(m_field->text(), false); });
    connect(m_previous, &QToolButton::clicked, this, [this] { emit findRequested(m_field->text(), true); });
    connect(m_close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    // textEdited fires for typing but not for setText, so only the user's own edits clear the red
    // "Not found" state.
    connect(m_field, &QLineEdit::textEdited, this, [this] { SetFound(true); });
}

void EditorFindBar::Open(const QString& text)
{
    // An empty text keeps the last search in the field.
    if (!text.isEmpty())
        m_field->setText(text);
    SetFound(true);
    show();
    m_field->setFocus();
    m_field->selectAll();
}

void EditorFindBar::SetFound(bool found)
{
    m_status->setText(found ? QString() : QStringLiteral("Not found"));
    m_field->setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { border: 1px solid #D9534F; }"));
}

bool EditorFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift held gives a backward search; returning true keeps the key from reaching the
            // line edit.
            emit findRequested(m_field->text(), key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hide();
            emit closed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
