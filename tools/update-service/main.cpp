// The Velmora update service: answers the version query over HTTPS, serves the installer and, for
// tests and the demo, player heads.
// Run with --help for its options.
#include "ServiceConfig.h"
#include "UpdateService.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-update-service"));

    QTextStream err(stderr);
    ServiceConfig config;
    QString error;
    if (!config.load(app.arguments(), &error)) {
        err << error << Qt::endl;
        return 2;
    }
    UpdateService service(config);
    const quint16 port = service.start(&error);
    if (port == 0) {
        err << error << Qt::endl;
        return 1;
    }
    // Tests and scripts wait for this line to learn the port.
    QTextStream(stdout) << "listening on " << config.listen << ":" << port << Qt::endl;
    return app.exec();
}
