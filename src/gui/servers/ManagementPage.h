#pragma once

#include "core/servers/TServer.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The "Server Management" tab: the "Personalise" group (the icon with "Load new picture", the name,
// ID and folder with their change buttons) and the buttons that clone and delete the server. The
// ID, the folder and the server itself can only be changed or deleted while it is stopped.
class ManagementPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int IconSize = 64;

    explicit ManagementPage(QWidget* parent = nullptr);

    void ShowServer(const TServer& server);

    QPushButton* LoadPictureButton() const { return m_loadPicture; }
    QPushButton* ChangeNameButton() const { return m_changeName; }
    QPushButton* ChangeIDButton() const { return m_changeID; }
    QPushButton* ChangeFolderButton() const { return m_changeFolder; }
    QPushButton* CloneButton() const { return m_clone; }
    QPushButton* CloneConfigButton() const { return m_cloneConfig; }
    QPushButton* DeleteButton() const { return m_delete; }

private:
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_id = nullptr;
    QLabel* m_folder = nullptr;
    QLabel* m_stoppedNote = nullptr;
    QPushButton* m_loadPicture = nullptr;
    QPushButton* m_changeName = nullptr;
    QPushButton* m_changeID = nullptr;
    QPushButton* m_changeFolder = nullptr;
    QPushButton* m_clone = nullptr;
    QPushButton* m_cloneConfig = nullptr;
    QPushButton* m_delete = nullptr;
};
