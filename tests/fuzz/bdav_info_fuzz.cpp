// The recorded-disc info loader on an arbitrary info.bdav and (first byte
// odd) the same bytes cut in half as its BACKUP copy, then every record read
// whole.
#include <cstdint>
#include <span>

#include "bdav_disc_files.h"
#include "core/bdav/database/bdav_infodb.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static const fuzz::BdavDisc disc;
    if (!disc.ready() || size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    const bool copy = data[0] & 1;
    const std::size_t primary = copy ? rest.size() / 2 : rest.size();
    disc.put("/mnt/cdrom/BDAV/info.bdav", rest.data(), primary);
    disc.put("/mnt/cdrom/BDAV/BACKUP/info.bdav", copy ? rest.data() + primary : nullptr,
             rest.size() - primary);
    if (BDAVInfoDBInitialize() != 0) return 0;
    if (BDAVInfoDBLoad(0) == 0) {
        volatile u32 sink = 0;
        tagBDAV_INFO_PLAYLIST_TABLE* t = nullptr;
        if (BDAVInfoDBGetPlaylistTable(0, &t) == 0)
            for (u16 i = 0; i < t->number_of_playlists; ++i) sink = sink + t->file_names[i][9];
        tagBDAV_MAKERS_PRIVATE_DATA* d = nullptr;
        if (BDAVInfoDBGetMakersPrivateData(0, &d) == 0)
            for (u8 k = 0; k < d->number_of_entries; ++k)
                for (u32 i = 0; i < d->length[k]; ++i) sink = sink + d->data[k][i];
    }
    (void)BDAVInfoDBUninitialize();
    return 0;
}
