// Unit assembly from the sub-picture stream's packets, called directly on a
// record of the test's own (assembly does not draw), so that each case runs
// its packets to the end without the task.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "spu/spu_decoder.h"
#include "unit/spu/spu_stream_rig.h"

namespace {

// A record as SPUCreate leaves it, as far as assembly reads it.
class BareDecoder {
public:
    // The stream stays the caller's; the record and its buffer belong to this object. The buffer
    // is filled with 0xAA so that bytes assembly did not write can be recognised, and the state is
    // set to running because a stop or flush state makes assembly give up.
    explicit BareDecoder(cStream* input) {
        void* memory = OS_MemAlloc(sizeof(_tagSPU_DECODER));
        std::memset(memory, 0, sizeof(_tagSPU_DECODER));
        d = new (memory) _tagSPU_DECODER{};
        d->buffer = static_cast<u8*>(OS_MemAlloc(kSpuBufferSize));
        std::memset(d->buffer, 0xAA, kSpuBufferSize);
        d->input = input;
        d->state = SPU_STATE_RUNNING;
    }
    ~BareDecoder() {
        // The buffer goes first, while the record that holds its pointer still exists; then the
        // record is destroyed and its memory returned to the allocator it came from.
        OS_MemFree(d->buffer);
        d->~_tagSPU_DECODER();
        OS_MemFree(d);
    }
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;

    std::vector<u8> Buffer(std::size_t n) const { return {d->buffer, d->buffer + n}; }
    _tagSPU_DECODER* d;
};

// A standard unit of `size` bytes: its size, then a byte pattern that starts at `seed`.
std::vector<u8> Unit(u16 size, u8 seed) {
    // The size is stored high byte first: 40 becomes 0x00, 0x28. The bytes after it depend on the
    // seed, 0x12 onwards for kA and 0x62 onwards for kB, so leftovers of one unit inside the other
    // are noticed. The size must be at least 2.
    std::vector<u8> u(size);
    u[0] = static_cast<u8>(size >> 8);
    u[1] = static_cast<u8>(size);
    for (std::size_t i = 2; i < size; ++i) u[i] = static_cast<u8>(seed + i);
    return u;
}
// The end is exclusive, so neighbouring parts share a number: 0 to 7, 7 to 14 and 14 to 40 make up
// the 40 bytes of kA without gap or overlap.
std::vector<u8> Part(const std::vector<u8>& u, std::size_t from, std::size_t to) {
    return {u.begin() + static_cast<long>(from), u.begin() + static_cast<long>(to)};
}
SpuStreamRig::Packet Stamped(std::vector<u8> bytes, u32 pts) {
    return {.bytes = std::move(bytes), .timestamped = true, .pts = pts};
}
SpuStreamRig::Packet Plain(std::vector<u8> bytes) { return {.bytes = std::move(bytes)}; }

struct Case {
    const char* name;
    std::vector<SpuStreamRig::Packet> packets;
    // One entry for each call, not for each packet. A restart or a dropped unit is handled inside
    // the call, which goes on to the next good unit and returns 0; a unit that would begin with an
    // unstamped packet ends the call with -1.
    std::vector<int> results;  // of successive SPUDecoderGetNextSPU calls
    std::vector<u8> unit;      // in the buffer after the last call
    u32 pts;
    std::vector<std::string> logged;
};

const std::vector<u8> kA = Unit(40, 0x10);
const std::vector<u8> kB = Unit(24, 0x60);

std::vector<Case> Cases() {
    return {
        {"one packet", {Stamped(kA, 900)}, {0}, kA, 900, {}},
        {"three packets",
         {Stamped(Part(kA, 0, 7), 5), Plain(Part(kA, 7, 14)), Plain(Part(kA, 14, 40))},
         {0},
         kA,
         5,
         {}},
        {"a packet past the declared size adds only up to it",
         {Stamped(Part(kA, 0, 30), 5), Plain([] {
              // The last 10 bytes of the unit followed by 50 bytes of 0xEE: a packet of 60 bytes
              // of which 10 may be used.
              std::vector<u8> tail = Part(kA, 30, 40);
              tail.resize(tail.size() + 50, 0xEE);
              return tail;
          }())},
         {0},
         [] {
             // Expects 41 bytes for a unit of 40. The extra one must still be the 0xAA of the
             // buffer's fill; a copy that ran on would have left 0xEE there.
             std::vector<u8> u = kA;
             u.push_back(0xAA);  // the byte after the unit is untouched
             return u;
         }(),
         5,
         {}},
        {"first packet without a time stamp",
         {Plain(kA), Stamped(kB, 77)},
         {-1, 0},
         kB,
         77,
         {"SPDecoderGetSPU: Error - Expected Time Stamped Packet"}},
        {"a time-stamped packet mid-unit starts again",
         {Stamped(Part(kA, 0, 10), 1), Stamped(kB, 2)},
         {0},
         kB,
         2,
         {"SPDecoderGetSPU: Data Discontinuity, Restarting..."}},
        {"an event flag mid-unit starts again, and needs a time stamp",
         {Stamped(Part(kA, 0, 10), 1), {.bytes = kB, .eventFlag = 1}, Stamped(kB, 3)},
         {-1, 0},
         kB,
         3,
         {"SPDecoderGetSPU: Data Discontinuity, Restarting...",
          "SPDecoderGetSPU: Error - Expected Time Stamped Packet"}},
        {"information messages",
         {{.bytes = {1, 2, 3}, .timestamped = true, .infoFlag = 1},
          Stamped(Part(kA, 0, 10), 4),
          {.bytes = {9, 9, 9, 9}, .infoFlag = 1},
          Plain(Part(kA, 10, 40))},
         {-1, 0},
         kA,
         4,
         {}},
        {"messages without payload",
         {{.timestamped = true, .withPayload = false},
          Stamped(Part(kA, 0, 10), 6),
          {.withPayload = false},
          Plain(Part(kA, 10, 40))},
         {-1, 0},
         kA,
         6,
         {}},
        {"a header cut short drops the unit up to the next one",
         {Stamped({0x00}, 1), Plain(Part(kA, 1, 40)), Stamped(kB, 8)},
         {0},
         kB,
         8,
         {"SPDecoderGetSPU: Error - Truncated SPU Header, Dropped"}},
        {"a unit larger than the buffer is dropped up to the next one",
         {Stamped({0x00, 0x00, 0x00, 0x06, 0x40, 0x01, 0, 0, 0, 10}, 1),  // 409,601 bytes declared
          Plain(std::vector<u8>(2048, 0x55)),
          {.bytes = {1, 2}, .eventFlag = 1},
          Stamped(kB, 9)},
         {0},
         kB,
         9,
         {"SPDecoderGetSPU: Error - SPU Size 409601 Exceeds Buffer Size 409600, Dropped"}},
    };
}

TEST(SpuAssembly, PacketsIntoUnits) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        SpuStreamRig rig;
        BareDecoder bare(rig.stream);
        LogCapture log;
        // All packets are queued before the first call, so assembly finds its input ready and the
        // test needs no second thread.
        for (const auto& p : c.packets) rig.Post(p);
        for (int expected : c.results) EXPECT_EQ(SPUDecoderGetNextSPU(bare.d), expected);
        EXPECT_EQ(bare.Buffer(c.unit.size()), c.unit);
        EXPECT_EQ(bare.d->unitPts, c.pts);
        for (const std::string& line : c.logged) EXPECT_TRUE(log.contains(line)) << line;
        // Dropped, skipped and restarted packets count here too: whatever assembly does with a
        // packet, it has to take it, return its payload and give its release semaphore.
        EXPECT_EQ(rig.Queued(), 0u) << "every packet taken";
        EXPECT_EQ(rig.FreePayloads(), rig.Payloads()) << "every payload returned";
        EXPECT_EQ(rig.TakeReleases(), rig.Posted()) << "every release semaphore given";
    }
}

