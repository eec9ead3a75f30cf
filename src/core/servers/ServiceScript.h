#pragma once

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

    // Fills the template: the first "%S" becomes id, the second folder, "%%" a single "%". Any other
    // "%" (a third "%S" included) is an error: false, and out is left alone.
    static bool FillTemplate(const QString& pattern, const QString& id, const QString& folder, QString& out);

    // Runs the server's service script; true when it exits with status 0.
    bool StartServer(const QString& id);

    // Copies the template to the server's script, fills in the ID and folder and keeps the
    // template's permission bits. On failure LastError() says why; a template that cannot be
    // filled leaves the copy as the template is.
    bool CreateServiceScript(const QString& id, const QString& folder);

    QString LastError() const { return m_lastError; }

private:
    ICommandRunner& m_runner;
    RemoteFiles& m_files;
    QString m_lastError;
};
