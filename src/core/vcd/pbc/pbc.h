// The Video CD playback control: "VCDTask" and its messages, the playback
// modes, the PSD's play and selection lists, the keys of every mode and the
// play requests to the disc reader.
//
// Threads: every function here runs on "VCDTask" unless its comment says
// otherwise. The host's queries, the engine's callbacks and the timer read or
// write the atomic fields below without a lock; current_audio_stream is read
// under prm_sem.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/vcd/disc/vcd_con.h"
#include "usrapi/usrapi.h"
#include "util/types.h"

namespace vcd {

// ---- task messages ----------------------------------------------------------

// Four pointer-sized words: a key's parameter may be a location record.
struct VcdMessage {
    uintptr_t id;
    uintptr_t word1;
    uintptr_t word2;
    uintptr_t word3;
};

enum : uintptr_t {
    VCD_MSG_TIMER = 0,
    VCD_MSG_KEY = 1,       // word 1 the key, word 2 its parameter, word 3 a second parameter
    VCD_MSG_POSITION = 5,  // word 1: 2 (time within the track); word 2: the position sector
    VCD_MSG_START = 6,
    VCD_MSG_PLAY_END = 8,
    VCD_MSG_EXIT = 15,
    // The engine's data task reports these; the waiting engine calls they
    // need are made on the task.
    VCD_MSG_AUTO_PAUSE = 64,     // event 0x40: pause at the play list's auto-pause point
    VCD_MSG_END_OF_STREAM = 65,  // event 0x4: ask for the decode-done event when the reader is idle
};

inline constexpr u32 kQueueDepth = 80;
inline constexpr u32 kTaskPriority = 1;
inline constexpr u32 kTaskStack = 8192;

// The queue's OS_MsgQSend result; `timeout` in ticks (OS_NO_WAIT, OS_WAIT_FOREVER).
i32 post_message(uintptr_t id, uintptr_t word1, uintptr_t word2, uintptr_t word3, i32 timeout);
inline i32 post_key(u32 key, uintptr_t parameter = 0) { return post_message(1, key, parameter, 0, 0); }

// ---- keys and saved locations ----------------------------------------------

enum tagNAV_COMMAND : u32 {
    KEY_PLAY = 0,
    KEY_FORWARD = 1,  // speed in thousandths
    KEY_BACKWARD = 2,
    KEY_STOP = 3,
    KEY_PAUSE = 4,
    KEY_RESUME = 5,
    KEY_STEP = 6,
    KEY_TRACK = 7,        // chapter n: plays track n + 1
    KEY_TIME_SEARCH = 8,  // seconds
    KEY_RANDOM = 9,
    KEY_REPEAT = 10,  // 0 off, 2 repeat all, 4 repeat track
    KEY_A_B = 11,
    KEY_AUDIO = 12,  // channel selection 1 to 6
    KEY_NEXT = 13,
    KEY_PREVIOUS = 14,  // 1 previous, 0 restart the current track
    KEY_RETURN = 15,
    KEY_PBC = 16,
    KEY_NUMBER = 17,
    KEY_LOCATION = 18,  // parameter: a location slot (below)
};

// The saved location; the host keeps it without looking inside.
struct tagNAV_VCD_LOCATION {
    u32 size;  // what the caller of VcdAppGetLocation offered (16 or more)
    u8 mode;
    u8 pbcOn;
    u8 track;
    u8 unused7;
    u16 scene;
    u8 playTime[4];  // BCD track, M, S, F of the disc time
    u8 unused14[2];
};
static_assert(sizeof(tagNAV_VCD_LOCATION) == 16, "the host allocates 16 bytes");

// Navigator-owned copies of host records, so that the task never reads host
// memory after VcdAppCommandHandler returned. take: a copy of a readable
// record (non-null, size word 16 or more), null otherwise or when every slot
// is in use (any thread). release: the task is done with it (null ignored).
tagNAV_VCD_LOCATION* location_slot_take(const tagNAV_VCD_LOCATION* host);
void location_slot_release(tagNAV_VCD_LOCATION* slot);
void location_slots_reset();

// ---- playback state ---------------------------------------------------------

// Playback modes (pbc_mode).
enum : u8 { MODE_NOT_STARTED = 0, MODE_STOPPED = 1, MODE_PLAYING = 4, MODE_LIST_END = 5, MODE_HALTED = 7 };
// Play kinds (g_play_kind).
enum : u8 {
    KIND_HALTED = 0,
    KIND_NORMAL = 1,
    KIND_PAUSED = 2,
    KIND_SLOW = 3,
    KIND_FAST_RATE = 4,  // fast forward by engine rate
    KIND_FAST_SKIP = 5,  // fast forward by reader skipping
    KIND_BACKWARD = 6,
};
// Repeat modes (g_repeat_mode).
enum : u8 { REPEAT_OFF = 0, REPEAT_ALL = 1, REPEAT_TRACK = 2, REPEAT_AB = 4 };
inline constexpr u8 kRandomShuffle = 2;
inline constexpr u8 kNoTrack = 0xFF;
inline constexpr u16 kNoLink = 0xFFFF;
inline constexpr u32 kWaitForever = 0xFFFFFFFF;
inline constexpr u32 kShuffleEntries = 32;

extern std::atomic<u32> queue_vcd;
extern std::atomic<u32> task_vcd;
extern std::atomic<u32> fKillVCDTask;
extern std::atomic<u32> prm_sem;
extern std::atomic<u8> pbc_mode;
extern std::atomic<u8> g_pbc_on;  // 1 on, 0 off, 0xFF not decided (kept between discs)
extern std::atomic<u8> g_play_kind;
extern std::atomic<u8> g_track;  // binary; 1 while a segment plays; 0xFF none
extern std::atomic<u8> g_track_prev;
extern std::atomic<u16> g_scene;
extern u8* g_current_psd;
extern u8* g_previous_psd;
extern u8 g_list_item;
extern u8 g_loop_count;
extern u8 g_pending_key;
extern u32 g_pending_list;
// Lists started since the reader last got a range: lists whose items end at
// once can link to each other in a ring that would never let time pass. More
// of them than the LOT can name end playback.
extern u32 g_lists_unplayed;
extern std::atomic<u32> pbc_apause_tim;
extern u32 apause_timer;  // 0 when none could be made
extern std::atomic<u32> ulPauseTime;
extern std::atomic<u8> pbc_end_flag;
extern u8 pbc_play_end_msg;
extern std::atomic<u32> ulPlaySpeed;
extern std::atomic<u32> ulCurrentPESector;
// BCD track << 24 | M << 16 | S << 8 | F of the absolute disc time.
extern std::atomic<u32> pbc_play_time;
extern std::atomic<u16> g_time;  // BCD minutes << 8 | seconds elapsed in the track
// The sectors of what the reader was asked to play since the last request
// that gave up the one before; a position outside them is of a stream given
// up (first above last: none).
extern std::atomic<u32> g_range_first;
extern std::atomic<u32> g_range_last;
// Playback control in force: on, and a PSD to follow.
inline bool pbc_in_force() { return g_pbc_on.load() == 1 && g_psd_read.load() != 0; }
extern u8 s_msf[3];
extern u8 e_msf[3];
extern u8 a_msf[3];
extern u8 b_msf[3];
extern u32 g_ab_point_a;
extern u32 g_ab_point_b;
extern u8 g_ab_track_end[3];
extern std::atomic<u8> A_B_count;
extern std::atomic<u8> g_repeat_mode;
extern std::atomic<u8> g_random_mode;
extern u16 g_pg_entry[kShuffleEntries];
extern u8 g_pg_entry_max;
extern u8 g_pg_play_point;
extern std::atomic<u8> cdda_track;
extern std::atomic<u32> fIsStillPic;
extern std::atomic<u32> fTrackNoAudio;
extern u8 current_audio_stream;  // under prm_sem
extern std::atomic<u32> g_eos_repeat_mode;

// The combined play position (bytes 1 to 3 of pbc_play_time).
inline u32 play_position() { return pbc_play_time.load() & 0xFFFFFF; }

// ---- PSD lists --------------------------------------------------------------

inline constexpr u8 kPlayListType = 0x10;
inline constexpr u8 kSelectListType = 0x18;
inline constexpr u32 kPlayListItems = 128;
inline constexpr u32 kSelections = 99;
inline constexpr u32 kPlayListFixedBytes = 14;
inline constexpr u32 kSelectListFixedBytes = 20;

struct PLAY_LIST {
    u8 type;
    u8 noi;
    u16 lid;
    u16 prev;
    u16 next;
    u16 ret;
    u16 playingTime;  // 1/15 s
    u8 wait;          // coded
    u8 autoWait;      // coded
    u16 items[kPlayListItems];
};

struct SELECT_LIST {
    u8 type;
    u8 flags;
    u8 nos;
    u8 bsn;
    u16 lid;
    u16 prev;
    u16 next;
    u16 ret;
    u16 def;  // 0xFFFD and 0xFFFE: chosen by entry point
    u16 timeout;
    u8 wait;  // coded
    u8 loop;  // count in bits 0-6, jump timing in bit 7
    u16 item;
    u16 ofs[kSelections];
};

// Bytes of the PSD as read from `at` on; 0 when `at` lies outside it.
u32 psd_bytes_left(const u8* at);
// 0 parsed; 0xFF when the descriptor's fixed part lies outside the PSD as
// read. Item and selection entries beyond the PSD read 0xFFFF.
u8 pbcParsePlayList(PLAY_LIST* list, const u8* descriptor);
u8 pbcParseSelectList(SELECT_LIST* list, const u8* descriptor);

// ---- task and list traversal (pbc_task*.cpp, pbc_list*.cpp) -----------------

u32 pbc_main(void* unused);
void pbc_init();
void pbc_run_message(const VcdMessage& message);  // one message of the loop
void pbc_start_vcd();
void pbc_timeout_proc();
void pbc_play_end();
void pbc_fe_msf_rcv(const VcdMessage& message);
u32 pbc_list_play(u32 byte_offset);
u16 pbc_play_list();
u16 pbc_selection_list();
u16 pbc_scene_play();
u16 pbc_play_item(u16 item, u16 playing_time);
void pbc_random_choice();
void pbc_stop_com();
void logo_display();
void logo_hide();
void pbc_waite_time_req(u8 start, u32 seconds);
u32 pbc_get_waite_time(u8 code);
u16 pbc_next_check();
u16 pbc_prev_check();
u16 pbc_ret_check();
u16 pbc_default_check();
u8 pbc_loop_jump_chk();
u16 pbc_get_selection_no();
void uop_prohibited_msg();
// Status event {type, p1, p2, 0} (a USR_EVENT_TYPE); a failed send logs the
// caller's file and line. What this navigator puts in p1 and p2: stopped, p1 0
// halted, 1 stopped, 2 came to its end; chapter, p1 0 next, 1 previous, p2 the
// track - 1; repeat, p1 0 off, 1 repeat all, 4 repeat track; A-B, p1 1 point
// A, 2 point B.
// (The builtins, not std::source_location, which the fuzzing build's clang lacks.)
void send_status(u32 type, uintptr_t p1 = 0, uintptr_t p2 = 0, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE());
// Plays list `offset` (a LOT or link offset) at offset x the INFO multiplier.
inline u32 pbc_link_play(u16 offset) { return pbc_list_play(u32(offset) * info_offset_multiplier()); }

// ---- engine events moved onto the task (vcd_app_events*.cpp) ---------------

void pbc_auto_pause();     // VCD_MSG_AUTO_PAUSE
void pbc_end_of_stream();  // VCD_MSG_END_OF_STREAM

// ---- keys (pbc_key*.cpp) ----------------------------------------------------

void pbc_key_proc(const VcdMessage& message);
void pbc_key_proc_play(tagNAV_COMMAND key, uintptr_t parameter, uintptr_t parameter2);
void pbc_key_proc_play_play();
void pbc_key_proc_stop(tagNAV_COMMAND key, uintptr_t parameter, uintptr_t parameter2);
void pbc_key_proc_end(tagNAV_COMMAND key, uintptr_t parameter, uintptr_t parameter2);
void pbc_key_proc_halt(tagNAV_COMMAND key, uintptr_t parameter, uintptr_t parameter2);
// 0 done, 1 refused.
u8 pbc_make_selection(u8 number);
void pbc_timesearch(i32 mode, u32 seconds);
void pbc_shuffle();
void play_location(tagNAV_VCD_LOCATION* record);

// ---- play requests (pbc_play*.cpp) ------------------------------------------

// 0, or 0xFFFF when the track or entry is not on the disc.
u16 pbc_track_play(u16 track, u16 playing_time);
// The play position (and the elapsed time in g_track) at a disc sector, as
// a position report sets it; `disc_time` takes the disc's own time as the
// elapsed time.
void pbc_set_position(u32 sector, bool disc_time);
u16 pbc_entry_play(u16 entry, u16 playing_time);
u16 pbc_seg_play(u16 segment);
// kind 0 keeps the streams, 1 audio CD track, 2 MPEG with `content`.
void pbc_fe_playcd_req(u8 kind, u8 content, u8 queue, const u8* start, const u8* end);
void pbc_fe_playcd(u8 mode, u32 speed, u8 play_kind);
void cd_set_req(u8 kind, u8 content);
void update_audio_stream(u8 selection);  // prm_sem held
void set_audio_mono_mode();

}  // namespace vcd
