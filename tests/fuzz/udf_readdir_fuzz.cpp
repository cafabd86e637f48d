// The directory reader's UDF walk on arbitrary sectors. The input is cut
// into 2048-byte sectors and sector n of the disc reads input sector
// n mod count, so that a few kilobytes put bytes under every structure the
// walk reads (anchor, descriptors, file set, entries, directories). A
// leading byte picks sectors that fail to read.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/dvd/readdir.h"
#include "core/dvd/readdir_udf.h"
#include "sys/sys.h"

namespace {

struct Image {
    const uint8_t* data;
    size_t sectors;
    uint8_t failEvery;  // 0: no failures
};

int Read(void* context, u32 sector, u8* out, u32 count) {
    const auto* img = static_cast<const Image*>(context);
    for (u32 i = 0; i < count; ++i) {
        const u64 s = static_cast<u64>(sector) + i;
        if (img->failEvery && s % (img->failEvery + 1u) == img->failEvery) return -2;
        std::memcpy(out + static_cast<size_t>(i) * 2048, img->data + (s % img->sectors) * 2048, 2048);
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SysSetLogSink([](const char*, void*) {}, nullptr);
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    std::vector<uint8_t> sectors(data + 1, data + size);
    sectors.resize(std::max<size_t>(1, (sectors.size() + 2047) / 2048) * 2048);  // zeros fill the last sector
    const Image img{sectors.data(), sectors.size() / 2048, static_cast<uint8_t>(data[0] & 0x0F)};

    std::vector<u8> window(kReaddirBatchSectors * 2048);
    u8 inProgress = 1;
    ReaddirWalk walk{{Read, const_cast<Image*>(&img)}, window, &inProgress};
    VMG_FILE_STRUCT vmg{};
    u8 discId[32] = {};
    const int start = ReaddirUdfFindVideoTs(walk, vmg, discId);
    if (start < 0) return 0;
    static VTS_FILE_STRUCT vts[kVtsFiles];
    (void)ReaddirUdfListVideoTs(walk, static_cast<u32>(start), vmg, std::span(vts));

    // The probe's smaller window must hold for the search alone.
    std::vector<u8> small(kReaddirSearchSectors * 2048);
    ReaddirWalk probe{{Read, const_cast<Image*>(&img)}, small, &inProgress};
    VMG_FILE_STRUCT scratch{};
    (void)ReaddirUdfFindVideoTs(probe, scratch, discId);
    return 0;
}
