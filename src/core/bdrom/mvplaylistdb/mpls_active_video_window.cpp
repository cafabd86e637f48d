/*
 * Reads the active video window of a playlist into a record of its own. The caller's pointer is
 * freed and cleared first, and set again only after every byte has been read, so a failure leaves
 * it null. Until then the new record belongs to this function, and each failing path after the
 * allocation frees it.
 */
#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/env.h"
#include "util/log.h"

DbResult mplsLoadActiveVideoWindow(std::span<const u8> file, u64 base, u32 start,
                                   tagACTIVE_VIDEO_WINDOW_db*& out) {
    mplsFree(out);
    out = nullptr;
    tagACTIVE_VIDEO_WINDOW_db* window = nullptr;
    if (!mplsAllocArray(window, 1)) {
        AppLog("%s()%u: - Allocation failed!\n", "mplsLoadActiveVideoWindow", __LINE__);
        return DbResult::NoTable;
    }
    ByteReader in{file};
    if (!in.seek(base + start)) {
        AppLog("%s()%u: - Failed to seek in file!\n", "mplsLoadActiveVideoWindow", __LINE__);
        mplsFree(window);
        return DbResult::Io;
    }
    for (u8& b : window->bytes) b = in.be8();
    // One check after the loop covers all the bytes read in it.
    if (!in.ok()) {
        AppLog("%s()%u: - Read failed!\n", "mplsLoadActiveVideoWindow", __LINE__);
        mplsFree(window);
        return DbResult::Io;
    }
    // On those discs the bottom shift is taken from the two margins.
    if (EnvIsSet("panasonic_3d_workaround"))
        window->bytes[3] = static_cast<u8>(window->bytes[0] + window->bytes[1]);
    out = window;
    return DbResult::Ok;
}
