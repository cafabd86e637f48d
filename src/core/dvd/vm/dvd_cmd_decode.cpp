// Decoding one command: its condition, its register operation and the branch
// it hands to the link, jump and goto parts.
#include <cstdlib>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace dvd_cmd_detail;

namespace {

enum : u32 { kChangedAudio = 1, kChangedSubpicture = 2, kChangedAngle = 4 };
enum : u32 { kSubLink = 1 };

struct Fields {
    u32 t, i, s, ci, c, o;
};

// Splits the first two bytes: 0x71 0xA1 gives type 3, i 1, s 1 and ci 1, c 2, o 1, an immediate
// set under an equality test, followed by a link.
Fields decode(const u8* b) {
    return {static_cast<u32>(b[0] >> 5), static_cast<u32>(b[0] >> 4 & 1), static_cast<u32>(b[0] & 0xF),
            static_cast<u32>(b[1] >> 7), static_cast<u32>(b[1] >> 4 & 7), static_cast<u32>(b[1] & 0xF)};
}

// A register operand names an SPRM when any of bits 7 to 14 is set.
bool names_sprm(u16 operand) { return (operand & 0x7F80) != 0; }

// 0x83 has bit 7 set and reads SPRM 3, while 0x03 reads GPRM 3.
u16 read_register(u16 operand) {
    return names_sprm(operand) ? get_sprm(operand & 31) : get_gprm(operand & 31);
}

// The condition of the command's type on its own operands; 1 when c is 0.
u32 condition(const u8* b, const Fields& f) {
    if (f.c == 0) return 1;
    // Where the compare operands lie depends on the type, because the set and branch operands take
    // up different bytes. The cases that pass b[7] or b[5] alone have room only for a register
    // number, not for a 16-bit value.
    switch (f.t) {
        case 0:
        case 1:
            if (f.t == 1 && f.i) return compare_cmd(f.ci, f.c, b[6], b[7]);
            return compare_cmd(f.ci, f.c, b[3], Be16At(command_bytes(b), 4));
        case 2:
            return compare_cmd(f.ci, f.c, b[6], b[7]);
        case 3:
            return compare_cmd(f.ci, f.c, b[2], Be16At(command_bytes(b), 6));
        case 4:
            return compare_cmd(f.ci, f.c, f.o, Be16At(command_bytes(b), 4));
        case 5:
        case 6:
            if (f.i) return compare_cmd(f.ci, f.c, b[4], b[5]);
            return compare_cmd(f.ci, f.c, b[3], Be16At(command_bytes(b), 4));
        default:
            return 0;
    }
}

// The register operation's destination and source of types 3 to 6.
void set_operands(const u8* b, const Fields& f, u32* destination, u16* source) {
    // Type 3 has its own destination byte because its o field selects a link; types 4 to 6 always
    // link and use o as the destination. Types 5 and 6 hold a register source in the single byte
    // b[2].
    if (f.t == 3) {
        *destination = b[3] & 0xF;
        *source = Be16At(command_bytes(b), 4);
    } else {
        *destination = f.o;
        *source = f.t == 4 || f.i ? Be16At(command_bytes(b), 2) : b[2];
    }
}

// What a set-system command on a menu button changes in playback at once.
void apply_stream_changes(u32 changed) {
    if (changed & kChangedAudio) update_audio_stream(get_sprm(1), 0);
    if (changed & kChangedAngle) {
        const u32 state = nav_state.load();
        // Playback that is paused or in a still is set going again before the angle change is left
        // in angle_change and goto_angle.
        if (state == NAV_STATE_PAUSE || state == NAV_STATE_STILL) {
            EnableNavCmdTimer();
            PEiStreamCtrlResume(tPE);
            nav_state = NAV_STATE_PLAY;
        }
        angle_change = 2;
        goto_angle = static_cast<u8>(get_sprm(3));
    }
}

u32 title_angles() {
    const TT_SRP* title = title_srp(get_sprm(4));
    // An unknown title has 0 angles, so set_system_cmd then keeps the present angle whatever is
    // asked for.
    return title ? title->number_of_angles : 0;
}

}  // namespace

