/*
 * A read-only monospace console that draws a TConsoleText, a string with styled spans, on a dark
 * background. ShowText rebuilds the whole document on each call: gaps go in with the default
 * format, each span goes in with the format formatFor builds from its style, and then the view
 * scrolls to the end. PaletteColor maps a colour number through an RGB flag, sixteen base colours,
 * a 6x6x6 cube or a grey ramp. Printable key presses are emitted as typed instead of being handled
 * here.
 */
#include "gui/servers/ConsoleView.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The sixteen base colours, bright enough to read on the dark background.
const QRgb BaseColors[16] = {
    0x2e3436, 0xf05d5d, 0x8ae234, 0xf0c674, 0x6ca8f0, 0xc792ea, 0x5fd7d7, 0xd3d7cf,
    0x767c88, 0xff8080, 0xb5f27a, 0xffe08a, 0x8fc2ff, 0xdcb0ff, 0x8ff0f0, 0xffffff,
};

QTextCharFormat formatFor(const TConsoleStyle& style, const QTextCharFormat& plain)
{
    QTextCharFormat format = plain;
    // A default foreground takes the view's own colour; a default background stays invalid, so the
    // view's background shows through.
    QColor fg = style.Foreground == TConsoleStyle::DefaultColor ? ConsoleView::Foreground()
                                                                : ConsoleView::PaletteColor(style.Foreground);
    QColor bg =
        style.Background == TConsoleStyle::DefaultColor ? QColor() : ConsoleView::PaletteColor(style.Background);
    // Inverse swaps the colours; with no background set, the view's background becomes the text
    // colour.
    if (style.Inverse) {
        const QColor oldFg = fg;
        fg = bg.isValid() ? bg : ConsoleView::Background();
        bg = oldFg;
    }
    // Faint halves each channel's distance to the background: a channel of 200 over a background
    // channel of 20 becomes 110.
    if (style.Faint)
        fg = QColor((fg.red() + ConsoleView::Background().red()) / 2,
                    (fg.green() + ConsoleView::Background().green()) / 2,
                    (fg.blue() + ConsoleView::Background().blue()) / 2);
    format.setForeground(fg);
    if (bg.isValid())
        format.setBackground(bg);
    if (style.Bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(style.Italic);
    format.setFontUnderline(style.Underline);
    return format;
}

} // namespace

ConsoleView::ConsoleView(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Server_Output"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(qMax(font.pointSizeF(), 9.5));
    setFont(font);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, Background());
    colours.setColor(QPalette::Text, Foreground());
    colours.setColor(QPalette::Highlight, QColor(0x264f78));
    colours.setColor(QPalette::HighlightedText, QColor(0xffffff));
    setPalette(colours);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(8);
}

QColor ConsoleView::Background()
{
    return QColor(0x1b1d23);
}

QColor ConsoleView::Foreground()
{
    return QColor(0xd6d9de);
}

QColor ConsoleView::PaletteColor(int colour)
{
    // With the RGB flag set, the low 24 bits are the colour itself.
    if (colour & TConsoleStyle::RgbColor)
        return QColor(QRgb(colour & 0xffffff));
    if (colour >= 0 && colour < 16)
        return QColor(BaseColors[colour]);
    if (colour >= 16 && colour < 232) {
        // The 6x6x6 cube.
        const int index = colour - 16;
        // A cube step of 0 gives 0, and steps 1 to 5 give 95 to 255 in steps of 40. Colour 196 is
        // index 180, which is steps 5, 0, 0, so it becomes (255, 0, 0).
        auto level = [](int step) { return step == 0 ? 0 : 55 + step * 40; };
        return QColor(level(index / 36), level((index / 6) % 6), level(index % 6));
    }
    if (colour >= 232 && colour < 256) {
        // The grey ramp starts at 8 for 232 and adds 10 per step, reaching 238 at 255.
        const int grey = 8 + (colour - 232) * 10;
        return QColor(grey, grey, grey);
    }
    // Numbers outside all of these ranges fall back to the default foreground.
    return Foreground();
}

void ConsoleView::ShowText(const TConsoleText& text)
{
    QTextDocument* doc = document();
    doc->clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    const QTextCharFormat plain = cursor.charFormat();
    int at = 0;
    for (const TConsoleSpan& span : text.Spans) {
        // Text between the previous span's end and this span's start goes in with the plain
        // format.
        if (span.Start > at)
            cursor.insertText(text.Text.mid(at, span.Start - at), plain);
        cursor.insertText(text.Text.mid(span.Start, span.Length), formatFor(span.Style, plain));
        at = span.Start + span.Length;
    }
    if (at < text.Text.size())
        cursor.insertText(text.Text.mid(at), plain);
    cursor.endEditBlock();

    // The caret at the end scrolls the view to the newest line.
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ConsoleView::keyPressEvent(QKeyEvent* event)
{
    // Printable characters start a command; keys with Ctrl, Alt or Meta (copying) stay here.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    // Only the first character is tested: Shift+a passes as "A", while Enter, the arrows and
    // Ctrl+C go to QPlainTextEdit for moving and copying.
    if (!held && !text.isEmpty() && text.at(0).isPrint()) {
        emit typed(text);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
