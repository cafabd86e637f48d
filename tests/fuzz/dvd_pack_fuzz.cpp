// The DVD-family pack checks over a pack payload of any length and content,
// through the cut the NAV-pack task makes (PCI and DSI part) and the RDI
// packet whole. The input is the payload, copied to an allocation of its own
// size so that a read past it is caught; a pack the checks accept must hold
// the whole packets its headers declare, and the event records built from it
// point at the parts' own bytes, which are read as a listener reads them.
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

    // The task's own cut: its two handles end and start at pciBytes.
    const tNavPackCut cut = NavCutPack(bytes);
    const tNavPci& pci = cut.pci;
    const tNavDsi& dsi = cut.dsi;
    Check(cut.pciBytes <= bytes.size());
    Check(cut.pciBytes == kNavPciPartBytes || cut.pciBytes == bytes.size());
    Check(!pci.startPtmRead || bytes.size() >= 23);
    Check(!pci.valid || (pci.startPtmRead && cut.pciBytes == kNavPciPartBytes));
    Check(!dsi.valid || bytes.size() - cut.pciBytes >= kNavDsiPartBytes);
    if (pci.valid && dsi.valid) {
        const u32 sync = NavPackSyncPts(pci, dsi);
        Check(sync <= pci.vobuStartPtm && sync <= dsi.navPackScr);
        Check(NavPackUsesVideoClock(dsi) == (dsi.firstReferenceEnd != 0 ? 1 : 0));
        u8* const pciPart = bytes.data();
        u8* const dsiPart = bytes.data() + cut.pciBytes;
        const tagPE_CONSUMER_EVENT_NAV_PACK record = NavPackEvent(pciPart, dsiPart, 0);
        Check(record.pci == pciPart && record.dsi == dsiPart && record.reserved == 0);
        // A listener reads both packets as their headers declare them.
        (void)Touch(record.pci, kNavPciPartBytes);
        (void)Touch(record.dsi, kNavDsiPartBytes);
    }

    const tRdiPack rdi = RdiReadPack(bytes);
    if (rdi.valid) {
        Check(bytes.size() >= kRdiPackBytes);
        const tagPE_CONSUMER_EVENT_RDI_PACK record = RdiPackEvent(bytes.data(), 1);
        Check(record.rdi == bytes.data() && record.input == 1);
        (void)Touch(record.rdi, kRdiPackBytes);
    } else {
        Check(rdi.syncTime == 0 && rdi.startTime == 0 && rdi.endTime == 0);
    }
    return 0;
}