// Runs one command and returns what the caller must do next, NAV_RESULT_NONE when playback simply
// goes on. The order of set, compare and branch depends on the type.
u16 dvd_cmd(const u8* command, u32 context) {
    const Fields f = decode(command);
    u32 destination = 0;
    u16 source = 0;
    if (f.s != 0) {
        if (f.t >= 3 && f.t <= 6) set_operands(command, f, &destination, &source);
        // Type 4 sets before it compares, so the condition sees the new value: with GPRM 1 at 4,
        // adding 1 and then testing for 5 holds. It must stay ahead of the call to condition.
        if (f.t == 4) set_cmd(f.i, f.s, destination, source);
        if (f.t == 7) AppLog("UNKNOWN cmd_id1=%d, %s, %d\n", static_cast<int>(f.t), kSourcePath, __LINE__);
    }
    if (f.c != 0 && f.t == 7)
        AppLog("UNKNOWN cmd_id1=%d, %s, %d\n", static_cast<int>(f.t), kSourcePath, __LINE__);
    const bool holds = f.t == 7 || condition(command, f) != 0;
    // Type 6 goes on when its condition fails, because the condition guards only its register
    // operation and the link follows either way.
    if (!holds && f.t != 6) return NAV_RESULT_NONE;
    // The branch parts receive the command from its third byte on, so their bytes[5] is
    // command[7].
    const u8* branch = command + 2;
    switch (f.t) {
        case 0:
            return f.o == 0 ? u16{NAV_RESULT_NONE} : goto_cmd(f.o, branch);
        case 1:
            return f.i ? jump_cmd(f.o, branch) : link_cmd(f.o, branch);
        case 2: {
            const u32 changed = set_system_cmd(f.i, f.s, branch);
            // The registers change in any context, but only a button pressed during a title acts
            // on the running streams here.
            if (pgc_domain.load() == DOMAIN_TITLE && context == kCmdButton) apply_stream_changes(changed);
            // The link comes after the registers are set, so it already works with the new values.
            return f.o != 0 ? link_cmd(f.o, branch) : u16{NAV_RESULT_NONE};
        }
        case 3:
            set_cmd(f.i, f.s, destination, source);
            return f.o != 0 ? link_cmd(f.o, branch) : u16{NAV_RESULT_NONE};
        case 4:
            return link_cmd(kSubLink, branch);
        case 5:
        case 6:
            // For type 5 holds is true by now, since a failed condition has returned above; the
            // test matters only for type 6.
            if (holds) set_cmd(f.i, f.s, destination, source);
            return link_cmd(kSubLink, branch);
        default:
            AppLog("UNKNOWN cmd_id1=%d, %s, %d\n", static_cast<int>(f.t), kSourcePath, __LINE__);
            return NAV_RESULT_NONE;
    }
}

// Only a link or jump command that names no branch counts as invalid.
u32 IsValidCommand(const u8* command) {
    const Fields f = decode(command);
    return f.t == 1 && f.o == 0 ? 0 : 1;
}

// Tells whether the command would leave its place in the list, without setting a register or
// taking the branch.
u32 IsBranchCommand(const u8* command) {
    const Fields f = decode(command);
    const bool links = (f.t == 1 && !f.i) || f.t == 2 || f.t == 3;
    if ((f.t == 0 || f.t == 2 || f.t == 3) && f.o == 0) return 0;
    // A link of this kind with a last byte of 0 goes nowhere. Types 4 to 6 always use that kind,
    // so the next line tests their last byte without looking at o.
    if (links && f.o == kSubLink && command[7] == 0) return 0;
    if (f.t >= 4 && command[7] == 0) return 0;
    // An unknown type never branches, whatever its bytes.
    if (f.t == 7 || IsValidCommand(command) == 0) return 0;
    // The link of type 6 does not depend on its condition, so the condition is not evaluated.
    if (f.c == 0 || f.t == 6) return 1;
    return condition(command, f);
}

