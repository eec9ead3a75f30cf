/*
 * Fills a ServiceConfig first from a JSON file and then from command-line options, so an option
 * given in both places ends with its command-line value. Two tables pair each option name with a
 * pointer to the member it sets and its help text; the same tables drive registering the options,
 * reading the JSON keys and reading the parsed values. After both sources, load checks the port
 * range and the options that depend on each other, and returns false with a message on the first
 * problem.
 */
#include "ServiceConfig.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A flag that sets a bool member: on the command line it can only turn the member on, while the
// JSON file may set it either way.
struct Switch
{
    const char* name;
    bool ServiceConfig::*field;
    const char* help;
};

// A row added here works both as --name and as a JSON key.
const Switch switches[] = {
    {"answer500", &ServiceConfig::answer500, "Answer the version query with HTTP 500."},
    {"nonJson", &ServiceConfig::nonJson, "Answer the version query with a body that is not JSON."},
    {"omitVersion", &ServiceConfig::omitVersion, "Leave \"version\" out of the reply."},
    {"versionAsNumber", &ServiceConfig::versionAsNumber, "Send \"version\" as a JSON number."},
    {"omitUpdateurl", &ServiceConfig::omitUpdateUrl, "Leave \"updateurl\" out of the reply."},
};

struct TextOption
{
    const char* name;
    QString ServiceConfig::*field;
    const char* help;
};

// Each row becomes an option taking a value and a JSON string key of the same name.
const TextOption textOptions[] = {
    {"listen", &ServiceConfig::listen, "Address to listen on (default 127.0.0.1)."},
    {"cert", &ServiceConfig::cert, "PEM server certificate."},
    {"key", &ServiceConfig::key, "PEM private key."},
    {"app", &ServiceConfig::app, "Application identifier answered (default velmora-console)."},
    {"version", &ServiceConfig::version, "Current version reported (default 1.11.4)."},
    {"updateurl", &ServiceConfig::updateUrl, "Download address reported; {port} is replaced by the port."},
    {"installer", &ServiceConfig::installer, "File served at GET /installer."},
    {"requestLog", &ServiceConfig::requestLog, "File that receives the last request as JSON."},
    {"heads", &ServiceConfig::heads, "Folder of player heads served at GET /helm/<name> (<name>.png)."},
    {"drawHeads", &ServiceConfig::drawHeads, "Comma-separated names whose heads are drawn into the heads folder."},
    {"headLog", &ServiceConfig::headLog, "File that receives the name of every head request, one a line."},
};

// Sets only the keys present in the file, so absent ones keep their current values.
bool loadFile(ServiceConfig& config, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // False both for text that does not parse and for valid JSON that is not an object, such as an
    // array.
    if (!document.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    const QJsonObject object = document.object();
    if (object.contains(QLatin1String("port")))
        config.port = object.value(QLatin1String("port")).toInt(-1);
    for (const TextOption& option : textOptions) {
        if (object.contains(QLatin1String(option.name)))
            config.*option.field = object.value(QLatin1String(option.name)).toString();
    }
    for (const Switch& item : switches) {
        if (object.contains(QLatin1String(item.name)))
            config.*item.field = object.value(QLatin1String(item.name)).toBool();
    }
    return true;
}

} // namespace

// error must point to a string; it is written only when false is returned.
bool ServiceConfig::load(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora update service (HTTPS, for tests and the demo)."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("config"), QStringLiteral("JSON config file with the keys below."), QStringLiteral("file")});
    parser.addOption(
        {QStringLiteral("port"), QStringLiteral("Port (default 47443, 0 for any free one)."), QStringLiteral("port")});
    for (const TextOption& option : textOptions)
        parser.addOption({QLatin1String(option.name), QLatin1String(option.help), QStringLiteral("value")});
    for (const Switch& item : switches)
        parser.addOption({QLatin1String(item.name), QLatin1String(item.help)});
    // The first argument is taken as the program name; on --help or an unknown option the parser
    // prints a message and ends the process instead of returning.
    parser.process(arguments);

    // The file is read first, so the options below override its values.
    if (parser.isSet(QStringLiteral("config")) && !loadFile(*this, parser.value(QStringLiteral("config")), error))
        return false;
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        // A non-numeric port such as abc becomes -1, reported by the range check below.
        port = parser.value(QStringLiteral("port")).toInt(&ok);
        if (!ok)
            port = -1;
    }
    for (const TextOption& option : textOptions) {
        if (parser.isSet(QLatin1String(option.name)))
            this->*option.field = parser.value(QLatin1String(option.name));
    }
    for (const Switch& item : switches) {
        if (parser.isSet(QLatin1String(item.name)))
            this->*item.field = true;
    }

    // Checked after both sources, so a bad port from either is caught; 0 is allowed and means any
    // free port.
    if (port < 0 || port > 65535) {
        *error = QStringLiteral("The port must be 0 to 65535");
        return false;
    }
    if (!drawHeads.isEmpty() && heads.isEmpty()) {
        *error = QStringLiteral("--drawHeads needs --heads");
        return false;
    }
    // Both files are needed because the service only speaks HTTPS.
    if (cert.isEmpty() || key.isEmpty()) {
        *error = QStringLiteral("Both --cert and --key are needed");
        return false;
    }
    return true;
}
