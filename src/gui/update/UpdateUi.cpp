/*
 * Shows the update check's boxes with the program's message box and starts the installer through a
 * replaceable launcher. g_launcher is shared by every UpdateUi instance.
 */
#include "gui/update/UpdateUi.h"

#include "core/update/UpdateClient.h"
#include "gui/toolkit/MessageBox.h"

namespace {

// A launcher set by a test stays in effect for every later UpdateUi until an empty function is
// set.
UpdateUi::Launcher g_launcher;

} // namespace

void UpdateUi::ShowServerError(const QString& title, const QString& text)
{
    ShowDialog(title, text, TDialogKind::Error, TDialogButtons::Ok);
}

bool UpdateUi::AskNewVersion(const QString& title, const QString& text)
{
    // Only OK itself accepts the update: closing the box refuses it.
    return MessageBox::ShowExplicit(title, text, TDialogKind::Information, TDialogButtons::Ok) == mrOk;
}

void UpdateUi::ShowCanceled(const QString& title, const QString& text)
{
    ShowDialog(title, text, TDialogKind::Warning, TDialogButtons::Ok);
}

bool UpdateUi::StartInstaller(const QString& path, const QStringList& arguments)
{
    // An empty std::function tests false, so UpdateClient's own start runs then.
    if (g_launcher)
        return g_launcher(path, arguments);
    return UpdateClient::StartInstaller(path, arguments);
}

void UpdateUi::setLauncher(Launcher launcher)
{
    g_launcher = std::move(launcher);
}
