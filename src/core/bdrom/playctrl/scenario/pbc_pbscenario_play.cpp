// Playlist starts: a playlist loaded and started at a play item, at a mark
// or at a time, after whatever was playing has been stopped.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"

namespace {

constexpr u32 kNormalRate = 1000;
constexpr u32 kHalfSecond = 22500;

// How the start position is chosen; what the three starts differ in.
enum class StartBy { PlayItem, Mark, Time };

// Stops what plays and loads the new playlist. The queue is cleared before
// the stop, so that the stop's abort-complete message and its guard against
// stale stream events survive.
int StopAndLoad(tagPBC_HANDLE* handle, const char* caller, u32 playlist, StartBy by) {
    // Checked before the stop, so that a refused number leaves the playing
    // playlist alone.
    if (!pbcScenarioValidPlaylist(caller, playlist)) return -1;
    if (handle->engineState != PBC_STATE_STOPPED) {
        if (by == StartBy::PlayItem) (void)PbcEngineClearCmdQueue(handle);
        if (PbcPLCtrlStopPL(handle, 1) != 0) {
            AppLog("%s: Failed to stop playlist", caller);
            return -1;
        }
        handle->engineState = PBC_STATE_STOPPED;
    }
    return pbcScenarioLoadPlaylist(handle, caller, playlist);
}

// The item a play by time starts with: a time in the last half second of an
// item starts the next one at its IN time, except in the last item.
int ItemForStartTime(u32 ticks, u32 timeSearch, PbcScenarioTarget* target) {
    u16 count = 0;
    if (MPLSGetNumberOfPlayItems(&count) != 0 || count == 0) return -1;
    u64 start = 0;
    for (u16 n = 0; n < count; ++n) {
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(n, &item) != 0 || !item) return -1;
        const u64 length = item->OUT_time > item->IN_time ? item->OUT_time - item->IN_time : 0;
        const u64 end = start + length;
        const bool last = n + 1 == count;
        if (ticks == 0 || end > u64{ticks} + kHalfSecond || (last && end > ticks)) {
            target->playItem = n;
            target->time = ticks > start ? static_cast<u32>(item->IN_time + (ticks - start)) : item->IN_time;
            if (timeSearch == 1 && item->PlayItem_random_access_flag == 1) target->time = item->IN_time;
            return 0;
        }
        start = end;
    }
    return -1;
}

int Start(tagPBC_HANDLE* handle, const char* caller, StartBy by, u32 playlist, PbcParam where, PbcParam how) {
    if (!handle) {
        AppLog("%s: NULL handle!", caller);
        return -2;
    }
    if (StopAndLoad(handle, caller, playlist, by) != 0) return -1;
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (MPLSGetAppInfo(&app) != 0 || !app) {
        AppLog("%s: Failed to get playlist info!", caller);
        return -1;
    }
    const bool random = pbcScenarioIsRandom(*app);
    PbcScenarioTarget target{};
    if (by == StartBy::PlayItem) {
        // In a random or shuffle playlist the drawn order chooses the item (below).
        tagPLAYITEM_db* item = nullptr;
        if (!random &&
            (where >= kPbcNoPlayItem || MPLSGetPlayItem(static_cast<u16>(where), &item) != 0 || !item)) {
            AppLog("%s: Failed to get playitem info", caller);
            return -1;
        }
        if (item) target = {static_cast<u16>(where), item->IN_time};
    } else if (by == StartBy::Mark) {
        const u32 mark = where > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(where);
        if (pbcScenarioFindMark(caller, mark, static_cast<u32>(how), &target) != 0) return -1;
    } else if (where > 0xFFFFFFFFu ||
               ItemForStartTime(static_cast<u32>(where), static_cast<u32>(how), &target) != 0) {
        AppLog("%s: Time out of range of title!", caller);
        return -1;
    }

    u8 shuffleIndex = kPbcNotRandom;
    if (random) {
        if (by == StartBy::Time && how == 1) {
            AppLog("%s: Time Search not allowed!", caller);
            return -1;
        }
        if (app->playback_count == 0) return 0;
        const u16 first = PbcPLCtrlInitRandomShuffle();
        if (first == kPbcNoPlayItem) {
            AppLog("%s: Failed to get playitem info", caller);
            return -1;
        }
        if (by == StartBy::PlayItem) {
            tagPLAYITEM_db* item = nullptr;
            if (MPLSGetPlayItem(first, &item) != 0 || !item) {
                AppLog("%s: Failed to get playitem info", caller);
                return -1;
            }
            target = {first, item->IN_time};
        }
        shuffleIndex = 0;
    }

    u32 psr6 = 0;
    (void)PbcRegGetPSR(6, &psr6);
    const int result = PbcPLCtrlStartPL(handle, playlist, target.playItem, target.time, shuffleIndex,
                                        pbcScenarioRestartFlag(handle, playlist, psr6));
    if (result != 0) return result == -5 ? -5 : -1;
    handle->engineState = PBC_STATE_PLAYING;
    if (by == StartBy::PlayItem) {
        handle->playRate = kNormalRate;
        PbcPLCtrlNotifyPlayRateChange(handle, kNormalRate);
    }
    return 0;
}

u32 PlaylistNumber(PbcParam playlist) {
    return playlist > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(playlist);
}

}  // namespace

int PbcPbScenarioPlayPLPI(tagPBC_HANDLE* handle, PbcParam playlist, PbcParam playItem, PbcParam) {
    return Start(handle, "PbcPbScenarioPlayPLPI", StartBy::PlayItem, PlaylistNumber(playlist), playItem, 0);
}

int PbcPbScenarioPlayPLMark(tagPBC_HANDLE* handle, PbcParam playlist, PbcParam mark, PbcParam markKind) {
    return Start(handle, "PbcPbScenarioPlayPLMark", StartBy::Mark, PlaylistNumber(playlist), mark, markKind);
}

int PbcPbScenarioPlayPLTime(tagPBC_HANDLE* handle, PbcParam playlist, PbcParam ticks, PbcParam timeSearch) {
    return Start(handle, "PbcPbScenarioPlayPLTime", StartBy::Time, PlaylistNumber(playlist), ticks,
                 timeSearch);
}
