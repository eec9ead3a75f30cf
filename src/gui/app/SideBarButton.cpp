/*
 * A 40 by 40 side-bar button painted by hand: a rounded grey backdrop while hovered or pressed,
 * with the picture centred over it. The enter and leave events switch m_picture between tag * 2
 * and tag * 2 + 1 and repaint; tag 3, for example, shows picture 6 at rest and 7 under the mouse.
 */
#include "gui/app/SideBarButton.h"

#include "gui/toolkit/Icons.h"

#include <QPainter>

SideBarButton::SideBarButton(int tag, const QString& hint, QWidget* parent)
    : QAbstractButton(parent), m_tag(tag), m_picture(tag * 2)
{
    setToolTip(hint);
    setAccessibleName(hint);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

void SideBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? QColor(0x2A, 0x2A, 0x2A) : QColor(0x30, 0x30, 0x30));
        p.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 6, 6);
    }
    const int size = 22;
    // Centred by hand: on the fixed 40 by 40 size, the 22-pixel picture starts at (40 - 22) / 2 =
    // 9 on each axis.
    p.drawPixmap((width() - size) / 2, (height() - size) / 2, Icons::SideBarPicture(m_picture, size));
}

void SideBarButton::enterEvent(QEnterEvent* event)
{
    m_picture = m_tag * 2 + 1;
    update();
    QAbstractButton::enterEvent(event);
}

void SideBarButton::leaveEvent(QEvent* event)
{
    m_picture = m_tag * 2;
    update();
    QAbstractButton::leaveEvent(event);
}
