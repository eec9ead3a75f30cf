#pragma once

#include "core/content/AddonCommands.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// The add-on view of the "Mods && Plugins" page: the heading, the list with one check box per
// add-on (ticked: enabled), the button bar, and the text shown instead when the kind's folder
// does not exist on the server.
class AddonListPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* CloudDownloadCaption = "Cloud Download";
    static constexpr const char* DeleteCaption = "Delete";
    static constexpr const char* UnzipCaption = "Unzip";
    static constexpr const char* BrowseCaption = "Browse";

    explicit AddonListPanel(QWidget* parent = nullptr);

    // The list as read, with the heading and the not-configured text of the kind.
    void ShowList(const TAddonList& list, const QString& heading, const QString& notConfigured);
    // Empties the list (no server, or another one opened).
    void Clear();
    // While the server runs the button bar is disabled and the heading says so; the list stays
    // enabled, so add-ons can still be switched.
    void SetRunning(bool running);
    // Puts one check mark back (a move that did not happen), without telling anyone.
    void SetChecked(const QString& name, bool checked);

    // The selected add-on; false when none is.
    bool SelectedEntry(TAddonEntry& entry) const;

    QListWidget* List() const { return m_list; }
    QLabel* Heading() const { return m_heading; }
    QLabel* RunningLabel() const { return m_running; }
    QLabel* NotConfiguredLabel() const { return m_notConfigured; }
    QWidget* ButtonBar() const { return m_bar; }
    QPushButton* CloudDownloadButton() const { return m_cloudDownload; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* UnzipButton() const { return m_unzip; }
    QPushButton* BrowseButton() const { return m_browse; }
    // Whether the list (true) or the not-configured text is shown.
    bool ListShown() const;

signals:
    // The user ticked (checked) or unticked an add-on; the mark already shows the new state.
    void toggled(const QString& name, bool checked);
    void cloudDownloadClicked();
    void deleteClicked();
    void unzipClicked();
    void browseClicked();

private:
    void OnItemChanged(QListWidgetItem* item);
    // Delete and Unzip need a selected add-on.
    void ItemClickMenu();

    QLabel* m_heading = nullptr;
    QLabel* m_running = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_listPage = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_notConfigured = nullptr;
    QWidget* m_bar = nullptr;
    QPushButton* m_cloudDownload = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_unzip = nullptr;
    QPushButton* m_browse = nullptr;
    bool m_filling = false;
};
