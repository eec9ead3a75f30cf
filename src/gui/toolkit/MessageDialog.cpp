#include "gui/toolkit/MessageDialog.h"

#include "gui/toolkit/Icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Messages break their lines with a carriage return, which a label would run into the text around it.
QString withLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A text at least as wide as its longest word (a web address, a path) keeps that word on one line;
// only a word wider than the widest box is broken.
int widestWord(const QString& text, const QFontMetrics& metrics)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int widest = 0;
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts))
        widest = qMax(widest, metrics.horizontalAdvance(word) + 2);
    return widest;
}

} // namespace

MessageDialog::MessageDialog(const QString& title, const QString& text, TDialogKind kind, TDialogButtons buttons,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumWidth(380);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // A thin strip in the kind's colour tells the kind at a glance.
    auto* strip = new QFrame(this);
    strip->setFixedHeight(4);
    strip->setStyleSheet(QStringLiteral("background: %1;").arg(Icons::DialogColor(kind).name()));
    outer->addWidget(strip);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(20, 18, 24, 12);
    body->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("MessageIcon"));
    icon->setPixmap(Icons::DialogIcon(kind, 40));
    icon->setAlignment(Qt::AlignTop);
    body->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("MessageTitle"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.15);
    heading->setFont(headingFont);
    texts->addWidget(heading);
    const QString shown = withLineBreaks(text);
    auto* label = new QLabel(shown, this);
    label->setObjectName(QStringLiteral("MessageText"));
    // The texts are the program's own and may carry names typed by users: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(qBound(280, widestWord(shown, label->fontMetrics()), 520));
    label->setMaximumWidth(520);
    texts->addWidget(label);
    texts->addStretch();
    body->addLayout(texts, 1);
    outer->addLayout(body, 1);

    auto* bar = new QFrame(this);
    bar->setStyleSheet(QStringLiteral("QFrame { background: #1b1b1b; }"));
    m_buttons = new QHBoxLayout(bar);
    m_buttons->setContentsMargins(20, 12, 20, 12);
    m_buttons->addStretch();
    switch (buttons) {
    case TDialogButtons::Ok:
        addButton(tr("OK"), QStringLiteral("OkButton"), mrOk, true);
        break;
    case TDialogButtons::YesNo:
        addButton(tr("Yes"), QStringLiteral("YesButton"), mrYes, true);
        addButton(tr("No"), QStringLiteral("NoButton"), mrNo, false);
        break;
    case TDialogButtons::YesNoCancel:
        addButton(tr("Yes"), QStringLiteral("YesButton"), mrYes, true);
        addButton(tr("No"), QStringLiteral("NoButton"), mrNo, false);
        addButton(tr("Cancel"), QStringLiteral("CancelButton"), mrCancel, false);
        break;
    }
    outer->addWidget(bar);
}

void MessageDialog::addButton(const QString& caption, const QString& name, TModalResult result, bool accent)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setMinimumWidth(88);
    if (accent) {
        button->setProperty("accent", true);
        button->setDefault(true);
        button->setFocus();
    }
    connect(button, &QPushButton::clicked, this, [this, result] {
        m_result = result;
        accept();
    });
    m_buttons->addWidget(button);
}
