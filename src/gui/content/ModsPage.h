#pragma once

#include <QWidget>

class QTabWidget;

// The "Mods && Plugins" tab of the server view: a tab strip of the four add-on kinds and the server
// file browser. The add-on manager fills the first four tabs, the file browser the fifth.
class ModsPage : public QWidget
{
    Q_OBJECT

public:
    enum Tab
    {
        PluginsTab = 0,
        ModsTab = 1,
        AddonsTab = 2,
        DatapacksTab = 3,
        FilesTab = 4,
        TabCount = 5
    };

    explicit ModsPage(QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    static QString TabCaption(int tab);

    // Puts a feature's view into one tab (the placeholder there goes).
    void SetTabPage(int tab, QWidget* page);
    QWidget* TabPage(int tab) const;

    // Makes the "Files" tab current; with notify false the file browser is not opened afresh
    // (Browse opens it on the add-on folder itself).
    void ShowFilesTab(bool notify = true);

signals:
    // The user (or ShowFilesTab) chose a tab; the change has been applied.
    void addonTabChosen(int tab);
    void filesTabChosen();

private:
    void OnCurrentChanged(int index);

    QTabWidget* m_tabs = nullptr;
    bool m_changing = false;
    bool m_quiet = false;
};
