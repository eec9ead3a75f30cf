/*
 * Builds the host commands that pack server icons into one tar archive and print it as base64, and
 * reads such an answer back. ParseFetchAnswer must get the same folder list the command was built
 * from: it decodes the base64, reads the archive with ReadTar, looks each folder up by its
 * ArchiveName and keeps an icon only if it is within MaxIconBytes and passes IsPng, which checks
 * each chunk with crc32.
 */
#include "core/servers/ServerIcon.h"

#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"

#include <QtEndian>

#include <array>

namespace {

// CRC-32 as PNG chunks carry it, computed over chunk type and data; the lookup table is built
// once, on the first call.
quint32 crc32(const char* data, qsizetype size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace

// find -size counts in rounded-up KiB, so -257k admits at most 256 KiB; the exact byte limit is
// checked again on parsing. -maxdepth 0 makes find test only the named paths, and -b 1 keeps the
// archive from being padded to a large record.
QString ServerIcon::FetchCommand(const QStringList& folders)
{
    QStringList paths;
    for (const QString& folder : folders)
        paths.append(QuotePath(ArchiveName(folder)));
    // Every path begins with "./", so find takes none of them for an option or a test. -L and -h
    // put a linked icon's bytes into the archive; -size keeps large files at home.
    return QStringLiteral("cd ~/Servers && find -L %1 -maxdepth 0 -type f -size -%2k -print0 2>/dev/null | "
                          "tar --null --no-recursion -h --hard-dereference -b 1 -T - -cf - 2>/dev/null | base64 -w0")
        .arg(paths.join(QLatin1Char(' ')), QString::number(MaxIconBytes / 1024 + 1));
}

QString ServerIcon::FetchAllCommand()
{
    // Only files exactly one folder deep match, and find names them "./folder/server-icon.png",
    // the same form ArchiveName gives, so the answer parses with the list of top folders.
    return QStringLiteral("cd ~/Servers && find -L . -mindepth 2 -maxdepth 2 -path './*/server-icon.png' -type f "
                          "-size -%1k -print0 2>/dev/null | "
                          "tar --null --no-recursion -h --hard-dereference -b 1 -T - -cf - 2>/dev/null | base64 -w0")
        .arg(QString::number(MaxIconBytes / 1024 + 1));
}

QVector<QByteArray> ServerIcon::ParseFetchAnswer(const QString& answer, const QStringList& folders)
{
    // Every folder starts with an empty picture; any base64 error leaves them all empty.
    QVector<QByteArray> icons(folders.size());
    const auto decoded =
        QByteArray::fromBase64Encoding(answer.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return icons;
    const QHash<QString, QByteArray> files = ReadTar(decoded.decoded);
    for (int i = 0; i < folders.size(); ++i) {
        // A folder absent from the archive gets an empty array, which fails IsPng.
        const QByteArray icon = files.value(ArchiveName(folders[i]));
        if (icon.size() <= MaxIconBytes && IsPng(icon))
            icons[i] = icon;
    }
    return icons;
}

QHash<QString, QByteArray> ServerIcon::ReadTar(const QByteArray& archive)
{
    constexpr qsizetype Block = 512;
    QHash<QString, QByteArray> files;
    QString longName;
    qsizetype pos = 0;
    // Each entry is a 512-byte header followed by its data padded to whole blocks.
    while (pos + Block <= archive.size()) {
        const QByteArray header = archive.mid(pos, Block);
        if (header.count('\0') == Block)
            break; // the end-of-archive blocks
        auto field = [&](int offset, int length) {
            const QByteArray raw = header.mid(offset, length);
            const int end = raw.indexOf('\0');
            return end < 0 ? raw : raw.left(end);
        };
        bool ok = false;
        // The size is octal text in the header; a bad number or data running past the end stops
        // the read, keeping the files already found.
        const qint64 size = field(124, 12).trimmed().toLongLong(&ok, 8);
        if (!ok || size < 0 || pos + Block + size > archive.size())
            break;
        const QByteArray data = archive.mid(pos + Block, size);
        const char type = header[156];
        if (type == 'L') {
            // GNU: the next entry's name, too long for its header.
            const int end = data.indexOf('\0');
            longName = QString::fromUtf8(end < 0 ? data : data.left(end));
        } else {
            QString name = QString::fromUtf8(field(0, 100));
            const QByteArray prefix = field(345, 155);
            // POSIX ustar only: GNU archives keep other fields there.
            if (header.mid(257, 6) == QByteArray("ustar\0", 6) && !prefix.isEmpty())
                name = QString::fromUtf8(prefix) + QLatin1Char('/') + name;
            if (!longName.isEmpty())
                name = longName;
            longName.clear();
            // Only regular files are kept; folders, links and other types are skipped.
            if (type == '0' || type == '\0')
                files.insert(name, data);
        }
        // Skips the data rounded up to whole blocks: size 1000 moves pos by 512 + 1024.
        pos += Block + (size + Block - 1) / Block * Block;
    }
    return files;
}

bool ServerIcon::IsPng(const QByteArray& data)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!data.startsWith(signature))
        return false;
    qsizetype pos = signature.size();
    bool first = true;
    // Each chunk is a 4-byte length, 4-byte type, the data and a 4-byte CRC: 12 bytes plus its
    // length.
    while (pos + 12 <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + pos);
        // Rejects a length that would run past the data; pos + 12 fits at this point, so the
        // subtraction cannot go negative.
        if (length > quint32(data.size() - pos - 12))
            return false;
        const char* type = data.constData() + pos + 4;
        const quint32 stored = qFromBigEndian<quint32>(type + 4 + length);
        if (crc32(type, 4 + length) != stored)
            return false;
        const QByteArray typeName(type, 4);
        // The first chunk must be a 13-byte IHDR, which lets CheckIcon read width and height at
        // fixed offsets.
        if (first && (typeName != "IHDR" || length != 13))
            return false;
        first = false;
        pos += 12 + length;
        // IEND ends the picture; bytes after it are not examined.
        if (typeName == "IEND")
            return true;
    }
    return false;
}
