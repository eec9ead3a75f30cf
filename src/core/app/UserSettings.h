#pragma once

#include <QString>

// The local preferences and the main window's placement, kept in "config.ini" in the app-data
// folder. Every key, its section and its default are in one table in UserSettings.cpp.
struct UserSettings
{
    static constexpr const char* FileName = "config.ini";

    // Window state as stored: 0 normal, 1 minimized, 2 maximized.
    enum WindowState
    {
        StateNormal = 0,
        StateMinimized = 1,
        StateMaximized = 2
    };

    static constexpr int DefaultSidebarWidth = 305;
    static constexpr int MinSidebarWidth = 100;
    static constexpr int MaxSidebarWidth = 600;
    // Red in the lowest byte, then green, then blue: red 0, green 191, blue 255.
    static constexpr int DefaultChatColor = 16760576;

    // "Positions": the normal (not maximized) bounds of the main window and its state.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int State = StateNormal;
    // "Settings"
    int SidebarWidth = DefaultSidebarWidth;
    bool FriendlyConfig = true;
    bool KeepLogs = false;
    int ChatColor = DefaultChatColor;
    bool AutoUpdateChat = true;
    bool ChatSounds = true;

    // Reads the file at path over the current values: a missing key, or one that is not a number,
    // keeps its current value. False when the file does not exist (nothing is changed then).
    bool Load(const QString& path);
    // Writes every key, State first, then the bounds, then the preferences. False on a write error.
    bool Save(const QString& path) const;

    static QString DefaultPath();
};
