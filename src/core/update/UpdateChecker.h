#pragma once

#include "core/update/IUpdateUi.h"
#include "core/update/TAppVersion.h"
#include "core/update/UpdateClient.h"

#include <QString>
#include <QUrl>

// What start-up (or the About page) must do after a check.
enum class TUpdateNext
{
    GoOn,      // carry on with the version in use
    EndProgram // the service could not be asked, the update was refused, or the installer was started
};

struct TUpdateCheck
{
    TUpdateNext Next = TUpdateNext::GoOn;
    bool Newer = false; // the service reported a newer version
};

// Where and how to check; the defaults come from the build configuration, tests point them elsewhere.
struct UpdateCheckOptions
{
    // A build without a service address (what building from source gives) has no update check at all.
    bool ServiceConfigured() const { return !serviceUrl.isEmpty(); }

    QString appId = UpdateClient::AppId;
    QUrl serviceUrl = UpdateClient::DefaultServiceUrl();
    QString caFile = UpdateClient::DefaultCaFile();
    QString productPageUrl = QString::fromUtf8(BuildConfig::ProductPageUrl);
    QString installerPath = UpdateClient::InstallerPath();
    TAppVersion ownVersion = TAppVersion::ProgramVersion();
    int timeoutMs = UpdateClient::DefaultTimeoutMs;
    int launchWaitMs = 500; // lets the installer get going before this program ends
};

// The update check run at every start and from the About page: asks the service for the current
// version and, when it is newer and comes with a download address, offers it, downloads the
// installer and starts it. The user is reached only through IUpdateUi.
class UpdateChecker
{
public:
    using Options = UpdateCheckOptions;

    explicit UpdateChecker(IUpdateUi& ui, Options options = Options());

    // The whole check. Blocking; see IUpdateUi for running it on a worker thread.
    TUpdateCheck CheckForUpdates();

    // The check after the service has been asked: the boxes, the download and the installer. Lets a
    // caller ask the service on a worker thread and do the rest on the user-interface thread.
    TUpdateCheck CheckForUpdates(const UpdateClient::TVersionQuery& query);

    // The version the service reported last (0.0.0.0 before the first successful check).
    TAppVersion ServerVersion() const { return m_serverVersion; }
    TAppVersion OwnVersion() const { return m_options.ownVersion; }

    // Why the last check could not ask the service, or why the download failed; empty otherwise.
    QString LastError() const { return m_lastError; }

private:
    IUpdateUi& m_ui;
    Options m_options;
    TAppVersion m_serverVersion;
    QString m_lastError;
};