u32 compare_cmd(u32 ci, u32 c, u32 gprm_number, u16 value) {
    const u16 left = get_gprm(gprm_number);
    u16 right = value;
    if (!ci) {
        right = read_register(value);
        // A GPRM below 255 compared with SPRM 8 is a button number.
        if (names_sprm(value) && (value & 31) == 8 && left < 255)
            right = static_cast<u16>(get_sprm(8) / 1024);
    }
    switch (c) {
        case 1:
            // A bit test: it holds when the two values share at least one set bit.
            return (left & right) != 0;
        case 2:
            return left == right;
        case 3:
            return left != right;
        case 4:
            return left >= right;
        case 5:
            return left > right;
        case 6:
            return left <= right;
        case 7:
            return left < right;
        default:
            AppLog("UNKNOWN compare_opt=%d, %s, %d\n", static_cast<int>(c), kSourcePath, __LINE__);
            AppLog("SHOULD NOT GET HERE - %s, %d\n", kSourcePath, __LINE__);
            return 0;
    }
}

void set_cmd(u32 i, u32 s, u32 gprm_number, u16 value) {
    if (s == 0) return;
    // Both operands are read before anything is written, which the swap below relies on.
    const u16 d = get_gprm(gprm_number);
    const u16 src = i ? value : read_register(value);
    // Worked out in 32 bits and cut to 16 at the end, so results wrap round: 65535 + 2 stores 1,
    // and 3 - 5 stores 65534.
    u32 result = 0;
    switch (s) {
        case 1:
            result = src;
            break;
        case 2:
            // The source register takes the old value; an SPRM is written
            // only by set-system commands, so a swap with one is a move.
            if (i ? (value & 0xFF) < kGprmCount : !names_sprm(value))
                set_gprm(i ? value & 0xFF : value & 31, 0, d);
            result = src;
            break;
        case 3:
            result = d + src;
            break;
        case 4:
            result = d - src;
            break;
        case 5:
            result = static_cast<u32>(d) * src;
            break;
        case 6:
        case 7:
        case 8:
            // Division, remainder and random all divide by the source; with 0 the command is
            // logged and the destination keeps its value.
            if (src == 0) {
                static constexpr const char* kNames[] = {"OP_DIV", "OP_MOD", "OP_RND"};
                AppLog("set_cmd: %s bad arguments numerator %d denominator %d\n", kNames[s - 6], d, 0);
                return;
            }
            if (s == 6) result = d / src;
            if (s == 7) result = d % src;
            if (s == 8) {
                srand(OS_GetTicks());
                // Gives 1 to src inclusive: a source of 6 yields 1 to 6, never 0.
                result = static_cast<u32>(rand()) % src + 1;
            }
            break;
        case 9:
            result = d & src;
            break;
        case 10:
            result = d | src;
            break;
        case 11:
            result = d ^ src;
            break;
        default:
            AppLog("UNKNOWN set_opt=%d, %s, %d\n", static_cast<int>(s), kSourcePath, __LINE__);
            // An unknown operation still reaches the write below and so clears the destination
            // register.
            result = 0;
            break;
    }
    set_gprm(gprm_number, 0, static_cast<u16>(result));
}

