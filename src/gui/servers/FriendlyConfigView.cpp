/*
 * Builds one framed panel per FriendlyPanels table row, each holding a caption and one control of
 * the row's kind, and flows the visible panels into a grid. Controls report user edits through
 * valueChanged with the key and the text the file should take. FillFriendlyEditor pushes file
 * values back with signals blocked or with signals that fire only on typing, so filling is not
 * reported as editing. Filling also sets each panel's visibility, and Arrange places only the
 * visible panels, running again whenever the width allows a different column count.
 */
#include "gui/servers/FriendlyConfigView.h"

#include "core/servers/ServerProperties.h"
#include "gui/servers/RangeSpinBox.h"
#include "gui/toolkit/ToggleSwitch.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// This is the nominal panel width used to count columns; a frame may shrink to 20 pixels less.
constexpr int PanelWidth = 250;
constexpr int Spacing = 10;

} // namespace

FriendlyConfigView::FriendlyConfigView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FriendlyEditor"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(Spacing, Spacing, Spacing, Spacing);
    m_grid->setSpacing(Spacing);
    m_grid->setAlignment(Qt::AlignTop);
    for (const FriendlyPanels::Panel& panel : FriendlyPanels::Table())
        AddPanel(panel);
    // The widget has not been laid out yet, so this column count is only a first one; resizeEvent
    // corrects it once the real width is known.
    Arrange();
}

void FriendlyConfigView::AddPanel(const FriendlyPanels::Panel& panel)
{
    Entry entry;
    entry.Table = &panel;
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("FriendlyPanel_") + panel.Key);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumWidth(PanelWidth - 20);
    // Selecting by object name keeps the border and background off the caption, which as a QLabel
    // is itself a QFrame.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: palette(alternate-base); border: 1px solid "
                                        "palette(midlight); border-radius: 6px; }")
                             .arg(frame->objectName()));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 8, 12, 10);
    layout->setSpacing(6);
    auto* caption = new QLabel(panel.Caption, frame);
    QFont bold = caption->font();
    bold.setWeight(QFont::DemiBold);
    caption->setFont(bold);
    layout->addWidget(caption);

    const QString key = panel.Key;
    QWidget* control = nullptr;
    switch (panel.Kind) {
    case FriendlyPanels::Control::Number: {
        auto* number = new RangeSpinBox(frame);
        number->SetStepRange(panel.Min, panel.Max);
        number->SetArrows(panel.Arrows);
        connect(number, &QSpinBox::valueChanged, this,
                [this, key](int value) { emit valueChanged(key, QString::number(value)); });
        entry.Number = number;
        control = number;
        break;
    }
    case FriendlyPanels::Control::Choice:
    case FriendlyPanels::Control::EditableChoice: {
        auto* choice = new QComboBox(frame);
        choice->addItems(panel.Items);
        if (panel.Kind == FriendlyPanels::Control::EditableChoice) {
            choice->setEditable(true);
            // NoInsert keeps typed text from being added to the list; the text itself is reported
            // through currentTextChanged.
            choice->setInsertPolicy(QComboBox::NoInsert);
            connect(choice, &QComboBox::currentTextChanged, this,
                    [this, key](const QString& text) { emit valueChanged(key, text); });
        } else {
            // The entry is appended only at the end of this method, so its index will be the
            // current size. The lambda reads the entry by index when the signal fires, which picks
            // up the Form that a later FillEntry stored and survives the vector reallocating.
            const int index = m_entries.size();
            connect(choice, &QComboBox::currentIndexChanged, this, [this, key, index](int item) {
                // Index -1 comes from clearing the selection, and it has no value to report.
                if (item < 0)
                    return;
                const Entry& self = m_entries.at(index);
                // The item index is turned into file text using the Form that the last fill read
                // from the file.
                emit valueChanged(key, FriendlyPanels::ChoiceValue(*self.Table, item, self.Form));
            });
        }
        entry.Choice = choice;
        control = choice;
        break;
    }
    case FriendlyPanels::Control::Switch: {
        auto* toggle = new ToggleSwitch(QString::fromLatin1(FriendlyPanels::SwitchOnText),
                                        QString::fromLatin1(FriendlyPanels::SwitchOffText), frame);
        connect(toggle, &QAbstractButton::toggled, this,
                [this, key](bool on) { emit valueChanged(key, FriendlyPanels::SwitchValue(on)); });
        entry.Switch = toggle;
        control = toggle;
        break;
    }
    case FriendlyPanels::Control::Text: {
        auto* text = new QLineEdit(frame);
        // textEdited fires only on user edits, not on setText, so FillEntry needs no signal
        // blocker for text fields.
        connect(text, &QLineEdit::textEdited, this,
                [this, key](const QString& value) { emit valueChanged(key, value); });
        entry.Text = text;
        control = text;
        break;
    }
    }
    // This name is what Control() searches the panel for.
    control->setObjectName(QStringLiteral("Friendly_") + key);
    // Making the control the buddy moves focus to it through the caption's mnemonic.
    caption->setBuddy(control);
    layout->addWidget(control);
    layout->addStretch(1);
    entry.Panel = frame;
    m_entries.append(entry);
}

