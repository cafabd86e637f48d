/*
 * Stands in for cell_play and the sub-picture decoder functions, noting restarts, starts and stops
 * under one mutex for the tests to read back. A start or stop also flips the decoding flag, so
 * spu_is_decode_on answers in line with the calls before it. The state is global, so Reset has to
 * run before a case that counts calls.
 */
#include "neighbours.h"

#include <mutex>
#include <vector>

#include "core/dvd/streams/hw_init.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"

namespace neighbours {
namespace {

std::mutex gLock;
std::vector<CellPlay> gCellPlays;
bool gDecoding = false;
u32 gStarts = 0;
u32 gStops = 0;

}  // namespace

void Reset(bool decoding) {
    std::lock_guard lock(gLock);
    gCellPlays.clear();
    gDecoding = decoding;
    gStarts = gStops = 0;
}
u32 CellPlays() {
    std::lock_guard lock(gLock);
    return static_cast<u32>(gCellPlays.size());
}
// With nothing recorded this returns an all-zero record, so check CellPlays first.
CellPlay LastCellPlay() {
    std::lock_guard lock(gLock);
    return gCellPlays.empty() ? CellPlay{} : gCellPlays.back();
}
bool Decoding() {
    std::lock_guard lock(gLock);
    return gDecoding;
}
u32 SubpictureStarts() {
    std::lock_guard lock(gLock);
    return gStarts;
}
u32 SubpictureStops() {
    std::lock_guard lock(gLock);
    return gStops;
}

}  // namespace neighbours

void cell_play(u32 send) {
    std::lock_guard lock(neighbours::gLock);
    // Copies the trick globals at call time, so later changes to them cannot alter the record.
    neighbours::gCellPlays.push_back({send, trick_rsm, trick_resume_offset});
}

void start_spu() {
    std::lock_guard lock(neighbours::gLock);
    ++neighbours::gStarts;
    neighbours::gDecoding = true;
}

void stop_spu_decode() {
    std::lock_guard lock(neighbours::gLock);
    ++neighbours::gStops;
    neighbours::gDecoding = false;
}

u32 spu_is_decode_on() {
    std::lock_guard lock(neighbours::gLock);
    return neighbours::gDecoding ? 1 : 0;
}
