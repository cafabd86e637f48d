// The EP-map walk of BDAV trick play over an arbitrary map: no table is read
// outside its records and no read asked for leaves the window. Layout: flags
// (bit 0 reverse, bit 1 whole entries, bits 2-4 speed), the record count
// (up to 4), the first and last points (record, coarse, fine: big-endian
// 16-bit words), the first and last SPN and the IN time (big-endian 32-bit);
// then per record its coarse and fine counts (16-bit, up to 512 each), its
// coarse words (two each) and its fine words, zero past the input's end.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dr/dr_prefetch_bdav/dr_bdav_ep_walk.h"
#include "quiet_log.h"

namespace {

constexpr u32 kMaxRecords = 4;
constexpr u32 kMaxEntries = 512;

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    u32 Next(u32 bytes) {
        u32 v = 0;
        for (u32 i = 0; i < bytes; ++i) v = v << 8 | (at_ < size_ ? data_[at_++] : 0);
        return v;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    Input in(data, size);
    const u32 flags = in.Next(1);
    const u32 records = in.Next(1) % (kMaxRecords + 1);
    BdavTrickPlay play;
    play.reverse = flags & 1;
    play.wholeEntries = flags & 2;
    play.speed = static_cast<u8>(flags >> 2 & 7);
    play.first = {in.Next(2), in.Next(2), in.Next(2)};
    play.last = {in.Next(2), in.Next(2), in.Next(2)};
    play.firstByte = u64{in.Next(4)} * 192;
    play.lastByte = u64{in.Next(4)} * 192;
    play.inTime = in.Next(4);

    std::vector<std::vector<tagBDAV_CLPI_EP_COARSE>> coarse(records);
    std::vector<std::vector<tagBDAV_CLPI_EP_FINE>> fine(records);
    std::vector<tagBDAV_CLPI_EP_MAP_STREAM> streams(records);
    for (u32 r = 0; r < records; ++r) {
        // Exactly as large as the counts say, so that ASan sees any read past them.
        coarse[r].resize(in.Next(2) % (kMaxEntries + 1));
        fine[r].resize(in.Next(2) % (kMaxEntries + 1));
        for (auto& c : coarse[r]) c = {in.Next(4), in.Next(4)};
        for (auto& f : fine[r]) f = {in.Next(4)};
        streams[r] = {0x1011,
                      1,
                      static_cast<u16>(coarse[r].size()),
                      static_cast<u32>(fine[r].size()),
                      fine[r].empty() ? nullptr : fine[r].data(),
                      coarse[r].empty() ? nullptr : coarse[r].data()};
    }
    play.records = streams.data();
    play.recordCount = records;

    (void)BdavWalkEntryPoints(
        play,
        [&](const BdavTrickRead& r) {
            if (r.start >= r.end || r.start < play.firstByte || r.end > play.lastByte) std::abort();
            return true;
        },
        [](u32) {});
    return 0;
}
