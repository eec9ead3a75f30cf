#pragma once

#include "core/servers/TConsoleText.h"

#include <QColor>
#include <QPlainTextEdit>

// The console output of a server: read-only, dark, monospaced, in the colours the server printed.
// Characters typed while it has the focus are handed on (typed), so that the user can start
// typing a command without clicking into the command box first.
class ConsoleView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ConsoleView(QWidget* parent = nullptr);

    // Replaces the whole content and scrolls to the bottom.
    void ShowText(const TConsoleText& text);

    // The colour a console colour number stands for (0-15 tuned for the dark background,
    // 16-255 the xterm cube and greys, or a direct colour).
    static QColor PaletteColor(int colour);
    static QColor Background();
    static QColor Foreground();

signals:
    void typed(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
