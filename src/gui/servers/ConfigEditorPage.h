#pragma once

#include <QWidget>

class FriendlyConfigView;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;
class ServerProperties;

// The "Config Editor" tab: the read-only banner or the bar with Save, "Friendly-View Mode" and
// Reload, and under it the friendly editor or the grid of settings ("Setting" / "Value").
class ConfigEditorPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* FriendlyViewCaption = "Friendly-View Mode";

    explicit ConfigEditorPage(QWidget* parent = nullptr);

    FriendlyConfigView* Friendly() const { return m_friendly; }
    QTableWidget* Grid() const { return m_grid; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* ReloadButton() const { return m_reload; }
    QCheckBox* FriendlyCheck() const { return m_friendlyCheck; }
    QLabel* Banner() const { return m_banner; }

    // LoadConfigEditor's view: the grid and the friendly editor from the file; read-only shows the
    // banner instead of the bar and lets nothing be edited.
    void ShowProperties(const ServerProperties& properties, bool readOnly);
    // The friendly controls again from the values (after a change in the grid).
    void RefreshFriendly(const ServerProperties& properties);
    // The grid's value of key (after a change in the friendly editor).
    void ShowGridValue(const QString& key, const QString& value);
    void SetSaveEnabled(bool enabled);
    // Sets the check box and the view without reporting it as the user's change.
    void SetFriendlyView(bool friendly);
    bool FriendlyView() const;
    bool ReadOnly() const { return m_readOnly; }

signals:
    // The user changed a value in the friendly editor, or in the grid.
    void valueChanged(const QString& key, const QString& value);
    void gridValueChanged(const QString& key, const QString& value);
    void saveRequested();
    void reloadRequested();
    void friendlyViewToggled(bool friendly);

private:
    void OnFriendlyToggled(bool friendly);
    void OnGridItemChanged(QTableWidgetItem* item);
    void ShowView(bool friendly);
    // Empties the grid down to its title row.
    void ClearConfigGrid();

    QLabel* m_banner = nullptr;
    QWidget* m_bar = nullptr;
    QCheckBox* m_friendlyCheck = nullptr;
    QPushButton* m_reload = nullptr;
    QPushButton* m_save = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_friendlyScroll = nullptr;
    FriendlyConfigView* m_friendly = nullptr;
    QTableWidget* m_grid = nullptr;
    bool m_filling = false;
    bool m_readOnly = false;
};
