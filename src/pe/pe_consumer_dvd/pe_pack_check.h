// The checks and field reads of the packs the DVD-family pack tasks hand to
// the navigators: a NAV pack (its PCI and DSI packets, as the demultiplexer
// delivers them from the PCI packet's start code) and an RDI packet. Pure
// functions over the bytes present, shared by the pack task and the fuzz
// target: a field is read only when the bytes that hold it are there.
#pragma once

#include <cstddef>
#include <span>

#include "pe/pe_consumer/cPEConsumer.h"
#include "util/types.h"

// The PCI part runs from the PCI packet's start code up to the DSI packet's.
// A pack is used only when it holds the whole packets its headers declare:
// the listener reads them by their declared lengths.
inline constexpr std::size_t kNavPciPartBytes = 6 + 980;
inline constexpr std::size_t kNavDsiPartBytes = 6 + 1018;
inline constexpr std::size_t kRdiPackBytes = 6 + 2004;

struct tNavPci {
    bool valid;         // the whole packet is there and its header is 00 00 01 BF 03 D4 00
    bool startPtmRead;  // VOBU_S_PTM was present (also with a bad header)
    u32 vobuStartPtm;   // VOBU_S_PTM, 90 kHz
    u32 vobuEndPtm;     // VOBU_E_PTM, 90 kHz; only when valid
};

struct tNavDsi {
    bool valid;             // the whole packet is there and its header is 00 00 01 BF 03 FA 01
    u32 navPackScr;         // NV_PCK_SCR
    u32 firstReferenceEnd;  // VOBU_1STREF_EA; 0: the VOBU holds no video
};

struct tRdiPack {
    bool valid;  // the whole packet is there and its header is 00 00 01 BF 07 D4 50
    u32 syncTime;
    u32 startTime;
    u32 endTime;
};

// A NAV pack cut into its PCI part, [0, pciBytes) of the payload, and its
// DSI part, the rest, both read. The pack task cuts its two handles at
// pciBytes; it raises an event only when both parts are valid.
struct tNavPackCut {
    std::size_t pciBytes;
    tNavPci pci;
    tNavDsi dsi;
};

[[nodiscard]] tNavPackCut NavCutPack(std::span<const u8> pack);
[[nodiscard]] tRdiPack RdiReadPack(std::span<const u8> pack);

// The time the pack is presented at: the earlier of its SCR and its VOBU's start.
constexpr u32 NavPackSyncPts(const tNavPci& pci, const tNavDsi& dsi) {
    return dsi.navPackScr < pci.vobuStartPtm ? dsi.navPackScr : pci.vobuStartPtm;
}
// A VOBU without video waits on the audio decoder's clock.
constexpr int NavPackUsesVideoClock(const tNavDsi& dsi) { return dsi.firstReferenceEnd != 0 ? 1 : 0; }

// The event records; the packets stay the caller's.
constexpr tagPE_CONSUMER_EVENT_NAV_PACK NavPackEvent(u8* pci, u8* dsi, u32 input) {
    return {dsi, pci, 0, input};
}
constexpr tagPE_CONSUMER_EVENT_RDI_PACK RdiPackEvent(u8* rdi, u32 input) { return {rdi, input}; }
