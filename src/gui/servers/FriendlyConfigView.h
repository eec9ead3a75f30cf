#pragma once

#include "core/servers/FriendlyPanels.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLineEdit;
class RangeSpinBox;
class ServerProperties;
class ToggleSwitch;

// The friendly editor of server.properties: one labelled control per panel of FriendlyPanels, in
// the table's order, each shown only while the file holds its key. Panels flow into as many
// columns as the width allows.
//
// Object names: the panel "FriendlyPanel_<key>", its control "Friendly_<key>".
class FriendlyConfigView : public QWidget
{
    Q_OBJECT

public:
    explicit FriendlyConfigView(QWidget* parent = nullptr);

    // FillFriendlyEditor: every control from the file's values, without reporting them as changes.
    void FillFriendlyEditor(const ServerProperties& properties);

    QWidget* Panel(const QString& key) const;
    QWidget* Control(const QString& key) const;

signals:
    // The user changed a control; value is the text the file takes.
    void valueChanged(const QString& key, const QString& value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry
    {
        const FriendlyPanels::Panel* Table = nullptr;
        QWidget* Panel = nullptr;
        RangeSpinBox* Number = nullptr;
        QComboBox* Choice = nullptr;
        ToggleSwitch* Switch = nullptr;
        QLineEdit* Text = nullptr;
        FriendlyPanels::ChoiceForm Form = FriendlyPanels::ChoiceForm::Name;
    };

    void AddPanel(const FriendlyPanels::Panel& panel);
    void FillEntry(Entry& entry, const QString& value);
    void Arrange();
    int ColumnsFor(int width) const;

    QVector<Entry> m_entries;
    QGridLayout* m_grid = nullptr;
    int m_columns = 0;
};
