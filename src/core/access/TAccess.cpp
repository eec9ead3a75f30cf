/*
 * Reads, writes and queries a user's access: global right bits, a default server rule and
 * per-server rules. The plain text is a list of lines: the user ID, four connection lines in host
 * mode, the right bits, the default rule, then one line per server rule. The whole list is
 * enciphered with a key made from the password, and the file helpers put a byte-order mark in
 * front of that text. Parsing fills a separate TAccess and a host copy and assigns them only at
 * the end, so any failure leaves an empty Enabled access. Writing first checks that no field would
 * break the line format.
 */
#include "core/access/TAccess.h"

#include "core/access/TextCipher.h"
#include "core/platform/AppDataFolder.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Lines are written with CR LF, while splitLines accepts any of the three breaks on reading.
const QString LineEnd = QStringLiteral("\r\n");
// Prepended by writeToFile and stripped by loadFromFile before the UTF-8 decode, so it never
// reaches the cipher text.
const QByteArray Utf8Bom("\xEF\xBB\xBF");

// Lines end at CR, LF or CR LF; a final line break does not start another line.
QStringList splitLines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // Example: "a\r\n\r\n" splits into a, an empty item and another empty item. Only the last one
    // is dropped, so the blank line before the end still counts as a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool hasLineBreak(const QString& text)
{
    // Any of these characters would spread one field over two lines of the access text.
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QString bitList(const QList<int>& bits)
{
    // Every number is followed by a comma, so bits 0 and 3 give "0,3," and an empty list gives
    // empty text. The readers skip the empty item after the last comma.
    QString text;
    for (int bit : bits)
        text += QString::number(bit) + QLatin1Char(',');
    return text;
}

// Hands out the lines of an access text in order; running out is an error.
class LineReader
{
public:
    explicit LineReader(const QStringList& lines) : m_lines(lines) {}
    bool next(QString& line)
    {
        if (m_pos >= m_lines.size())
            return false;
        line = m_lines[m_pos++];
        return true;
    }

private:
    // Held by reference, so the list must outlive the reader, as the local list in fromString
    // does.
    const QStringList& m_lines;
    int m_pos = 0;
};

// Shared failure for any required line that is absent, whether the text was cut short or
// deciphered into too few lines.
Result<> missingLine()
{
    return Result<>::Failure(QStringLiteral("The access text ends too early."));
}

} // namespace

TServerAccess TAccess::ServerPermissions(const QString& ID) const
{
    // A disabled access returns before the rule list is looked at, so its rules never apply.
    if (!Enabled)
        return AllAccess();
    // Linear scan: with duplicate IDs the earlier rule wins.
    for (const TServerAccess& rule : FServers) {
        if (rule.ServerID == ID)
            return rule;
    }
    return FDefaultAccess;
}

TServerAccess TAccess::ServerPermissions(int Index, const QStringList& ServerIDs) const
{
    if (!Enabled)
        return AllAccess();
    // Checked after Enabled, so a disabled access still gets everything even with no server
    // selected, for example at Index -1.
    if (Index < 0 || Index >= ServerIDs.size())
        return TServerAccess();
    return ServerPermissions(ServerIDs[Index]);
}

TServerAccess TAccess::AllAccess()
{
    TServerAccess rule;
    rule.ViewServer = true;
    rule.PagesAccess = TServPageAccessSet::FirstN(TServerAccess::PageCount);
    rule.SettingsAccess = TServAccessSet::FirstN(TServerAccess::ActionCount);
    return rule;
}

int TAccess::AddServer(const TServerAccess& Server)
{
    FServers.append(Server);
    // Positions are zero-based, so the first rule added returns 0.
    return FServers.size() - 1;
}

Result<> TAccess::AddServer(const QString& ServerUnparsed, int* Index)
{
    TServerAccess rule;
    // FromString leaves the rule empty for a line not starting with S, so such a line still
    // appends an empty rule.
    const Result<> result = rule.FromString(ServerUnparsed);
    if (!result)
        return result;
    const int position = AddServer(rule);
    // Index is optional and is written only when the rule was appended.
    if (Index)
        *Index = position;
    return result;
}

