#include "core/servers/ServiceScript.h"

#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "core/transport/ICommandRunner.h"

ServiceScript::ServiceScript(ICommandRunner& runner, RemoteFiles& files) : m_runner(runner), m_files(files) {}

QString ServiceScript::ScriptPath(const QString& id)
{
    return "~/Servers/Services/" + id + ".sh";
}

bool ServiceScript::FillTemplate(const QString& pattern, const QString& id, const QString& folder, QString& out)
{
    const QString values[] = {id, folder};
    int used = 0;
    QString result;
    result.reserve(pattern.size() + id.size() + folder.size());
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        if (i + 1 >= pattern.size())
            return false;
        const QChar directive = pattern.at(++i);
        if (directive == QLatin1Char('%')) {
            result += QLatin1Char('%');
        } else if (directive == QLatin1Char('S') || directive == QLatin1Char('s')) {
            if (used >= 2)
                return false;
            result += values[used++];
        } else {
            return false;
        }
    }
    out = result;
    return true;
}

bool ServiceScript::StartServer(const QString& id)
{
    QString data;
    return m_runner.RunCommand(QuotePath(ScriptPath(id)), data, true, false);
}

bool ServiceScript::CreateServiceScript(const QString& id, const QString& folder)
{
    m_lastError.clear();
    const QString path = ScriptPath(id);
    const QString templatePath = QString::fromLatin1(TemplatePath);
    QString data;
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
