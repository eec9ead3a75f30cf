/*
 * Builds and runs a server's service script on the host through two collaborators: ICommandRunner
 * for shell commands (cp, chmod and the script itself) and RemoteFiles for reading and writing the
 * script's text. CreateServiceScript runs its steps in a fixed order: check the values, copy the
 * template, read the copy, fill it, write it back and restore the permission bits. It stops at the
 * first failure and leaves the reason in m_lastError. Both StartServer and CreateServiceScript
 * check their values with InfoConf before any command is sent, so a rejected ID or folder never
 * reaches the shell.
 */
#include "core/servers/ServiceScript.h"

#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "core/servers/InfoConf.h"
#include "core/servers/ScriptTemplate.h"
#include "core/transport/ICommandRunner.h"

ServiceScript::ServiceScript(ICommandRunner& runner, RemoteFiles& files) : m_runner(runner), m_files(files) {}

QString ServiceScript::ScriptPath(const QString& id)
{
    // The ID is joined into the path as it is; every caller here passes the result through
    // QuotePath before it goes into a command.
    return "~/Servers/Services/" + id + ".sh";
}

bool ServiceScript::FillTemplate(const QString& pattern, const QString& id, const QString& folder, QString& out)
{
    return ScriptTemplate::Fill(pattern, {id, folder}, out);
}

QString ServiceScript::CheckValues(const QString& id, const QString& folder)
{
    const QString error = InfoConf::CheckID(id);
    // The folder is checked only when the ID passes, so the message names one problem at a time.
    return error.isEmpty() ? InfoConf::CheckFolder(folder) : error;
}

QString ServiceScript::CheckServer(const TServer& server)
{
    const QString error = CheckValues(server.UXID, server.Folder);
    if (error.isEmpty())
        return QString();
    return QStringLiteral("The server list holds a value for \"%1\" that cannot be used safely: %2 "
                          "Correct its line in ~/Servers/Data/info.conf first.")
        .arg(server.Name, error);
}

bool ServiceScript::StartServer(const QString& id)
{
    // m_lastError is overwritten on each call, so a call that gets past the check starts with it
    // empty.
    m_lastError = InfoConf::CheckID(id);
    if (!m_lastError.isEmpty())
        return false;
    QString data;
    return m_runner.RunCommand(QuotePath(ScriptPath(id)), data, true, false);
}

bool ServiceScript::CreateServiceScript(const QString& id, const QString& folder)
{
    m_lastError = CheckValues(id, folder);
    if (!m_lastError.isEmpty())
        return false;
    const QString path = ScriptPath(id);
    const QString templatePath = QString::fromLatin1(TemplatePath);
    QString data;
    // When a command fails, its output in data becomes the error text; the same buffer is reused
    // for chmod below.
    if (!m_runner.RunCommand("cp " + QuotePath(templatePath) + " " + QuotePath(path), data, true, false)) {
        m_lastError = data;
        return false;
    }

    // A script is never empty: an empty text means the read failed, and writing it back would
    // leave a script that starts nothing.
    const QString pattern = m_files.LoadFileText(path);
    if (pattern.isEmpty()) {
        m_lastError = m_files.LastError().isEmpty() ? QString("Could not read %1").arg(path) : m_files.LastError();
        return false;
    }
    QString script;
    if (!FillTemplate(pattern, id, folder, script)) {
        m_lastError = QString("The service script template %1 holds a \"%\" other than %S and %%").arg(templatePath);
        return false;
    }
    if (!m_files.WriteFileText(path, script)) {
        m_lastError = m_files.LastError();
        return false;
    }
    // The file is replaced as a whole, which can drop the execute bits of the copy.
    if (!m_runner.RunCommand("chmod --reference " + QuotePath(templatePath) + " " + QuotePath(path), data, true,
                             false)) {
        m_lastError = data;
        return false;
    }
    return true;
}