QWidget* FriendlyConfigView::Panel(const QString& key) const
{
    for (const Entry& entry : m_entries) {
        // This is a linear scan in table order, and the first panel with the key wins.
        if (entry.Table->Key == key)
            return entry.Panel;
    }
    return nullptr;
}

QWidget* FriendlyConfigView::Control(const QString& key) const
{
    QWidget* panel = Panel(key);
    return panel ? panel->findChild<QWidget*>(QStringLiteral("Friendly_") + key) : nullptr;
}

void FriendlyConfigView::FillFriendlyEditor(const ServerProperties& properties)
{
    for (Entry& entry : m_entries) {
        // A hidden panel keeps whatever value its control last had.
        const bool present = properties.HasKey(entry.Table->Key);
        entry.Panel->setVisible(present);
        if (present)
            FillEntry(entry, properties.Value(entry.Table->Key));
    }
    // Visibility may have changed, so the grid is rebuilt to close the gaps.
    Arrange();
}

void FriendlyConfigView::FillEntry(Entry& entry, const QString& value)
{
    if (entry.Number) {
        int number = 0;
        // A value that is not a whole number leaves the control as it is.
        if (FriendlyPanels::ReadInteger(value, number)) {
            const QSignalBlocker blocker(entry.Number);
            entry.Number->setValue(number);
        }
    } else if (entry.Switch) {
        const QSignalBlocker blocker(entry.Switch);
        // The switch state comes from the text through SwitchOn, with toggled blocked.
        entry.Switch->setChecked(FriendlyPanels::SwitchOn(value));
    } else if (entry.Text) {
        entry.Text->setText(value);
        // Putting the cursor at 0 makes a long value show its beginning rather than its end.
        entry.Text->setCursorPosition(0);
    } else if (entry.Choice && entry.Choice->isEditable()) {
        const QSignalBlocker blocker(entry.Choice);
        // Clearing the index first means the shown text is the file's value itself and is not tied
        // to an item; both calls run with signals blocked.
        entry.Choice->setCurrentIndex(-1);
        entry.Choice->setEditText(value);
    } else if (entry.Choice) {
        const QSignalBlocker blocker(entry.Choice);
        const FriendlyPanels::Choice choice = FriendlyPanels::ReadChoice(*entry.Table, value);
        // The Form is remembered so that a later user choice is written back in the same form.
        entry.Form = choice.Form;
        entry.Choice->setCurrentIndex(choice.Index);
    }
}

int FriendlyConfigView::ColumnsFor(int width) const
{
    // The width minus one outer spacing is divided by a panel plus its spacing. For example, 530
    // gives (530-10)/260 = 2 columns, and 200 gives 190/260 = 0, raised to 1.
    return qMax(1, (width - Spacing) / (PanelWidth + Spacing));
}

void FriendlyConfigView::Arrange()
{
    m_columns = ColumnsFor(width());
    for (const Entry& entry : m_entries)
        m_grid->removeWidget(entry.Panel);
    int shown = 0;
    for (const Entry& entry : m_entries) {
        if (entry.Panel->isHidden())
            continue;
        // Placement is row-major: with 2 columns, the fourth visible panel (shown = 3) goes to row
        // 1, column 0.
        m_grid->addWidget(entry.Panel, shown / m_columns, shown % m_columns);
        ++shown;
    }
    // columnCount can still include columns from an earlier, wider arrangement. Those get stretch
    // 0 so they take no share of the width.
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, column < m_columns ? 1 : 0);
}

void FriendlyConfigView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a change in column count triggers a rearrangement, so ordinary resizes do not rebuild
    // the grid.
    if (ColumnsFor(event->size().width()) != m_columns)
        Arrange();
}
