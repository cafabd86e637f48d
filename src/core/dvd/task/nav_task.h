// "NavTask": the one task that runs the DVD-Video navigator. Host commands,
// timer expiries, NAV packs and reader or decoder events arrive as messages
// and are handled one at a time against nav_state, player_state and
// pgc_domain.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/dvd/startup/nav_startup.h"
#include "util/types.h"

// Copied by value into the queue. The words are pointer-sized: message 84
// carries the host's play-location record and 98 to 100 the engine's event
// data.
struct tagNAV_MSG {
    uintptr_t id;
    uintptr_t p1;
    uintptr_t p2;
    uintptr_t p3;
};

constexpr u32 kNavQueueDepth = 80;

// Message ids (the meaning of each is in nav_task.cpp's table).
enum : u32 {
    NAV_MSG_PLAY = 0,
    NAV_MSG_FAST_FORWARD = 1,
    NAV_MSG_SLOW_FORWARD = 2,
    NAV_MSG_SLOW_BACKWARD = 3,
    NAV_MSG_FAST_BACKWARD = 4,
    NAV_MSG_STOP = 5,
    NAV_MSG_PAUSE = 6,
    NAV_MSG_STEP_FORWARD = 7,
    NAV_MSG_STEP_BACKWARD = 8,
    NAV_MSG_TITLE_MENU = 9,
    NAV_MSG_TITLE_PLAY = 11,
    NAV_MSG_CHAPTER_PLAY = 14,
    NAV_MSG_TIME_SEARCH = 17,
    NAV_MSG_REPEAT = 21,
    NAV_MSG_AB_REPEAT = 22,
    NAV_MSG_GO_UP = 23,
    NAV_MSG_RESTART_CHAPTER = 25,
    NAV_MSG_UP = 28,
    NAV_MSG_DOWN = 29,
    NAV_MSG_LEFT = 30,
    NAV_MSG_RIGHT = 31,
    NAV_MSG_ENTER = 32,
    NAV_MSG_STILL_OFF = 33,
    NAV_MSG_AUDIO_STREAM = 34,
    NAV_MSG_SUBPICTURE_STREAM = 35,
    NAV_MSG_ANGLE = 36,
    NAV_MSG_NAV_TIMER = 42,
    NAV_MSG_CELL_STILL_END = 45,
    NAV_MSG_PGC_STILL_END = 46,
    NAV_MSG_BUTTON_SELECT_END = 47,
    NAV_MSG_ROOT_MENU = 48,
    NAV_MSG_NEXT_CHAPTER = 49,
    NAV_MSG_PREV_CHAPTER = 50,
    NAV_MSG_PREV_CHAPTER_WINDOW_END = 51,
    NAV_MSG_SUBPICTURE_DISPLAY = 52,
    NAV_MSG_ZOOM = 53,
    NAV_MSG_BUTTON_NUMBER = 79,
    NAV_MSG_PARENTAL_ANSWER = 80,
    NAV_MSG_LAST_VOBU = 81,
    NAV_MSG_PLAY_LOCATION = 84,
    NAV_MSG_STANDBY = 93,
    NAV_MSG_NAV_PACK = 94,
    NAV_MSG_READ_ERROR = 95,
    NAV_MSG_HIGHLIGHT_START = 96,
    NAV_MSG_DECODER_IDLE_END = 98,
    NAV_MSG_LAST_DATA = 99,
    NAV_MSG_DECODE_DONE = 100,
    NAV_TASK_EXIT = 101,
    NAV_MSG_FIRST_UNKNOWN = 102,
};

// nav_state values.
enum : u32 {
    NAV_STATE_RESUME_STOP = 1,
    NAV_STATE_IDLE = 2,
    NAV_STATE_PLAY = 3,
    NAV_STATE_SLOW_FORWARD = 4,
    NAV_STATE_FAST_FORWARD = 5,
    NAV_STATE_PAUSE = 6,
    NAV_STATE_FAST_BACKWARD = 7,
    NAV_STATE_SLOW_BACKWARD = 8,
    NAV_STATE_STARTING = 9,
    NAV_STATE_INVALID_DISC = 10,
    NAV_STATE_STOPPED = 11,
    NAV_STATE_STILL = 12,
};

// player_state values.
enum : u8 {
    PLAYER_STATE_NORMAL = 2,
    PLAYER_STATE_FORWARD_TRICK = 3,
    PLAYER_STATE_PAUSE = 4,
    PLAYER_STATE_BACKWARD_TRICK = 5,
    PLAYER_STATE_STOPPED = 6,
};

// pgc_domain values.
enum : u16 {
    DOMAIN_FIRST_PLAY = 0,
    DOMAIN_VMG_MENU = 1,
    DOMAIN_VTS_MENU = 2,
    DOMAIN_TITLE = 3,
};

// Read on the host's threads and the callbacks while the task writes them.
extern std::atomic<u32> nav_state;
extern std::atomic<u8> player_state;
extern std::atomic<u16> pgc_domain;
extern std::atomic<u8> disc_error_flag;
extern std::atomic<u8> disc_type;
extern std::atomic<u16> wait_for_button_hl;
extern std::atomic<u8> WAIT_NEXT_CMD;

// The task's records and flags (zero at start).
extern tagNAV_DVD_LOCATION parental_location;
extern tagNAV_DVD_LOCATION resume_location;
extern tagNAV_DVD_LOCATION stop_location;
extern char rsm_file_path[kResumePathBytes];
extern char rsm_tmp_file_path[kResumePathBytes];
extern u8 save_rsm_on_exit;
extern u32 wait_decode_done;
extern u16 pre_stop_pgc_mode;

// Other state the task clears at start or reads.
extern u8 power_on_flag;
extern u32 prev_menu_key;
extern u8 TV_TYPE;
extern std::atomic<u32> TV_Type_Changed;
extern u8 fParental_Play;
extern u8 fWaiting_Parental_Play;

// The task's entry, spawned by DvdAppInitialize as "NavTask".
void nav_task();

// True when user operation `uop` (0-24) is forbidden by the program chain's
// mask, or by the VOBU's once the chain plays its programs.
bool nav_uop_refused(u32 uop);
