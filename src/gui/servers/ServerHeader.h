#pragma once

#include "core/servers/TServer.h"

#include <QWidget>

class QLabel;
class QToolButton;

// The top of the server view: the open server's icon, name, "ID: %S, Version: %S, Folder: %S", its
// state picture and the button that closes the pane.
class ServerHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int IconSize = 56;

    explicit ServerHeader(QWidget* parent = nullptr);

    void ShowServer(const TServer& server);
    void ShowState(TServState state, const QString& statusText);

    QToolButton* CloseButton() const { return m_close; }

signals:
    void closeRequested();

private:
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_detail = nullptr;
    QLabel* m_statePicture = nullptr;
    QLabel* m_stateText = nullptr;
    QToolButton* m_close = nullptr;
};
