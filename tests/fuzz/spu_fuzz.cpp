// The sub-picture decoder over arbitrary unit bytes: assembled from stream
// messages cut where the input says, its display-control sequences walked
// with a sync callback that answers at once (on time, late or early), their
// commands run (CHG_COLCON included) and the fields decoded onto the
// renderer's indexed surface and drawn on the sub-picture layer of DirectFB's
// dummy system. This thread stands in for the decoder's task, so no input
// waits on another thread.
//
// Input: byte 0: bits 0-1 how the clock answers (on time; 12,012 ticks late;
// alternately on time and 20,000 late; 1,000 early), bit 2 sub-pictures
// shown, bit 3 the highlight on, bit 4 forced sub-pictures off, bits 5-7 a
// fault in the packets (none; the first without a time stamp; the second
// time-stamped, or with the event flag, or an information block; a message
// without payload after the first). Byte 1: the packet size, 1 + 29 x byte.
// Bytes 2-3: the highlight rectangle. Then the unit.
//
// Below 1,000 inputs a second (270 to 320 alone): each input runs its
// packets through the decoder task (with the yields of its waits), draws
// into memory whose fresh pages are zero-filled (a fifth of the time) and
// waits for DirectFB to settle the heap (settled_heap.h). The world is made
// once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "directfb_leaks.h"
#include "settled_heap.h"
#include "os/os.h"
#include "quiet_log.h"
#include "spu/spu.h"
#include "spu/spu_decoder.h"
#include "rigs/spu_direct_run.h"
#include "fixtures/spu_unit_writer.h"

namespace {

constexpr u32 kHeader = 4;
constexpr u32 kLargestPacket = 1 + 29 * 255;
constexpr u32 kMostPackets = 48;
constexpr u32 kDepth = kMostPackets + 4;  // the faults' extra messages and the closing unit

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

enum Fault : u8 {
    kNoFault,
    kNoFirstTimestamp,
    kSecondTimestamped,
    kSecondFlushed,
    kSecondInfo,
    kEmptyMessage
};

struct Clock {
    u8 mode = 0;
    u32 calls = 0;
};
Clock syncClock;

unsigned int Answer(void*, long long target, long long* now) {
    static constexpr long long kLag[] = {0, 12012, 0, -1000};
    long long lag = kLag[syncClock.mode];
    if (syncClock.mode == 2 && syncClock.calls++ % 2) lag = 20000;
    *now = target + lag;
    return 0;
}

struct World {
    spudirect::Rig rig{kDepth, kLargestPacket};
    fuzz::SettledHeap heap;
    // Ends every input: a time-stamped, complete unit, so that assembly never
    // waits for bytes that the input's unit declares and does not have.
    std::vector<u8> closing =
        spuunit::DisplayUnit(spuunit::Bitmap(2, 2, 1), 0, 0, {3, 2, 1, 0}, {15, 15, 15, 0}, 0).bytes;

    World() {
        OS_SetClock(OS_CLOCK_REAL);
        OS_ThreadAttach("fuzz");
        const std::string error = rig.Open(&Answer);
        if (!error.empty()) std::fprintf(stderr, "spu_fuzz: %s\n", error.c_str());
        Check(error.empty());
    }

    // What an earlier input left is cleared as a flush outside the running
    // state clears it (this thread stands in for the task).
    void Reset(u8 flags, u8 a, u8 b) {
        _tagSPU_DECODER* spu = rig.decoder();
        spu->state.store(SPU_STATE_STOPPED);
        Check(SPUFlush(spu) == 0);
        Check(SPUStart(spu) == 0);
        Check((flags & 4 ? SPUShow(spu) : SPUHide(spu)) == 0);
        Check((flags & 16 ? SPUDisableForced(spu) : SPUEnableForced(spu)) == 0);
        // Nothing of the previous input's highlight carries over: a fixed area
        // first, then this input's, which the decoder may refuse.
        Check(SPUHighlightAreaInfo(spu, 0, 1, 0, 1) == 0);
        const u16 x = static_cast<u16>(a * 8), y = static_cast<u16>(a * 4);
        const bool accepted =
            SPUHighlightAreaInfo(spu, x, static_cast<u16>(x + b * 8), y, static_cast<u16>(y + b * 4)) == 0;
        Check(SPUHighlightColorContrastInfo(spu, 0x4321FEDCu, 0) == 0);
        Check((flags & 8 && accepted ? SPUHighlightEnable(spu) : SPUHighlightDisable(spu)) == 0);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// Whatever the unit held, the line-control table stays inside its bounds.
void CheckLineControl(const _tagSPU_DECODER& d) {
    for (const tagSPU_LINE_CONTROL& e : d.lineControl) {
        if (e.word == kSpuLineEnd) return;
        const u32 points = e.word >> 12 & 0xF;
        Check(points >= 1 && points <= kSpuChangePoints);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < kHeader + 1) return 0;
    World& w = TheWorld();
    w.heap.begin();
    const u8 flags = data[0];
    syncClock = {static_cast<u8>(flags & 3), 0};
    const Fault fault = static_cast<Fault>(flags >> 5);
    const u8* unit = data + kHeader;
    const u32 unitBytes = static_cast<u32>(std::min<size_t>(size - kHeader, kMostPackets * kLargestPacket));
    const u32 piece = std::max(1 + data[1] * 29u, (unitBytes + kMostPackets - 1) / kMostPackets);
    w.Reset(flags, data[2], data[3]);

    for (u32 at = 0, i = 0; at < unitBytes; at += piece, ++i) {
        spudirect::Packet p{unit + at, std::min(piece, unitBytes - at)};
        p.timestamped = i == 0 ? fault != kNoFirstTimestamp : i == 1 && fault == kSecondTimestamped;
        p.pts = 90000;
        p.flushed = i == 1 && fault == kSecondFlushed;
        p.info = i == 1 && fault == kSecondInfo;
        Check(w.rig.Post(p));
        if (i == 0 && fault == kEmptyMessage) Check(w.rig.Post({nullptr, 0, false}));
    }
    Check(w.rig.Post({w.closing.data(), static_cast<u32>(w.closing.size()), true, true, 90000}));

    Check(w.rig.RunQueued(&CheckLineControl).other == 0);
    Check(w.rig.PoolBusyPercent() == 0);
    w.heap.settle();
    return 0;
}
