#pragma once

#include "core/update/IUpdateUi.h"

#include <functional>

// The update check's boxes, shown with the program's message box. Used on the user-interface thread
// only: the About page asks the service on a worker thread and runs the rest of the check here.
class UpdateUi : public IUpdateUi
{
public:
    using Launcher = std::function<bool(const QString& path, const QStringList& arguments)>;

    void ShowServerError(const QString& title, const QString& text) override;
    bool AskNewVersion(const QString& title, const QString& text) override;
    void ShowCanceled(const QString& title, const QString& text) override;
    bool StartInstaller(const QString& path, const QStringList& arguments) override;

    // Test hook: what starts the installer instead of UpdateClient::StartInstaller, so that a test
    // never runs what it downloaded. An empty function puts the real one back.
    static void setLauncher(Launcher launcher);
};
