#pragma once

#include <QString>
#include <QStringList>

// What the update check needs from the user interface. The checker calls these on the thread it runs
// on; an implementation used from a worker thread (the About page's check) must carry each call to
// the user-interface thread and wait for it.
class IUpdateUi
{
public:
    virtual ~IUpdateUi() = default;

    // Error box with one OK button ("Server error"). The program ends after it.
    virtual void ShowServerError(const QString& title, const QString& text) = 0;

    // Information box with one OK button ("New version found"). True only when OK was pressed;
    // closing the box any other way refuses the update.
    virtual bool AskNewVersion(const QString& title, const QString& text) = 0;

    // Warning box ("Canceled" / "Exiting application") shown when the update was refused. The program ends after it.
    virtual void ShowCanceled(const QString& title, const QString& text) = 0;

    // Starts the downloaded installer (UpdateClient::StartInstaller does this). False when it could not be started.
    virtual bool StartInstaller(const QString& path, const QStringList& arguments) = 0;
};
