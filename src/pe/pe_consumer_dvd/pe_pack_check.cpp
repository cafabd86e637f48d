/*
 * Cuts packs into their parts and reads a few big-endian fields at fixed offsets, each counted
 * from the start of its own part. Fields are read first and judged afterwards by reader state,
 * size and header, so a short or foreign pack comes back with valid false.
 */
#include "pe/pe_consumer_dvd/pe_pack_check.h"

#include <algorithm>
#include <array>

#include "dvd_navpack/nav_pack.h"
#include "util/byte_reader.h"

namespace {

constexpr std::array<u8, 7> kRdiHeader{0x00, 0x00, 0x01, 0xBF, 0x07, 0xD4, 0x50};

constexpr std::size_t kPciStartPtmAt = 19;
constexpr std::size_t kDsiScrAt = 7;
constexpr std::size_t kDsiFirstReferenceAt = 19;
constexpr std::size_t kRdiSyncAt = 9;
constexpr std::size_t kRdiStartAt = 19;

bool HeaderIs(std::span<const u8> part, const std::array<u8, 7>& header) {
    return part.size() >= header.size() && std::equal(header.begin(), header.end(), part.begin());
}

tNavPci NavReadPci(std::span<const u8> pciPart) {
    tNavPci pci{};
    ByteReader in(pciPart);
    in.skip(kPciStartPtmAt);
    pci.vobuStartPtm = in.be32();
    // Noted before the next read: a part of 23 to 26 bytes holds the start time (19 + 4) but not
    // the end.
    pci.startPtmRead = in.ok();
    pci.vobuEndPtm = in.be32();
    pci.valid = in.ok() && pciPart.size() == kNavPciPartBytes && NavHasPciHeader(pciPart);
    if (!pci.valid) pci.vobuEndPtm = 0;
    return pci;
}

tNavDsi NavReadDsi(std::span<const u8> dsiPart) {
    ByteReader in(dsiPart);
    in.skip(kDsiScrAt);
    const u32 scr = in.be32();
    in.seek(kDsiFirstReferenceAt);
    const u32 firstReference = in.be32();
    // Bytes beyond the packet are accepted here, whereas the PCI part must match its size exactly.
    if (!in.ok() || dsiPart.size() < kNavDsiPartBytes || !NavHasDsiHeader(dsiPart)) return {};
    return {true, scr, firstReference};
}

}  // namespace

tNavPackCut NavCutPack(std::span<const u8> pack) {
    // A 2010-byte pack splits into 986 and 1024 bytes; a 600-byte one leaves the DSI part empty,
    // and both parts invalid.
    const std::size_t pciBytes = std::min(pack.size(), kNavPciPartBytes);
    return {pciBytes, NavReadPci(pack.first(pciBytes)), NavReadDsi(pack.subspan(pciBytes))};
}

tRdiPack RdiReadPack(std::span<const u8> pack) {
    ByteReader in(pack);
    in.skip(kRdiSyncAt);
    const u32 sync = in.be32();
    in.seek(kRdiStartAt);
    const u32 start = in.be32();
    const u32 end = in.be32();
    if (!in.ok() || pack.size() < kRdiPackBytes || !HeaderIs(pack, kRdiHeader)) return {};
    return {true, sync, start, end};
}
