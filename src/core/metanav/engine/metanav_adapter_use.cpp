// The adapter's guard: host queries and the display-change refresh hold the
// adapter while they call it; its deletion on the command task waits for them.
#include <mutex>

#include "core/metanav/engine/metanav.h"
#include "os/os.h"

cMetaNav::AdapterUse::AdapterUse(cMetaNav& engine) : engine_(engine) {
    std::lock_guard lock(engine_.m_AdapterLock);
    nav_ = engine_.m_MediaNav.load();
    if (nav_) ++engine_.m_AdapterUsers;
}

cMetaNav::AdapterUse::~AdapterUse() {
    if (!nav_) return;
    std::lock_guard lock(engine_.m_AdapterLock);
    --engine_.m_AdapterUsers;
}

void cMetaNav::DeleteAdapter() {
    cMediaNav* nav = nullptr;
    {
        std::lock_guard lock(m_AdapterLock);
        nav = m_MediaNav.exchange(nullptr);
    }
    if (!nav) return;
    // Out of m_MediaNav, so no new user can come; the ones inside finish
    // their one call. The wait polls through the OS layer, lock let go.
    for (;;) {
        {
            std::lock_guard lock(m_AdapterLock);
            if (m_AdapterUsers == 0) break;
        }
        (void)OS_TaskDelayMsec(1);
    }
    delete nav;
}
