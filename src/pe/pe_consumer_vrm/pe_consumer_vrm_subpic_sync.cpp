/*
 * Runs the subpicture sync wait for a consumer passed as an untyped pointer, and turns any result
 * but PE_SUCCESS, or a null consumer, into 0xFFFFFFFF.
 */
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer_dvd/pe_subpic_sync.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"

u32 cPEConsumer_VRM::SubpicSyncCallback(long long target, long long* outTime) {
    return peSubpicSyncWait(*this, kSubpicSyncVrm, target, outTime);
}

unsigned int cPEConsumer_VRM_SubpicSyncCb(void* consumer, long long target, long long* outTime) {
    if (!consumer) return 0xFFFFFFFFu;
    const u32 result = static_cast<cPEConsumer_VRM*>(consumer)->SubpicSyncCallback(target, outTime);
    return result == PE_SUCCESS ? 0 : 0xFFFFFFFFu;
}
