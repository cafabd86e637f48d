// The Video CD navigator's module state, in one place. Values are those of a
// navigator that has never run; pbc_init sets the task-start values.
#include "core/vcd/pbc/pbc.h"

namespace vcd {

// Disc data.
std::atomic<u32> g_vcd_ver{0};
std::atomic<u8> VERSION_FLG{1};
u8 g_info_vcd[kImageBytes];
u8 g_entry_vcd[kImageBytes];
TracksSvd g_tracks_svd;
// Both buffers belong to the task: pbc_init allocates them and pbc_main frees them at its exit, so
// they are null outside a run and after a failed allocation.
u8* g_lot_addr = nullptr;
u8* g_psd_addr = nullptr;
std::atomic<u32> g_psd_read{0};
u8 g_toc_info[kTocEntries][kTocEntryBytes];
std::atomic<u8> cd_max_tno{0};
std::atomic<u8> cd_max_tno_cdda{0};
std::atomic<u8> g_track_last{0};
std::atomic<u32> g_max_time{0};
std::atomic<void*> tLoader{nullptr};
std::atomic<void*> tDR{nullptr};
std::atomic<void*> tPE{nullptr};
time_info_struct time_info;
std::atomic<u32> time_sem{0};

// Playback.
std::atomic<u32> queue_vcd{0};
std::atomic<u32> task_vcd{0};
// Set to 1 by the exit message and read by the task's loop as its stop condition.
std::atomic<u32> fKillVCDTask{0};
// Guards current_audio_stream while pbc_init resets it; 0 means there is no semaphore to take.
std::atomic<u32> prm_sem{0};
std::atomic<u8> pbc_mode{MODE_NOT_STARTED};
// Not touched by pbc_init, so the value outlives a restart of the task.
std::atomic<u8> g_pbc_on{0xFF};
std::atomic<u8> g_play_kind{KIND_HALTED};
std::atomic<u8> g_track{kNoTrack};
std::atomic<u8> g_track_prev{0};
std::atomic<u16> g_scene{1};
// Points into the g_psd_addr buffer and must not be freed by itself.
u8* g_current_psd = nullptr;
u8* g_previous_psd = nullptr;
// Zero-based index into the current play list, advanced by pbc_timeout_proc.
u8 g_list_item = 0;
u8 g_loop_count = 1;
u8 g_pending_key = 0;
u32 g_pending_list = 0;
u32 g_lists_unplayed = 0;
std::atomic<u32> pbc_apause_tim{0};
// 0 means no timer exists; the code that arms or deletes it tests for that first.
u32 apause_timer = 0;
std::atomic<u32> ulPauseTime{0};
std::atomic<u8> pbc_end_flag{0};
u8 pbc_play_end_msg = 0;
// 1000 is normal speed, the value written again when an auto-pause ends.
std::atomic<u32> ulPlaySpeed{1000};
std::atomic<u32> ulCurrentPESector{0};
std::atomic<u32> pbc_play_time{0};
std::atomic<u16> g_time{0};
std::atomic<u32> g_range_first{1};
std::atomic<u32> g_range_last{0};
u8 s_msf[3] = {0xFF, 0xFF, 0xFF};
u8 e_msf[3] = {0xFF, 0xFF, 0xFF};
u8 a_msf[3] = {0xFF, 0xFF, 0xFF};
u8 b_msf[3] = {0xFF, 0xFF, 0xFF};
u32 g_ab_point_a = 0;
u32 g_ab_point_b = 0;
u8 g_ab_track_end[3] = {0, 0, 0};
std::atomic<u8> A_B_count{0};
std::atomic<u8> g_repeat_mode{REPEAT_OFF};
std::atomic<u8> g_random_mode{0};
u16 g_pg_entry[kShuffleEntries];
u8 g_pg_entry_max = 0;
u8 g_pg_play_point = 0;
std::atomic<u8> cdda_track{0};
std::atomic<u32> fIsStillPic{0};
std::atomic<u32> fTrackNoAudio{0};
// Not atomic, unlike most of its neighbours: pbc_init writes it under prm_sem.
u8 current_audio_stream = 1;
std::atomic<u32> g_eos_repeat_mode{0};

}  // namespace vcd
