/*
 * Binds a colour button and two check boxes to a UserSettings reference that the page does not
 * own. Each toggle or colour pick writes to the settings at once, and PageShown copies the
 * settings back into the controls. Colours are stored as one int with red in the low byte, and
 * fromStored and toStored convert between that int and QColor.
 */
#include "gui/app/SettingsPage.h"

#include "core/app/UserSettings.h"
#include "gui/toolkit/SectionHeading.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The stored colour holds red in its lowest byte, then green, then blue.
QColor fromStored(int value)
{
    // For example, 0x123456 gives red 0x56, green 0x34 and blue 0x12; bits above the third byte
    // are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int toStored(const QColor& color)
{
    // Alpha is dropped, so packing and unpacking keep only the RGB values.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

} // namespace

SettingsPage::SettingsPage(UserSettings& settings, QWidget* parent) : Page(tr("Settings"), parent), m_settings(settings)
{
    setObjectName(QStringLiteral("Page_Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(14);

    layout->addWidget(new SectionHeading(tr("Chat"), this));

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(18);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setVerticalSpacing(12);
    m_colorBox = new QPushButton(this);
    m_colorBox->setObjectName(QStringLiteral("ChatColorBox"));
    m_colorBox->setFixedSize(64, 28);
    m_colorBox->setCursor(Qt::PointingHandCursor);
    form->addRow(tr("Chat colour"), m_colorBox);
    layout->addLayout(form);

    m_backgroundChat = new QCheckBox(QStringLiteral("Update chat in the background"), this);
    m_backgroundChat->setObjectName(QStringLiteral("CheckBox2"));
    layout->addWidget(m_backgroundChat);
    m_chatSounds = new QCheckBox(QStringLiteral("Chat notification sounds"), this);
    m_chatSounds->setObjectName(QStringLiteral("CheckBox3"));
    layout->addWidget(m_chatSounds);
    layout->addStretch();

    connect(m_colorBox, &QPushButton::clicked, this, &SettingsPage::PickColor);
    // setChecked in PageShown also fires toggled when the state changes, which writes the same
    // value back.
    connect(m_backgroundChat, &QCheckBox::toggled, this, [this](bool on) { m_settings.AutoUpdateChat = on; });
    connect(m_chatSounds, &QCheckBox::toggled, this, [this](bool on) { m_settings.ChatSounds = on; });
}

void SettingsPage::PageShown()
{
    ShowColor();
    m_backgroundChat->setChecked(m_settings.AutoUpdateChat);
    m_chatSounds->setChecked(m_settings.ChatSounds);
}

void SettingsPage::PickColor()
{
    const QColor picked = QColorDialog::getColor(fromStored(m_settings.ChatColor), this, tr("Chat colour"));
    // QColorDialog returns an invalid colour when the user cancels, and the stored colour is then
    // kept.
    if (!picked.isValid())
        return;
    m_settings.ChatColor = toStored(picked);
    ShowColor();
}

void SettingsPage::ShowColor()
{
    // QColor::name() gives "#rrggbb", so the button's background shows the stored colour.
    m_colorBox->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #5a5a5a; }")
                                  .arg(fromStored(m_settings.ChatColor).name()));
}
