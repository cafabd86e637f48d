// The engine object's fields, the presentation-engine reference count and the
// medium record query.
#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "util/env.h"

void* gPE = nullptr;
void* cMetaNav::m_PE = nullptr;
std::atomic<u32> cMetaNav::m_PERefCount{0};

cMetaNav::cMetaNav() {
    if (EnvGet("FORCE_BOOTUP_TO_FULLPOWER_NO_STANDBY")) m_PowerState = 4;
    m_PE = nullptr;
    m_PERefCount = 0;
}

void* cMetaNav::AcquirePE() {
    m_PERefCount.fetch_add(1, std::memory_order_relaxed);
    return m_PE;
}

u32 cMetaNav::ReleasePE() {
    // Never below zero, also when two modules release at once.
    u32 count = m_PERefCount.load(std::memory_order_relaxed);
    do {
        if (count == 0) return 1;
    } while (!m_PERefCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed));
    return 0;
}

ZEBU_MEDIUM_INFO cMetaNav::GetAvailableMediumInfo(ZEBU_MEDIUM_TYPE medium) {
    if (m_pMedium) return m_pMedium->GetMediumInfo(medium);
    ZEBU_MEDIUM_INFO none{};
    none.type = MEDIUM_NONE;
    return none;
}
