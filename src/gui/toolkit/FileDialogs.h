#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Every open, save and folder dialog of the program goes through here. Tests answer them in advance
// with setNextFileName (an empty name stands for Cancel).
class FileDialogs
{
public:
    // filter in Qt's form, e.g. "Access Files (*.access)". Empty text when cancelled.
    static QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                const QString& folder = QString());
    // Several files at once; empty when cancelled. A test answer names them one per line.
    static QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& filter,
                                     const QString& folder = QString());
    static QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                const QString& suggestedName = QString());
    static QString ExistingFolder(QWidget* parent, const QString& title, const QString& folder = QString());

    static void setNextFileName(const QString& fileName);
    static void setTestMode(bool on);
    static const QList<QString>& history(); // the titles of the dialogs asked, in order
    static void clearHistory();

private:
    static bool answered(const QString& title, QString& fileName);
};
