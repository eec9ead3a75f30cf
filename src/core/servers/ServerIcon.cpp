#include "ServerIcon.h"

#include "remotefs/RemoteFiles.h"

#include <QtEndian>

#include <array>

namespace {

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

QString ServerIcon::FetchCommand(const QStringList& folders)
{
    QStringList paths;
    for (const QString& folder : folders)
        paths.append(RemoteFiles::FixFileName(IconPath(folder)));
    // head caps the transfer: a record longer than MaxIconBytes is refused on this side.
    return QStringLiteral("for f in %1; do printf '\\n'; head -c %2 -- \"$f\" 2>/dev/null | base64 -w0; done")
        .arg(paths.join(QLatin1Char(' ')))
        .arg(MaxIconBytes + 1);
}

QVector<QByteArray> ServerIcon::ParseFetchAnswer(const QString& answer, int count)
{
    QVector<QByteArray> icons(count);
    const QStringList records = answer.split(QLatin1Char('\n'));
    // The answer begins with a line feed, so record i is at i + 1.
    for (int i = 0; i < count && i + 1 < records.size(); ++i) {
        const auto decoded = QByteArray::fromBase64Encoding(records[i + 1].trimmed().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() > MaxIconBytes || !IsPng(decoded.decoded))
            continue;
        icons[i] = decoded.decoded;
    }
    return icons;
}

bool ServerIcon::IsPng(const QByteArray& data)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!data.startsWith(signature))
        return false;
    qsizetype pos = signature.size();
    bool first = true;
    while (pos + 12 <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + pos);
        if (length > quint32(data.size() - pos - 12))
            return false;
        const char* type = data.constData() + pos + 4;
        const quint32 stored = qFromBigEndian<quint32>(type + 4 + length);
        if (crc32(type, 4 + length) != stored)
            return false;
        const QByteArray typeName(type, 4);
        if (first && (typeName != "IHDR" || length != 13))
            return false;
        first = false;
        pos += 12 + length;
        if (typeName == "IEND")
            return true;
    }
    return false;
}
