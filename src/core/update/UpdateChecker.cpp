/*
 * Runs the update check's decisions on top of UpdateClient. The parameterless CheckForUpdates asks
 * the service and hands the query to the second overload, which compares versions, asks the user
 * through IUpdateUi, then downloads and starts the installer. Each call clears m_lastError and may
 * set it again, and a successful query replaces m_serverVersion, so ServerVersion and LastError
 * describe the latest call. Next becomes EndProgram only when the query failed, the user refused,
 * or the installer was started; every other path goes on with the version in use.
 */
#include "core/update/UpdateChecker.h"

#include "core/platform/LocalWait.h"

#include <QJsonValue>
#include <QTimer>

UpdateChecker::UpdateChecker(IUpdateUi& ui, Options options) : m_ui(ui), m_options(std::move(options)) {}

TUpdateCheck UpdateChecker::CheckForUpdates()
{
    // Takes the service address, CA file, timeout and app ID from the options and blocks until the
    // reply arrives or fails.
    return CheckForUpdates(
        UpdateClient::QueryServerVersion(m_options.appId, m_options.serviceUrl, m_options.caFile, m_options.timeoutMs));
}

TUpdateCheck UpdateChecker::CheckForUpdates(const UpdateClient::TVersionQuery& query)
{
    TUpdateCheck check;
    // Cleared first so an error from an earlier call never outlives a check that succeeds.
    m_lastError.clear();

    if (!query.Ok) {
        m_lastError = query.Error;
        m_ui.ShowServerError(QStringLiteral("Server error"),
                             QStringLiteral("The app cannot connect to the update server, so It will now shutdown. "
                                            "Please contact the administrator"));
        check.Next = TUpdateNext::EndProgram;
        return check;
    }
    m_serverVersion = query.Version;
    check.Newer = m_serverVersion.IsNewerThan(m_options.ownVersion);
    if (!check.Newer)
        return check;

    const QJsonValue updateUrl = m_serverVersion.Reply.value(QLatin1String("updateurl"));
    // Newer but with no string "updateurl": Newer stays true while Next stays GoOn, and no
    // question is asked.
    if (!updateUrl.isString())
        return check;

    const QString text = QStringLiteral("The server confirms that a new version has been released. Version \"%1\". "
                                        "We will now download this version from \r%2")
                             .arg(m_serverVersion.VersionToText(3), m_options.productPageUrl);
    if (!m_ui.AskNewVersion(QStringLiteral("New version found"), text)) {
        m_ui.ShowCanceled(QStringLiteral("Canceled"), QStringLiteral("Exiting application"));
        check.Next = TUpdateNext::EndProgram;
        return check;
    }

    // A failed download or an installer that will not start is not reported: the version in use goes on.
    const UpdateClient::TDownload download = UpdateClient::DownloadUpdate(
        QUrl(updateUrl.toString()), m_options.installerPath, m_options.caFile, m_options.timeoutMs);
    if (!download.Ok) {
        m_lastError = download.Error;
        return check;
    }
    if (!m_ui.StartInstaller(m_options.installerPath, {QStringLiteral("-ad")})) {
        m_lastError = QStringLiteral("The installer could not be started");
        return check;
    }
    // A launchWaitMs of 0 or less ends the program right after the start; otherwise the
    // single-shot timer calls Finish after launchWaitMs, which ends the Wait.
    if (m_options.launchWaitMs > 0) {
        LocalWait wait;
        QTimer pause;
        pause.setSingleShot(true);
        QObject::connect(&pause, &QTimer::timeout, &pause, [&wait] { wait.Finish(); });
        pause.start(m_options.launchWaitMs);
        wait.Wait();
    }
    check.Next = TUpdateNext::EndProgram;
    return check;
}
