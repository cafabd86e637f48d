// What the user-operation handlers share: their guards (states, masks, the
// NAV pack and the current cell), the status events they report and the few
// steps several of them take.
#pragma once

#include <initializer_list>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "util/types.h"

namespace nav_uop_detail {

inline constexpr const char* kFile = "src/core/dvd/nav_task";

// User operations by number.
enum : u32 {
    kUopTimeSearch = 0,
    kUopChapterSearch = 1,
    kUopTitlePlay = 2,
    kUopStop = 3,
    kUopGoUp = 4,
    kUopTimeOrChapterSearch = 5,
    kUopPrevProgram = 6,
    kUopNextProgram = 7,
    kUopForwardScan = 8,
    kUopBackwardScan = 9,
    kUopTitleMenu = 10,
    kUopRootMenu = 11,
    kUopResume = 16,
    kUopButton = 17,
    kUopStillOff = 18,
    kUopPause = 19,
    kUopAudioStream = 20,
    kUopSubpictureStream = 21,
    kUopAngle = 22,
};

// Cell category bits.
constexpr u8 kCellBlockType = 0x30;
constexpr u8 kCellAngleBlock = 0x10;
constexpr u8 kCellSeamlessAngle = 0x01;
constexpr u8 kCellVobuStill = 0x40;
constexpr u8 kCellRestricted = 0x20;
constexpr u8 kStillInfinite = 255;

constexpr u8 kSprmDisplayBit = 0x40;  // SPRM 2: sub-picture shown
constexpr u32 kNormalRate = 1000;

bool in_state(std::initializer_list<u32> states);

void report(u32 type, uintptr_t p1, int line, uintptr_t p2 = 0);
// The prohibited event {0, 0}.
void refuse();
// The logged refusal of a host value that would run past a table.
void refuse_value(const char* what, u32 value, int line);

// The masks one at a time: the PGC's, and the VOBU's (whatever pgc_mode).
bool pgc_refuses(u32 uop);
bool vobu_refuses(u32 uop);
// The VOBU's mask only once the chain plays its programs.
bool vobu_refuses_in_programs(u32 uop);

// EnableNavCmdTimer when nav_state is 1, 11 or 6.
void timer_first();
void normal_speed();

// The current cell's playback information, or null when next_cell lies
// outside the loaded PGC.
const C_PBI* current_cell();
bool cell_restricted();
bool cell_vobu_still();
u8 cell_still_time();

// The NAV pack's highlight shows buttons.
bool highlight_has_buttons();
// The current NAV pack's forward search pointer of the next video VOBU.
u32 next_video_pointer();
// Its search pointer of the next VOBU.
u32 next_vobu_pointer();

// The current title's search pointer, or null.
const TT_SRP* current_title();

void dr_stop(int line);
// Stops the reader and the sub-pictures and shows the logo, as every stop does.
void stop_reader();
// Leaves zoom, when on, with {33, 0}.
void end_zoom();
// Ends any repeat with the repeat event 0.
void end_repeat();
void log_state_not_handled(int line);
// Posts a message to the task's own queue.
void post_self(u32 id, int line);

// The start-up's verdict on init_nav's result (kept in tmp_disc_type): a read
// error goes to disc_error_handle; false when the disc cannot be played.
bool disc_playable(u8 type);

// title_play(ttn); on a failure the chain is played as stopped, and a
// failure other than the parental refusal marks the disc in error. 0 when the
// title was loaded (the caller then plays it).
int load_title(u32 ttn);

}  // namespace nav_uop_detail
