/*
 * Defines the program's fixed colours and installs the look. Apply sets the Fusion style, a dark
 * palette built from those colours and an application-wide style sheet. PaintRowBackground, for
 * list delegates, reads the Highlight colour from the option's palette, which Apply sets to
 * Accent. Several hex colours in the style sheet repeat values returned by the colour functions,
 * so changing a function alone leaves the style sheet as it was.
 */
#include "gui/toolkit/Theme.h"

#include "gui/toolkit/Icons.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOptionViewItem>

void Theme::PaintRowBackground(QPainter* painter, const QStyleOptionViewItem& option, const QRect& row, int radius,
                               int selectedAlpha, int hoverAlpha)
{
    const bool selected = option.state & QStyle::State_Selected;
    // When the row is neither selected nor hovered, nothing is drawn; when both hold, the selected
    // alpha wins.
    if (!selected && !(option.state & QStyle::State_MouseOver))
        return;
    // Highlight comes from the option's palette, which Apply sets to Accent.
    QColor fill = option.palette.color(QPalette::Highlight);
    // Alpha is out of 255; for example, a selectedAlpha of 60 gives a highlight about a quarter
    // opaque.
    fill.setAlpha(selected ? selectedAlpha : hoverAlpha);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    // The pen and brush stay changed on the caller's painter; NoPen means the row gets no outline.
    painter->drawRoundedRect(row, radius, radius);
}

QColor Theme::Accent()
{
    // Also used for the palette's Highlight and Link and for the style sheet's %1, so it colours
    // selections, focus lines and default buttons.
    return QColor(0x4C, 0xC2, 0xFF);
}

QColor Theme::Window()
{
    return QColor(0x20, 0x20, 0x20);
}

QColor Theme::Panel()
{
    return QColor(0x19, 0x19, 0x19);
}

QColor Theme::Raised()
{
    return QColor(0x2D, 0x2D, 0x2D);
}

QColor Theme::Border()
{
    return QColor(0x3C, 0x3C, 0x3C);
}

QColor Theme::Text()
{
    return QColor(0xF2, 0xF2, 0xF2);
}

QColor Theme::MutedText()
{
    return QColor(0xA8, 0xA8, 0xA8);
}

