#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The text editor's find bar (Ctrl+F): Enter finds the next match, Shift+Enter the one before,
// Escape closes it.
class EditorFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit EditorFindBar(QWidget* parent = nullptr);

    QLineEdit* Field() const { return m_field; }
    // Shows the bar with text (if any) and selects it for typing over.
    void Open(const QString& text);
    // "Not found" when nothing matched, else nothing.
    void SetFound(bool found);

signals:
    void findRequested(const QString& text, bool backward);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_close = nullptr;
    QLabel* m_status = nullptr;
};
