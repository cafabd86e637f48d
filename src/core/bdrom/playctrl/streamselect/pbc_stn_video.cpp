// Secondary video (picture-in-picture) selection. An entry on a sub-path of
// type 6 runs on its own time line (asynchronous); at play-item start such a
// pick is only marked as due (254) and is chosen when its stream begins.
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "util/log.h"

using namespace pbcstn;

namespace {

constexpr u8 kAsyncPipSubPath = 6;

// 1 asynchronous, 0 not, -1 its sub-path cannot be fetched.
int asynchronous(const tagSTREAM_ENTRY_db& e) {
    if (e.stream_type != 2) return 0;
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(e.ref_to_SubPath_id, &path) != 0 || !path) {
        AppLog("PbcStnSelectSecondaryVideo: Failed to get subpath\n");
        return -1;
    }
    return path->SubPath_type == kAsyncPipSubPath ? 1 : 0;
}

}  // namespace

int PbcStnSelectSecondaryVideoFrom(const tagPBC_STN_PSRS& psrs, u32 current, const tagSTN_TABLE_db* table,
                                   u32* result, u32 anyKind, u32 asyncAllowed) {
    if (!table || !result) {
        AppLog("PbcStnSelectSecondaryVideo: NULL Pointer\n");
        return -2;
    }
    if (!playerHasSecondaryStreams(psrs)) return -1;
    const u32 count = secondaryVideoCount(*table);
    if (count == 0) {
        *result = current;
        return 0;
    }
    // 1 taken, 0 passed over, -1 failure; `pick` is the number to report.
    auto consider = [&](u32 n, u32* pick) {
        if (!pbcstnselectCheckSecondaryVideoCapability(psrs, n, table)) return 0;
        const int async = asynchronous(table->secondary_video[n - 1].stream_entry);
        if (async < 0) return -1;
        if (!anyKind && !async) return 0;
        *pick = async && !asyncAllowed ? kPbcStnAsyncPipDue : n;
        return 1;
    };
    u32 pick = kPbcStnNoSecondary;
    int taken = inRange(current, count) ? consider(current, &pick) : 0;
    for (u32 n = 1; taken == 0 && n <= count; ++n) taken = consider(n, &pick);
    if (taken < 0) return -1;
    *result = pick;
    return 0;
}