void Theme::Apply(QApplication& app)
{
    // Icons::InitResources runs before the style sheet below, whose images use :/images resource
    // paths.
    Icons::InitResources();
    // Fusion draws from the palette on every platform, so the colours below take effect whatever
    // the native style.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // Starts from a default palette; setColor with a role alone sets that role for every colour
    // group.
    QPalette palette;
    palette.setColor(QPalette::Window, Window());
    palette.setColor(QPalette::WindowText, Text());
    palette.setColor(QPalette::Base, QColor(0x1B, 0x1B, 0x1B));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2B, 0x2B, 0x2B));
    palette.setColor(QPalette::ToolTipText, Text());
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Text, Text());
    palette.setColor(QPalette::Button, Raised());
    palette.setColor(QPalette::ButtonText, Text());
    palette.setColor(QPalette::BrightText, QColor(0xFF, 0x6B, 0x6B));
    palette.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4A));
    palette.setColor(QPalette::Midlight, QColor(0x3A, 0x3A, 0x3A));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x14));
    palette.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
    palette.setColor(QPalette::Highlight, Accent());
    palette.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Link, Accent());
    // darker(120) divides the accent's brightness by 1.2.
    palette.setColor(QPalette::LinkVisited, Accent().darker(120));
    // The disabled overrides come after the all-group settings; moved earlier, they would be
    // overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x78, 0x78, 0x78));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0x26, 0x26, 0x26));
    app.setPalette(palette);

    // Shapes the palette cannot give: rounded fields and buttons, an accent button for the default
    // action, the darker panels of the side bar and navigation bar.
    const QString accent = Accent().name();
    // Every %1 is replaced by the accent's #rrggbb name. The accent="true" rule matches buttons
    // given that dynamic property, as MessageDialog does. buttonSymbols="2" matches spin boxes
    // with no buttons and drops the right padding from 22px to 8px. Zero-sized add-line and
    // sub-line rules remove the scroll bar arrows. The # rules style widgets by object name.
    // Literal colours here, such as the border and text shades, do not follow the colour functions
    // above.
    app.setStyleSheet(QStringLiteral(R"(
QToolTip { color: #f2f2f2; background: #2b2b2b; border: 1px solid #3c3c3c; padding: 4px; }
QPushButton {
    background: #2d2d2d; border: 1px solid #3c3c3c; border-radius: 5px;
    padding: 6px 16px; min-height: 18px;
}
QPushButton:hover { background: #353535; }
QPushButton:pressed { background: #282828; }
QPushButton:disabled { color: #787878; background: #262626; border-color: #303030; }
QPushButton[accent="true"] { background: %1; color: #101010; border: 1px solid %1; font-weight: 600; }
QPushButton[accent="true"]:hover { background: #6fd0ff; }
QPushButton[accent="true"]:disabled { background: #2f4a58; color: #8aa0ab; border-color: #2f4a58; }
QLineEdit, QSpinBox {
    background: #1b1b1b; border: 1px solid #3c3c3c; border-bottom: 1px solid #5a5a5a;
    border-radius: 5px; padding: 3px 8px; min-height: 22px;
    selection-background-color: %1; selection-color: #101010;
}
QLineEdit:focus { border-bottom: 2px solid %1; }
QSpinBox { padding-right: 22px; }
QSpinBox::up-button, QSpinBox::down-button {
    subcontrol-origin: border; width: 20px; background: #242424; border-left: 1px solid #3c3c3c;
}
QSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: 5px; }
QSpinBox::down-button { subcontrol-position: bottom right; border-bottom-right-radius: 5px; }
QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: #323232; }
QSpinBox::up-arrow { image: url(:/images/arrow-up.png); width: 9px; height: 6px; }
QSpinBox::down-arrow { image: url(:/images/arrow-down.png); width: 9px; height: 6px; }
QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off { image: url(:/images/arrow-up-disabled.png); }
QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off { image: url(:/images/arrow-down-disabled.png); }
QSpinBox[buttonSymbols="2"] { padding-right: 8px; }
QComboBox {
    background: #1b1b1b; border: 1px solid #3c3c3c; border-bottom: 1px solid #5a5a5a;
    border-radius: 5px; padding: 3px 8px; min-height: 22px;
    selection-background-color: %1; selection-color: #101010;
}
QComboBox:hover { border-color: #4a4a4a; }
QComboBox:disabled { color: #787878; background: #222222; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 22px; border: none; }
QComboBox::down-arrow { image: url(:/images/arrow-down.png); width: 9px; height: 6px; }
QComboBox::down-arrow:disabled { image: url(:/images/arrow-down-disabled.png); }
QComboBox QAbstractItemView {
    background: #202020; border: 1px solid #3c3c3c; outline: 0;
    selection-background-color: %1; selection-color: #101010;
}
QCheckBox { spacing: 8px; }
QCheckBox::indicator {
    width: 16px; height: 16px; border: 1px solid #6a6a6a; border-radius: 4px; background: #1b1b1b;
}
QCheckBox::indicator:hover { border-color: %1; }
QCheckBox::indicator:checked { background: %1; border-color: %1; image: url(:/images/check.png); }
QCheckBox::indicator:disabled { border-color: #3c3c3c; background: #262626; }
QProgressBar {
    background: #1b1b1b; border: 1px solid #3c3c3c; border-radius: 5px; text-align: center;
    color: #f2f2f2; min-height: 20px;
}
QProgressBar::chunk { background: %1; border-radius: 4px; }
QScrollBar:vertical { background: #1b1b1b; width: 12px; margin: 0; }
QScrollBar:horizontal { background: #1b1b1b; height: 12px; margin: 0; }
QScrollBar::handle:vertical { background: #4a4a4a; border-radius: 4px; min-height: 24px; margin: 2px; }
QScrollBar::handle:horizontal { background: #4a4a4a; border-radius: 4px; min-width: 24px; margin: 2px; }
QScrollBar::handle:hover { background: #5e5e5e; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QSplitter::handle { background: #2a2a2a; }
QSplitter::handle:hover { background: %1; }
#SideBar, #NavigationBar { background: #191919; }
#SideBarButtons { background: #161616; }
#PageTitle { font-size: 15pt; font-weight: 600; }
#MutedText { color: #a8a8a8; }
)")
                          .arg(accent));
}
