#pragma once

#include "core/servers/IConfigEditorUi.h"

#include <QObject>
#include <QPointer>

class ConfigEditor;
class ConfigEditorPage;
class ICommandRunner;
class RemoteFiles;
class ServerController;
class TAccess;

// Wires the "Config Editor" tab to the open server's server.properties: loading when the tab is
// opened (or Reload is pressed), the values edited in the grid and the friendly editor, Save with
// its questions, and the "Friendly-View Mode" preference.
class ConfigEditorController : public QObject, public IConfigEditorUi
{
    Q_OBJECT

public:
    ConfigEditorController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers, const TAccess& access,
                           QObject* parent = nullptr);
    ~ConfigEditorController() override;

    ConfigEditor& Editor() { return *m_editor; }
    ConfigEditorPage* Page() const;

    // "FriendlyConfig" as read from the local settings.
    void SetFriendlyView(bool friendly);

    // IConfigEditorUi
    bool Confirm(const QString& title, const QString& text) override;

signals:
    // The user ticked or unticked "Friendly-View Mode"; the local settings keep it.
    void friendlyViewChanged(bool friendly);

private:
    void OnTabChanged();
    void OnServerOpened();
    void OnViewShown(bool shown);
    void OnLoaded();
    void OnSaved(const QString& text);
    void OnValue(const QString& key, const QString& value);
    void OnGridValue(const QString& key, const QString& value);
    void Load();
    void Save();
    bool TabActive() const;
    bool FirstShownTab() const;
    bool ServerOpen() const;

    ServerController& m_servers;
    ConfigEditor* m_editor = nullptr;
    QPointer<ConfigEditorPage> m_page;
    bool m_viewShown = false;
    // A server was opened since the last load.
    bool m_stale = true;
};
