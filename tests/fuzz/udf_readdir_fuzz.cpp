// The directory reader's UDF walk, structure-aware. Every run starts from a
// valid small UDF image (the tests' builder): anchor, volume
// descriptors, file set, root directory, a VIDEO_TS directory and the File
// Entries of its files. The input only patches bytes of those sectors, so
// even an empty input walks the whole search and listing, and each mutation
// breaks the real structures a field at a time instead of hoping that random
// bytes line up into several distinct sectors.
//
// Input: byte 0 picks the image (bits 0-1) and a structure sector that fails
// to read (bits 2-7: 0 none, else that index - 1); then patches of 4 bytes:
// structure sector index, offset within the sector (2 bytes, little-endian),
// a byte XORed in there. Every patch is undone after the run.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/dvd/readdir/readdir.h"
#include "core/dvd/readdir/readdir_udf.h"
#include "quiet_log.h"
#include "fixtures/udf_image.h"

namespace {

using detect_test::UdfImage;

struct Base {
    UdfImage image;
    std::vector<u32> structure;  // the sectors the image writes, in order
};

Base Make(int variant) {
    Base b;
    UdfImage& img = b.image;
    img.addStandardFiles();
    switch (variant) {
        case 1:  // the File Set Descriptor found through the Logical Volume
            img.fileSetBlock = 5;
            break;
        case 2:  // a directory just past 30 sectors: a second batch (kept short,
                 // the scan goes byte by byte)
            img.add("VTS_05_0.IFO", 500, 30 * 2048 + 100);
            img.directoryBytes = 30 * 2048 + 200;
            break;
        case 3:  // both descriptors take part in the signature test
            img.implementation = "*AHEAD Nero";
            img.logicalVolume = "NEW";
            img.volumeSet = "334E7344CCB18CBB";
            break;
        default:
            break;
    }
    img.build();
    for (const auto& [lba, sector] : img.sectors) b.structure.push_back(lba);
    return b;
}

std::array<Base, 4>& Bases() {
    static std::array<Base, 4> bases{Make(0), Make(1), Make(2), Make(3)};
    return bases;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    const uint8_t head = size > 0 ? data[0] : 0;
    Base& base = Bases()[head & 3];
    UdfImage& img = base.image;
    const size_t count = base.structure.size();

    std::vector<std::pair<u8*, u8>> undo;
    for (size_t at = 1; at + 4 <= size; at += 4) {
        const u32 lba = base.structure[data[at] % count];
        const size_t offset = (data[at + 1] | static_cast<size_t>(data[at + 2]) << 8) % 2048;
        u8* byte = &img.sectors[lba][offset];
        undo.emplace_back(byte, *byte);
        *byte ^= data[at + 3];
    }
    if (head >> 2) img.failing = {base.structure[((head >> 2) - 1u) % count]};

    std::vector<u8> window;
    u8 inProgress = 1;
    ReaddirWalk walk = img.walk(window, &inProgress);
    VMG_FILE_STRUCT vmg{};
    u8 discId[32] = {};
    const int start = ReaddirUdfFindVideoTs(walk, vmg, discId);
    if (start >= 0) {
        static VTS_FILE_STRUCT vts[kVtsFiles];
        (void)ReaddirUdfListVideoTs(walk, static_cast<u32>(start), vmg, std::span(vts));
    }

    // The probe's smaller window must hold for the search alone.
    std::vector<u8> small(kReaddirSearchSectors * 2048);
    ReaddirWalk probe{{UdfImage::Read, &img}, small, &inProgress};
    VMG_FILE_STRUCT scratch{};
    (void)ReaddirUdfFindVideoTs(probe, scratch, discId);

    for (auto it = undo.rbegin(); it != undo.rend(); ++it) *it->first = it->second;
    img.failing.clear();
    return 0;
}
