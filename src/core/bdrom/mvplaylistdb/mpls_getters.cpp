/*
 * Answers queries on the loaded playlist. Each getter first lets checkGetter test the database and
 * the output pointer, then takes the reading guard and copies a value or hands out a pointer into
 * hMPLS. The guard ends with the call, so such a pointer does not keep the content alive:
 * MPLSDelete unloads what it refers to. Results are 0 for success and a nonzero code otherwise.
 */
#include <algorithm>
#include <array>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/log.h"

namespace {

// The checks every getter starts with, in the two wordings the getters use.
enum class Wording { Plain, WithLine };

// Returns 0 when the getter may go on, so callers can test the result directly in an `if`. `line`
// is used by the WithLine wording alone.
[[nodiscard]] int checkGetter(const char* fn, const void* out, Wording wording = Wording::Plain,
                              int line = 0) {
    // A missing database is reported ahead of a null output pointer when both apply.
    if (!hMPLS) {
        if (wording == Wording::Plain)
            AppLog("%s: Database not created!\n", fn);
        else
            AppLog("%s():%d: Database not created!\n", fn, line);
        return DbCode(DbResult::Fail);
    }
    if (!out) {
        if (wording == Wording::Plain)
            AppLog("%s: NULL pointer!\n", fn);
        else
            AppLog("%s():%d: NULL pointer!\n", fn, line);
        return DbCode(DbResult::NullPointer);
    }
    return DbCode(DbResult::Ok);
}

}  // namespace

// The record is embedded in the handle, so the pointer is valid even before a playlist is loaded
// and then shows default values.
int MPLSGetAppInfo(tagAPPINFOPLAYLIST_db** out) {
    if (const int rc = checkGetter("MPLSGetAppInfo", out)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    *out = &hMPLS->playlist.AppInfoPlayList;
    return 0;
}

int MPLSGetNumberOfPlayItems(u16* out) {
    if (const int rc = checkGetter("MPLSGetNumberOfPlayItems", out)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    *out = hMPLS->playlist.PlayList.number_of_PlayItems;
    return 0;
}

int MPLSGetPlayItem(u16 n, tagPLAYITEM_db** out) {
    if (const int rc = checkGetter("MPLSGetPlayItem", out)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    const MplsPlayList& pl = hMPLS->playlist.PlayList;
    // Items count from 0: with 3 PlayItems, 0 to 2 pass and 3 is refused.
    if (n >= pl.number_of_PlayItems) {
        AppLog("MPLSGetPlayItem: play item %u doesn't exist!\n", n);
        return DbCode(DbResult::Fail);
    }
    if (pl.PlayItem) *out = &pl.PlayItem[n];
    return 0;
}

// Counts the PlayList's own SubPaths and those from the extension data together, matching the
// numbering MPLSGetSubPath accepts: 3 and 2 give 5.
int MPLSGetNumberOfSubPaths(u16* out) {
    if (const int rc = checkGetter("MPLSGetNumberOfSubPaths", out)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    const MplsContent& p = hMPLS->playlist;
    // Held at the largest u16 rather than wrapped, should a file ever come
    // that close.
    *out = static_cast<u16>(
        std::min(p.PlayList.number_of_SubPaths + p.Extension.number_of_SubPath_extensions, 0xFFFF));
    return 0;
}

// One numbering runs over two arrays, the PlayList's SubPaths first and the extension's behind
// them. With 3 and 2 of them, n = 4 is the extension's element 4 - 3 = 1, and n = 5 does not
// exist.
int MPLSGetSubPath(u8 n, tagSUBPATH_db** out) {
    constexpr const char* kFn = "MPLSGetSubPath";
    if (const int rc = checkGetter(kFn, out)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    const MplsContent& p = hMPLS->playlist;
    const u32 main = p.PlayList.number_of_SubPaths;
    if (n < main) {
        if (!p.PlayList.SubPath) {
            AppLog("%s: Subpath data is NULL!\n", kFn);
            return DbCode(DbResult::Fail);
        }
        *out = &p.PlayList.SubPath[n];
        return 0;
    }
    // n is at least `main` from here on, so n - main cannot go below zero.
    if (n < main + p.Extension.number_of_SubPath_extensions) {
        if (!p.Extension.SubPathExtension) {
            AppLog("%s: Subpath extension data is NULL!\n", kFn);
            return DbCode(DbResult::Fail);
        }
        *out = &p.Extension.SubPathExtension[n - main];
        return 0;
    }
    AppLog("%s: subpath %u doesn't exist!\n", kFn, n);
    return DbCode(DbResult::Fail);
}

// Hands out the whole mark table as one record embedded in the handle, not a single mark.
int MPLSGetPlayMark(tagPLAYLISTMARK_db** out) {
    if (const int rc = checkGetter("MPLSGetPlayMark", out)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    *out = &hMPLS->playlist.PlayListMark;
    return 0;
}

int MPLSGetVersion(u32* out) {
    if (const int rc = checkGetter("MPLSGetVersion", out)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    // The stored version is four characters without a terminator; they are copied into the array
    // type bdmvVersionDecimal takes, and "0200" comes out as 200.
    std::array<char, 4> version{};
    std::copy(std::begin(hMPLS->playlist.version_number), std::end(hMPLS->playlist.version_number),
              version.begin());
    *out = static_cast<u32>(bdmvVersionDecimal(version));
    return 0;
}

// MPLS_NO_PLAYLIST is the value a newly created database gives, so success here does not mean that
// a playlist is loaded.
int MPLSGetLoadedPlaylistNumber(u32* out) {
    if (const int rc = checkGetter("MPLSGetLoadedPlaylistNumber", out)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    *out = hMPLS->loaded_playlist_number;
    return 0;
}

// A playlist without this extension still succeeds and yields the empty record, so the caller has
// to look at the contents.
int MPLSGetPipMetadata(tagPIP_METADATA_db** out) {
    if (const int rc = checkGetter("MPLSGetPipMetadata", out)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    *out = &hMPLS->playlist.Extension.PipMetadata;
    return 0;
}

int MPLSGetStnTableSS(tagSTN_TABLE_SS_db** out) {
    if (const int rc = checkGetter("MPLSGetStnTableSS", out, Wording::WithLine, __LINE__)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    *out = &hMPLS->playlist.Extension.StnTableSS;
    return 0;
}

// Unlike the other extension getters this one can fail for a loaded playlist: the window is a
// separate allocation, and a null pointer means there is none. `*out` is then left as it was.
int MPLSGetActiveVideoWindow(tagACTIVE_VIDEO_WINDOW_db** out) {
    if (const int rc = checkGetter("MPLSGetActiveVideoWindow", out, Wording::WithLine, __LINE__)) return rc;
    MplsReading lock{__FILE__, __LINE__};
    tagACTIVE_VIDEO_WINDOW_db* window = hMPLS->playlist.Extension.ActiveVideoWindow;
    if (!window) {
        AppLog("%s():%d: No Active Video Window!\n", "MPLSGetActiveVideoWindow", __LINE__);
        return DbCode(DbResult::Fail);
    }
    *out = window;
    return 0;
}
