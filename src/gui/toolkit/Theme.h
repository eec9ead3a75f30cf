#pragma once

#include <QColor>

class QApplication;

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
};
