#pragma once

#include "gui/toolkit/Page.h"

class QCheckBox;
class QPushButton;
struct UserSettings;

// Page 2: the chat colour and the two chat switches. Each change is stored in the settings at once.
class SettingsPage : public Page
{
    Q_OBJECT

public:
    SettingsPage(UserSettings& settings, QWidget* parent = nullptr);

    // Loads the three controls from the settings.
    void PageShown() override;

private:
    void PickColor();
    void ShowColor();

    UserSettings& m_settings;
    QPushButton* m_colorBox = nullptr;
    QCheckBox* m_backgroundChat = nullptr; // CheckBox2
    QCheckBox* m_chatSounds = nullptr;     // CheckBox3
};
