/*
 * Wires a timer's timeout to work that runs only while the runner's gate is open, and catches what
 * the work throws so one tick cannot end the rest.
 */
#include "core/transport/GatedTimer.h"

#include "core/platform/SilentAbort.h"
#include "core/transport/ICommandRunner.h"
#include "core/transport/RemoteWorkGate.h"

#include <QTimer>

QMetaObject::Connection GatedTimer::Connect(QTimer* timer, ICommandRunner& runner, std::function<void()> work,
                                            bool stopOnFailure)
{
    // The timer is the connection's context object, so the connection ends when the timer is
    // destroyed.
    return QObject::connect(timer, &QTimer::timeout, timer, [timer, &runner, work = std::move(work), stopOnFailure] {
        if (!runner.Gate().MayRun())
            return;
        try {
            work();
        } catch (const ESilentAbort&) {
        } catch (const std::exception&) {
            if (stopOnFailure)
                timer->stop();
        }
    });
}
