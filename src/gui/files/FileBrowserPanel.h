#pragma once

#include "core/files/FileBrowser.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The server file browser's widgets: the authorisation panel, and over it the browser panel with
// its title bar of icon buttons, the path line, the list of entries and the bottom bar. It shows
// what it is given and says what the user did; FileBrowserController does the rest.
class FileBrowserPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* Title = "Server Browser";

    explicit FileBrowserPanel(QWidget* parent = nullptr);

    // The buttons by their hints.
    QToolButton* DeleteItemButton() const { return m_delete; }
    QToolButton* UnzipFileButton() const { return m_unzip; }
    QToolButton* EditItemButton() const { return m_edit; }
    QToolButton* HomeButton() const { return m_home; }
    QToolButton* DirectoryUpButton() const { return m_up; }
    QToolButton* RenameItemButton() const { return m_rename; }
    QToolButton* CopyItemButton() const { return m_copy; }
    QToolButton* MoveItemButton() const { return m_move; }
    QPushButton* DownloadFromCloudButton() const { return m_cloud; }
    QPushButton* DownloadButton() const { return m_download; }
    QPushButton* UploadButton() const { return m_upload; }
    QPushButton* CreateFolderButton() const { return m_createFolder; }
    QPushButton* CreateFileButton() const { return m_createFile; }
    QListWidget* List() const { return m_list; }
    QLabel* PathLine() const { return m_pathLine; }

    // The browser panel (true) or the authorisation panel under it.
    void ShowBrowser(bool shown);
    bool BrowserShown() const;
    void SetHomeVisible(bool visible);

    void ShowListing(const QVector<TListItem>& items, const QString& pathLine);
    void SetButtons(const TBrowserButtons& buttons);
    int SelectedIndex() const;
    void Select(int index);

signals:
    void authorisationClicked();
    void pathLineClicked();
    void selectionChanged();
    // Double click, or Enter released, on an entry.
    void entryOpened(int index);
    void deleteKeyReleased();
    void renameKeyReleased();
    // A character typed in the list (type-to-select).
    void characterTyped(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeAuthorisationPanel();
    QWidget* MakeBrowserPanel();

    QStackedWidget* m_stack = nullptr;
    QWidget* m_authorisation = nullptr;
    QWidget* m_browser = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_unzip = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_home = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_rename = nullptr;
    QToolButton* m_copy = nullptr;
    QToolButton* m_move = nullptr;
    QPushButton* m_cloud = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_upload = nullptr;
    QPushButton* m_createFolder = nullptr;
    QPushButton* m_createFile = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_pathLine = nullptr;
    QLabel* m_authorisationText = nullptr;
    QLabel* m_authorisationIcon = nullptr;
};
