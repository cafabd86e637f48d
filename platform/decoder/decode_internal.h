// What the files of the stand-in decoder core share: the objects behind the
// handles (decoders, playback and packet channels, displays, windows), the
// area's one lock and its log.
//
// Locking: one std::mutex guards every object of the area. It is held only
// for plain work (state, parsing): no OS call and no callback is made while
// it is held, because on the virtual clock every OS call hands the turn to
// another thread, which might then wait on this mutex outside the OS layer.
// A Guard therefore collects the log lines and semaphore gives of its section
// and makes them after it has unlocked.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "decode_es.h"
#include "decode_pes.h"
#include "decode_walker.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_playback.h"
#include "evidence_internal.h"
#include "standin_decode.h"
#include "standin_display.h"

namespace standin::decode {

std::mutex& AreaMutex();

// The bits of an enumerated value a caller passed: a C caller may pass any
// number, which C++ may not even load as the enum type.
template <class E>
u32 Raw(const E& value) {
    static_assert(sizeof(E) == sizeof(u32));
    u32 v;
    std::memcpy(&v, &value, sizeof v);
    return v;
}

// A log line of the platform ("app ", the time string, "bdvd: ", the text).
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Guard {
public:
    Guard() : lock_{AreaMutex()} {}
    ~Guard() { release(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A call-log line (inspection).
    void call(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The area's semaphores are binary: a second give in one section adds
    // nothing but an OS call.
    void give(u32 semaphore) {
        const auto given = gives_.begin() + gives_count_;
        if (std::find(gives_.begin(), given, semaphore) != given) return;
        if (std::find(more_gives_.begin(), more_gives_.end(), semaphore) != more_gives_.end()) return;
        if (gives_count_ < gives_.size())
            gives_[gives_count_++] = semaphore;
        else
            more_gives_.push_back(semaphore);
    }
    // Unlocks, then writes the log lines and gives the semaphores.
    void release();

private:
    std::unique_lock<std::mutex> lock_;
    std::vector<std::string> logs_;
    // A section gives a few semaphores at most: held in place, so that the
    // decoder's and the playback's turns allocate nothing for them.
    std::array<u32, 8> gives_{};
    size_t gives_count_ = 0;
    std::vector<u32> more_gives_;
};

inline constexpr u32 kVideoFifoSize = 3u << 20;
inline constexpr u32 kAudioFifoSize = 512u << 10;
inline constexpr size_t kRecordLimit = 200000;
inline constexpr u32 kNoPts = 0xFFFFFFFFu;

// The platform's task priority and stack for its own tasks.
inline constexpr u32 kTaskPriority = 100;
inline constexpr u32 kTaskStack = 256u << 10;

struct Clip {
    u64 serial = 0;
    u32 id = 0;
    u32 start = 0;  // presentation window, 45 kHz; 0 and 0xFFFFFFFF unbounded
    u32 stop = kNoPts;
    bool implicit = false;  // data before any pre-clip record
    bool posted = false;    // its post-clip record has come: no more data
    u32 connection = 0;
    u64 units = 0;
    u64 handled = 0;  // presented or dropped
    bool started = false;
    bool completed = false;
};

struct Unit {
    EsUnit es;
    u64 serial = 0;
    u64 clip = 0;
    u32 bytes = 0;
};

// A clip record waits for the data given to the playback before it.
struct ClipMark {
    u64 after = 0;  // the playback's submission count when it was given
    bdvd_clip_info record{};
};

class Track : public PesSink, public EsSink {
public:
    explicit Track(bool video) : video_{video} { newImplicitClip(); }

    bool video() const { return video_; }
    bool selected = false;
    u16 pid = 0;
    u8 stream_id = 0;
    u8 sub_stream_id = 0;
    bdvd_playback_index index = 0;
    u32 reorder = 0;  // pictures a later one may be presented before
    u16 dependent_pid = 0;
    bdvd_playback_index dependent_index = 0;
    u64 dependent_bytes = 0;

    std::unique_ptr<EsScanner> scanner;
    PesAssembler assembler;
    std::deque<Unit> pending;  // decoded, not presented; decode order
    u64 fifo_bytes = 0;
    std::deque<Clip> clips;  // oldest first; the last is current
    std::deque<ClipMark> marks;
    bool draining = false;  // plunge: present all that is buffered
    u64 ended_clip = 0;     // the ended clip whose end a decode done reported
    StreamRecord* feed = nullptr;
    evidence::Stream* evidence = nullptr;  // the recorder's file of this stream, while it records
    // Its decoder's last step found nothing to present until more data (or
    // a call) comes, rather than a unit waiting for the clock: only then can
    // new data change what the step does.
    bool parked = true;

    // What is being presented.
    bool presented_any = false;
    u32 last_pts45 = kNoPts;
    u64 last_tick = 0;      // OS ticks of the last presentation
    u64 last_duration = 0;  // its duration, microseconds
    u64 last_clip = 0;      // the clip it belongs to
    VideoSequence sequence;
    AudioFrameInfo audio;

    void select(bool by_pes_id, u16 pid, u8 stream_id, u8 sub_id, bdvd_playback_index index,
                std::unique_ptr<EsScanner> scanner, u32 reorder);
    void deselect();
    // Drops all that is buffered; the next data starts a new implicit clip
    // unless a pre-clip record opens one.
    void discard();
    void applyMark(const bdvd_clip_info& record);
    Clip* findClip(u64 serial);
    Clip& current() { return clips.back(); }
    void newImplicitClip();
    void dropSpentClips();
    // Adds the assembler's and reader's counters to the record and starts them afresh.
    void foldCounters();

    void pesStart(const PesHeader& header) override;
    void pesPayload(std::span<const u8> bytes) override;
    void pesEnd(bool complete) override;
    void unitStart(const EsUnit& unit) override;
    void unitBytes(u32 count) override;

private:
    bool video_;
    u64 next_unit_ = 0;
    u64 next_clip_ = 0;
    u64 last_started_ = 0;
    bool have_unit_pts_ = false;
    u64 prev_pts_ = 0;
    u32 prev_duration_ = 0;
};

struct PendingEvent {
    bdvd_decode_event_e event{};
    u32 data1 = 0;
    u32 data2 = 0;
    bdvd_decode_pts_report report{};
};

}  // namespace standin::decode

struct bdvd_audio_decode {
    u32 output = 0;  // 0 the first audio output, 1 the second
    bdvd_decode* owner = nullptr;
};

struct bdvd_decode {
    u32 index = 0;
    bdvd_decode_notify_fn callback = nullptr;
    void* context = nullptr;
    standin::decode::DecoderRecord* record = nullptr;

    standin::decode::Track video{true};
    standin::decode::Track audio{false};

    bool started = false;
    bdvd_decode_window* window = nullptr;
    bool tsm = true;
    bdvd_decode_video_state state{BDVD_DECODE_VIDEO_STATE_SIZE, 0, 0, 1, 0, 0};
    u32 pause_at = 0;  // 90 kHz, 0 none
    bool pause_armed = false;
    u32 advances = 0;  // frame advances not yet carried out
    std::atomic<u32> armed{0};
    std::vector<standin::decode::PendingEvent> injected;

    // The presentation clock (STC), 45 kHz.
    bool clock_valid = false;
    u64 anchor_tick = 0;
    u32 anchor_stc = 0;
    bool clock_running = true;
    u32 frozen_stc = 0;

    // Free-running: the clock a status read returned last (45 kHz) and
    // when, and whether a step held a unit back for it.
    bool read_valid = false;
    u32 read_pts45 = 0;
    u64 read_tick = 0;
    bool read_held = false;

    u32 support = 0;
    bdvd_audio_decode* audio_output = nullptr;

    u32 task = 0;
    u32 wake = 0;
    bool quit = false;
    std::atomic<bool> closing{false};
};

struct bdvd_playback {
    bdvd_playback_index index = 0;
    bdvd_playback_open_settings settings{};
    standin::decode::StreamWalker walker{standin::decode::Framing::Elementary};
    bdvd_playback_callback callback{};
    bool started = false;
    struct Buffer {
        const u8* data = nullptr;
        u32 size = 0;
        u64 seq = 0;
    };
    std::deque<Buffer> queue;
    u64 submitted = 0;  // submission count (sequence of the last buffer taken)
    u64 processed = 0;  // buffers read or dropped, by sequence
    u32 done_since_check = 0;
    bool notice_pending = false;
    // It found a decoder buffer full and waits for room to be made.
    bool starved = false;
    standin::decode::PlaybackRecord* record = nullptr;

    u32 task = 0;
    u32 wake = 0;
    bool quit = false;
};

struct bdvd_packet {
    bdvd_playback_index index = 0;
    bdvd_packet_settings settings{};
    bool divx = false;
    bool started = false;
    std::vector<bdvd_packet_pid_channel> bindings;
    std::deque<std::vector<u8>> batches;
    size_t front_offset = 0;   // bytes of the oldest batch already given back
    size_t held = 0;           // bytes in the ring (queued, not given back)
    bool outstanding = false;  // ready was called for the oldest batch
    bool handed_out = false;   // recv gave out the oldest batch
    size_t handed_count = 0;   // subtitle channels: oldest batches out and not all given back
    bool overflow_pending = false;
    struct Assembly {
        std::vector<u8> bytes;
        bool active = false;
    };
    std::map<u16, Assembly> assembling;  // by PID
    size_t record_slot = 0;

    u32 task = 0;
    u32 wake = 0;
    bool quit = false;

    bool boundPid(u16 pid) const;
    bool boundId(u8 id) const;
    void transport(u16 pid, bool unit_start, std::span<const u8> payload);
    void wholePes(std::span<const u8> packet);
    void push(std::vector<u8> batch);
    void resetAssembly();
};

struct bdvd_display {
    u32 index = 0;
    bdvd_display_settings settings{};
    bool muted = false;
    bool pip_luma_key = false;
};

struct bdvd_decode_window {
    u32 index = 0;
    bdvd_display* display = nullptr;
    bdvd_decode_window_settings settings{};
    bool still_mode = false;
    bool still_kept = false;
    bool chroma_interpolation = false;
    standin::display::WindowRecord* record = nullptr;
};

struct bdvd_output_component {
    u32 index = 0;
    u32 mode = 0;
};
struct bdvd_output_composite {
    u32 index = 0;
};
struct bdvd_output_svideo {
    u32 index = 0;
};

struct bdvd_capture_buffer {
    bdvd_decode_window* window = nullptr;
    u32 pts = 0;
    u32 width = 0;
    u32 height = 0;
    u32 args[3] = {0, 0, 0};
    u32 conversions = 0;
};

namespace standin::decode {

// Faults and settings that tests set; they outlive bdvd_uninit.
struct Controls {
    Pacing pacing = Pacing::Paced;
    bool digesting = true;
    bool refuse_video[3] = {false, false, false};
    bool refuse_audio[3] = {false, false, false};
    u32 support[3] = {0, 0, 0};
    struct Refusal {
        u32 count = 0;
        bdvd_result code = bdvd_ok;
    };
    std::map<bdvd_playback_index, Refusal> refusals;
    std::map<bdvd_playback_index, u64> holds;
    bdvd_video_mem_mode mem_mode = 0;
    struct MemModeSupport {
        bool supported = true;
        u32 extra = 0;
    };
    std::map<bdvd_video_mem_mode, MemModeSupport> mem_modes;
};

struct Core {
    bool up = false;
    PlatformRecord platform;
    LiveCounts left;
    std::deque<std::string> calls;

    bdvd_decode* decoders[3] = {nullptr, nullptr, nullptr};  // by index 1, 2
    DecoderRecord decoder_records[3];
    std::vector<bdvd_playback*> playbacks;
    std::map<bdvd_playback_index, PlaybackRecord> playback_records;
    std::vector<bdvd_packet*> packets;
    std::vector<PacketRecord> packet_records;

    bdvd_display* displays[3] = {nullptr, nullptr, nullptr};
    bdvd_decode_window* windows[4] = {nullptr, nullptr, nullptr, nullptr};
    bdvd_output_component* component = nullptr;
    bdvd_output_composite* composite = nullptr;
    bdvd_output_svideo* svideo = nullptr;
    std::vector<bdvd_capture_buffer*> captures;
    std::map<void*, u32> playback_buffers;
    bdvd_audio_decode audio_outputs[2];

    display::DisplayRecord display_records[3];
    display::WindowRecord window_records[4];
    std::vector<display::DisplaySet> display_sets;
    u64 display_sequence = 0;
    display::OutputRecord outputs;

    GlobalDecodeRecord global;
    Controls controls;
};

// Under AreaMutex.
Core& C();

// Lookups of caller handles: never trust a pointer that the area did not hand out.
bool ValidDecoder(const bdvd_decode* d);
bool ValidPlayback(const bdvd_playback* p);
bool ValidPacket(const bdvd_packet* p);
bool ValidDisplay(const bdvd_display* d);
bool ValidWindow(const bdvd_decode_window* w);
u32 WindowIndex(const bdvd_decode_window* w);

// The playback channel of an index, null when none is open.
bdvd_playback* PlaybackOf(bdvd_playback_index index);

// Waits for one of the area's tasks to end, then frees it: OS_TaskDelete
// alone leaves a running task to end by itself, after its object is gone.
void EndTask(u32 task);

// Decoder tasks and clock (decode_clock.cpp).
u32 DecoderTaskEntry(void* decoder);
u32 Stc(const bdvd_decode& d, u64 now);
void PauseClock(bdvd_decode& d, u64 now);
void ResumeClock(bdvd_decode& d, u64 now);

// Playback and packet tasks.
u32 PlaybackTaskEntry(void* playback);
// Whether a playback may read its next buffer now that its decoders have
// presented: a full one waits for room for a few buffers (decode_playback.cpp).
bool RoomFor(Core& c, const bdvd_playback& p);
u32 PacketTaskEntry(void* packet);

// A clip record given now: applied at once when the playback has read every
// buffer given before, else queued behind them (decode_playback.cpp).
void QueueClipRecord(Track& track, const bdvd_clip_info& record);

// The call-log keeper.
void AddCall(Core& c, std::string line);

}  // namespace standin::decode
