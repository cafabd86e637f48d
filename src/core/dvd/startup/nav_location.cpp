// The play location: taken from the registers and the cell position, and
// replayed to resume, once it is known to fit the disc's tables.
#include <algorithm>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr char kLogPath[] = "src/core/dvd/nav_task";
// The record's SPRMs, in its order.
constexpr u32 kRecordSprms[7] = {1, 2, 4, 5, 6, 7, 8};
constexpr u32 kSprmAngle = 3;
constexpr u32 kSprmParental = 13;
constexpr u8 kStartupReadError = 2;
constexpr u8 kNotOneSequentialPgc = 0x40;
constexpr u8 kBlockFirst = 1;
constexpr u8 kBlockTypeAngle = 1;

// Slots of tagNAV_DVD_LOCATION::sprm.
enum : u32 { kAtTitle = 2, kAtVtsTitle = 3, kAtPgc = 4, kAtChapter = 5 };

void Failure(int line) { AppLog("%s, %d: play_location FAILURE\n", kLogPath, line); }

// Only logs; the callers write `return Refuse(...), false`, where the comma operator drops the
// void call and yields the false.
void Refuse(const char* what, u32 value) {
    AppLog("%s: play location refused, %s %u lies outside the disc's tables\n", kLogPath, what, value);
}

using dvd_cmd_detail::pgcs_of;
using dvd_cmd_detail::title_srp;
using dvd_cmd_detail::vts_chapter;

// The title set and title of a record against the video manager's tables.
bool FitsVideoManager(const tagNAV_DVD_LOCATION& r) {
    if (r.domain > DOMAIN_TITLE) return Refuse("domain", r.domain), false;
    // The count read from the disc is capped at kMaxTitles, so a larger number in the table does
    // not widen the accepted range.
    if (r.vtsn < 1 || r.vtsn > std::min<u32>(vmgi_mat.number_of_title_sets, kMaxTitles))
        return Refuse("title set", r.vtsn), false;
    bool known = false;
    // title_srp counts from 1 and ends the loop with null. One entry has to match both the start
    // sector and the number, so a record from another disc that merely shares a title set number
    // is refused.
    for (u32 t = 1; const TT_SRP* title = title_srp(t); ++t)
        known = known || (title->title_set_start == r.vts_start && title->title_set_number == r.vtsn);
    if (!known) return Refuse("title set start", r.vts_start), false;
    if (r.domain != DOMAIN_TITLE) {
        // A menu has no title to ask: any angle a title can have.
        if (r.angle < 1 || r.angle > kAngles) return Refuse("angle", r.angle), false;
        return true;
    }
    // Slot 2 holds SPRM 4, the title number on the whole disc; its entry must lie in the recorded
    // title set and also bounds the chapter and the angle.
    const TT_SRP* title = title_srp(r.sprm[kAtTitle]);
    if (!title || title->title_set_number != r.vtsn) return Refuse("title", r.sprm[kAtTitle]), false;
    const u32 chapter = r.sprm[kAtChapter];
    if (chapter < 1 || chapter > title->number_of_chapters) return Refuse("chapter", chapter), false;
    if (r.angle < 1 || r.angle > title->number_of_angles) return Refuse("angle", r.angle), false;
    return true;
}

// The VTS title, chapter and PGC of a record against the loaded title set.
bool FitsTitleSet(const tagNAV_DVD_LOCATION& r) {
    // Needs the recorded title set in memory, so play_location calls it after the load. The
    // chapter looked up is not used further; only whether it exists counts.
    dvd_cmd_detail::Chapter chapter{};
    if (r.domain == DOMAIN_TITLE && !vts_chapter(r.sprm[kAtVtsTitle], r.sprm[kAtChapter], &chapter))
        return Refuse("VTS title", r.sprm[kAtVtsTitle]), false;
    const u32 pgcn = r.sprm[kAtPgc];
    if (r.domain != DOMAIN_FIRST_PLAY && (pgcn < 1 || pgcn > pgcs_of(r.domain)))
        return Refuse("PGC", pgcn), false;
    // In the first play domain the recorded PGC number is not compared with a range; it is enough
    // that the domain has a PGC at all.
    if (r.domain == DOMAIN_FIRST_PLAY && pgcs_of(r.domain) == 0) return Refuse("PGC", pgcn), false;
    return true;
}

// A highlighted button number (SPRM 8) of 1 to 36; button 1 otherwise.
u16 RecordButton(u16 value) {
    // The button number sits in the upper six bits and the lower ten must be zero: 3072 is button
    // 3 and is kept, while 3073 or 0 becomes 1024, button 1.
    const u32 button = value >> 10;
    if ((value & 0x3FF) == 0 && button >= 1 && button <= kMaxButtons) return value;
    AppLog("%s: play location button register 0x%04X is no button, button 1 taken\n", kLogPath, value);
    return 1024;
}

