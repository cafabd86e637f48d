// Stand-ins for the navigator functions trick play calls beside the engine:
// the cell restart and the sub-picture decoder's switch. They record what was
// asked and the trick-play state at that moment, so the rate change is tested
// on its own.
#pragma once

#include "util/types.h"

namespace neighbours {

struct CellPlay {
    u32 send;
    u8 trick_rsm;
    u32 trick_resume_offset;
};

void Reset(bool decoding);
u32 CellPlays();
CellPlay LastCellPlay();
bool Decoding();
u32 SubpictureStarts();
u32 SubpictureStops();

}  // namespace neighbours
