// The Form 2 walk of the Video CD prefetcher.
#include "dr/dr_prefetch_vcd/vcd_form2.h"

#include <cstring>

#include "util/log.h"

VcdForm2Walk WalkForm2Sectors(const u8* raw, u32 count, cPayload* out) {
    VcdForm2Walk walk{};
    const u8* const end = out->buffer()->data + out->buffer()->size;
    while (walk.walked < count) {
        const u8* sector = raw + static_cast<size_t>(walk.walked) * kVcdRawSectorBytes;
        ++walk.walked;
        const u8 channel = sector[kVcdSubheaderChannel];
        const u8 submode = sector[kVcdSubheaderSubmode];
        const u8 coding = sector[kVcdSubheaderCoding];
        if (submode == kSubmodeForm2Only) continue;
        if (channel == 0 && coding == kCodingEmpty) continue;
        if (static_cast<size_t>(end - out->wr_ptr()) < kVcdForm2DataBytes) {
            AppLog("\n%s, %d, ATTEMPT TO WRITE PAST END OF BUFFER!!!\n\n", __FILE__, __LINE__);
            --walk.walked;  // read again for the next buffer
            break;
        }
        std::memcpy(out->wr_ptr(), sector + kVcdUserDataOffset, kVcdForm2DataBytes);
        (void)out->advance_wr_ptr(kVcdForm2DataBytes);
        bool stop = false;
        if (submode & kSubmodeTrigger) {
            walk.trigger = 1;
            stop = true;
        }
        if ((submode & (kSubmodeEndOfRecord | kSubmodeEndOfFile)) && channel != 0) {
            walk.channel = channel;
            stop = true;
        }
        if (stop) break;
    }
    return walk;
}
