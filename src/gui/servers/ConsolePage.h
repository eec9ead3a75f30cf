#pragma once

#include <QWidget>

class CommandBox;
class CommandHistory;
class ConsoleView;
class QCheckBox;
class QPushButton;
struct TConsoleText;

// The "Console" tab: the server's output, the command line with its Run button, "Copy logs" and
// "Keep logs after shutdown".
class ConsolePage : public QWidget
{
    Q_OBJECT

public:
    explicit ConsolePage(QWidget* parent = nullptr);

    ConsoleView* View() const { return m_view; }
    CommandBox* Box() const { return m_box; }

    // The history that Up and Down walk (owned by the console).
    void SetHistory(CommandHistory* history) { m_history = history; }

    void ShowText(const TConsoleText& text);
    void ClearCommand();
    // Sets the check box without reporting it as the user's change.
    void SetKeepLogs(bool keep);
    // Puts the whole text of the view on the clipboard.
    void CopyLogs();

signals:
    // Run pressed or Enter in the command box, with the box's text.
    void runRequested(const QString& text);
    void keepLogsToggled(bool keep);

private:
    void OnTyped(const QString& text);
    void OnHistoryUp();
    void OnHistoryDown();

    ConsoleView* m_view = nullptr;
    CommandBox* m_box = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_copyLogs = nullptr;
    QCheckBox* m_keepLogs = nullptr;
    CommandHistory* m_history = nullptr;
};
