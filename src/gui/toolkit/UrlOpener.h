#pragma once

#include <QList>
#include <QUrl>

// Opens web and mail addresses with the desktop's own handler (browser, mail program). Tests switch
// it to test mode: addresses are then only recorded, so no browser starts.
class UrlOpener
{
public:
    // False when the desktop could not open the address.
    static bool Open(const QUrl& url);

    // Test hooks.
    static void setTestMode(bool on);
    static const QList<QUrl>& opened();
    static void clearOpened();
};
