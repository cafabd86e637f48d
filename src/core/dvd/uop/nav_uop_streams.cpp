// The audio and sub-picture streams, the sub-picture display and the angle.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

constexpr u32 kSprmAudio = 1;
constexpr u32 kSprmAngle = 3;
constexpr uintptr_t kAudioStreams = 8;
constexpr uintptr_t kSubpictureStreams = 32;
// As p1 this value selects no angle: nav_angle resumes playback and fills angle_num_tt, then
// returns.
constexpr uintptr_t kAngleNone = 10;
// Bit 7 marks angle_num_tt as filled, with the angle in the bits below: angle 2 is kept as 0x82.
constexpr u16 kAngleKept = 0x80;
// Addresses are compared without bit 31, so 0x7FFFFFFF and 0xFFFFFFFF both mean that the angle has
// no address.
constexpr u32 kNoAddress = 0x7FFFFFFF;
constexpr u8 kAngleChangeUnderWay = 0x0F;
constexpr u8 kAngleChangeAtNextPack = 2;
constexpr u32 kAudioByUser = 3;

bool stream_key_refused(u32 uop) {
    return in_state({NAV_STATE_STOPPED, NAV_STATE_IDLE, NAV_STATE_INVALID_DISC}) || nav_uop_refused(uop);
}

// Clamps instead of truncating, so that a wide host value is not logged as a small valid one:
// 0x100000002 gives 0xFFFFFFFF, not 2.
u32 clamp32(uintptr_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(v); }

// Writes SPRM 3 first, then picks the way to switch from the cell's category. The caller must have
// checked that angle lies in 1 to kAngles, because angle - 1 indexes the NAV pack's tables.
void change_angle(u32 angle, const C_PBI& cell) {
    set_sprm(kSprmAngle, angle);
    const u8 category = cell.category[0];
    if ((category & kCellBlockType) != kCellAngleBlock) {
        send_seamless_angle_change();
        send_another_cell_request = 0;
        return;
    }
    if (category & kCellSeamlessAngle) {
        const u32 address = nav_read_nav_pack([&] { return nvpck.dsi.sml_agli[angle - 1].address; });
        // This pack holds no address for the angle, so the change is left pending in angle_change
        // instead of being sent now.
        if ((address & kNoAddress) == kNoAddress) {
            angle_change = kAngleChangeAtNextPack;
            return;
        }
        send_seamless_angle_change();
        send_another_cell_request = 0;
        return;
    }
    const u32 address = nav_read_nav_pack([&] { return nvpck.pci.nsml_agli[angle - 1]; });
    // Without an address nothing is sent, and SPRM 3 alone carries the new angle.
    if ((address & kNoAddress) != kNoAddress) send_nonseamless_angle_change();
}

}  // namespace

void nav_audio_stream(const tagNAV_MSG& msg) {
    if (stream_key_refused(kUopAudioStream)) {
        refuse();
        return;
    }
    if (msg.p1 >= kAudioStreams) return refuse_value("audio stream", clamp32(msg.p1), __LINE__);
    if (msg.p1 == get_sprm(kSprmAudio)) return;
    // DvdAppGetCurrentAudio never counts half-changed registers.
    const bool held = OS_SemTakeTrack(prm_sem, OS_WAIT_FOREVER, kFile, __LINE__) == 0;
    (void)audio_stream_change(static_cast<u32>(msg.p1));
    // The register is read back after audio_stream_change, still under the semaphore, so the
    // update follows what the register now holds and not the number asked for.
    update_audio_stream(get_sprm(kSprmAudio) & 15, kAudioByUser);
    if (held) OS_SemGive(prm_sem);
}

void nav_subpicture_stream(const tagNAV_MSG& msg) {
    if (stream_key_refused(kUopSubpictureStream)) {
        refuse();
        return;
    }
    if (msg.p1 >= kSubpictureStreams) return refuse_value("sub-picture stream", clamp32(msg.p1), __LINE__);
    // The current stream counts from 1 and p1 from 0: p1 = 2 matches current stream 3. The same
    // number is still acted on when the display is off.
    if (get_spu_on_off_state() == 1 && msg.p1 + 1 == get_current_subtitle_stream()) return;
    // A stream the title set lacks is answered with the prohibited event
    // alone: reporting the sub-picture on after it would tell the host a
    // change that never happened.
    if (spu_on_set_lang(0, static_cast<u32>(msg.p1))) report(USR_EVENT_SUBPICTURE_ON, 0, __LINE__);
}

void nav_subpicture_display(const tagNAV_MSG& msg) {
    if (stream_key_refused(kUopSubpictureStream)) {
        refuse();
        return;
    }
    // spu_on_off takes no target state, so it is called only when the wanted state differs from
    // the present one; a repeated request changes and reports nothing.
    const bool on = get_spu_on_off_state() == 1;
    if (msg.p1 != 0 && !on) {
        spu_on_off();
        spu_disp_on();
        report(USR_EVENT_SUBPICTURE_ON, 0, __LINE__);
    } else if (msg.p1 == 0 && on) {
        spu_on_off();
        spu_disp_off();
        report(USR_EVENT_SUBPICTURE_OFF, 0, __LINE__);
    }
}

void nav_angle(const tagNAV_MSG& msg) {
    if (in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED, NAV_STATE_IDLE, NAV_STATE_INVALID_DISC}) ||
        A_B_count != 0 || nav_uop_refused(kUopAngle)) {
        refuse();
        return;
    }
    if (nav_state == NAV_STATE_PAUSE) timer_first();
    // Any of the low four bits means a change is pending, including the 2 set by change_angle, so
    // a further key is dropped until they are cleared.
    if (angle_change & kAngleChangeUnderWay) return;
    if (nav_state == NAV_STATE_PAUSE) {
        nav_state = NAV_STATE_PLAY;
        normal_speed();
        report(USR_EVENT_PLAYING, 0, __LINE__);
    } else if (nav_state == NAV_STATE_STILL) {
        EnableNavCmdTimer();
    }
    // Filled from SPRM 3 once only; while bit 7 is set, the angle kept earlier stays.
    if (!(angle_num_tt & kAngleKept)) angle_num_tt = static_cast<u16>(get_sprm(kSprmAngle) | kAngleKept);
    if (msg.p1 == kAngleNone) return;
    const TT_SRP* title = current_title();
    // A title that cannot be found counts as having one angle, so only angle 1 passes the check
    // below.
    const u32 angles = title ? title->number_of_angles : 1;
    if (msg.p1 < 1 || msg.p1 > kAngles || msg.p1 > angles)
        return refuse_value("angle", clamp32(msg.p1), __LINE__);
    const C_PBI* cell = current_cell();
    if (!cell) return refuse_value("cell", next_cell, __LINE__);
    const u32 angle = static_cast<u32>(msg.p1);
    // Replaces the angle and keeps the mark: 0x81 with angle 3 becomes 0x83.
    angle_num_tt = static_cast<u16>((angle_num_tt & kAngleKept) | angle);
    if (angle == get_sprm(kSprmAngle)) return;
    change_angle(angle, *cell);
}
