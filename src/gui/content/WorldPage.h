#pragma once

#include "core/content/WorldCommands.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

// The "World" tab of the server view: the sub-pages "World File" (where the world lies, its sizes,
// deleting parts of it, download and upload) and "World Data Packs".
class WorldPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* WorldFileCaption = "World File";
    static constexpr const char* DataPacksCaption = "World Data Packs";

    explicit WorldPage(QWidget* parent = nullptr);

    // The fields from info; "unknown" where nothing was read.
    void ShowInfo(const TWorldInfo& info);
    // "Delete!" is disabled while the server runs.
    void SetRunning(bool running);
    void ShowWorldFile();

    int DeletionIndex() const;
    QTabWidget* Tabs() const { return m_tabs; }
    QLabel* Field(const QString& name) const;
    QComboBox* DeletionBox() const { return m_parts; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* DownloadButton() const { return m_download; }
    QPushButton* UploadButton() const { return m_upload; }
    QListWidget* DataPacks() const { return m_dataPacks; }

signals:
    void deleteClicked();
    void downloadClicked();
    void uploadClicked();

private:
    QTabWidget* m_tabs = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_worldSize = nullptr;
    QLabel* m_overworldSize = nullptr;
    QLabel* m_netherSize = nullptr;
    QLabel* m_endSize = nullptr;
    QComboBox* m_parts = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_upload = nullptr;
    QListWidget* m_dataPacks = nullptr;
};
