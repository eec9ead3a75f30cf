#pragma once

#include "core/servers/ProvisionCommands.h"
#include "core/servers/TServer.h"

#include <QVector>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

// The "Server Software" tab: what the open server runs ("Minecraft Server:" and "Software
// Version:"), the host's software library and "Install Software", which a click on an item
// enables, with the buttons that reload the library and download a new jar into it.
class SoftwarePage : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* ReloadHint = "Reload software list";
    static constexpr const char* DownloadHint = "Manually download sever JAR";

    explicit SoftwarePage(QWidget* parent = nullptr);

    void ShowServer(const TServer& server);
    // The library; error, when not empty, says why it could not be read. Clears the selection.
    void ShowItems(const QVector<TSoftwareItem>& items, const QString& error = QString());
    // No item chosen: "Install Software" is disabled until the next click.
    void ClearSelection();
    // The name of the chosen item; empty when none is.
    QString SelectedItem() const;

    QListWidget* List() const { return m_list; }
    QPushButton* InstallButton() const { return m_install; }
    QToolButton* ReloadButton() const { return m_reload; }
    QToolButton* DownloadButton() const { return m_download; }

signals:
    void installRequested(const QString& item);
    void reloadRequested();
    void downloadRequested();

private:
    QLabel* m_serverVersion = nullptr;
    QLabel* m_software = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_error = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_install = nullptr;
    QToolButton* m_reload = nullptr;
    QToolButton* m_download = nullptr;
};
