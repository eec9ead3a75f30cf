#include "gui/toolkit/WaitWindowController.h"

#include "core/transport/CommandRunner.h"
#include "gui/toolkit/WaitWindow.h"

#include <QDateTime>
#include <QWidget>
#include <QWindow>

WaitWindowController::WaitWindowController(TCommandRunner* runner, WaitWindow* window, QWidget* mainWindow,
                                           QObject* parent)
    : QObject(parent), m_runner(runner), m_window(window), m_mainWindow(mainWindow)
{
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(ShowDelayMs);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(HideDelayMs);
    connect(&m_showTimer, &QTimer::timeout, this, &WaitWindowController::ShowWindow);
    connect(&m_hideTimer, &QTimer::timeout, this, &WaitWindowController::HideWindow);
    connect(runner, &TCommandRunner::commandStarted, this, &WaitWindowController::OnCommandStarted);
    connect(runner, &TCommandRunner::commandFinished, this, &WaitWindowController::OnCommandFinished);
}

void WaitWindowController::OnCommandStarted(bool silent)
{
    if (!m_window || !m_mainWindow || silent)
        return;
    if (m_window->isVisible()) {
        // The next command of a series while the window is still up: keep it up and counting
        // instead of letting it flicker away and back.
        if (m_hideTimer.isActive()) {
            m_hideTimer.stop();
            m_watching = true;
        }
        return;
    }
    if ((m_transferVisible && m_transferVisible()) || !m_mainWindow->isVisible())
        return;
    m_window->SetRequestStartTime(QDateTime::currentDateTime());
    m_watching = true;
    m_showTimer.start();
}

void WaitWindowController::OnCommandFinished()
{
    if (!m_watching)
        return;
    m_watching = false;
    m_showTimer.stop();
    if (m_window && m_window->isVisible())
        m_hideTimer.start();
}

void WaitWindowController::ShowWindow()
{
    if (!m_watching || !m_runner->CommandBusy() || !m_window || !m_mainWindow)
        return;
    m_window->CentreOn(m_mainWindow);
    // Kept in front of the main window without being its child, which would disable it too.
    m_window->winId();
    if (QWindow* handle = m_window->windowHandle())
        handle->setTransientParent(m_mainWindow->window()->windowHandle());
    m_window->show();
    m_window->raise();
    if (m_mainWindow->isEnabled()) {
        m_mainWindow->setEnabled(false);
        m_disabledMain = true;
    }
}

void WaitWindowController::HideWindow()
{
    // Whatever happened to the wait window meanwhile, the main window comes back.
    if (m_disabledMain && m_mainWindow)
        m_mainWindow->setEnabled(true);
    m_disabledMain = false;
    if (m_window)
        m_window->hide();
}
