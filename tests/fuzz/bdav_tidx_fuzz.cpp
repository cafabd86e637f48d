// The recorded-disc thumbnail index on an arbitrary menu.tidx, with data
// files of a few blocks, then every picture cached, looked up and copied.
#include <cstdint>
#include <vector>

#include "bdav_disc_files.h"
#include "core/bdav/database/bdav_thumbdb.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static const fuzz::BdavDisc disc;
    // Runs once per process: the data files, four blocks and two, stay the same for all inputs and
    // only the index is rewritten.
    static const bool ready = [] {
        if (!disc.ready()) return false;
        const std::vector<uint8_t> blocks(4 * kBdavThumbBlockBytes, 0x5A);
        disc.put("/mnt/cdrom/BDAV/menu.tdt1", blocks.data(), blocks.size());
        disc.put("/mnt/cdrom/BDAV/menu.tdt2", blocks.data(), blocks.size() / 2);
        return BDAVThumbDBInitialize() == 0;
    }();
    if (!ready) return 0;
    disc.put("/mnt/cdrom/BDAV/menu.tidx", data, size);
    if (BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MENU) == 0) {
        (void)BDAVThumbDBCachePictures(0, BDAV_THUMBNAIL_MENU);
        static unsigned char buffer[kBdavThumbBlockBytes];
        // The indexes are fixed rather than taken from the loaded table, so lookups beyond a short
        // table's end are tried too.
        for (unsigned short index = 0; index < 8; ++index) {
            tagBDAV_THUMB_HEADER* h = nullptr;
            unsigned char* picture = nullptr;
            (void)BDAVThumbDBGetHeader(0, BDAV_THUMBNAIL_MENU, index, &h);
            // One byte in every 512 is enough to touch the picture along its length: a size of
            // 1200 reads offsets 0, 512 and 1024. The size comes from the header, hence the check
            // on h, which stays null unless the lookup sets it.
            if (BDAVThumbDBGetCachedPicture(0, BDAV_THUMBNAIL_MENU, index, &picture) == 0 && h)
                for (u32 i = 0; i < h->picture_size; i += 512) buffer[0] ^= picture[i];
            (void)BDAVThumbDBCopyPicture(0, BDAV_THUMBNAIL_MENU, index, sizeof buffer, buffer);
        }
    }
    (void)BDAVThumbDBReset();
    return 0;
}
