// MovieObject.bdmv and its BACKUP twin: the first two bytes say where the
// input is split between them (0xFFFF: no twin).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/bdrom/movieobjdb/movieobjdb.h"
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
    if (MvObjCreate() != 0) return 0;
    (void)MvObjLoadFromBytes(main, twin);

    // Every object below the count, with every command of its program, must
    // be readable.
    volatile u32 sink = 0;
    const u16 objects = *MvObjGetNumberOfMvObjs();
    for (u32 id = 0; id <= objects; ++id) {
        const tagMOBJ_TERMINFO_db* t = MvObjGetTermInfo(id);
        const u16* count = MvObjGetNumberOfNavCmds(id);
        const tagMVOBJ_NAV_COMMAND* commands = MvObjGetNavCmds(id);
        if (!t || !count) continue;
        sink = sink + t->resume_intention_flag + t->menu_call_mask + t->title_search_mask;
        if (*count > 0 && !commands) __builtin_trap();
        for (u32 i = 0; commands && i < *count; ++i)
            sink = sink + commands[i].opcode + commands[i].destination + commands[i].source;
    }
    (void)MvObjDelete();
    return 0;
}
