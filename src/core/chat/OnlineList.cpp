/*
 * Reads and edits the comma-separated online list on the host. Parse and Rebuild convert between
 * the file's text and its names, and WithName and WithoutName are pure edits built on them. change
 * hands such an edit to SharedTextFile::Update, with UpdateTries as its limit of tries. Every
 * rewrite passes through Rebuild, so empty items disappear from the file on the next change.
 */
#include "core/chat/OnlineList.h"

#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/SharedTextFile.h"
#include "core/remotefs/ShellQuote.h"
#include "core/transport/ICommandRunner.h"

QStringList OnlineList::Parse(const QString& text)
{
    QString names = text;
    names.remove(QLatin1Char('\r'));
    names.remove(QLatin1Char('\n'));
    // Empty items stay: "a,b,\r\n" gives ["a", "b", ""], and empty text gives one empty item.
    return names.split(QLatin1Char(','));
}

QString OnlineList::Decode(const QByteArray& bytes)
{
    return SharedTextFile::Decode(bytes).Text;
}

QString OnlineList::Rebuild(const QStringList& names)
{
    QString text;
    for (const QString& name : names) {
        if (!name.isEmpty())
            text += name + QLatin1Char(',');
    }
    return text;
}

QString OnlineList::WithName(const QString& text, const QString& name)
{
    QStringList names = Parse(text);
    // The match is exact and case-sensitive; a new name goes to the end.
    if (!names.contains(name))
        names.append(name);
    return Rebuild(names);
}

QString OnlineList::WithoutName(const QString& text, const QString& name)
{
    QStringList names = Parse(text);
    // Only the first copy is removed, so a name listed twice stays once.
    names.removeOne(name);
    return Rebuild(names);
}

QString OnlineList::ReadSnippet()
{
    const QString file = QuotePath(QString::fromLatin1(FilePath));
    // The existence test makes a missing file print nothing and succeed, so it reads as an empty
    // list.
    return "if [ -f " + file + " ]; then cat -- " + file + "; fi";
}

Result<QStringList> OnlineList::LoadOnlineList(ICommandRunner& runner)
{
    const TCommandResult result = runner.Run(ReadSnippet(), false);
    if (!result.ok())
        return Result<QStringList>::Failure(result.ErrorText(), QStringLiteral("Could not read the online list"));
    return Parse(Decode(result.StdOut));
}

Result<> OnlineList::change(RemoteFiles& files, const std::function<QString(const QString&)>& edit)
{
    SharedTextFile shared(files);
    // Everyone who signs in or off at the same moment writes this file: more tries than for files
    // that only people editing by hand change.
    return shared.Update(
        QString::fromLatin1(FilePath),
        [&](const TTextFile& current) -> Result<QString> {
            const QString text = edit(current.Text);
            // Nothing to write: a rewrite with the same bytes would only cost a command.
            if (text == current.Text && (current.Exists || text.isEmpty()))
                return Result<QString>::Ignored();
            return text;
        },
        UpdateTries);
}

Result<> OnlineList::AddOnline(RemoteFiles& files, const QString& name)
{
    if (name.isEmpty())
        return Result<>::Ignored();
    // Such a name would split into other names on the next Parse.
    if (name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
        return Result<>::Failure(QStringLiteral("The name \"%1\" cannot be put on the online list.").arg(name));
    return change(files, [&](const QString& text) { return WithName(text, name); });
}

Result<> OnlineList::RemoveOnline(RemoteFiles& files, const QString& name)
{
    return change(files, [&](const QString& text) { return WithoutName(text, name); });
}
