/*
 * Carries out the edits of the selected server's name, ID, folder and icon. Editable checks the
 * selection and access rights first; ID and folder changes also need a stopped server with a valid
 * stored entry (Movable). Move then runs the host's prepare command, fills the service script for
 * the new place, runs the build command and only then writes the registry; if that write fails,
 * Commit runs the matching undo command. A name change touches only the registry, and an icon is
 * checked locally before being written through RemoteFiles.
 */
#include "core/servers/ServerIdentity.h"

#include "core/access/AccessGuards.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/IProvisionUi.h"
#include "core/servers/ProvisionCommands.h"
#include "core/servers/ServerIcon.h"
#include "core/servers/ServerNames.h"
#include "core/servers/ServerRegistry.h"

#include <QFile>
#include <QtEndian>

ServerIdentity::ServerIdentity(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry,
                               const TAccess& access, IProvisionUi& ui)
    : m_runner(runner), m_files(files), m_registry(registry), m_access(access), m_ui(ui)
{
}

// No selection gives Ignored; an access refusal gives Refused with its text.
Result<> ServerIdentity::Editable(int& index) const
{
    index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size())
        return Result<>::Ignored();
    const QString refusal = AccessGuards::Refusal(AccessGuard::EditServerInfo, m_access, index, m_registry.ServerIDs());
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    return Result<>::Done();
}

Result<> ServerIdentity::ChangeName()
{
    int index = -1;
    const Result<> editable = Editable(index);
    if (!editable)
        return editable;
    // A copy, so the entry compared and updated below stays as it was when the edit began.
    const TServer server = m_registry.Servers[index];
    QString name = server.Name;
    if (!m_ui.AskText(QString::fromLatin1(NameTitle), QString::fromLatin1(NamePrompt), name))
        return Result<>::Cancelled();
    // An empty or unchanged name saves nothing.
    if (name.isEmpty() || name == server.Name)
        return Result<>::Ignored();
    const QString error = ServerNames::CheckName(name);
    if (!error.isEmpty())
        return Result<>::Failure(error, QString::fromLatin1(NameTitle));
    TServer entry = server;
    entry.Name = name;
    const Result<> saved = m_registry.UpdateServer(index, entry);
    if (!saved)
        return Result<>::Failure(saved.text(), QString::fromLatin1(NameTitle));
    return saved;
}

// Parses the prepare answer into sources, which the caller keeps for the undo command, and fills
// the template for the new ID and folder.
Result<QByteArray> ServerIdentity::Script(const QByteArray& answer, TScriptSources& sources, const QString& id,
                                          const QString& folder, const QString& title) const
{
    if (!ProvisionCommands::ParseScriptSources(answer, sources))
        return Result<QByteArray>::Failure(QStringLiteral("The host gave an unexpected answer; nothing was changed."),
                                           title);
    return ProvisionCommands::ServiceScriptBytes(sources.Template, id, folder, title);
}

// Saving the entry finishes the change; a failed save runs undo and returns a Failure either way,
// with the undo's own error appended when it failed too.
Result<> ServerIdentity::Commit(int index, const TServer& entry, const QString& undo, const QString& title)
{
    const Result<> saved = m_registry.UpdateServer(index, entry);
    if (saved)
        return saved;
    const Result<QByteArray> undone = ProvisionCommands::Run(m_runner, undo, title);
    QString text = saved.text();
    if (!undone)
        text += QStringLiteral("\n\nThe server's folder and service script could not be put back as they were: ") +
                undone.text();
    return Result<>::Failure(text, title);
}

// A running server gives Ignored, without a message.
Result<> ServerIdentity::Movable(int& index, const QString& title) const
{
    const Result<> editable = Editable(index);
    if (!editable)
        return editable;
    const TServer& server = m_registry.Servers[index];
    if (server.Running())
        return Result<>::Ignored();
    const QString stored = ServerNames::CheckStored(server);
    if (!stored.isEmpty())
        return Result<>::Failure(stored, title);
    return Result<>::Done();
}

Result<> ServerIdentity::Move(int index, const TServer& server, const TServer& entry, const QString& title)
{
    // The files move first, with a service script made for the new place; the entry follows.
    const bool idChange = entry.UXID != server.UXID;
    const Result<QByteArray> answer =
        ProvisionCommands::Run(m_runner,
                               idChange ? ProvisionCommands::ChangeIDPrepare(server, entry.UXID)
                                        : ProvisionCommands::ChangeFolderPrepare(server, entry.Folder),
                               title);
    // A refused or failed prepare has changed nothing on the host.
    if (!answer)
        return Result<>::From(answer);
    TScriptSources sources;
    const Result<QByteArray> script = Script(answer.value(), sources, entry.UXID, entry.Folder, title);
    if (!script)
        return Result<>::From(script);
    const Result<QByteArray> built =
        ProvisionCommands::Run(m_runner,
                               idChange ? ProvisionCommands::ChangeIDBuild(server, entry.UXID, script.value())
                                        : ProvisionCommands::ChangeFolderBuild(server, entry.Folder, script.value()),
                               title);
    // A failing build command undoes its own earlier steps, so the host is as before.
    if (!built)
        return Result<>::Failure(built.text() + QStringLiteral("\n\nNothing was changed."), title);
    // The old script and its mode from the prepare answer let the undo command restore the server.
    return Commit(index, entry,
                  idChange ? ProvisionCommands::ChangeIDUndo(server, entry.UXID, sources)
                           : ProvisionCommands::ChangeFolderUndo(server, entry.Folder, sources),
                  title);
}

