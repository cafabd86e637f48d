// The parts of the BD-ROM prefetcher that are not built yet: each logs
// "<name>: not built yet" and fails.
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/not_built.h"

i32 DRPrefetch_BDROM::dataRetrieve(tagPlayCmd) {
    OpenQueueGate();
    return NotBuiltYet("DRPrefetch_BDROM::dataRetrieve", -1);
}

i32 DRPrefetch_BDROM::drSendStreamCopy(cPEStreamMessage, cPayload*, cStream*, cStream*, void*, void*) {
    return NotBuiltYet("DRPrefetch_BDROM::drSendStreamCopy", -1);
}

i32 DRPrefetch_BDROM::drSendSubtextInfo(u8, const u8*, void*) {
    return NotBuiltYet("DRPrefetch_BDROM::drSendSubtextInfo", -1);
}

void DRPrefetch_BDROM::drPrintClipFileInfo(const tagDR_FILE_INFO*) {
    NotBuiltYet("DRPrefetch_BDROM::drPrintClipFileInfo", 0);
}

i32 DRPrefetch_BDROM::drReadEntryPoints(const tagDR_FILE_INFO&, u32, u8, void*) {
    return NotBuiltYet("DRPrefetch_BDROM::drReadEntryPoints", -1);
}
