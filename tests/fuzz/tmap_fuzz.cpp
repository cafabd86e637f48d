// The time-map loader over a written map patched at offsets the input gives,
// or over arbitrary bytes as the main file and its twin, then every search on
// whatever loaded with times, offsets and indexes from the input's last bytes.
// The counts and addresses of a map come from the file, so none may be
// followed unchecked.
#include <cstdint>
#include <span>
#include <vector>

#include "fixtures/drdi_memory_files.h"
#include "hdadv_tmapdb/hdadv_tmapdb.h"
#include "os/os.h"
#include "quiet_log.h"
#include "tmap_fuzz_maps.h"

namespace {

using namespace tmapfuzz;

u32 Word(std::span<const uint8_t> d, std::size_t fromEnd) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = fromEnd * 4 + i;
        v = v << 8 | (at < d.size() ? d[d.size() - 1 - at] : 0);
    }
    return v;
}

void Search(std::span<const uint8_t> d) {
    TmapDb db;
    if (db.TmapDbLoad("/f/T.MAP") != 0) return;
    const u32 a = Word(d, 0), b = Word(d, 1), c = Word(d, 2);
    for (u8 angle = 0; angle < 3; ++angle) {
        (void)db.TmapDbSet_InOut(static_cast<_tagDR_HDDVD_PLAYTYPE>(a & 1), a,
                                 static_cast<_tagDR_HDDVD_PLAYTYPE>(b & 1), b, angle);
        u32 index = 0, x = 0, y = 0, unit = 0, next = 0;
        (void)db.tmapdbSearch_IndexFromTime(a, &index);
        (void)db.TmapDbSearch_IndexFromOffset(b, &index);
        (void)db.tmapdbSearch_IndexFromTime(0xFFFFFFFF, &index);
        for (u32 i : {index, c & 0xFFFF, 1u}) {
            (void)db.TmapDbSearch_TimefromIndex(i, &x);
            (void)db.TmapDbGet_Bitrate(i);
            for (u32 end = 0; end < 3; ++end)
                (void)db.TmapDbSearch_ReadSRPfromIndex(i, static_cast<tagTMAP_END_POINT>(end), &x, &y, &unit,
                                                       &next);
        }
        (void)db.TmapDbSearch_ILVUDataRead(c >> 16, b, &x);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OS_SetClock(OS_CLOCK_VIRTUAL);  // the searches pause between slots
    OS_ThreadAttach("fuzz");
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const u8 control = data[0];
    const std::span<const uint8_t> rest(data + 1, size - 1);
    drdimem::MemoryFiles files;
    if (control & kPatched) {
        tmapfix::Bytes map = tmapfix::Build(Map(control & kEvob));
        if (control & kTwin) files.put("/f/T.BUP", map);
        for (std::size_t i = 0; i + 3 <= rest.size(); i += 3) {
            const std::size_t at = (rest[i] << 8 | rest[i + 1]) % (map.size() + 16);
            if (at >= map.size())
                map.resize(at);  // shortens the file
            else
                map[at] = rest[i + 2];
        }
        files.put("/f/T.MAP", map);
    } else if (control & kTwin) {
        files.put("/f/T.MAP", {rest.begin(), rest.begin() + rest.size() / 2});
        files.put("/f/T.BUP", {rest.begin() + rest.size() / 2, rest.end()});
    } else {
        files.put("/f/T.MAP", {rest.begin(), rest.end()});
    }
    if (TmapMgrCreate() != 0) return 0;
    char name[] = "/f/T.MAP";
    if (TmapMgrLoad(name, DR_VIDEO_SYSTEM_60) == 0) Search(rest);
    (void)TmapMgrDelete();
    return 0;
}
