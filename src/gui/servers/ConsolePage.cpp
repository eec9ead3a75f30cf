/*
 * Assembles the console tab: a read-only ConsoleView above a CommandBox with Run, plus "Copy logs"
 * and a "Keep logs" check box. Printable keys typed into the view move the focus to the box and
 * are inserted there. Up and Down in the box replace its text from the CommandHistory given
 * through SetHistory. Enter or Run emit runRequested with the box's text, and the page does not
 * clear the box itself.
 */
#include "gui/servers/ConsolePage.h"

#include "core/servers/CommandHistory.h"
#include "gui/servers/CommandBox.h"
#include "gui/servers/ConsoleView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ConsolePage::ConsolePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ConsolePage"));

    m_view = new ConsoleView(this);
    m_box = new CommandBox(this);
    // The box uses the view's monospace font, so a typed command matches the output.
    m_box->setFont(m_view->font());
    m_run = new QPushButton(QStringLiteral("Run"), this);
    m_run->setObjectName(QStringLiteral("ConsoleRunButton"));
    m_run->setAutoDefault(false);
    m_copyLogs = new QPushButton(QStringLiteral("Copy logs"), this);
    m_copyLogs->setObjectName(QStringLiteral("CopyLogsButton"));
    m_keepLogs = new QCheckBox(QStringLiteral("Keep logs after shutdown"), this);
    m_keepLogs->setObjectName(QStringLiteral("KeepLogsCheckBox"));

    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(m_box, 1);
    commandRow->addWidget(m_run);

    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(m_keepLogs);
    optionsRow->addStretch(1);
    optionsRow->addWidget(m_copyLogs);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(commandRow);
    layout->addLayout(optionsRow);

    connect(m_view, &ConsoleView::typed, this, &ConsolePage::OnTyped);
    connect(m_box, &CommandBox::historyUp, this, &ConsolePage::OnHistoryUp);
    connect(m_box, &CommandBox::historyDown, this, &ConsolePage::OnHistoryDown);
    connect(m_box, &QLineEdit::returnPressed, this, [this] { emit runRequested(m_box->text()); });
    connect(m_run, &QPushButton::clicked, this, [this] { emit runRequested(m_box->text()); });
    connect(m_copyLogs, &QPushButton::clicked, this, &ConsolePage::CopyLogs);
    connect(m_keepLogs, &QCheckBox::toggled, this, &ConsolePage::keepLogsToggled);
}

void ConsolePage::ShowText(const TConsoleText& text)
{
    m_view->ShowText(text);
}

void ConsolePage::ClearCommand()
{
    m_box->clear();
}

void ConsolePage::SetKeepLogs(bool keep)
{
    // The signals are blocked so the program's setting is not emitted as keepLogsToggled.
    const QSignalBlocker blocker(m_keepLogs);
    m_keepLogs->setChecked(keep);
}

void ConsolePage::CopyLogs()
{
    QGuiApplication::clipboard()->setText(m_view->toPlainText());
}

void ConsolePage::OnTyped(const QString& text)
{
    // Focus moves first so the keys that follow go straight to the box.
    m_box->setFocus(Qt::OtherFocusReason);
    m_box->insert(text);
}

void ConsolePage::OnHistoryUp()
{
    QString shown;
    // Without a history nothing happens. The box's current text is passed to Up, and the text is
    // replaced only when Up returns true with a line in shown.
    if (m_history && m_history->Up(m_box->text(), shown))
        m_box->setText(shown);
}

void ConsolePage::OnHistoryDown()
{
    QString shown;
    if (m_history && m_history->Down(m_box->text(), shown))
        m_box->setText(shown);
}
