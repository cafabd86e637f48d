// The DVD-family pack checks over a pack payload of any length and content,
// as the pack tasks cut it: the NAV pack into its PCI and DSI parts, the RDI
// packet whole. The input is the payload, copied to an allocation of its own
// size so that a read past it is caught; a pack the checks accept must hold
// every byte read from it, and the event records built from it point at the
// parts' own bytes, which are read whole as a listener would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "pe/pe_consumer_dvd/pe_pack_check.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

// Every byte a listener may read, so that the sanitizer sees it.
u32 Touch(const u8* from, std::size_t bytes) {
    u32 sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) sum += from[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    std::vector<u8> pack(data, data + size);
    const std::span<u8> bytes(pack);

    const std::size_t cut = NavPciPartBytes(bytes.size());
    Check(cut <= bytes.size());
    const tNavPci pci = NavReadPci(bytes.first(cut));
    const tNavDsi dsi = NavReadDsi(bytes.subspan(cut));
    Check(!pci.startPtmRead || bytes.size() >= 23);
    Check(!pci.valid || (pci.startPtmRead && cut == kNavPciPartBytes));
    if (pci.valid && dsi.valid) {
        Check(bytes.size() >= kNavPackReadBytes);
        const u32 sync = NavPackSyncPts(pci, dsi);
        Check(sync <= pci.vobuStartPtm && sync <= dsi.navPackScr);
        Check(NavPackUsesVideoClock(dsi) == (dsi.firstReferenceEnd != 0 ? 1 : 0));
        const tagPE_CONSUMER_EVENT_NAV_PACK record = NavPackEvent(bytes.data(), bytes.data() + cut, 0);
        Check(record.pci == bytes.data() && record.dsi == bytes.data() + cut && record.reserved == 0);
        (void)Touch(record.pci, cut);
        (void)Touch(record.dsi, bytes.size() - cut);
    } else {
        Check(!dsi.valid || bytes.size() >= kNavPackReadBytes);
    }

    const tRdiPack rdi = RdiReadPack(bytes);
    if (rdi.valid) {
        Check(bytes.size() >= kRdiPackReadBytes);
        const tagPE_CONSUMER_EVENT_RDI_PACK record = RdiPackEvent(bytes.data(), 1);
        Check(record.rdi == bytes.data() && record.input == 1);
        (void)Touch(record.rdi, bytes.size());
    } else {
        Check(rdi.syncTime == 0 && rdi.startTime == 0 && rdi.endTime == 0);
    }
    return 0;
}
