/*
 * Builds a label whose inherited font is made bold and scaled by 1.2.
 */
#include "gui/toolkit/SectionHeading.h"

SectionHeading::SectionHeading(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont headingFont = font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    setFont(headingFont);
}
