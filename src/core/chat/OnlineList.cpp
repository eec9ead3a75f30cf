#include "core/chat/OnlineList.h"

#include "core/remotefs/SharedTextFile.h"
#include "core/remotefs/ShellQuote.h"
#include "core/transport/ICommandRunner.h"

QStringList OnlineList::Parse(const QString& text)
{
    QString names = text;
    names.remove(QLatin1Char('\r'));
    names.remove(QLatin1Char('\n'));
    return names.split(QLatin1Char(','));
}

QString OnlineList::Decode(const QByteArray& bytes)
{
    return SharedTextFile::Decode(bytes).Text;
}

QString OnlineList::ReadSnippet()
{
    const QString file = QuotePath(QString::fromLatin1(FilePath));
    return "if [ -f " + file + " ]; then cat -- " + file + "; fi";
}

Result<QStringList> OnlineList::LoadOnlineList(ICommandRunner& runner)
{
    const TCommandResult result = runner.Run(ReadSnippet(), false);
    if (!result.ok())
        return Result<QStringList>::Failure(result.ErrorText(), QStringLiteral("Could not read the online list"));
    return Parse(Decode(result.StdOut));
}
