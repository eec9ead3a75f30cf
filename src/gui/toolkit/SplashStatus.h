#pragma once

#include <QString>

#include <functional>

class SplashWindow;

// The start-up status line. While the splash window is visible, SplashStatus shows its text there
// (and in the login window's status line when that is open) and lets the windows paint; otherwise
// it does nothing. Core code that reports progress takes SplashStatus as a std::function.
void SplashStatus(const QString& Text);

class SplashStatusSinks
{
public:
    static void SetSplash(SplashWindow* splash);
    // The login window's status line; cleared with an empty function.
    static void SetLoginStatus(std::function<void(const QString&)> sink);
};