QString TAccess::plainText(const ConnectionSettings* HostSettings) const
{
    // Host mode example, each line ending in CR LF: user ID, host, SSH user, enciphered host
    // password, port, "0,3,", default rule, server rules. Without host settings the four
    // connection lines are left out, so reader and writer must use the same mode.
    QString text = UserID + LineEnd;
    if (HostSettings) {
        text += HostSettings->Host + LineEnd;
        text += HostSettings->Username + LineEnd;
        // Enciphered here with the fixed host key and then again with the rest of the text under
        // the password key.
        text += TextCipher::Encipher(HostSettings->Password, TextCipher::HostPasswordConstant) + LineEnd;
        text += QString::number(HostSettings->Port) + LineEnd;
    }
    text += bitList(FPerms.BitNumbers()) + LineEnd;
    text += FDefaultAccess.ToString() + LineEnd;
    for (const TServerAccess& rule : FServers)
        text += rule.ToString() + LineEnd;
    return text;
}

QString TAccess::ToString(const QString& APassword) const
{
    return TextCipher::Encipher(plainText(nullptr), TextCipher::PasswordKey(APassword));
}

QString TAccess::ToString(const QString& APassword, const ConnectionSettings& HostSettings) const
{
    return TextCipher::Encipher(plainText(&HostSettings), TextCipher::PasswordKey(APassword));
}

Result<> TAccess::FromString(const QString& AString, const QString& APassword)
{
    return fromString(AString, APassword, nullptr);
}

Result<> TAccess::FromString(const QString& AString, const QString& APassword, ConnectionSettings& HostSettings)
{
    return fromString(AString, APassword, &HostSettings);
}

Result<> TAccess::fromString(const QString& AString, const QString& APassword, ConnectionSettings* HostSettings)
{
    // Read into a copy so that a wrong password never leaves a half-read access or half-set host.
    TAccess parsed;
    // Set Enabled even though a fresh TAccess is not, so anything read from a text restricts.
    parsed.Enabled = true;
    // Seeded with the current default: a default line whose first part is not S keeps this value
    // instead of an empty rule.
    parsed.FDefaultAccess = FDefaultAccess;
    // Starts from the caller's settings, so only the four fields read here change when the text is
    // accepted.
    ConnectionSettings host = HostSettings ? *HostSettings : ConnectionSettings();

    const QStringList lines = splitLines(TextCipher::Decipher(AString, TextCipher::PasswordKey(APassword)));
    LineReader reader(lines);
    // Every failure resets this object to an empty Enabled access, with no rights and no rules,
    // and leaves HostSettings untouched.
    const auto fail = [this](const Result<>& error) {
        *this = TAccess();
        Enabled = true;
        return error;
    };

    QString line;
    if (!reader.next(parsed.UserID))
        return fail(missingLine());

    if (HostSettings) {
        QString password;
        QString port;
        if (!reader.next(host.Host) || !reader.next(host.Username) || !reader.next(password) || !reader.next(port))
            return fail(missingLine());
        host.Password = TextCipher::Decipher(password, TextCipher::HostPasswordConstant);
        bool ok = false;
        const int portNumber = port.toInt(&ok);
        // The 0..65535 check keeps the cast to quint16 exact, so "70000" fails instead of
        // wrapping.
        if (!ok || portNumber < 0 || portNumber > 65535)
            return fail(Result<>::Failure(QStringLiteral("The port of the access text is not a port number.")));
        host.Port = static_cast<quint16>(portNumber);
    }

    if (!reader.next(line))
        return fail(missingLine());
    // Empty items, such as the one after the trailing comma, are skipped. Numbers outside
    // 0..Capacity-1 are dropped without error, but a non-number fails the whole read.
    for (const QString& item : line.split(QLatin1Char(','))) {
        if (item.isEmpty())
            continue;
        bool ok = false;
        const int bit = item.toInt(&ok);
        if (!ok)
            return fail(Result<>::Failure(QStringLiteral("The global rights hold a value that is not a number.")));
        if (bit >= 0 && bit < TMainPermsSet::Capacity)
            parsed.FPerms.IncludeBit(bit);
    }

    if (!reader.next(line))
        return fail(missingLine());
    Result<> result = parsed.FDefaultAccess.FromString(line);
    if (!result)
        return fail(result);

    // Every remaining line is a server rule, so a blank line here adds an empty rule.
    while (reader.next(line)) {
        result = parsed.AddServer(line);
        if (!result)
            return fail(result);
    }

    *this = parsed;
    // Assigned only after every line was read, so the caller sees either the whole result or the
    // failure state.
    if (HostSettings)
        *HostSettings = host;
    return Result<>::Done();
}

