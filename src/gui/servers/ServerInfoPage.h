#pragma once

#include "core/servers/PropertyCache.h"
#include "core/servers/ServerStatusFields.h"
#include "core/servers/TServer.h"

#include <QMap>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

// The "Server Information" tab: the information group, the "Server status" group with the Start,
// Stop, Restart and Terminate buttons, and an overview of server.properties.
class ServerInfoPage : public QWidget
{
    Q_OBJECT

public:
    explicit ServerInfoPage(QWidget* parent = nullptr);

    void ShowServer(const TServer& server);
    void ShowStatus(TServState state, const ServerStatusFields& fields);
    void ShowProperties(const PropertyCache& cache);

    QPushButton* StartButton() const { return m_start; }
    QPushButton* StopButton() const { return m_stop; }
    QToolButton* RestartButton() const { return m_restart; }
    QToolButton* TerminateButton() const { return m_terminate; }

    // The value label of an information caption ("Session Name:") or a property key ("motd").
    QLabel* InformationValue(const QString& caption) const { return m_information.value(caption); }
    QLabel* PropertyValue(const QString& key) const { return m_properties.value(key); }

private:
    QMap<QString, QLabel*> m_information;
    QMap<QString, QLabel*> m_properties;
    QLabel* m_statePicture = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_startDate = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QToolButton* m_restart = nullptr;
    QToolButton* m_terminate = nullptr;
};
