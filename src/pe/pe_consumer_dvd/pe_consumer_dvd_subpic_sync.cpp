/*
 * Lets the sub-picture decoder wait on the consumer's clock: the plain callback casts its context
 * back to the consumer, and a null context reports the same failure as a failed wait.
 */
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_dvd/pe_subpic_sync.h"

u32 cPEConsumer_DVD::SubpicSyncCallback(long long target, long long* outTime) {
    return peSubpicSyncWait(*this, kSubpicSyncDvd, target, outTime);
}

unsigned int cPEConsumer_DVD_SubpicSyncCb(void* consumer, long long target, long long* outTime) {
    if (!consumer) return 0xFFFFFFFFu;
    const u32 result = static_cast<cPEConsumer_DVD*>(consumer)->SubpicSyncCallback(target, outTime);
    return result == PE_SUCCESS ? 0 : 0xFFFFFFFFu;
}
