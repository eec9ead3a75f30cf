#pragma once

#include "core/files/EditorFile.h"

#include <QWidget>

class EditorFindBar;
class EditorHighlighter;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class RemoteFiles;

// A non-modal window in which one text file of the host is edited; the file browser opens one per
// file and several may be open at once. Unsaved changes are never dropped without a question (on
// closing and on "Reload File"); a save that fails is said and the text stays unsaved; a file that
// changed on the host since it was loaded is replaced only when the user says so.
class TextEditorWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* Title = "Text Editor";
    static constexpr int UpdaterIntervalMs = 50;
    static constexpr const char* UnsavedTitle = "Unsaved changes";
    static constexpr const char* ChangedTitle = "File changed on the host";

    // filePath: the host path; fileName: the name in the status bar; top: the folder the file must
    // lie in (the file browser's BrowserTop), empty for none.
    TextEditorWindow(RemoteFiles& files, const QString& filePath, const QString& fileName, const QString& top,
                     QWidget* parent = nullptr);
    ~TextEditorWindow() override;

    const QString& Filepath() const { return m_file.Path(); }
    const QString& FileNameFiltered() const { return m_fileName; }

    // Reads the file and shows it; TooLarge and Binary show nothing. Failures are returned, not shown.
    Result<TEditorLoad> LoadFile();
    // A file just made empty: shown empty, nothing read.
    void OpenCreated();
    // Writes the text back (line feeds only); false when it was not written (said to the user).
    bool SaveFile();
    // The position text from the caret.
    void PosUpdate();

    QString PosText() const;
    bool Dirty() const;
    QPlainTextEdit* TextArea() const { return m_text; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* ReloadButton() const { return m_reload; }
    QTimer* Updater() const { return m_updater; }
    EditorFindBar* FindBar() const { return m_findBar; }
    EditorHighlighter* Highlighter() const { return m_highlighter; }

    // At the centre of window.
    void CentreOn(QWidget* window);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowText(const QString& fileText);
    // Asks what to do with unsaved changes before doing (what); true to go on.
    bool MayDropChanges(const QString& what);
    void OnReload();
    void OnSave();
    void DeleteWordBefore();
    void Find(const QString& text, bool backward);
    void OpenFind();

    EditorFile m_file;
    QString m_fileName;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_position = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_reload = nullptr;
    QTimer* m_updater = nullptr;
    EditorFindBar* m_findBar = nullptr;
    EditorHighlighter* m_highlighter = nullptr;
};
