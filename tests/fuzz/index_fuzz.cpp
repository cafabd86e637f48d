// index.bdmv and its BACKUP twin: the first two bytes say where the input is
// split between them (0xFFFF: no twin).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/bdrom/indexdb/indexdb.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 2) return 0;
    const std::size_t split = static_cast<std::size_t>(data[0] << 8 | data[1]);
    const std::span<const u8> input(data + 2, size - 2);
    std::optional<std::span<const u8>> main = input, twin;
    if (split != 0xFFFF && split <= input.size()) {
        main = input.first(split);
        twin = input.subspan(split);
    }
    if (IndexCreate() != 0) return 0;
    (void)IndexLoadFromBytes(main, twin);

    // Every record the getters hand out must be readable.
    volatile u32 sink = 0;
    for (const tagINDEX_OBJECT_db* o : {IndexGetFirstPlayback(), IndexGetTopMenu()})
        sink = sink + o->object_type + o->mobj_id + o->playback_type + o->access_type;
    const u16 titles = *IndexGetNumberOfTitles();
    for (u32 n = 0; n <= titles + 1u && n <= 0xFFFF; ++n) {
        const tagINDEX_OBJECT_db* t = IndexGetTitle(static_cast<u16>(n));
        if (t) sink = sink + t->object_type + t->mobj_id + t->playback_type + t->access_type;
    }
    tagAPPINFOBDMV_db* app = nullptr;
    if (IndexGetAppInfoBDMV(&app) == 0) sink = sink + app->initial_output_mode_preference + app->frame_rate;
    (void)IndexDelete();
    return 0;
}
