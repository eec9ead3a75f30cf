#pragma once

#include <QColor>

class QApplication;
class QPainter;
class QRect;
class QStyleOptionViewItem;

// The program's look: Fusion with a dark palette and one accent colour, in the spirit of a
// Windows 11 dark style.
class Theme
{
public:
    static void Apply(QApplication& app);

    static QColor Accent();
    static QColor Window(); // page background
    static QColor Panel();  // side bar, navigation bar
    static QColor Raised(); // buttons, input fields
    static QColor Border();
    static QColor Text();
    static QColor MutedText();

    // The rounded highlight behind a list row that is selected or under the mouse; the alphas
    // are those of the highlight colour for the two states.
    static void PaintRowBackground(QPainter* painter, const QStyleOptionViewItem& option, const QRect& row, int radius,
                                   int selectedAlpha, int hoverAlpha);
};