u32 set_system_cmd(u32 i, u32 s, const u8* bytes) {
    // The names count from 1 within the whole 8-byte command less one: bytes starts at command[2],
    // so bytes[1] is command[3].
    const u8 b3 = bytes[1], b4 = bytes[2], b5 = bytes[3];
    const u16 immediate = Be16At(branch_bytes(bytes), 0);
    switch (s) {
        case 1: {
            u32 changed = 0;
            // An immediate takes the masked byte itself; otherwise its low four bits name the GPRM
            // whose low byte is used. So 0x82 for audio means stream 2 with i set, and the content
            // of GPRM 2 without it.
            auto value = [i](u8 byte, u8 mask) {
                return i ? static_cast<u16>(byte & mask) : static_cast<u16>(get_gprm(byte & 15) & 0xFF);
            };
            // Bit 7 of each byte says whether that stream is to be set at all, so one command may
            // set audio, sub-picture and angle in any combination.
            if (b3 & 0x80) {
                const u16 audio = value(b3, 0xF);
                // A value equal to the present one is not marked as changed, so a button does not
                // make the caller update a stream that is already selected.
                if (audio != get_sprm(1)) {
                    set_sprm(1, audio);
                    dvd_system_params.audio_selected = 1;
                    changed |= kChangedAudio;
                }
            }
            if (b4 & 0x80) {
                const u16 subpicture = value(b4, 0x7F);
                if (subpicture != get_sprm(2)) {
                    set_sprm(2, subpicture);
                    dvd_system_params.subpicture_selected = 1;
                    changed |= kChangedSubpicture;
                }
            }
            if (b5 & 0x80) {
                const u16 angle = value(b5, 0xF);
                // Angles count from 1, so 0 and numbers above the title's count are logged and
                // SPRM 3 stays; the rest of the command still takes effect.
                if (angle == 0 || angle > title_angles()) {
                    AppLog("%s, %d -- angle %u is not an angle of title %u (%u angles), kept %u\n",
                           kSourcePath, __LINE__, angle, get_sprm(4), title_angles(), get_sprm(3));
                } else if (angle != get_sprm(3)) {
                    set_sprm(3, angle);
                    changed |= kChangedAngle;
                }
            }
            return changed;
        }
        case 2: {
            // The PGC to go to is a 15-bit number in two bytes: 0x01 0x05 gives 261.
            set_sprm(10, (b4 & 0x7F) * 256u + b5);
            const u16 time = i ? immediate : get_gprm(b3 & 15);
            if (time == 0) stop_nv_tmr();
            // The same time is kept in hundredths and as given: a time of 30 puts 3000 in
            // nv_tmr_100 and 30 in nv_tmr_set and SPRM 9.
            nv_tmr_100 = time * 100u;
            adjust_nv_tmr = 1;
            nv_tmr_set = time;
            set_sprm(9, time);
            return 0;
        }
        case 3:
            // Bit 7 of the register byte goes to set_gprm as its second argument, which set_cmd
            // always passes as 0.
            set_gprm(b5 & 15, b5 >> 7, i ? immediate : get_gprm(b3 & 15));
            return 0;
        case 4:
            set_sprm(11, i ? immediate : get_gprm(b5 & 15) & 0x1C1C);
            return 0;
        case 6:
            if (i) {
                // The immediate button number sits in the upper six bits of the byte: 0x0C selects
                // button 3.
                set_hl_btnn_sprm(b4 / 4);
            } else {
                const u16 button = get_gprm(b5 & 15);
                // A register must hold the number times 1024, from 1024 for button 1 to 36864 for
                // button 36; a value outside that range selects button 1.
                set_sprm(8, button >= 1024 && button <= 36864 ? button : 1024);
            }
            return 0;
        default:
            AppLog("UNKNOWN set_sys_opt=%d, %s, %d\n", static_cast<int>(s), kSourcePath, __LINE__);
            return 0;
    }
}

// Answers with a result code instead of moving: the target line is added to NAV_RESULT_GOTO, and
// the list player acts on it.
u16 goto_cmd(u32 o, const u8* bytes) {
    const u8 b6 = bytes[4], b7 = bytes[5];
    switch (o) {
        case 1:
            // Line 0 too: the list player ends the list there, as past its last line.
            return static_cast<u16>(NAV_RESULT_GOTO + b7);
        case 3: {
            // Outside the VMG menu domain the request is passed over, and the list goes on with
            // its next line.
            if (pgc_domain.load() != DOMAIN_VMG_MENU) return NAV_RESULT_NONE;
            // Command lines count from 1: line 0 is no target to resume at.
            if (b7 == 0) break;
            settmppml_on = 1;
            if (UsrSendStatusEvent(USR_EVENT_TEMP_PARENTAL_LEVEL, static_cast<uintptr_t>(b6 & 15), 0, 0) != 0)
                AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kSourcePath, __LINE__);
            // The goto is not returned now but kept here with the wanted level, while
            // NAV_RESULT_TMP_PARENTAL tells the caller that the command waits on the host.
            suspending_nav_cmd = static_cast<u16>(NAV_RESULT_GOTO + b7);
            temp_pml = b6 & 15;
            return NAV_RESULT_TMP_PARENTAL;
        }
        case 2:
            return NAV_RESULT_BREAK;
        default:
            AppLog("UNKNOW branch=%d, %s, %d\n", static_cast<int>(o), kSourcePath, __LINE__);
            return NAV_RESULT_NONE;
    }
    log_path_error(__LINE__);
    return NAV_RESULT_ERROR;
}
