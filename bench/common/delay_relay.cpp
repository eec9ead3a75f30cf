// The benchmarks' delay relay as a program of its own: listens on a free port of 127.0.0.1, prints it,
// and hands every connection on to the target with the given round trip added, until interrupted.
#include "DelayRelay.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        fprintf(stderr, "usage: delay_relay TARGET_PORT ROUND_TRIP_MS [TARGET_HOST]\n");
        return 2;
    }
    DelayRelay relay(arguments.value(3, "127.0.0.1"), quint16(arguments.at(1).toUInt()));
    relay.SetRoundTrip(arguments.at(2).toInt());
    QString error;
    if (!relay.Start(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    printf("relay on 127.0.0.1:%u, +%d ms round trip\n", relay.Port(), relay.RoundTrip());
    fflush(stdout);
    for (;;)
        pause();
}
