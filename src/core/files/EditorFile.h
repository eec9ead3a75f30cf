#pragma once

#include "core/platform/Result.h"
#include "core/remotefs/SharedTextFile.h"

#include <QString>

class RemoteFiles;

// What opening a file for editing came to.
struct TEditorLoad
{
    enum Kind
    {
        Text,     // File holds it
        TooLarge, // larger than EditorFile::MaxEditBytes; nothing was read
        Binary,   // not text (it holds NUL bytes); nothing is shown
    };
    Kind Content = Text;
    TTextFile File;
    qint64 Size = 0;
};

// One host file open in the text editor: read whole in one command (refused when too large or not
// text), written back atomically in the encoding it was read in, under the file's lock, and only
// while the host still holds what was read unless the caller says to replace it. With a top folder,
// the file must lie inside it (its real path), on reading and on writing.
class EditorFile
{
public:
    static constexpr qint64 MaxEditBytes = 4 * 1024 * 1024;

    EditorFile(RemoteFiles& files, const QString& path, const QString& top = QString());

    const QString& Path() const { return m_path; }
    const TTextFile& Loaded() const { return m_loaded; }

    Result<TEditorLoad> Load();
    // An empty file just made: there is nothing to read.
    void SetCreated();
    // Conflict (nothing written) when the file changed on the host since it was loaded, unless
    // replaceChanged is set.
    Result<> Save(const QString& text, bool replaceChanged = false);

private:
    QString Check() const;

    RemoteFiles& m_files;
    QString m_path;
    QString m_top;
    TTextFile m_loaded;
};
