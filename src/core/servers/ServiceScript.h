#pragma once

#include "core/servers/TServer.h"

#include <QString>

class ICommandRunner;
class RemoteFiles;

// The service script of a server, ~/Servers/Services/<ID>.sh: made from the host's template and run
// to start the server in a tmux session named by its ID.
class ServiceScript
{
public:
    static constexpr const char* TemplatePath = "~/Servers/Data/Templates/template.sh";

    ServiceScript(ICommandRunner& runner, RemoteFiles& files);

    static QString ScriptPath(const QString& id);

    // Fills the template: the first "%S" becomes id, the second folder, "%%" a single "%", each
    // value written so that the shell reads it as that text and never as code, whatever the
    // template's quoting (ScriptTemplate). Any other "%" (a third "%S" included) is an error: false,
    // and out is left alone.
    static bool FillTemplate(const QString& pattern, const QString& id, const QString& folder, QString& out);

    // Why a server with this ID and folder may not have its script made or run (the rules of
    // InfoConf::CheckID and CheckFolder); empty when it may.
    static QString CheckValues(const QString& id, const QString& folder);
    // The same for a server of the list, as the message that tells the user what to correct.
    static QString CheckServer(const TServer& server);

    // Runs the server's service script; true when it exits with status 0. An ID that breaks the
    // rules is refused without running anything.
    bool StartServer(const QString& id);

    // Copies the template to the server's script, fills in the ID and folder and keeps the
    // template's permission bits. On failure LastError() says why; a template that cannot be
    // filled leaves the copy as the template is. Values that break the rules are refused before
    // anything is copied.
    bool CreateServiceScript(const QString& id, const QString& folder);

    QString LastError() const { return m_lastError; }

private:
    ICommandRunner& m_runner;
    RemoteFiles& m_files;
    QString m_lastError;
};
