#pragma once

#include "core/platform/Result.h"

#include <QString>
#include <QStringList>

// The local check of a world archive before it is uploaded: the zip reader lists the entry names of
// its central directory (nothing is extracted), and the world's files must lie at the archive's root.
class WorldArchive
{
public:
    static constexpr const char* FailedTitle = "Validation Failed!";
    static constexpr const char* EmptyText = "The world zipped folder is empty!";
    static constexpr const char* NestedText =
        "The world files must be at the root of the zip file. Not nested in another folder.\r\r"
        "Good Example: zipfile.zip/<world files>\rBad Example: zipfile.zip/world/<world files>\r\r"
        "Please fix this as the world will not work otherwise.";
    static constexpr const char* UnreadableText = "The zip file could not be read: ";

    // The entry names, in archive order; fails with the reader's error.
    static Result<QStringList> EntryNames(const QString& localZip);
    // The rules on the names: not empty (folders and desktop.ini files do not count) and not all
    // in one folder.
    static Result<> CheckEntries(const QStringList& names);
    // EntryNames, then CheckEntries.
    static Result<> Validate(const QString& localZip);
};
