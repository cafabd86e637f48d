// The host's queries, answered from the navigator's tables and registers on
// the host's thread, without the navigation task.
#include <algorithm>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/app/dvd_app_shared.h"
#include "core/dvd/app/dvd_app_streams.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task.h"
#include "core/metanav/command_map/nav_command_map.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

// Answers the host by reading the navigator's state directly: SPRMs for the current title,
// chapter, angle and audio stream, the disc's tables for counts and languages, and atomics for
// play state and domain. Queries that depend on a running navigator pass through DvdAppRunning and
// otherwise return a neutral value or an error. Title queries share CurrentTitle, and stream
// queries count enabled streams only, so the host's numbers are ordinals and not table indexes.
// DvdAppReport works the other way and sends status events to the host.
constexpr u32 kPlayStateUnknown = 67;
constexpr u32 kPlayStateStopped = 56;
// These two pick the block type out of a cell's first category byte: 0x5A & 0x30 is 0x10, an angle
// block, while 0x0A leaves 0 and is not.
constexpr u8 kCellBlockTypeMask = 0x30;
constexpr u8 kCellAngleBlock = 0x10;
// Set in playback_type for a title that is not one sequential program chain; DvdAppGetLocation
// gives no location for it.
constexpr u8 kTitleNotOneSequential = 0x40;

// The title that SPRM 4 names, or null when it lies beyond the table.
const TT_SRP* CurrentTitle() {
    // SPRM 4 counts titles from 1, so title 1 is tt_srp[0], and 0 gives null. The disc's own count
    // is capped at kMaxTitles, so a larger one cannot lead past the table.
    const u32 title = get_sprm(4);
    const u32 titles = std::min<u32>(tt_srpti.number_of_titles, kMaxTitles);
    return title >= 1 && title <= titles ? &tt_srp[title - 1] : nullptr;
}

}  // namespace

bool DvdAppRunning(const char* query) {
    if (fNavRunning.load() == 1) return true;
    AppLog("%s: dvd nav not running!", query);
    return false;
}

// A failed send is only logged, with the caller's line, and the caller is not told.
void DvdAppReport(u32 type, uintptr_t p1, int line) {
    if (UsrSendStatusEvent(type, p1, 0, 0) != 0)
        AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kDvdAppFile, line);
}

