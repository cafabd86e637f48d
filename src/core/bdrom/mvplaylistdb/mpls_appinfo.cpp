/*
 * Reads the fixed-size AppInfoPlayList section of a playlist file. The values collect in a local
 * record that is copied to the caller's at the very end, so a failure at any point leaves the
 * caller's record unchanged.
 */
#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/log.h"

namespace {

// The AppInfoPlayList always sits right behind the header and the five start
// addresses.
constexpr std::size_t kAppInfoStart = 40;
// Bytes behind the length field: 1 skipped, 1 playback type, 2 playback count, 8 UO mask, 1 flags
// and 1 skipped make 14.
constexpr u32 kAppInfoLength = 14;

}  // namespace

DbResult mplsLoadAppInfoPlayList(std::span<const u8> file, tagAPPINFOPLAYLIST_db& out) {
    ByteReader in{file};
    if (!in.seek(kAppInfoStart)) {
        bdmvLogSeekFailed(bdmvSourcePath(__FILE__), __LINE__);
        return DbResult::Io;
    }
    const u32 length = in.be32();
    in.skip(1);
    tagAPPINFOPLAYLIST_db fresh{};
    fresh.PlayList_playback_type = in.be8();
    fresh.playback_count = in.be16();
    if (!in.ok()) {
        bdmvLogReadFailed("mplsLoadAppInfoPlayList", __LINE__);
        return DbResult::Io;
    }
    // Tested after the read check, so a file that ends early is reported as a failed read and not
    // as a wrong length.
    if (length != kAppInfoLength) {
        AppLog("MPLSLoad: INVALID AppInfoPlayList Length!");
        return DbResult::Io;
    }
    fresh.UO_mask_table = in.be64();
    const u8 flags = in.be8();
    in.skip(1);
    if (!in.ok()) {
        bdmvLogReadFailed("mplsLoadAppInfoPlayList", __LINE__);
        return DbResult::Io;
    }
    // Flags fill the byte from the top bit down: 0x90 sets the random access and right eye flags
    // and clears the two between them.
    fresh.PlayList_random_access_flag = flags >> 7 & 1;
    fresh.audio_mix_app_flag = flags >> 6 & 1;
    fresh.lossless_may_bypass_mixer_flag = flags >> 5 & 1;
    fresh.right_eye_base_view_flag = flags >> 4 & 1;
    out = fresh;
    return DbResult::Ok;
}
