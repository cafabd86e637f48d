// Jumps inside the playlist that is playing: to a play item, to a time of the
// playlist, and to a mark (which is also how playback returns to repeat
// point A).
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kRepeatAB = 6;
constexpr u32 kRepeatAOnly = 5;

// The item and item time at `ticks` into the playlist; -1 at or past its end.
int ItemAtPlaylistTime(u32 ticks, PbcScenarioTarget* target, const tagPLAYITEM_db** found) {
    u16 count = 0;
    if (MPLSGetNumberOfPlayItems(&count) != 0) return -1;
    // The running start is 64-bit because the summed item lengths can exceed 32 bits.
    u64 start = 0;
    for (u16 n = 0; n < count; ++n) {
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(n, &item) != 0 || !item) return -1;
        // An item whose OUT time is not after its IN time counts as empty; otherwise the unsigned
        // subtraction would wrap to a huge length.
        const u64 length = item->OUT_time > item->IN_time ? item->OUT_time - item->IN_time : 0;
        // The comparison is strict, so a boundary belongs to the next item. With lengths 1000 and
        // 500, tick 999 is in item 0, tick 1000 is item 1 at its IN time, and tick 1500 falls out
        // of the loop to -1. Empty items are never chosen.
        if (start + length > ticks) {
            target->playItem = n;
            target->time = static_cast<u32>(item->IN_time + (ticks - start));
            *found = item;
            return 0;
        }
        start += length;
    }
    return -1;
}

}  // namespace

int PbcPbScenarioLinkPI(tagPBC_HANDLE* handle, PbcParam playItem, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcPbScenarioLinkPI: NULL handle!");
        return -2;
    }
    if (handle->engineState == PBC_STATE_STOPPED) {
        AppLog("PbcPbScenarioLinkPI: Playback is stopped!");
        return -1;
    }
    tagPLAYITEM_db* item = nullptr;
    // The range test runs on the wide parameter first, because the narrowing to 16 bits could turn
    // a large number into a valid item.
    if (playItem >= kPbcNoPlayItem || MPLSGetPlayItem(static_cast<u16>(playItem), &item) != 0 || !item) {
        AppLog("PbcPbScenarioLinkPI: Failed to get playitem info");
        return -1;
    }
    return pbcpbscenarioLink(handle, static_cast<u32>(playItem), item->IN_time, 0, 0, 0);
}

int PbcPbScenarioLinkTime(tagPBC_HANDLE* handle, PbcParam ticks, PbcParam timeSearch, PbcParam keepSpeed) {
    if (!handle) {
        AppLog("PbcPbScenarioLinkTime: NULL handle!");
        return -2;
    }
    if (handle->engineState == PBC_STATE_STOPPED) {
        AppLog("PbcPbScenarioLinkTime: Playback is stopped!");
        return -1;
    }
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (MPLSGetAppInfo(&app) != 0 || !app) {
        AppLog("PbcPbScenarioLinkTime: Failed to get playlist info!");
        return -1;
    }
    const bool random = pbcScenarioIsRandom(*app);
    // Only a time search is refused in a random or shuffle playlist; a link by time with another
    // `timeSearch` value still goes through.
    if (random && timeSearch == 1) {
        AppLog("PbcPbScenarioLinkTime: Time Search not allowed!");
        return -1;
    }
    PbcScenarioTarget target{};
    const tagPLAYITEM_db* item = nullptr;
    // Checked before narrowing: 0x100000005 would otherwise be taken as tick 5.
    if (ticks > 0xFFFFFFFFu || ItemAtPlaylistTime(static_cast<u32>(ticks), &target, &item) != 0) {
        AppLog("PbcPbScenarioLinkTime: Time out of range of title!");
        return -1;
    }
    int keep = keepSpeed ? 1 : 0;
    // A time search may not land midway in an item with this flag, so it moves back to the item's
    // start and also gives up the caller's wish to keep the speed.
    if (!random && timeSearch == 1 && item->PlayItem_random_access_flag == 1) {
        target.time = item->IN_time;
        keep = 0;
    }
    return pbcpbscenarioLink(handle, target.playItem, target.time, 0, 0, keep);
}

int PbcPbScenarioLinkMark(tagPBC_HANDLE* handle, PbcParam mark, PbcParam markKind, PbcParam repeatJump) {
    if (!handle) {
        AppLog("PbcPbScenarioLinkMark: NULL handle!");
        return -2;
    }
    if (handle->engineState == PBC_STATE_STOPPED) {
        AppLog("PbcPbScenarioLinkMark: Playback is stopped!");
        return -1;
    }
    if (repeatJump != 1) {
        PbcScenarioTarget target{};
        // Capped rather than truncated, so that 0x100000001 does not become mark 1; the capped
        // value is then looked up like any other number.
        if (mark > 0xFFFFFFFFu) mark = 0xFFFFFFFFu;
        if (pbcScenarioFindMark("PbcPbScenarioLinkMark", static_cast<u32>(mark), static_cast<u32>(markKind),
                                &target) != 0)
            return -1;
        return pbcpbscenarioLink(handle, target.playItem, target.time, 0, 0, 0);
    }
    if (handle->repeatMode == 0) {
        AppLog("PbcPbScenarioLinkMark: Repeat mode is off!");
        return -1;
    }
    // With mode 6 already set, B is known and this step is skipped, so later laps keep the same B.
    if (handle->repeatMode == kRepeatAOnly) {
        // The end of the playlist reached with only A set: here is B.
        u16 item = 0;
        u32 time = 0;
        (void)pbcScenarioPosition(handle, &item, &time);
        handle->repeatBItem = item;
        handle->repeatBTime = time;
        handle->repeatMode = kRepeatAB;
        UsrSendStatusEvent(USR_EVENT_REPEAT_AB);
    }
    // With `repeatJump` 1 the link skips its test that could clear the repeat state, and on
    // success it resets the pending flag. `keepSpeed` 0 makes each lap start forward at normal
    // speed.
    return pbcpbscenarioLink(handle, handle->repeatAItem, handle->repeatATime, 0, 1, 0);
}
