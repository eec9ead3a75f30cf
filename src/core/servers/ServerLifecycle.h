#pragma once

#include "core/platform/Result.h"
#include "core/servers/PollWait.h"
#include "core/servers/ServiceScript.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

enum class AccessGuard;
class ConsoleController;
class ICommandRunner;
class ILifecycleUi;
class RemoteFiles;
class ServerRegistry;
class TAccess;

// Start, Stop, Restart and Terminate of the server open in the server view, with their permission
// checks. A stop or restart marks the server (StoppingIDs, RestartingIDs) and then watches the
// session list, at once and then once a second, until the session is gone (and, for a restart, back
// again). Every action has the state polled at once, in the background.
class ServerLifecycle : public QObject
{
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 1000;
    static constexpr int StopRounds = 15;
    static constexpr int StartRounds = 5;

    static constexpr const char* StartFailedTitle = "Could not start server";
    static constexpr const char* StartFailedText = "There was an error starting the server";
    static constexpr const char* TerminateTitle = "Are you sure?";
    static constexpr const char* TerminateText =
        "Are you sure you wish to terminate this server? Data could be corrupted";

    ServerLifecycle(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry, ConsoleController& console,
                    const TAccess& access, ILifecycleUi& ui, QObject* parent = nullptr);
    ~ServerLifecycle() override;

    ServiceScript& Scripts() { return m_scripts; }
    bool StartServer(const QString& id) { return m_scripts.StartServer(id); }
    bool CreateServiceScript(const QString& id, const QString& folder)
    {
        return m_scripts.CreateServiceScript(id, folder);
    }

    Result<> Start();
    Result<> Stop();
    Result<> Restart();
    Result<> Terminate();

    // True while a stop or restart of the server still watches its session.
    bool IsWaiting(const QString& id) const;
    // Tests shorten the pause between polls.
    void SetPollInterval(int ms) { m_pollIntervalMs = ms; }

signals:
    // A stop's or restart's watch has ended and its mark is gone.
    void waitFinished(const QString& id);

private:
    enum class WaitKind
    {
        Stop,
        Restart
    };
    struct Wait
    {
        QString ID;
        WaitKind Kind;
        bool UntilRunning; // a restart's second half: waiting for the session to come back
        QPointer<PollWait> Poll;
    };

    bool SelectedID(QString& id) const;
    QString Refusal(AccessGuard guard) const;
    // Whether the host's session list (as last read) holds a session of exactly this name.
    bool SessionRunning(const QString& id) const;
    void BeginWait(const QString& id, WaitKind kind, bool untilRunning);
    void WaitEnded(PollWait* poll, PollWait::Outcome outcome);
    void EndWait(const QString& id, WaitKind kind);

    ICommandRunner& m_runner;
    ServerRegistry& m_registry;
    ConsoleController& m_console;
    const TAccess& m_access;
    ILifecycleUi& m_ui;
    ServiceScript m_scripts;
    QList<Wait> m_waits;
    int m_pollIntervalMs = PollIntervalMs;
};
