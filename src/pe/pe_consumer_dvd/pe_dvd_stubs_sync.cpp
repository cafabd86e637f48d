// Placeholders until the DVD-family work lands; the branch that builds these deletes this file.
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "util/log.h"

#define NOT_BUILT(name) (AppLog("%s: not built yet", name), PE_FAILURE)

u32 cPEConsumer_DVD::SubpicSyncCallback(long long, long long*) { return NOT_BUILT("SubpicSyncCallback"); }
unsigned int cPEConsumer_DVD_SubpicSyncCb(void*, long long, long long*) {
    return NOT_BUILT("cPEConsumer_DVD_SubpicSyncCb"), 0xFFFFFFFFu;
}
u32 cPEConsumer_VRM::SubpicSyncCallback(long long, long long*) { return NOT_BUILT("SubpicSyncCallback"); }
unsigned int cPEConsumer_VRM_SubpicSyncCb(void*, long long, long long*) {
    return NOT_BUILT("cPEConsumer_VRM_SubpicSyncCb"), 0xFFFFFFFFu;
}
