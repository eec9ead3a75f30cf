/*
 * Records each address in a shared list, then opens it unless test mode is on.
 */
#include "gui/toolkit/UrlOpener.h"

#include <QDesktopServices>

namespace {

bool g_testMode = false;
QList<QUrl> g_opened;

} // namespace

bool UrlOpener::Open(const QUrl& url)
{
    // Recorded first, so opened() includes addresses the desktop failed to open.
    g_opened.append(url);
    if (g_testMode)
        return true;
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setTestMode(bool on)
{
    g_testMode = on;
}

const QList<QUrl>& UrlOpener::opened()
{
    return g_opened;
}

void UrlOpener::clearOpened()
{
    g_opened.clear();
}