// The largest unit the buffer holds is taken whole, in 200 packets.
TEST(SpuAssembly, AUnitThatFillsTheBuffer) {
    // Room for the whole unit at once, as it is posted in full before assembly starts: 409,600
    // bytes in 200 packets are 2,048 bytes each.
    SpuStreamRig rig(256, 256);
    BareDecoder bare(rig.stream);
    std::vector<u8> unit(kSpuBufferSize);
    for (std::size_t i = 0; i < unit.size(); ++i) unit[i] = static_cast<u8>(i * 7);
    // A 16-bit size of 0 announces the extended form, with the size in the next four bytes:
    // 0x00064000 is 393,216 + 16,384 = 409,600, exactly the buffer's size. One byte more is the
    // case that Cases expects to be dropped.
    const u8 head[] = {0x00, 0x00, 0x00, 0x06, 0x40, 0x00, 0, 0, 0, 10};  // extended, 409,600 bytes
    std::memcpy(unit.data(), head, sizeof head);
    rig.PostUnit(unit, 42);
    EXPECT_EQ(SPUDecoderGetNextSPU(bare.d), 0);
    EXPECT_EQ(bare.Buffer(unit.size()), unit);
    EXPECT_EQ(rig.FreePayloads(), rig.Payloads());
    EXPECT_EQ(rig.TakeReleases(), 200u);
}

// A stop or flush that arrives while a unit is being collected ends the
// collection; the packet in hand goes back too.
TEST(SpuAssembly, AStopMidUnitReleasesWhatItTook) {
    for (u32 state : {SPU_STATE_STOPPING, SPU_STATE_FLUSHING}) {
        SpuStreamRig rig;
        BareDecoder bare(rig.stream);
        rig.Post(Stamped(Part(kA, 0, 10), 1));
        rig.Post(Plain(Part(kA, 10, 20)));
        rig.Post(Plain(Part(kA, 20, 40)));
        // The first packet's release stands for the stop arriving meanwhile.
        static _tagSPU_DECODER* target;
        // The release callback is a plain function pointer, so its lambda cannot capture; the
        // record and the state to set reach it through these statics, which are assigned anew in
        // each pass.
        static u32 next;
        target = bare.d;
        next = state;
        rig.stream->releaseCallback_ = [](void*) -> u32 {
            target->state = next;
            return 0;
        };
        // The first packet is taken and its release changes the state. The second is already in
        // hand when the change is noticed, so it is released unused, and the third stays queued:
        // two releases, and one payload still out.
        EXPECT_EQ(SPUDecoderGetNextSPU(bare.d), -1);
        EXPECT_EQ(rig.Queued(), 1u) << "the packet after the stop is left to the drain";
        EXPECT_EQ(rig.FreePayloads(), rig.Payloads() - 1);
        EXPECT_EQ(rig.TakeReleases(), 2u);
    }
}

}  // namespace
