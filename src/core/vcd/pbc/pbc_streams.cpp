// The elementary streams of a play: the program stream's audio and video as
// the segment content byte describes them, and the audio channel selection
// (stream 0xC0 or 0xC1, and the dual-mono mode of the audio output).
#include "core/vcd/pbc/pbc.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace vcd {

namespace {

// Tells the engine which elementary streams to take from the coming play and applies the audio
// selection to them. request_range calls cd_set_req between stopping and resuming the engine; that
// adds either CD audio or an MPEG audio and video pair, and records in fTrackNoAudio and
// fIsStillPic what the content byte implies. current_audio_stream is the shared state: both the
// audio stream id and the dual-mono mode are derived from it, and update_audio_stream changes it.
enum : u8 { kAudioBits = 0x03, kVideoBits = 0x1C };
enum : u32 { kVideoMotion = 0xE0, kVideoStill = 0xE1, kVideoStillHigh = 0xE2 };
enum : u32 { kAudioFirstGroup = 0xC0, kAudioSecondGroup = 0xC1 };
enum : u32 { kDualMonoLeft = 0, kDualMonoRight = 1, kDualMonoStereo = 2 };
constexpr u32 kSampleRateCode = 6;
constexpr u32 kCdAudioRates[2] = {1411200, 352800};
constexpr u32 kMpegAudioRates[2] = {224000, 56000};
constexpr i32 kAudioTypeRefused = static_cast<i32>(0x80000002u);

// Selections 1 to 3 use the first stream; everything else, 0 and values above 6 included, uses the
// second.
u32 audio_stream_id(u8 selection) {
    return selection >= 1 && selection <= 3 ? kAudioFirstGroup : kAudioSecondGroup;
}

// Within each group of three: stereo, then the first and the second mono channel.
u32 dual_mono_mode(u8 selection) {
    // Selection 0 has to be caught here, since (0 - 1) % 3 is -1 and would index before the table.
    // Selection 5 gives place 1, the left channel, on stream 0xC1.
    if (selection < 1 || selection > 6) return kDualMonoStereo;
    static constexpr u32 kByPlace[3] = {kDualMonoStereo, kDualMonoLeft, kDualMonoRight};
    return kByPlace[(selection - 1) % 3];
}

_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio_attributes(const u32 (&rates)[2]) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultAudioAttributes(tPE.load(), &attributes);
    // The engine's defaults are fetched first so that only these three fields differ from them.
    attributes.samplingFrequency = kSampleRateCode;
    attributes.rateA = rates[0];
    attributes.rateB = rates[1];
    return attributes;
}

bool add_mpeg_audio(u32 id, const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES& attributes) {
    return PEiStreamCtrlDemuxAddAudioPS(tPE.load(), id, 255, 0, 0, &attributes, 2, 0) == 0;
}

// The video stream of a segment's content byte; still pictures use their own ids.
u32 video_stream_id(u8 content) {
    // The mask drops the continuation flag and the audio bits: 0x34 becomes 0x14, a still picture,
    // while 0x0C matches no case and counts as motion.
    switch (content & kVideoBits) {
        case 0x04:
        case 0x14:
            return kVideoStill;
        case 0x08:
        case 0x18:
            return kVideoStillHigh;
        default:
            return kVideoMotion;
    }
}

void add_cd_audio() {
    const auto attributes = audio_attributes(kCdAudioRates);
    set_audio_mono_mode();
    if (PEiStreamCtrlDemuxAddAudioPS(tPE.load(), 0, 0, 0, 2, &attributes, 1, 0) == kAudioTypeRefused)
        AppLog("%s(): ERROR: PEiStreamCtrlSetAudioType Failed.\n", "cd_set_req");
    fIsStillPic = 0;
}

void add_mpeg_streams(u8 content) {
    const auto audio = audio_attributes(kMpegAudioRates);
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    (void)PEiStreamCtrlGetDefaultVideoAttributes(tPE.load(), &video);
    // Tracks and entry points pass content 0, which means sound and motion video. A segment with
    // other bits set but no audio bits is marked as silent, though its audio stream is still added
    // below.
    if (content == 0 || (content & kAudioBits) != 0)
        set_audio_mono_mode();
    else
        fTrackNoAudio = 1;
    const u32 video_id = content == 0 ? kVideoMotion : video_stream_id(content);
    fIsStillPic = video_id != kVideoMotion ? 1 : 0;
    if (!add_mpeg_audio(audio_stream_id(current_audio_stream), audio))
        AppLog("%s - demux add audio ps FAILED\n", "cd_set_req");
    void* const engine = tPE.load();
    if (PEiStreamCtrlDemuxAddVideoPS(engine, video_id, 0xFFFFFFFF, 0, PEiStreamCtrlGetVideoType(engine), 1, 0,
                                     &video) != 0)
        AppLog("%s - demux add video ps FAILED\n", "cd_set_req");
}

}  // namespace

void cd_set_req(u8 kind, u8 content) {
    // Cleared on each request because add_mpeg_streams only ever sets it; a silent segment would
    // otherwise mark the next play as silent too.
    fTrackNoAudio = 0;
    if (kind == 1)
        add_cd_audio();
    else if (kind == 2)
        add_mpeg_streams(content);
}

void set_audio_mono_mode() {
    (void)PEiConfigureAMSetDualMonoMode(tPE.load(), dual_mono_mode(current_audio_stream));
}

void update_audio_stream(u8 selection) {
    if (selection == current_audio_stream) return;
    const u32 before = audio_stream_id(current_audio_stream);
    // Stored before the next call, which reads the selection from here.
    current_audio_stream = selection;
    set_audio_mono_mode();
    const u32 after = audio_stream_id(selection);
    // Within a group the mono mode is all that changes: 1 to 3 stays on 0xC0, while 3 to 4 has to
    // add 0xC1.
    if (after == before) return;
    if (!add_mpeg_audio(after, audio_attributes(kMpegAudioRates)))
        AppLog("%s - demux add audio ps FAILED\n", "update_audio_stream");
}

}  // namespace vcd
