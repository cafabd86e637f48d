// A NAV pack's PCI and DSI packets into nvpck. The packets are those the
// consumer hands over whole (pe_pack_check.h); the decoder reads each within
// the packet's declared length, so nothing past it is touched.
#include <span>

#include "core/dvd/navpack/parstask.h"
#include "dvd_navpack/nav_pack.h"
#include "pe/pe_consumer_dvd/pe_pack_check.h"
#include "util/log.h"

namespace {

std::span<const u8> PciPacket(const u8* packet) { return {packet, kNavPciPartBytes}; }
std::span<const u8> DsiPacket(const u8* packet) { return {packet, kNavDsiPartBytes}; }

}  // namespace

int parse_pci(const u8* packet) {
    NavDecodePci(PciPacket(packet), nvpck.pci);
    return 0;
}

int parse_dsi(const u8* packet) {
    nvpck.dsi = NavDecodeDsi(DsiPacket(packet));
    return 0;
}

// The pack is parsed aside (over what nvpck holds, so that a pack without a
// highlight keeps the earlier tables) and taken only when both halves name
// the same block: a refused pack leaves nvpck as it was, never half of it.
int parse_nvpck(const u8* pci_packet, const u8* dsi_packet) {
    NVPCK parsed = nvpck;
    NavDecodePci(PciPacket(pci_packet), parsed.pci);
    parsed.dsi = NavDecodeDsi(DsiPacket(dsi_packet));
    if (parsed.pci.nv_pck_lbn == parsed.dsi.nv_pck_lbn) {
        nvpck = parsed;
        return 0;
    }
    AppLog("PCI, DSI Packet mismatch! pci=%lx, dsi=%lx\n", static_cast<unsigned long>(parsed.pci.nv_pck_lbn),
           static_cast<unsigned long>(parsed.dsi.nv_pck_lbn));
    return 1;
}