Result<> TAccess::LoadFromFile(const QString& Filename, const QString& APassword)
{
    return loadFromFile(Filename, APassword, nullptr);
}

Result<> TAccess::LoadFromFile(const QString& Filename, const QString& APassword, ConnectionSettings& HostSettings)
{
    return loadFromFile(Filename, APassword, &HostSettings);
}

Result<> TAccess::loadFromFile(const QString& Filename, const QString& APassword, ConnectionSettings* HostSettings)
{
    QFile file(Filename);
    // A file that cannot be opened leaves the same empty Enabled access as a failed read.
    if (!file.open(QIODevice::ReadOnly)) {
        *this = TAccess();
        Enabled = true;
        return Result<>::Failure(QStringLiteral("Could not read the access file %1.").arg(Filename));
    }
    QByteArray data = file.readAll();
    if (data.startsWith(Utf8Bom))
        data.remove(0, Utf8Bom.size());
    // The text should be hexadecimal: any non-hex pair makes Decipher return empty text, which
    // splits into no lines and fails with a missing line.
    return fromString(QString::fromUtf8(data), APassword, HostSettings);
}

Result<> TAccess::WriteToFile(const QString& FileName, const QString& APassword) const
{
    return writeToFile(FileName, APassword, nullptr);
}

Result<> TAccess::WriteToFile(const QString& FileName, const QString& APassword,
                              const ConnectionSettings& HostSettings) const
{
    return writeToFile(FileName, APassword, &HostSettings);
}

Result<> TAccess::writeToFile(const QString& FileName, const QString& APassword,
                              const ConnectionSettings* HostSettings) const
{
    // Checked before enciphering, so an ID with a line break or a colon is refused instead of
    // being written in a form that would read back differently.
    const Result<> check = CheckRepresentable(HostSettings);
    if (!check)
        return check;
    const QString text = HostSettings ? ToString(APassword, *HostSettings) : ToString(APassword);
    if (!AppData::WritePrivateFile(FileName, Utf8Bom + text.toUtf8()))
        return Result<>::Failure(QStringLiteral("Could not write the access file %1.").arg(FileName));
    return Result<>::Done();
}

Result<> TAccess::CheckID(const QString& ID)
{
    // Example: ID "a:b" would be written as "S:a:b:...", which reads back with ID "a" and a view
    // flag taken from "b".
    if (ID.contains(QLatin1Char(':')) || hasLineBreak(ID))
        return Result<>::Failure(QStringLiteral("An ID cannot contain a colon or a line break."));
    return Result<>::Done();
}

Result<> TAccess::CheckRepresentable(const ConnectionSettings* HostSettings) const
{
    // The user ID may hold a colon, because it fills a line of its own.
    if (hasLineBreak(UserID))
        return Result<>::Failure(QStringLiteral("The user name \"%1\" contains a line break.").arg(UserID));
    for (const TServerAccess& rule : FServers) {
        if (!CheckID(rule.ServerID))
            return Result<>::Failure(
                QStringLiteral("The server ID \"%1\" contains a colon or a line break.").arg(rule.ServerID));
    }
    if (!CheckID(FDefaultAccess.ServerID))
        return Result<>::Failure(QStringLiteral("The default rule's ID contains a colon or a line break."));
    // The port is a number and the host password is written as hex, so only these two host fields
    // can hold a line break.
    if (HostSettings && (hasLineBreak(HostSettings->Host) || hasLineBreak(HostSettings->Username)))
        return Result<>::Failure(QStringLiteral("The host or SSH user name contains a line break."));
    return Result<>::Done();
}
