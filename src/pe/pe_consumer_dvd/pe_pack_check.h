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
inline constexpr std::size_t kNavPciPartBytes = 986;
// A NAV pack is used only when it holds every byte read from it (through
// VOBU_1STREF_EA), an RDI pack only when it holds its end time.
inline constexpr std::size_t kNavPackReadBytes = 1009;
inline constexpr std::size_t kRdiPackReadBytes = 27;

struct tNavPci {
    bool valid;         // the whole part is there and its header is 00 00 01 BF 03 D4 00
    bool startPtmRead;  // VOBU_S_PTM was present (also with a bad header)
    u32 vobuStartPtm;   // VOBU_S_PTM, 90 kHz
    u32 vobuEndPtm;     // VOBU_E_PTM, 90 kHz; only when valid
};

struct tNavDsi {
    bool valid;             // header 00 00 01 BF 03 FA 01 and every field below present
    u32 navPackScr;         // NV_PCK_SCR
    u32 firstReferenceEnd;  // VOBU_1STREF_EA; 0: the VOBU holds no video
};

struct tRdiPack {
    bool valid;  // header 00 00 01 BF 07 D4 50 and every field below present
    u32 syncTime;
    u32 startTime;
    u32 endTime;
};

// How many of the pack's bytes form its PCI part; the rest is the DSI part.
constexpr std::size_t NavPciPartBytes(std::size_t packBytes) {
    return packBytes < kNavPciPartBytes ? packBytes : kNavPciPartBytes;
}

[[nodiscard]] tNavPci NavReadPci(std::span<const u8> pciPart);
[[nodiscard]] tNavDsi NavReadDsi(std::span<const u8> dsiPart);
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
