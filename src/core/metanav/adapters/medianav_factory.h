// The choice of navigator adapter by media format. Each format that has an
// adapter has one maker slot; while an adapter class is not built its slot is
// empty, and building it logs so and yields none, which the start of
// navigation treats as a failed start. Tests stand in for an adapter through
// the same table (their adapters live under tests/).
#pragma once

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/engine/metanav_types.h"

// Everything the start of navigation hands to an adapter's constructor; each
// adapter reads the fields its constructor takes.
struct MetaNavAdapterArgs {
    void* loader = nullptr;  // drive, disc reader and presentation engine: every adapter
    void* dr = nullptr;
    void* pe = nullptr;
    tag_ZEBU_MEDIA_FORMAT format = MEDIA_FORMAT_NONE;
    void* location = nullptr;    // video files, music files, update: the host's location (may be null)
    u32 vcd = 0;                 // Video CD 1, Super Video CD 0
    ZEBU_MEDIUM_INFO medium{};   // BD-ROM: the path of the medium; update: the medium's record
    ZEBU_MEDIUM_INFO storage{};  // update: the record of the internal storage or the BD-Live device
    u32 bdProfile = 0;           // BD-ROM
    u32 allowRollback = 0;       // update
    u32 ignoreDeviceName = 0;    // update
};

// Builds (OS layer memory, the adapter's constructor) the adapter of the
// arguments' format; null when it cannot.
using MetaNavAdapterMaker = cMediaNav* (*)(const MetaNavAdapterArgs& args);

// The adapter for args.format through its maker; null for a format without
// an adapter, for an empty slot (logged "<class>: not built yet") and when the
// maker yields none.
cMediaNav* MetaNavMakeAdapter(const MetaNavAdapterArgs& args);
// Replaces the maker of a format and returns the previous one (tests restore
// it; null empties the slot). Formats without an adapter cannot be given one:
// null is returned and nothing changes.
MetaNavAdapterMaker MetaNavSetAdapterMaker(tag_ZEBU_MEDIA_FORMAT format, MetaNavAdapterMaker maker);