// Overwrites live registers, so it runs only once both table checks have passed and SaveRegisters
// holds a copy for the later refusals.
void Restore(const tagNAV_DVD_LOCATION& r) {
    next_vtsn = r.vtsn;
    rsm_nv_pck_lbn = r.nv_pck_lbn;
    // Writes slots 2 to 5, which are SPRMs 4 to 7. Slots 0 and 1 (SPRMs 1 and 2) keep their
    // current values, and the last slot goes through RecordButton first.
    for (u32 i = 2; i + 1 < std::size(kRecordSprms); ++i) (void)set_sprm(kRecordSprms[i], r.sprm[i]);
    (void)set_sprm(kRecordSprms[6], RecordButton(r.sprm[6]));
    (void)set_sprm(kSprmAngle, r.angle);
    for (u32 i = 0; i < kGprmCount; ++i) (void)set_gprm(i, 0, r.gprm[i]);
    // A menu record may carry a title number with no entry, hence the null test; the word is then
    // left as it is.
    if (const TT_SRP* title = title_srp(r.sprm[kAtTitle]); time_info && title)
        time_info->seq_title_word = title->playback_type & kNotOneSequentialPgc ? 0 : 1;
    pgc_domain = r.domain;
}

void WaitForParentalPermission(const tagNAV_DVD_LOCATION& r) {
    if (nv_pck_ready == 0) nv_pck_ready = 1;
    nav_state = NAV_STATE_IDLE;
    player_state = PLAYER_STATE_STOPPED;
    pgc_domain = DOMAIN_FIRST_PLAY;
    if (DRStop(tDR) != 0) AppLog("%s, %d: DRStop FAILED\n", kLogPath, __LINE__);
    logo_display();
    NavReport({USR_EVENT_TEMP_PARENTAL_LEVEL, 0, 0, 0}, kLogPath, __LINE__);
    // The record is parked in parental_location and marked resumable whatever its own flag said,
    // so that the location is still at hand after the wait.
    if (parental_prohibit) {
        parental_location = r;
        parental_location.resumable = 1;
    }
    fWaiting_Parental_Play = 1;
}

struct RegisterFile {
    u16 sprm[kSprmCount];
    GPRM gprm[kGprmCount];
    u8 domain;
};

RegisterFile SaveRegisters() {
    RegisterFile f{};
    std::copy(std::begin(sprm), std::end(sprm), f.sprm);
    std::copy(std::begin(gprm), std::end(gprm), f.gprm);
    f.domain = static_cast<u8>(pgc_domain.load());
    return f;
}

// Copies straight into the arrays instead of going through set_sprm and set_gprm, so each register
// returns exactly as SaveRegisters found it, together with the domain.
void PutBackRegisters(const RegisterFile& f) {
    std::copy(std::begin(f.sprm), std::end(f.sprm), sprm);
    std::copy(std::begin(f.gprm), std::end(f.gprm), gprm);
    pgc_domain = f.domain;
}

// A refused record after playback was stopped: the navigator is stopped, and
// a host that saw it playing is told.
void EndStopped(bool was_playing, int line) {
    next_pgcn = 0;
    during_search = 0;
    nav_state = NAV_STATE_IDLE;
    player_state = PLAYER_STATE_STOPPED;
    if (was_playing) NavReport({USR_EVENT_STOPPED, 1, 0, 0}, kLogPath, line);
}

// The first cell of the angle block that holds `cell`, or 0.
u16 AngleBlockStart(u16 cell) {
    // Bits 7-6 give the place in a block (0 for none, 1 for its first cell) and bits 5-4 the block
    // type. With cells 3, 4 and 5 at 0x50, 0x90 and 0xD0, cell 5 walks back to 3. `cell` counts
    // from 1 and must lie within the loaded PGC.
    if ((c_pbi[cell - 1].category[0] >> 4 & 3) != kBlockTypeAngle || c_pbi[cell - 1].category[0] >> 6 == 0)
        return 0;
    while (cell > 1 && c_pbi[cell - 1].category[0] >> 6 != kBlockFirst) --cell;
    return cell;
}

}  // namespace

// Fills the record under the NAV pack semaphore. The fields size, resumable and unused are not
// touched, so they stay the caller's business.
void set_location(tagNAV_DVD_LOCATION* record) {
    if (!record) return;
    (void)OS_SemTakeTrack(nvpck_sem, -1, kLogPath, __LINE__);
    record->vts_start = next_vts_sa;
    record->nv_pck_lbn = valid_lbn_for_rsm;
    record->cell = static_cast<u8>(next_cell);
    record->domain = static_cast<u8>(pgc_domain);
    record->vtsn = next_vtsn;
    // Slot i takes the SPRM named by kRecordSprms[i]: slot 5, kAtChapter, is SPRM 7.
    for (u32 i = 0; i < std::size(kRecordSprms); ++i) record->sprm[i] = get_sprm(kRecordSprms[i]);
    for (u32 i = 0; i < kGprmCount; ++i) record->gprm[i] = get_gprm(i);
    record->angle = get_sprm(kSprmAngle);
    (void)OS_SemGive(nvpck_sem);
}

