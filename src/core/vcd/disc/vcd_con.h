// What the Video CD navigator knows of the disc and of time: the disc files
// (INFO, ENTRIES, LOT, PSD, TRACKS.SVD) as read from "/mnt/cdrom", the
// drive's table of contents reduced to the Video CD's tracks, the BCD time
// arithmetic, the time display and the track order without playback control.
//
// Threads: everything here runs on "VCDTask" except the time display, which
// the host's play-time query refreshes too. The disc data is written only
// while the task loads a disc, and both the load and every refresh hold
// vcd::time_sem (vcd::TimeLock); the scalars that the host's queries read are
// atomic.
#pragma once

#include <atomic>

#include "os/os.h"
#include "util/types.h"

namespace vcd {

// ---- disc files -------------------------------------------------------------

inline constexpr u32 kImageBytes = 2048;  // INFO and ENTRIES images, the TOC buffer
inline constexpr u32 kLotBytes = 65536;
inline constexpr u32 kPsdBytes = 524288;
inline constexpr u32 kLotEntries = kLotBytes / 2;  // the largest maximum list ID that fits
inline constexpr u32 kMaxEntries = 509;            // ENTRIES records that fit the image
inline constexpr u32 kMaxSegments = 1980;          // segment content bytes in INFO
inline constexpr u32 kTocEntries = 102;            // POINT A0, A1, A2, then tracks 1 to 99
inline constexpr u32 kTocEntryBytes = 5;
inline constexpr u32 kDirBytes = 8;  // "hqvcd", "svcd " and their NUL
inline constexpr u32 kExtBytes = 4;  // "vcd", "svd"

// Video CD types (g_vcd_ver).
enum : u32 { VCD_TYPE_VCD = 1, VCD_TYPE_HQVCD = 2, VCD_TYPE_SVCD = 3, VCD_TYPE_UNKNOWN = 4 };

// INFO version words.
inline constexpr u16 kVersion20 = 0x0200;
inline constexpr u16 kVersionSvcd10 = 0x0100;
inline constexpr u16 kVersionNoPbc = 0x01F1;  // written when the disc has no usable playback control
inline constexpr u16 kTracksSvdVersionHq = 0x7420;

// INFO image offsets.
enum : u32 {
    INFO_VERSION = 8,  // u16 in host order (version x 256 + profile tag)
    INFO_VOLUME_COUNT = 26,
    INFO_VOLUME_NUMBER = 28,
    INFO_PAL_FLAGS = 30,
    INFO_PSD_SIZE = 44,  // u32 in host order
    INFO_FIRST_SEGMENT = 48,
    INFO_OFFSET_MULTIPLIER = 51,
    INFO_MAX_LIST_ID = 52,      // u16 in host order
    INFO_MAX_SEGMENT = 54,      // u16 in host order
    INFO_SEGMENT_CONTENT = 56,  // one byte per segment, segment 1 first
};

// ENTRIES image offsets.
enum : u32 { ENTRIES_COUNT = 10, ENTRIES_FIRST = 12, ENTRIES_RECORD_BYTES = 4 };

// TRACKS.SVD as kept: the file's times and content bytes from the first.
struct TracksSvd {
    u8 id[8];
    u16 version;  // host order; 0 when the file was not read
    u8 count;
    u8 times[256][3];
    u8 content[256];
};
static_assert(sizeof(TracksSvd) == 1036, "the record the task clears");

extern std::atomic<u32> g_vcd_ver;
extern std::atomic<u8> VERSION_FLG;
extern u8 g_info_vcd[kImageBytes];
extern u8 g_entry_vcd[kImageBytes];
extern TracksSvd g_tracks_svd;
extern u8* g_lot_addr;  // kLotBytes, made at task start
extern u8* g_psd_addr;  // kPsdBytes, made at task start
// Bytes of the PSD as read (0 when none); the host's time query reads it.
extern std::atomic<u32> g_psd_read;
extern u8 g_toc_info[kTocEntries][kTocEntryBytes];
extern std::atomic<u8> cd_max_tno;
extern std::atomic<u8> cd_max_tno_cdda;
extern std::atomic<u8> g_track_last;
extern std::atomic<u32> g_max_time;  // lead-out as the BCD word M << 16 | S << 8 | F

// Drive, disc reader and presentation engine (kept by VcdAppInitialize).
extern std::atomic<void*> tLoader;
extern std::atomic<void*> tDR;
extern std::atomic<void*> tPE;

// Host-order fields of the INFO and ENTRIES images.
u16 info_version();
void info_set_version(u16 version);
u32 info_psd_size();
u16 info_max_list_id();
u16 info_max_segment();
u8 info_offset_multiplier();
u16 entry_count();
// The BCD track, M, S, F of entry point `entry` (1 to entry_count()); null beyond.
const u8* entry_record(u16 entry);
// The LOT's offset of list ID `lid` (1 to info_max_list_id()); 0xFFFF beyond.
u16 lot_offset(u16 lid);

u32 find_vcd_type(char* dir, char* ext);
// -1 unrecognised or INFO/ENTRIES missing; 0 without playback control; 1 with it.
i32 get_vcd_info();
// 0 loaded, 0xFF failure.
u8 load_vcd_info(const char* dir, const char* ext);
u8 load_vcd_entry(const char* dir, const char* ext);
u8 load_vcd_lot(const char* dir, const char* ext);
u8 load_vcd_psd(const char* dir, const char* ext);
u8 load_tracks_svd();
// 0 loaded, 1 failure.
u8 load_cd_toc();
// 0 a karaoke disc, 0xFF otherwise.
u8 check_karifo();
u8 check_cdrom_cdda();
void set_map_value(u8 track, u8 value);

// ---- times and tracks -------------------------------------------------------

// The combined word of a BCD time: M << 16 | S << 8 | F; compares like the times.
inline u32 combine_msf(const u8* msf) { return u32(msf[0]) << 16 | u32(msf[1]) << 8 | msf[2]; }
inline void split_msf(u32 combined, u8* msf) {
    msf[0] = u8(combined >> 16);
    msf[1] = u8(combined >> 8);
    msf[2] = u8(combined);
}

u8 com_bintobcd(u8 value);
u8 com_bcdtobin(u8 bcd);
u8 com_bcd_chk(u8 bcd);
u32 com_tno_time_bcdtobin(const u8* msf);
void com_tno_time_bintobcd(u32 frames, u8* msf);
// Frames from one BCD time to another, both included.
u32 msf_sector_length(const u8* from, const u8* to);

u16 com_tno_time_get(u8 track_bcd, u8* start, u8* end);
u32 get_track_time(u8 track, u32* start, u32* end);
u8 vcd_current_track();
u32 get_disk_playing_time();
u32 get_title_time();
u8 get_max_number_track();
u8 get_track_num();
u32 get_vcd_max_time();
u8 check_g_track_end();
// The first video track: the track number of the TOC entry of track 2 (binary).
u8 first_video_track();
// Bit 2 of the track's CONTROL/ADR byte.
bool is_data_track(u8 track);

u32 msf_modify(u32 msf, u32 frames, u8 subtract);
u8 timesearch_valid(u32 mode, u8* msf);

// The time display record; its fields after two words not used here.
struct time_info_struct {
    u32 unused[2];
    u32 volumeCount;
    u32 trackCount;
    u16 volumeNumber;
    u16 chapter;
    u8 hours;
    u8 minutes;
    u8 seconds;
    i32 displayMode;  // 2 track elapsed, 3 track remaining, 4 disc total, 5 disc elapsed, 6 disc remaining
};
extern time_info_struct time_info;
// Held around every refresh and read of time_info and g_track_prev's update
// there, and while the task loads a disc. An OS semaphore, not a mutex of the
// language: a thread waiting for it waits in the OS layer, which the virtual
// clock must see. Made and deleted with prm_sem.
extern std::atomic<u32> time_sem;
// time_sem for a scope; before the navigator is set up there is none to take.
// held(): the semaphore was taken. A tear-down deletes it under the feet of a
// host query waiting for it or about to take it: such a query holds nothing
// and must not touch the record either.
class TimeLock {
public:
    TimeLock() : sem_{time_sem.load()} {
        if (sem_ && OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0) sem_ = 0;
    }
    ~TimeLock() {
        if (sem_) OS_SemGive(sem_);
    }
    TimeLock(const TimeLock&) = delete;
    TimeLock& operator=(const TimeLock&) = delete;
    bool held() const { return sem_ != 0; }

private:
    u32 sem_;
};
// Fills time_info; the caller holds time_sem.
void update_timedisp_vcd();

// Track order without playback control.
enum tagNAV_COMMAND : u32;
u8 cd_start_tno_get(tagNAV_COMMAND key);
u8 cd_next_tno_get();
u8 cd_prev_tno_get(u8 step);
u8 com_random_get(u8 n);
void com_shuffle_get(u8 n, u16* table);
// Seeds the generator (the task does with the tick count when it starts).
void com_random_seed(u32 seed);
// Tests: a fixed seed used by every later com_random_seed; null goes back.
void com_random_set_test_seed(const u32* seed);

// The auto-pause timer's callback (on the timer thread).
u32 pbc_apause();
void stop_on_error();
void reset_play_point();
void set_track_params(u8 track);

}  // namespace vcd
