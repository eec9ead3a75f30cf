/*
 * Asks the user for one line of text in a modal dialog built fresh on each call, or answers from a
 * test queue instead. Each call is first recorded with its title, prompt, starting value and
 * options. A queued answer, or test mode, then skips the dialog and takes the next answer, or
 * Cancel if none is left. Options can mask the text behind a Show/Hide toggle, accept digits only,
 * or remove Cancel so that only OK closes the box. value changes only when the user accepts.
 */
#include "gui/toolkit/InputBox.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

QList<std::optional<QString>> g_answers; // an empty optional is Cancel
QList<InputBox::Asked> g_history;
bool g_testMode = false;

} // namespace

bool InputBox::Ask(const QString& title, const QString& prompt, QString& value, const TInputOptions& options)
{
    // The call is recorded before it is answered, so the history keeps the starting value, not the
    // answer.
    g_history.append({title, prompt, value, options});
    if (!g_answers.isEmpty() || g_testMode) {
        // In test mode an empty queue acts as Cancel and leaves value untouched.
        const std::optional<QString> answer = g_answers.isEmpty() ? std::nullopt : g_answers.takeFirst();
        if (!answer)
            return false;
        value = *answer;
        return true;
    }

    // The active window becomes the parent, so the box is modal to the window in front, if there
    // is one.
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(title);
    dialog.setMinimumWidth(380);
    if (options.HideCancel)
        dialog.setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    auto* label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("InputPrompt"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* edit = new QLineEdit(value, &dialog);
    edit->setObjectName(QStringLiteral("InputText"));
    if (options.Masked)
        edit->setEchoMode(QLineEdit::Password);
    if (options.DigitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // The starting text is preselected, so typing replaces it.
    edit->selectAll();
    if (options.Masked) {
        // The person typing may look at what was typed: a password set for someone else is easy to
        // get wrong unseen.
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(edit, 1);
        auto* reveal = new QToolButton(&dialog);
        reveal->setObjectName(QStringLiteral("RevealButton"));
        reveal->setText(QObject::tr("Show"));
        reveal->setCheckable(true);
        // NoFocus keeps keyboard focus in the edit while the button is toggled.
        reveal->setFocusPolicy(Qt::NoFocus);
        QObject::connect(reveal, &QToolButton::toggled, edit, [edit, reveal](bool shown) {
            edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
            reveal->setText(shown ? QObject::tr("Hide") : QObject::tr("Show"));
        });
        row->addWidget(reveal);
        layout->addLayout(row);
    } else {
        layout->addWidget(edit);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QObject::tr("OK"), &dialog);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setProperty("accent", true);
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    buttons->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (!options.HideCancel) {
        auto* cancel = new QPushButton(QObject::tr("Cancel"), &dialog);
        cancel->setObjectName(QStringLiteral("CancelButton"));
        buttons->addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // Without Cancel the box has no other way out than OK: Escape and the close button do nothing.
    bool accepted = false;
    do {
        // When Cancel is hidden, a rejection from Escape or a close request just opens the dialog
        // again; only OK ends the loop.
        accepted = dialog.exec() == QDialog::Accepted;
    } while (!accepted && options.HideCancel);
    if (accepted)
        value = edit->text();
    return accepted;
}

void InputBox::setNextText(const QString& text)
{
    g_answers.append(text);
}

void InputBox::setNextCancel()
{
    g_answers.append(std::nullopt);
}

void InputBox::setTestMode(bool on)
{
    g_testMode = on;
}

const QList<InputBox::Asked>& InputBox::history()
{
    return g_history;
}

void InputBox::clearHistory()
{
    g_history.clear();
    // Both the record and any unused answers are dropped, but test mode stays as it was.
    g_answers.clear();
}
