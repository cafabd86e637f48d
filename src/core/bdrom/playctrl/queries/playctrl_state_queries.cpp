// Queries of the engine's state and of the stereoscopic registers, answered
// from the handle and the PSRs without the register lock.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"

namespace {

// One status register serves two queries: bit 0 of PSR 22 is the output mode and bits 1-2 are the
// subtitle alignment. The capability answer combines bit 0 of PSR 23 and PSR 24. The remaining
// queries read the engine handle or the playlist database, and their fallback without an engine
// differs (0, 1, 4 or -1), so check each one before changing it.
constexpr u32 kPsrStereoStatus = 22;
constexpr u32 kPsrDisplayCapability = 23;
constexpr u32 kPsrPlayerCapability3D = 24;
constexpr u32 kIgInput = 2;

}  // namespace

u32 PlayCtrlGetState() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlGetState");
    return handle ? handle->engineState.load() : 0;
}

// The sign carries the direction: a playRate of 2 with playBackward at 1 returns -2. Paused
// reports 1 rather than 0, so 0 is left for the other states and a missing engine.
i32 PlayCtrlGetPlayRate() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlGetPlayRate");
    if (!handle) return 0;
    switch (handle->engineState.load()) {
        case PBC_STATE_PLAYING: {
            const i32 rate = static_cast<i32>(handle->playRate.load());
            return handle->playBackward.load() == 1 ? -rate : rate;
        }
        case PBC_STATE_PAUSED:
            return 1;
        default:
            return 0;
    }
}

u32 PlayCtrlIsStillOn() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlIsStillOn");
    return handle && handle->stillCountdown.load() != 0 ? 1 : 0;
}

u32 PlayCtrlGetRepeatMode() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlGetRepeatMode");
    // Only the low byte of repeatMode is reported; higher bits are dropped.
    return handle ? handle->repeatMode & 0xFF : 0;
}

u32 PlayCtrlIsMPLSDBLoaded() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlIsMPLSDBLoaded");
    return handle ? handle->playlistLoaded : 0;
}

// Returns 0 with `out` filled, -1 without an engine, or -2 for a null `out`; the engine is checked
// first.
int PlayCtrlGetPrefillIGFlag(u32* out) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlGetPrefillIGFlag");
    if (!handle) return -1;
    if (!out) {
        AppLog("PlayCtrlGetPrefillIGFlag: NULL pointer!\n");
        return -2;
    }
    *out = handle->prefillPending[kIgInput].load();
    return 0;
}

u32 PlayCtrlIsPopupOn() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlIsPopupOn");
    // A stopped engine answers 0 here, without asking the PE.
    if (!handle || handle->engineState.load() == PBC_STATE_STOPPED) return 0;
    return PEiStreamCtrlIsPopupOn(handle->peHandle);
}

u32 PlayCtrlGetForce2D() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlGetForce2D");
    return handle ? handle->force2D : 0;
}

// -1 means there is no engine, which keeps it distinct from 0 for a stopped engine or a playlist
// that is not 3D.
int PlayCtrlGet3DEnabled() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlGet3DEnabled");
    if (!handle) return -1;
    if (handle->engineState.load() == PBC_STATE_STOPPED) return 0;
    return handle->playlistIs3D ? 1 : 0;
}

u32 PlayCtrlGetOutputMode() {
    // A missing engine and an unreadable register both answer 1, the same value as a set mode bit.
    if (!PlayCtrlEngineFor("PlayCtrlGetOutputMode")) return 1;
    u32 status = 0;
    if (PbcRegGetPSR(kPsrStereoStatus, &status) != 0) {
        AppLog("PlayCtrlGetOutputMode: failed to get PSR!\n");
        return 1;
    }
    return status & 0x1;
}

u32 PlayCtrlGet3DCapability() {
    u32 player = 0;
    u32 display = 0;
    (void)PbcRegGetPSR(kPsrPlayerCapability3D, &player);
    (void)PbcRegGetPSR(kPsrDisplayCapability, &display);
    // Player and display must both have bit 0 set: values 1 and 3 give 1, while 1 and 2 give 0. A
    // register that could not be read keeps its initial 0 and so counts as not capable.
    return (player & 0x1) && (display & 0x1) ? 1 : 0;
}

// Mode 1 of the register is not one the subtitle planes can align to; it
// reads as 4, as an unreadable register does.
u32 PlayCtrlGetAlignedSubtitle() {
    if (!PlayCtrlEngineFor("PlayCtrlGetAlignedSubtitle")) return 4;
    u32 status = 0;
    if (PbcRegGetPSR(kPsrStereoStatus, &status) != 0) return 4;
    // A status of 5 (binary 101) shifts to 2 and returns 2; a status of 3 shifts to 1 and is
    // returned as 4.
    const u32 mode = status >> 1 & 0x3;
    return mode == 1 ? 4 : mode;
}

u32 PlayCtrlGetPlaylistSS() {
    // The records read here belong to the playlist database; a load on the
    // engine task must not free them meanwhile.
    const MplsReading reading;
    // The two failures answer differently: 1 without an engine, 0 when the table cannot be had.
    if (!PlayCtrlEngineFor("PlayCtrlGetPlaylistSS")) return 1;
    tagSTN_TABLE_SS_db* table = nullptr;
    if (MPLSGetStnTableSS(&table) != 0 || !table) {
        AppLog("PlayCtrlGetPlaylistSS: ERROR! failed to get STN Table SS!\n");
        return 0;
    }
    // An existing table with no entries counts the same as no table, so only a table with entries
    // gives 1.
    return table->number_of_entries != 0 ? 1 : 0;
}