// Checks the record in stages, as the tables it is compared with become available: video manager,
// title set, then PGC. Only after the last check are the next program, PGC and cell set and
// pgc_play started.
void play_location(tagNAV_DVD_LOCATION* record) {
    // A zero start sector marks an empty record, which is what load_location_file leaves when
    // there is no complete file.
    if (!record || record->vts_start == 0) return;
    // A copy: the record may be one that the steps below rewrite.
    const tagNAV_DVD_LOCATION r = *record;
    const u32 state = nav_state;
    const bool restart = state == NAV_STATE_STOPPED || state == NAV_STATE_IDLE;
    if (restart) {
        during_search = 1;
        const u8 type = init_nav();
        // sprm_init would lose SPRM 2, so its value is carried across the reset.
        const u16 display = get_sprm(2);
        sprm_init();
        gprm_init();
        (void)set_sprm(2, display);
        // Has to follow sprm_init. With the level off, the parental check further down is skipped
        // for this start.
        if (fParental_Play == 1) (void)set_sprm(kSprmParental, kParentalOff);
        // Nothing is searched for after these: the next NAV pack counts.
        if (type == kStartupReadError) {
            during_search = 0;
            disc_error_handle();
            return Failure(__LINE__);
        }
        if (check_invalid_disc(type) == 1) {
            during_search = 0;
            return Failure(__LINE__);
        }
        // Can only be asked here, since init_nav has just read the video manager's tables.
        if (!FitsVideoManager(r)) {
            during_search = 0;
            return;
        }
    } else {
        // Tested before the drive channel is aborted, so a refused record leaves the current
        // playback running.
        if (!FitsVideoManager(r)) return;
        abort_drive_reset_channel();
        during_search = 1;
    }

    // From here on playback has been stopped: a refusal ends stopped, with
    // the registers as they were and no PGC claimed loaded.
    const RegisterFile kept = SaveRegisters();
    const auto stop = [&](int line) {
        PutBackRegisters(kept);
        EndStopped(!restart, line);
    };
    // Remembered before next_vts_sa is overwritten, to tell whether the recorded title set is
    // already in memory and the load can be skipped.
    const u32 loaded = next_vts_sa;
    next_vts_sa = r.vts_start;
    if (r.vts_start != loaded || !vts_pgci_srp) {
        // The title set that was loaded is gone, whichever way the load ends.
        next_vtsn = r.vtsn;
        if (load_vtsi_with_fallback() != 0) {
            // Zero equals no start sector that passes the test at the top, so the next attempt
            // loads its title set afresh.
            next_vts_sa = 0;
            next_vtsn = 0;
            Failure(__LINE__);
            return stop(__LINE__);
        }
    }
    if (!FitsTitleSet(r)) return stop(__LINE__);
    Restore(r);

    // A local copy, because check_parental and parse_pgci take it by address and may change it;
    // the steps below use this value and not the recorded one.
    u16 pgcn = r.sprm[kAtPgc];
    if (get_sprm(kSprmParental) != kParentalOff && check_parental(&pgcn) != 0)
        return WaitForParentalPermission(r);
    if (parse_pgci(&pgcn) != 0) {
        Failure(__LINE__);
        return stop(__LINE__);
    }
    // The cell count is known only once parse_pgci has filled pgc_gi. Restore has already run by
    // now, so the refusal must put the registers back.
    if (r.cell < 1 || r.cell > pgc_gi.number_of_cells) {
        Refuse("cell", r.cell);
        return stop(__LINE__);
    }

    if (time_info) time_info->title_word = 1;
    menu_rsm = 1;
    rsm_info.kind = 0;
    next_pgn = r.domain == DOMAIN_TITLE ? dvd_cmd_detail::program_of_chapter_or_cell(
                                              r.sprm[kAtVtsTitle], r.sprm[kAtChapter], pgcn, r.cell)
                                        : dvd_cmd_detail::program_of_cell(r.cell);
    next_pgcn = pgcn;
    next_cell = r.cell;
    // Zero means the cell is in no angle block, and angle_cell_start then keeps its value.
    if (const u16 start = AngleBlockStart(r.cell)) angle_cell_start = start;

    if (restart) setup_video_playback();

    // Lets logo_display show the logo again at the next stop; it returns at once while this flag
    // is set.
    power_on_flag = 0;
    EnableNavCmdTimer();
    // Must come before nav_state is overwritten below: a host that already sees playback gets no
    // second event.
    if (nav_state != NAV_STATE_PLAY) NavReport({USR_EVENT_PLAYING, 0, 0, 0}, kLogPath, __LINE__);
    player_state = PLAYER_STATE_NORMAL;
    nav_state = NAV_STATE_PLAY;
    (void)UsrSendSplashScreenEvent(0);
    pgc_mode = PGC_MODE_PROGRAMS;
    pgc_play();
}
