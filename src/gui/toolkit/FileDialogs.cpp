/*
 * Wraps Qt's file dialogs so tests can answer them. Each call first records its title, then takes
 * a queued answer if one exists or test mode is on; only otherwise does it open the real dialog.
 * All four dialog kinds share one answer queue, read first in, first out.
 */
#include "gui/toolkit/FileDialogs.h"

#include <QFileDialog>

namespace {

QList<QString> g_answers;
QList<QString> g_history;
bool g_testMode = false;

} // namespace

bool FileDialogs::answered(const QString& title, QString& fileName)
{
    g_history.append(title);
    // In test mode an empty queue answers with an empty name, meaning Cancel, so no real dialog
    // can block a test.
    if (!g_answers.isEmpty() || g_testMode) {
        fileName = g_answers.isEmpty() ? QString() : g_answers.takeFirst();
        return true;
    }
    return false;
}

QString FileDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter, const QString& folder)
{
    QString fileName;
    if (answered(title, fileName))
        return fileName;
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QStringList FileDialogs::OpenFileNames(QWidget* parent, const QString& title, const QString& filter,
                                       const QString& folder)
{
    QString fileNames;
    // For example, the answer "a\nb\n" gives ["a", "b"], and an empty answer gives an empty list.
    if (answered(title, fileNames))
        return fileNames.split('\n', Qt::SkipEmptyParts);
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

QString FileDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& suggestedName)
{
    QString fileName;
    if (answered(title, fileName))
        return fileName;
    // suggestedName goes into QFileDialog's directory argument, which also accepts a file name to
    // preselect.
    return QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
}

QString FileDialogs::ExistingFolder(QWidget* parent, const QString& title, const QString& folder)
{
    QString fileName;
    if (answered(title, fileName))
        return fileName;
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

void FileDialogs::setNextFileName(const QString& fileName)
{
    g_answers.append(fileName);
}

void FileDialogs::setTestMode(bool on)
{
    g_testMode = on;
}

const QList<QString>& FileDialogs::history()
{
    return g_history;
}

void FileDialogs::clearHistory()
{
    // Both the record and any unused answers are dropped, but test mode is left as it is.
    g_history.clear();
    g_answers.clear();
}
