// The recorded-disc playlist loader on an arbitrary file, as a real or (first
// byte odd) a virtual playlist, then every record it hands out read whole.
#include <cstdint>
#include <span>

#include "bdav_disc_files.h"
#include "core/bdav/database/bdav_playlistdb.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static const fuzz::BdavDisc disc;
    // The disc comes first: its constructor sets the root directory, and && skips the database
    // when no folder could be made. Both are static, so they are set up once and each input
    // overwrites the playlist of the same name.
    static const bool ready = disc.ready() && BDAVPlaylistDBInitialize() == 0;
    if (!ready || size == 0) return 0;
    // The name's extension is all that tells the loader which kind to expect; the bytes after the
    // first are written unchanged either way.
    const char* name = (data[0] & 1) ? "00001.vpls" : "00001.rpls";
    disc.put(std::string("/mnt/cdrom/BDAV/PLAYLIST/") + name, data + 1, size - 1);
    void* h = nullptr;
    if (BDAVPlaylistDBLoad(0, name, &h) != 0) return 0;
    // Volatile, so that the compiler cannot drop the reads below, which exist only to let a
    // sanitizer see a count larger than its table.
    volatile u32 sink = 0;
    tagBDAV_PLS_PLAYLIST* p = nullptr;
    if (BDAVPlaylistDBGetPlaylist(h, &p) == 0) {
        for (const auto& i : std::span(p->play_items, p->number_of_play_items)) sink = sink + i.OUT_time;
        for (const auto& s : std::span(p->sub_play_items, p->number_of_sub_play_items))
            sink = sink + s.OUT_time;
    }
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* m = nullptr;
    if (BDAVPlaylistDBGetPlaylistMarkTable(h, &m) == 0)
        for (const auto& k : std::span(m->marks, m->number_of_marks)) sink = sink + k.time_stamp + k.name[24];
    tagBDAV_MAKERS_PRIVATE_DATA* d = nullptr;
    if (BDAVPlaylistDBGetMakersPrivateData(h, &d) == 0)
        for (u8 k = 0; k < d->number_of_entries; ++k)
            for (u32 i = 0; i < d->length[k]; ++i) sink = sink + d->data[k][i];
    (void)BDAVPlaylistDBUnload(h);
    return 0;
}
