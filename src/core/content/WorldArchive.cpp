/*
 * Checks a local zip before a world upload without extracting anything. EntryNames asks the zip
 * reader for the names in its central directory, CheckEntries applies the layout rules to those
 * names, and Validate runs the two in turn, stopping at the first failure. Every failure carries
 * FailedTitle.
 */
#include "core/content/WorldArchive.h"

#include <quazip.h>
#include <unzip.h>

#include <QFileInfo>
#include <QSet>

namespace {

// Turns a zip reader code into the clause appended to UnreadableText; any code other than a
// damaged archive or a read error is shown by its number.
QString ReaderError(int code)
{
    switch (code) {
    case UNZ_BADZIPFILE:
        return QStringLiteral("it is not a zip file, or it is damaged.");
    case UNZ_ERRNO:
        return QStringLiteral("the file could not be read.");
    default:
        return QStringLiteral("the zip reader failed (error %1).").arg(code);
    }
}

Result<QStringList> Unreadable(const QString& why)
{
    return Result<QStringList>::Failure(QString::fromLatin1(WorldArchive::UnreadableText) + why,
                                        QString::fromLatin1(WorldArchive::FailedTitle));
}

} // namespace

Result<QStringList> WorldArchive::EntryNames(const QString& localZip)
{
    const QFileInfo file(localZip);
    // Checked before opening, so a missing or unreadable path gets a plain reason instead of a
    // reader code.
    if (!file.isFile() || !file.isReadable())
        return Unreadable(QStringLiteral("the file does not exist or cannot be opened."));
    QuaZip zip(localZip);
    if (!zip.open(QuaZip::mdUnzip))
        return Unreadable(ReaderError(zip.getZipError()));
    const QStringList names = zip.getFileNameList();
    // The error is read after the listing and before close, because the listing can fail even when
    // the open succeeded.
    const int error = zip.getZipError();
    zip.close();
    if (error != UNZ_OK)
        return Unreadable(ReaderError(error));
    return Result<QStringList>::Done(names);
}

Result<> WorldArchive::CheckEntries(const QStringList& names)
{
    int considered = 0;
    bool allInFolders = true;
    QSet<QString> firstComponents;
    for (const QString& name : names) {
        if (name.endsWith('/'))
            continue;
        if (name.mid(name.lastIndexOf('/') + 1) == QLatin1String("desktop.ini"))
            continue;
        ++considered;
        const int slash = name.indexOf('/');
        if (slash < 0)
            allInFolders = false;
        // Example: world/level.dat and world/region/r.0.0.mca share the single first component
        // world, with every file in a folder, so the archive is refused as nested. Adding
        // level.dat at the root clears allInFolders, and the archive passes.
        firstComponents.insert(slash < 0 ? name : name.left(slash));
    }
    if (considered == 0)
        return Result<>::Failure(QString::fromLatin1(EmptyText), QString::fromLatin1(FailedTitle));
    if (allInFolders && firstComponents.size() == 1)
        return Result<>::Failure(QString::fromLatin1(NestedText), QString::fromLatin1(FailedTitle));
    return Result<>::Done();
}

Result<> WorldArchive::Validate(const QString& localZip)
{
    const Result<QStringList> names = EntryNames(localZip);
    if (!names)
        return Result<>::From(names);
    return CheckEntries(names.value());
}