extern "C" {

u32 DvdAppGetLocationHandleSize(void) { return kLocationBytes; }

u32 DvdAppGetRepeatMode(void) {
    // Mode 4 is A-B repeat: an A_B_count of 1 means that only point A is set. The stored mode is
    // reported even when the navigator is not running.
    switch (repeat_mode.load()) {
        case 2:
            return navcmd::kHostRepeatAll;
        case 3:
            return navcmd::kHostRepeatTrack;
        case 4:
            return A_B_count.load() == 1 ? navcmd::kHostRepeatAbPointA : navcmd::kHostRepeatAbBoth;
        default:
            return navcmd::kHostRepeatOff;
    }
}

u32 DvdAppGetTitleInfo(void) {
    // Each domain has a bit of its own, from 128 to 1024, and 0 stands for none of them.
    switch (pgc_domain.load()) {
        case DOMAIN_FIRST_PLAY:
            return 128;
        case DOMAIN_VMG_MENU:
            return 256;
        case DOMAIN_VTS_MENU:
            return 512;
        case DOMAIN_TITLE:
            return 1024;
        default:
            return 0;
    }
}

u32 DvdAppGetPlayState(void) {
    if (!DvdAppRunning("DvdAppGetPlayState")) return kPlayStateUnknown;
    // A state without a case gives the same 67 as a navigator that is not running, so the host
    // cannot tell the two apart.
    switch (nav_state.load()) {
        case NAV_STATE_RESUME_STOP:
            return 3;
        case NAV_STATE_PLAY:
            return 2;
        case NAV_STATE_SLOW_FORWARD:
            return 6;
        case NAV_STATE_FAST_FORWARD:
            return 8;
        case NAV_STATE_PAUSE:
            return 1;
        case NAV_STATE_FAST_BACKWARD:
            return 9;
        case NAV_STATE_STOPPED:
            return kPlayStateStopped;
        case NAV_STATE_STILL:
            return 57;
        default:
            return kPlayStateUnknown;
    }
}

u32 DvdAppGetCurrentTitle(void) { return DvdAppRunning("DvdAppGetCurrentTitle") ? get_sprm(4) : 0; }
u32 DvdAppGetCurrentChapter(void) { return DvdAppRunning("DvdAppGetCurrentChapter") ? get_sprm(7) : 0; }
u32 DvdAppGetCurrentAngle(void) { return DvdAppRunning("DvdAppGetCurrentAngle") ? get_sprm(3) : 0; }

u32 DvdAppGetNumberOfTitles(void) {
    // The cap is the one CurrentTitle uses, so each title counted here can also be looked up
    // there.
    return DvdAppRunning("DvdAppGetNumberOfTitles") ? std::min<u32>(tt_srpti.number_of_titles, kMaxTitles)
                                                    : 0;
}

u32 DvdAppGetNumberOfChapters(void) {
    if (!DvdAppRunning("DvdAppGetNumberOfChapters")) return 0;
    const TT_SRP* title = CurrentTitle();
    // 0 means that SPRM 4 names no title in the table, as well as that the navigator is not
    // running.
    return title ? title->number_of_chapters : 0;
}

u32 DvdAppGetNumberOfAngles(void) {
    if (!DvdAppRunning("DvdAppGetNumberOfAngles")) return 0;
    const TT_SRP* title = CurrentTitle();
    return title ? title->number_of_angles : 0;
}

// Gives the angles that can be chosen at this moment, not those of the whole title: a title with 3
// angles gives 3 inside an angle block and 1 elsewhere.
u32 DvdAppGetNumberOfAvailableAngles(void) {
    if (!DvdAppRunning("DvdAppGetNumberOfAvailableAngles")) return 0;
    const u32 cell = next_cell.load();
    const u32 cells = std::min<u32>(pgc_gi.number_of_cells, kMaxCells);
    // Cells count from 1 and c_pbi from 0. The range tests must stay in front, because they keep
    // cell - 1 inside the table.
    if (cell == 0 || cell > cells || (c_pbi[cell - 1].category[0] & kCellBlockTypeMask) != kCellAngleBlock)
        return 1;
    const TT_SRP* title = CurrentTitle();
    return title ? title->number_of_angles : 0;
}

// The PGC that plays is a menu's as often as a title's: its streams are
// counted against its own domain's attributes, not the loaded title set's
// (none is loaded on the first menu).
u32 DvdAppGetNumberOfAudio(void) {
    if (!DvdAppRunning("DvdAppGetNumberOfAudio")) return 0;
    return EnabledCount(std::min<u32>(DomainAudioCount(pgc_domain.load()), kMaxVtsAudio), AudioEnabled);
}

u32 DvdAppGetNumberOfSubtitles(void) {
    if (!DvdAppRunning("DvdAppGetNumberOfSubtitles")) return 0;
    return EnabledCount(std::min<u32>(DomainSubpictureCount(pgc_domain.load()), kMaxVtsSubpictures),
                        SubpictureEnabled);
}

u32 DvdAppGetCurrentAudio(void) {
    if (!DvdAppRunning("DvdAppGetCurrentAudio")) return 0;
    // prm_sem is held while SPRM 1 is read and turned into an ordinal. A return added between here
    // and the give would leave it taken.
    if (OS_SemTakeTrack(prm_sem, OS_WAIT_FOREVER, kDvdAppFile, __LINE__) != 0) return 0;
    // SPRM 1 outside 0..7 (15: no stream) has no ordinal.
    const u32 current = get_sprm(1);
    // Counts the enabled streams up to and including the current one: with streams 0 and 2 enabled
    // and SPRM 1 at 2, streams 0 to 2 are counted and the answer is 2.
    const u32 ordinal = current < kMaxVtsAudio ? EnabledCount(current + 1, AudioEnabled) : 0;
    OS_SemGive(prm_sem);
    return ordinal;
}

u32 DvdAppGetCurrentSubtitleStream(void) {
    return DvdAppRunning("DvdAppGetCurrentSubtitleStream") ? get_current_subtitle_stream() : 0;
}

u32 DvdAppIsSubtitleOn(void) {
    return DvdAppRunning("DvdAppIsSubtitleOn") && get_spu_on_off_state() == 1 ? 1 : 0;
}

u32 DvdAppGetSubtitleState(void) {
    if (!DvdAppRunning("DvdAppGetSubtitleState")) return 0;
    const u32 state = get_nav_state();
    // Outside the title domain, or in another navigator state than these two, the answer is 0
    // whatever streams exist.
    if (pgc_domain.load() != DOMAIN_TITLE || (state != 3 && state != 6)) return 0;
    // One enabled stream whose low two attribute bits are 0 or 1 is enough; streams with 2 or 3
    // there do not count.
    for (u32 stream = 0; stream < VtsSubpictureCount(); ++stream)
        if (SubpictureEnabled(stream) && (vtsi_mat.vts_subp_attr[stream].attr & 0x3) <= 1) return 1;
    return 0;
}

u32 DvdAppGetAudioLanguage(u16 n) {
    if (!DvdAppRunning("DvdAppGetAudioLanguage")) return 0;
    // The lookup uses the loaded title set's streams whatever the domain, and an ordinal without a
    // stream gives 0 instead of indexing the table.
    const u32 stream = StreamOfOrdinal(n, VtsAudioCount(), AudioEnabled, kMaxVtsAudio);
    return stream == kNoStream ? 0 : PackedLanguage(vtsi_mat.vts_audio_attr[stream].lang_code);
}

u32 DvdAppGetSubtitleLanguage(u16 n) {
    if (!DvdAppRunning("DvdAppGetSubtitleLanguage")) return 0;
    const u32 stream = StreamOfOrdinal(n, VtsSubpictureCount(), SubpictureEnabled, kMaxVtsSubpictures);
    return stream == kNoStream ? 0 : PackedLanguage(vtsi_mat.vts_subp_attr[stream].lang_code);
}

i32 DvdAppGetPlayRate(void) { return DvdAppRunning("DvdAppGetPlayRate") ? TMGetPlayRate() : 0; }

int DvdAppGetLocation(void* record, u32 size) {
    // Results below 0 are errors: -2 for no record, -3 for one that is too small, -1 when the
    // navigator is not running. The pointer and size are tested first, so a bad call gets the same
    // answer in any state.
    if (!record) {
        AppLog("DvdAppGetLocation: NULL pointer!");
        return -2;
    }
    if (size < kLocationBytes) {
        AppLog("DvdAppGetLocation: Invalid size!");
        return -3;
    }
    if (fNavRunning.load() != 1) {
        AppLog("DvdAppGetLocation: dvd nav not started!");
        return -1;
    }
    const TT_SRP* title = CurrentTitle();
    const u16 domain = pgc_domain.load();
    // 1 is not an error: the navigator runs but has no location to give, in a menu, when stopped,
    // or in a title that is not one sequential chain. The record stays untouched. A null title
    // does not refuse by itself.
    if ((title && title->playback_type & kTitleNotOneSequential) || domain == DOMAIN_VMG_MENU ||
        domain == DOMAIN_VTS_MENU || DvdAppGetPlayState() == kPlayStateStopped)
        return 1;
    auto* location = static_cast<tagNAV_DVD_LOCATION*>(record);
    // Takes the host's size, which may be larger than kLocationBytes, and is written before
    // set_location gets the record.
    location->size = size;
    set_location(location);
    return 0;
}

}  // extern "C"
