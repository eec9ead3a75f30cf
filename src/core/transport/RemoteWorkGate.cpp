/*
 * Open only when no reason holds it, no wait runs, and nothing is busy.
 */
#include "core/transport/RemoteWorkGate.h"

#include "core/platform/LocalWait.h"

bool RemoteWorkGate::MayRun() const
{
    return m_reasons == 0 && LocalWait::UiDepth() == 0 && !(m_busy && m_busy());
}
