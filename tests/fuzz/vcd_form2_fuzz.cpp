// The Video CD prefetcher's Form 2 walk and its start-code and I-frame
// searches over arbitrary sectors. The input's sectors are walked a buffer at
// a time into a pool buffer and the I-frame search runs over what each walk
// kept, at a speed the input chooses; separately the start-code search runs
// over the whole input cut into pieces at points the input chooses and must
// find exactly the start codes of a plain scan of the uncut bytes.
// Checked: the walk appends 2324 bytes per kept sector, never past the
// buffer, and walks no more sectors than given; the I-frame search gives the
// read position back, only shortens the buffer, and leaves the next read
// position where it was, at the search's first buffer + speed x 100, or one
// buffer back.
//
// Input: 2 bytes of choices, then up to 16 sectors of 2340 bytes (a last
// partial one is zero-filled; the start-code run takes the first 4 KiB):
//   0 speed: the signed byte mod 9, minus 4 (-4 .. 4)
//   1 bits 0-2: sectors per buffer - 1; bits 3-7: piece length - 1 of the
//     start-code run (1 .. 32 bytes)
//
// Below 1,000 inputs a second (about 120 alone): the start-code cut takes a
// pool payload for each piece of one to 32 bytes over up to 4 KiB, and the
// pool's take and give (with its handle lookups) are most of the time. One
// payload a piece is the point: start codes split between payloads.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cPayload.h"
#include "dr/dr_prefetch_vcd/vcd_form2.h"
#include "dr/dr_prefetch_vcd/vcd_search.h"
#include "quiet_log.h"

namespace {

constexpr u32 kBufferSectors = 8;
constexpr u32 kBufferBytes = kBufferSectors * kVcdRawSectorBytes;
// What one input is cut to: longer ones add nothing but time.
constexpr size_t kMaxSectors = 16;
constexpr size_t kMaxCutBytes = 4096;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Code {
    size_t end;  // offset behind the value byte
    u8 value;
    bool operator==(const Code&) const = default;
};

// Start codes as a plain scan finds them: two or more 00 bytes, 01, then the
// value; the value byte starts nothing.
std::vector<Code> PlainScan(const u8* data, size_t size) {
    std::vector<Code> codes;
    size_t zeros = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0x00) {
            ++zeros;
        } else if (data[i] == 0x01 && zeros >= 2 && i + 1 < size) {
            codes.push_back({i + 2, data[i + 1]});
            ++i;
            zeros = 0;
        } else {
            zeros = 0;
        }
    }
    return codes;
}

class Pool {
public:
    Pool() : block_(2 * kBufferBytes), manager_(CreatePayloadMgr(block_.data(), 2, kBufferBytes)) {
        Check(manager_);
    }
    ~Pool() { DeletePayloadMgr(manager_); }
    cPayload* Take() {
        cPayload* p = manager_->GetPayload();
        Check(p);
        return p;
    }
    void Give(cPayload* p) { manager_->ReleasePayload(p); }

private:
    std::vector<u8> block_;
    cPayloadManager* manager_;
};

void WalkAndSearch(Pool& pool, const std::vector<u8>& sectors, i16 speed, u32 perBuffer) {
    VcdSearch search;
    tagPlayCmd command{};
    command.cd.speed = speed;
    command.cd.trick = 1;
    const u32 total = static_cast<u32>(sectors.size() / kVcdRawSectorBytes);
    i64 position = 1000;
    for (u32 first = 0; first < total; first += perBuffer) {
        const u32 count = std::min(perBuffer, total - first);
        cPayload* out = pool.Take();
        u8* const start = out->rd_ptr();
        const VcdForm2Walk walk =
            WalkForm2Sectors(sectors.data() + static_cast<size_t>(first) * kVcdRawSectorBytes, count, out);
        Check(walk.walked <= count);
        const size_t appended = static_cast<size_t>(out->wr_ptr() - start);
        Check(appended % kVcdForm2DataBytes == 0 && appended / kVcdForm2DataBytes <= walk.walked);
        Check(appended <= out->buffer()->size);
        Check(walk.trigger <= 1);

        u8* const end = out->wr_ptr();
        position += walk.walked;
        const i64 before = position;
        const u32 found = search.FindIFrame(out, &command, walk.walked, &position);
        Check(found <= 1);
        Check(out->rd_ptr() == start && out->wr_ptr() <= end && out->wr_ptr() >= start);
        const i64 from = search.bufferStart();
        Check(position == before || position == from + speed * kTrickSectorsPerSpeed ||
              (!found && speed < 0 && position == from - walk.walked));
        pool.Give(out);
    }
}

void CutStartCodes(Pool& pool, const u8* data, size_t size, size_t piece) {
    VcdSearch search;
    std::vector<Code> codes;
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        cPayload* p = pool.Take();
        std::memcpy(p->wr_ptr(), data + at, n);
        Check(p->advance_wr_ptr(static_cast<u32>(n)) == 0);
        const u8* start = p->rd_ptr();
        unsigned char code = 0;
        while (search.FindStartCode(p, &code))
            codes.push_back({at + static_cast<size_t>(p->rd_ptr() - start), code});
        Check(p->rd_ptr() == p->wr_ptr());
        pool.Give(p);
    }
    Check(codes == PlainScan(data, size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 2) return 0;
    const i16 speed = static_cast<i16>(static_cast<int8_t>(data[0]) % 9 - 4);
    const u32 perBuffer = (data[1] & 7u) + 1;
    const size_t piece = (data[1] >> 3) + 1u;
    data += 2;
    size -= 2;
    std::vector<u8> sectors(data, data + std::min(size, kMaxSectors * kVcdRawSectorBytes));
    sectors.resize((sectors.size() + kVcdRawSectorBytes - 1) / kVcdRawSectorBytes * kVcdRawSectorBytes);
    static Pool pool;  // every buffer comes back after each input
    WalkAndSearch(pool, sectors, speed, perBuffer);
    CutStartCodes(pool, data, std::min(size, kMaxCutBytes), piece);
    return 0;
}
