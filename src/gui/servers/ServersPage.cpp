/*
 * A stacked layout keeps the hint label at all times and at most one server view; SetServerView
 * swaps the view in or out and ShowServerView picks which of the two is current.
 */
#include "gui/servers/ServersPage.h"

#include <QLabel>
#include <QStackedLayout>

ServersPage::ServersPage(QWidget* parent) : Page(tr("Servers"), parent)
{
    setObjectName(QStringLiteral("Page_Servers"));
    m_stack = new QStackedLayout(this);
    m_hint =
        new QLabel(QStringLiteral("No server selected. Select a server from the side bar on the left to begin."), this);
    m_hint->setObjectName(QStringLiteral("NoServerLabel"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #a8a8a8; padding: 40px;"));
    m_stack->addWidget(m_hint);
}

void ServersPage::SetServerView(QWidget* view)
{
    // The old view is only taken out of the layout, not deleted.
    if (m_view)
        m_stack->removeWidget(m_view);
    m_view = view;
    if (m_view)
        m_stack->addWidget(m_view);
}

void ServersPage::ShowServerView(bool show)
{
    // Asking to show the view when none is set shows the hint.
    m_stack->setCurrentWidget(show && m_view ? m_view : static_cast<QWidget*>(m_hint));
}
