// The maps tmap_fuzz patches and tmap_fuzz_seeds writes: two angles of
// interleaved units, and the EVOB-attribute layout.
#pragma once

#include "fixtures/tmap_writer.h"

namespace tmapfuzz {

inline tmapfix::Tmap Map(bool evob) {
    using tmapfix::Word;
    tmapfix::Tmap t;
    t.evobLayout = evob;
    t.angles = {{Word(10, 20, 3), Word(12, 0, 4), Word(8, 20, 2)},
                {Word(11, 20, 3), Word(9, 20, 1), Word(7, 20, 5)}};
    if (!evob) t.units = {{0, 2}, {30, 2}, {50, 1}, {70, 1}};
    return t;
}

// The first byte of an input.
enum : u8 {
    kPatched = 1,  // the rest patches a written map: (u16 offset, u8 value) triples
    kEvob = 2,     // the patched map has the EVOB-attribute layout
    kTwin = 4,     // the file has a .BUP twin: the written map, or the second half of the rest
};

}  // namespace tmapfuzz
