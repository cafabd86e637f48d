// The sample recording most tests start from: three programs (a movie cell
// with three entry points, a cell in an erased VOB, two still cells, the
// second all erased) and one playlist over the first VOB and the erased one.
#pragma once

#include "vr_image.h"

namespace vrm_test {

constexpr u32 kSecond = 90000;

inline VrImage Sample() {
    VrImage v;
    v.vobs.push_back({.type = 0,
                      .sti = 1,
                      .start = 0,
                      .end = 10 * kSecond,
                      .addrOffset = 0,
                      .timeEntries = {{3, 2, 40}},
                      .vobus = {{4, 30, 20}, {5, 30, 20}, {6, 30, 10}}});
    v.vobs.push_back({.type = 0x8000, .sti = 1, .start = 0, .end = kSecond, .addrOffset = 50});
    v.sSti.push_back({0x00, 0, 0, 0});
    v.groups.push_back(
        {.sti = 1,
         .addr = 100,
         .stills = {{.type = 0}, {.type = 1, .audioFields = 120}, {.type = 2, .aagi = 1, .aaEntry = 1}}});
    v.groups.push_back({.sti = 1, .addr = 200, .stills = {{.type = 0, .erased = true}}});
    v.audio.push_back({.sti = 1, .addr = 300, .fields = {60}});
    v.aaSti = {0x1234};
    Cell movie{
        .table = 1, .start = 0, .end = 900000, .eps = {{0, 0, ""}, {1, 270000, "mark one"}, {0, 630000, ""}}};
    Cell erased{.table = 2, .start = 0, .end = kSecond};
    Cell stills{.still = true, .table = 1, .first = 1, .last = 3, .eps = {{1, 2, "still mark"}}};
    Cell gone{.still = true, .table = 2, .first = 1, .last = 1};
    v.programs = {{.cells = {movie}, .text1 = "first", .text2 = "first two", .thumb = {1, 2, 3, 4, 5, 6}},
                  {.cells = {erased}, .text1 = "second"},
                  {.cells = {stills, gone}, .text1 = "third"}};
    Cell half{.table = 1, .start = 0, .end = 450000};
    v.playlists = {{.udPgc = 1,
                    .created = {0x1F, 0x5B, 0x2C, 0xA7, 0x8B},
                    .text1 = "list",
                    .thumb = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}};
    v.udPgcs = {{half, erased}};
    return v;
}

}  // namespace vrm_test
