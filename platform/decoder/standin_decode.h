// Inspection and control of the stand-in decoder platform's core, for tests
// and the host: the life cycle, the decoders, playback channels and packet
// channels (what was configured, what was fed, which events were raised,
// the calls made), the presentation clock's pacing and injected faults.
// Not part of the platform contract.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_playback.h"
#include "decoder/decode_pes.h"
#include "decoder/decode_walker.h"

namespace standin::decode {

// ---- the presentation clock ------------------------------------------------

// Paced: a picture or frame is presented when the decoder's clock (the OS
// clock, real or virtual, anchored at the first time stamp) reaches its time
// stamp. Free: as soon as it has been decoded, so data plays as fast as it is
// fed; the audio area's streamed sounds follow it (standin_audio.h): a buffer
// queued to a playing sound is done at once. Kept over bdvd_init /
// bdvd_uninit; paced by default.
enum class Pacing { Paced, Free };
void SetPacing(Pacing pacing);
Pacing GetPacing();

// Whether the playbacks digest the bytes they read (PlaybackRecord::digest).
// On by default and after ResetForTests; a benchmark of the engine turns it
// off: the digest is there for tests, costs a multiplication per byte, and at
// BD rates it was the largest single cost of the whole stand-in. Off, the
// digest stays as it was; nothing else changes.
void SetDigesting(bool on);

// Back to the defaults: paced, no injected faults, no records, the call log
// emptied. Only while the platform is down (after bdvd_uninit or before the
// first bdvd_init); false otherwise.
bool ResetForTests();

// ---- life cycle ------------------------------------------------------------

struct PlatformRecord {
    bool up = false;
    bool displays_suspended = false;  // brought up by the engine, not yet resumed (mode 3)
    std::vector<int> init_modes;      // every bdvd_init call's mode, in order
    u32 uninit_calls = 0;
};
PlatformRecord Platform();

struct LiveCounts {
    u32 decoders = 0;
    u32 displays = 0;
    u32 windows = 0;
    u32 outputs = 0;  // component, composite and S-video outputs
    u32 playbacks = 0;
    u32 packets = 0;
    u32 capture_buffers = 0;
    u32 playback_buffers = 0;  // bdvd_playback_alloc_buffer blocks not freed
    bool operator==(const LiveCounts&) const = default;
};
LiveCounts Live();
// What the last bdvd_uninit found still open and tore down itself.
LiveCounts LeftAtLastUninit();

// One line per call of this area ("bdvd_decode_start(1, window 1)"), the
// oldest first; the log keeps the last 20000 lines.
std::vector<std::string> CallLog();

// ---- decoders --------------------------------------------------------------

struct EventRecord {
    bdvd_decode_event_e event{};
    u32 data1 = 0;  // the presentation time (45 kHz) at which it happened
    u32 data2 = 0;  // the clip id (clip complete, decode done, marker) or 0
    bdvd_decode_pts_report report{};
    u64 ticks = 0;           // OS clock when raised
    bool delivered = false;  // false: raised while not armed, not called back
};

struct UnitRecord {
    u64 pts = 0;  // 90 kHz
    bool pts_from_pes = false;
    u8 picture = 0;  // 0 unknown, 1 I, 2 P, 3 B (video)
};

// What a decoder was fed of one stream and what it presented. Lists keep
// their first 200000 entries.
struct StreamRecord {
    u64 bytes = 0;  // elementary bytes (PES payloads)
    u64 pes_packets = 0;
    std::vector<u64> pes_pts;       // the PTS of every PES header that had one, in feed order (90 kHz)
    std::vector<UnitRecord> units;  // pictures or frames found, in decode order
    std::vector<u32> presented;     // presentation times (45 kHz), in presentation order
    u64 dropped = 0;                // units discarded: flush, stop, trick play, outside the clip window
    u64 resyncs = 0;                // times the frame reader lost sync
    PesStats pes;                   // transport streams: PES assembly
};

struct TsmCall {
    bool enable = false;
    bool flag = false;
    u32 discontinuity_mode = 0;
    u32 value = 0;
};
struct FlushCall {
    bdvd_decode_flush_target_e target{};
    bdvd_decode_flush_mode_e mode{};
};
struct ArmCall {
    bdvd_decode_event_e event{};
    bdvd_decode_notify_action_e action{};
};

struct DecoderRecord {
    bool open = false;
    u32 index = 0;
    bool started = false;
    u32 window = 0;  // index of the decode window it was started on, 0 none
    bool hold_picture = false;
    bool video_selected = false;
    bool audio_selected = false;
    bdvd_decode_video_params video{};  // last selected
    bdvd_decode_audio_params audio{};
    u32 armed = 0;  // bit n: event n armed
    std::vector<ArmCall> arm_calls;
    std::vector<TsmCall> tsm_calls;
    std::vector<FlushCall> flushes;
    std::vector<bdvd_clip_info> clip_records;  // as given, in order
    bdvd_decode_video_state video_state{};
    u32 pause_at = 0;  // the last pause-at-PTS value (90 kHz), 0 none pending
    u32 frame_advances = 0;
    bool still_both_fields = false;
    bool still_single_field = false;
    u32 picture_mutes = 0;
    bool picture_muted = false;  // blanked until the next picture
    bool aspect_override = false;
    u32 aspect_ratio = 0;
    bool audio_attached = false;
    StreamRecord video_feed;
    StreamRecord audio_feed;
    u64 dependent_bytes = 0;  // stereoscopic video: transport payload bytes of the dependent view's PID
    std::vector<EventRecord> events;  // in the order raised
};
// The decoder opened last with this index (1 or 2), also after its close.
DecoderRecord Decoder(u32 index);

// The next select of the kind on the decoder with this index is refused
// (non-zero, logged) while set.
void RefuseStreams(u32 decoder_index, bool video, bool audio);
// The support word of bdvd_get_video_decode_status (0 decodable, 512 not).
void SetVideoSupport(u32 decoder_index, u32 support);
// Raises an event on the decoder's task as if the decoder had found it (rate
// reset, decode error, media notice...); delivered only when armed. False
// when no decoder of the index is open.
bool InjectEvent(u32 decoder_index, bdvd_decode_event_e event, u32 data1, u32 data2);
// The source format bdvd_get_video_source_format reports for the decoder with
// this index, as if its stream had given it, until fed data gives another.
// False when no decoder of the index is open.
bool SetVideoSourceFormat(u32 decoder_index, const bdvd_video_source_format& format);

// The decoder with this index reports `pts45` as the time of the last
// picture and audio frame it presented, as if it had presented them, until
// fed data presents others. False when no decoder of the index is open.
bool SetPresentedPts(u32 decoder_index, u32 pts45);

struct GlobalDecodeRecord {
    bdvd_loader_mode loader_mode{};  // last set, 0 none
    bdvd_video_mem_mode mem_mode = 0;
    std::vector<bdvd_video_mem_mode> mem_mode_sets;  // accepted sets, in order
    u32 cdbmon_toggles = 0;
    bool source_format_set[2] = {false, false};
    bdvd_video_source_format source_format[2]{};  // by selector: primary 0, secondary 1
    bool missed_vsync_warning = false;
    u32 missed_vsync_calls = 0;
};
GlobalDecodeRecord Global();
// The current memory mode and which modes are supported (default: 0 to 5,
// mode 1 needing 16 MiB of lent memory).
void SetVideoMemMode(bdvd_video_mem_mode mode);
void SetVideoMemModeSupport(bdvd_video_mem_mode mode, bool supported, u32 extra_bytes);

// ---- playback channels -------------------------------------------------------

// A running 64-bit digest, so that a test can tell the bytes a playback
// read from the bytes it should have read without keeping them: each byte
// turns d into d * kDigestFactor + byte (mod 2^64), so the bytes may come in
// pieces of any size. Eight bytes are folded at a time with the factor's
// powers, which keeps the multiplications apart: the playback digests every
// byte it reads, and a byte-serial chain cost more than reading the stream.
inline constexpr u64 kDigestStart = 0xCBF29CE484222325ull;
inline constexpr u64 kDigestFactor = 0x100000001B3ull;
inline u64 DigestBytes(u64 digest, std::span<const u8> bytes) {
    constexpr auto kPow = [] {
        std::array<u64, 9> p{1};
        for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * kDigestFactor;
        return p;
    }();
    const u8* b = bytes.data();
    const size_t n = bytes.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        digest = digest * kPow[8] + b[i] * kPow[7] + b[i + 1] * kPow[6] + b[i + 2] * kPow[5] +
                 b[i + 3] * kPow[4] + b[i + 4] * kPow[3] + b[i + 5] * kPow[2] + b[i + 6] * kPow[1] + b[i + 7];
    for (; i < n; ++i) digest = digest * kDigestFactor + b[i];
    return digest;
}

struct PlaybackRecord {
    bool open = false;
    bool started = false;
    bdvd_playback_index index = 0;
    bdvd_playback_open_settings settings{};
    u64 submitted = 0;  // buffers taken
    u64 finished = 0;   // buffers reported finished after their data was read
    u64 flushed = 0;    // buffers reported finished by a flush, unread
    u64 refused = 0;    // add_buffer calls answered "no room" or by an injected refusal
    u32 flush_calls = 0;
    u64 notices = 0;            // buffer-done callbacks made
    u64 bytes = 0;              // bytes of the buffers read
    u64 digest = kDigestStart;  // DigestBytes over every byte read, in order
    u32 in_flight = 0;
    u32 most_in_flight = 0;
    WalkerStats walker;
};
// The channel opened last with this index, also after its close.
PlaybackRecord Playback(bdvd_playback_index index);

// The next `count` add_buffer calls on the channel of this index are refused
// with `code` (and counted as refused).
void RefuseBuffers(bdvd_playback_index index, u32 count, bdvd_result code);
// The buffer submitted as number `sequence` (1 = the first after open) is
// never finished, and the buffers after it wait behind it, until a flush;
// 0 clears.
void HoldBuffer(bdvd_playback_index index, u64 sequence);

// ---- packet channels -----------------------------------------------------------

struct PacketRecord {
    bool open = false;
    bool started = false;
    bool divx = false;
    bdvd_playback_index index = 0;
    u32 buffer_size = 0;
    std::vector<bdvd_packet_pid_channel> bindings;
    u64 batches = 0;   // batches queued
    u64 received = 0;  // batches handed out by recv for the first time
    u64 bytes = 0;     // bytes queued
    u64 released = 0;  // bytes given back with done
    u64 ready_calls = 0;
    u64 overflow_calls = 0;
    u64 dropped_batches = 0;  // did not fit the ring
    u64 truncated = 0;        // a PES packet that ended before its stated length, dropped
};
// Every packet channel opened since the platform came up, in order of open.
std::vector<PacketRecord> Packets();

}  // namespace standin::decode