Result<> ServerIdentity::ChangeID()
{
    const QString title = QString::fromLatin1(IDFailedTitle);
    int index = -1;
    const Result<> movable = Movable(index, title);
    if (!movable)
        return movable;
    const TServer server = m_registry.Servers[index];

    // Per-server rules are keyed by the ID: a limited user may lose the server with it.
    if (m_access.Enabled)
        m_ui.Inform(QString::fromLatin1(LimitedTitle), QString::fromLatin1(LimitedText), TDialogKind::Information);
    QString text = server.UXID;
    if (!m_ui.AskText(QString::fromLatin1(IDTitle), QString::fromLatin1(IDPrompt), text))
        return Result<>::Cancelled();
    if (text.isEmpty())
        return Result<>::Ignored();
    // Both the duplicate check and the validity check apply to the ID as EnteredID gives it, not
    // to the raw text.
    const QString id = ServerNames::EnteredID(text);
    if (m_registry.SearchServerID(id) >= 0)
        return Result<>::Failure(QString::fromLatin1(IDTakenText), title, TDialogKind::Information);
    const QString error = ServerNames::CheckID(id);
    if (!error.isEmpty())
        return Result<>::Failure(error, title);

    TServer entry = server;
    entry.UXID = id;
    return Move(index, server, entry, title);
}

Result<> ServerIdentity::ChangeFolder()
{
    const QString title = QString::fromLatin1(FolderFailedTitle);
    int index = -1;
    const Result<> movable = Movable(index, title);
    if (!movable)
        return movable;
    const TServer server = m_registry.Servers[index];

    QString text = server.Folder;
    if (!m_ui.AskText(QString::fromLatin1(FolderTitle), QString::fromLatin1(FolderPrompt), text))
        return Result<>::Cancelled();
    if (text.isEmpty())
        return Result<>::Ignored();
    // As for the ID, the checks use the folder as TypedFolder gives it.
    const QString folder = ServerNames::TypedFolder(text);
    if (m_registry.SearchServerFolder(folder) >= 0)
        return Result<>::Failure(QString::fromLatin1(FolderTakenText), title, TDialogKind::Information);
    const QString error = ServerNames::CheckFolder(folder);
    if (!error.isEmpty())
        return Result<>::Failure(error, title);

    TServer entry = server;
    entry.Folder = folder;
    return Move(index, server, entry, title);
}

QString ServerIdentity::CheckIcon(const QByteArray& bytes)
{
    if (!ServerIcon::IsPng(bytes))
        return QString::fromLatin1(NotPngText);
    // IHDR is the first chunk: width and height follow the signature, length and type.
    const auto* header = reinterpret_cast<const uchar*>(bytes.constData());
    // IsPng has already ensured a 13-byte IHDR right after the 8-byte signature, so offset 16 (8 +
    // 4 length + 4 type) and offset 20 lie inside it.
    const quint32 width = qFromBigEndian<quint32>(header + 16);
    const quint32 height = qFromBigEndian<quint32>(header + 20);
    if (width != IconSize || height != IconSize)
        return QString::fromLatin1(WrongSizeText);
    return QString();
}

Result<> ServerIdentity::LoadNewPicture()
{
    int index = -1;
    const Result<> editable = Editable(index);
    if (!editable)
        return editable;
    const QString title = QString::fromLatin1(ImageErrorTitle);
    const QString localFile = m_ui.ChooseFile(QString::fromLatin1(PictureTitle), QString::fromLatin1(PictureFilter));
    if (localFile.isEmpty())
        return Result<>::Cancelled();

    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return Result<>::Failure(QStringLiteral("%1 could not be read: %2").arg(localFile, file.errorString()), title);
    // A larger icon would never be fetched back (see ServerIcon).
    if (file.size() > ServerIcon::MaxIconBytes)
        return Result<>::Failure(
            QStringLiteral("The server icon is too large: at most %1 KB.").arg(ServerIcon::MaxIconBytes / 1024), title);
    // The bytes checked are the bytes sent.
    const QByteArray bytes = file.readAll();
    const QString error = CheckIcon(bytes);
    if (!error.isEmpty())
        return Result<>::Failure(error, title);

    // Only Editable guards this edit, so an icon can change while the server runs; the stored
    // entry is still checked because the upload path is built from it.
    const TServer server = m_registry.Servers[index];
    const QString stored = ServerNames::CheckStored(server);
    if (!stored.isEmpty())
        return Result<>::Failure(stored, title);
    if (!m_files.WriteFileStream(server.GetPath() + "/server-icon.png", bytes))
        return Result<>::Failure(QString::fromLatin1(UploadFailedText) + QStringLiteral("\n\n") + m_files.LastError(),
                                 title);
    return Result<>::Done();
}
