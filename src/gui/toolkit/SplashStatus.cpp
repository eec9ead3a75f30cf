#include "gui/toolkit/SplashStatus.h"

#include "gui/toolkit/SplashWindow.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<SplashWindow> g_splash;
std::function<void(const QString&)> g_loginStatus;

} // namespace

void SplashStatusSinks::SetSplash(SplashWindow* splash)
{
    g_splash = splash;
}

void SplashStatusSinks::SetLoginStatus(std::function<void(const QString&)> sink)
{
    g_loginStatus = std::move(sink);
}

void SplashStatus(const QString& Text)
{
    if (!g_splash || !g_splash->isVisible())
        return;
    g_splash->SetStatus(Text);
    if (g_loginStatus)
        g_loginStatus(Text);
    // Let the splash paint, and be dragged or closed, between the blocking start-up steps.
    QCoreApplication::processEvents();
}
