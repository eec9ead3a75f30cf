#pragma once

#include "core/access/Authenticator.h"
#include "core/access/TAccess.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/IProvisionUi.h"
#include "core/servers/ServerIdentity.h"
#include "core/servers/ServerProvisioning.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/SoftwareLibrary.h"
#include "core/transport/ICommandRunner.h"
#include "TestHost.h"

#include <QList>
#include <QStringList>

// The window side of provisioning for tests: answers questions and input boxes from queues and
// notes what was asked.
class FakeProvisionUi : public IProvisionUi
{
public:
    // Answers in order; when they run out, Yes.
    QList<bool> confirms;
    // Texts in order; a null text stands for Cancel. When they run out, Cancel.
    QStringList texts;
    // The file the open-file dialog gives; empty for Cancel.
    QString file;
    // "title|text" of every box and "title|prompt|value" of every input box, in order.
    QStringList shown;

    bool Confirm(const QString& title, const QString& text, TDialogKind) override
    {
        shown << title + "|" + text;
        return confirms.isEmpty() ? true : confirms.takeFirst();
    }
    void Inform(const QString& title, const QString& text, TDialogKind) override { shown << title + "|" + text; }
    bool AskText(const QString& title, const QString& prompt, QString& value) override
    {
        shown << title + "|" + prompt + "|" + value;
        if (texts.isEmpty())
            return false;
        const QString answer = texts.takeFirst();
        if (answer.isNull())
            return false;
        value = answer;
        return true;
    }
    QString ChooseFile(const QString& title, const QString&) override
    {
        shown << title;
        return file;
    }
};

// Everything a provisioning action touches, on the runner given.
struct ProvisionRig
{
    RemoteFiles files;
    ServerRegistry registry;
    TAccess access;
    bool securityLogin = true;
    int securityPrompts = 0;
    Authenticator admin;
    FakeProvisionUi ui;
    ServerProvisioning provisioning;
    ServerIdentity identity;
    SoftwareLibrary software;

    explicit ProvisionRig(ICommandRunner& runner)
        : files(runner), registry(runner, files), admin([this] {
              ++securityPrompts;
              return securityLogin;
          }),
          provisioning(runner, registry, access, admin, ui), identity(runner, files, registry, access, ui),
          software(runner, files, registry, access, admin, ui)
    {
    }

    // Opens the server with this ID in the "view"; false when it is not listed.
    bool open(const QString& id)
    {
        registry.SelectedIndex = registry.SearchServerID(id);
        return registry.SelectedIndex >= 0;
    }
};

namespace provision_fixture {

inline TServer server(const QString& name, const QString& id, const QString& folder, const QString& software = {})
{
    TServer s;
    s.Name = name;
    s.UXID = id;
    s.Folder = folder;
    s.Software = software;
    s.Version = ServerRegistry::SoftwareDisplayName(software);
    return s;
}

// An account access: these global rights, and these actions on every server.
inline TAccess limited(TMainPermsSet perms, TServAccessSet actions)
{
    TAccess access;
    access.Enabled = true;
    access.FPerms = perms;
    access.FDefaultAccess.ViewServer = true;
    access.FDefaultAccess.SettingsAccess = actions;
    return access;
}

// Every entry of ~/Servers but the temporary folder and lock files: path, type, permission bits and,
// for files, size. What an action left alone reads the same before and after it.
inline QStringList snapshot(const TestHost& host)
{
    QByteArray out;
    host.shell("cd ~/Servers && find . -path ./Data/Temp -prune -o ! -name '.*.lock' \\( -type f -printf "
               "'%p|f|%m|%s\\n' -o -printf '%p|%y|%m\\n' \\) | LC_ALL=C sort",
               &out);
    return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

// The entries of a snapshot outside the given paths (each with what lies below it).
inline QStringList without(const QStringList& entries, const QStringList& paths)
{
    QStringList kept;
    for (const QString& entry : entries) {
        const QString path = entry.section('|', 0, 0);
        bool removed = false;
        for (const QString& gone : paths)
            removed = removed || path == gone || path.startsWith(gone + "/");
        if (!removed)
            kept << entry;
    }
    return kept;
}

inline QByteArray hostFile(const TestHost& host, const QString& relative)
{
    QByteArray out;
    host.shell("cat -- ~/" + relative, &out);
    return out;
}

inline bool hostExists(const TestHost& host, const QString& relative)
{
    return host.shell("test -e ~/" + relative + " || test -L ~/" + relative) == 0;
}

} // namespace provision_fixture
