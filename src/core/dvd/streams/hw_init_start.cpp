// The presentation engine made ready for each VOB: the sub-picture palette
// and stream, the video when it changes, the audio, then playback.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/streams/hw_init_audio.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr i32 kEngineRunning = 3;
constexpr u32 kPaletteBytes = 48;
constexpr u32 kVideoStreamId = 0xE0;
constexpr u32 kNoSubStream = 0xFFFFFFFF;
constexpr _tagPE_ISTREAMCTRL_VIDEO_TYPE kVideoMpeg1 = 3;
constexpr _tagPE_ISTREAMCTRL_VIDEO_TYPE kVideoMpeg2 = 0;
constexpr u8 kResolutionBits = 0x38;  // byte 1 bits 5-3
constexpr u8 kLastResolution = 3;
constexpr _tagPE_ICONFIGURE_VIDEO_FORMAT kSource525 = 0;
constexpr _tagPE_ICONFIGURE_VIDEO_FORMAT kSource625 = 2;

// Compares with video_mode, which change_video_mode fills from temp_video_mode only later, so
// until then a repeat of the same new attributes counts as changed again. Of byte 1 only bits 5-2
// matter.
bool VideoChanged(const u8* video) {
    return video[0] != video_mode[0] || (video[1] & 0x3C) != (video_mode[1] & 0x3C) ||
           TV_Type_Changed.load() != 0;
}

// Parks the attributes in temp_video_mode; nav_decoder_idle_end applies them through
// change_video_mode once it finds modify_video_mode set to 1.
void SetUpVideo(const u8* video) {
    TV_Type_Changed = 0;
    temp_video_mode[0] = video[0];
    temp_video_mode[1] = video[1];
    modify_video_mode = 1;

    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES defaults{};
    (void)PEiStreamCtrlGetDefaultVideoAttributes(tPE, &defaults);
    // 0x4C >> 6 gives 1, MPEG-2; codes 2 and 3 add no video stream.
    const u8 coding = video[0] >> 6;
    if (coding <= 1 &&
        PEiStreamCtrlDemuxAddVideoPS(tPE, kVideoStreamId, kNoSubStream, 0,
                                     coding == 0 ? kVideoMpeg1 : kVideoMpeg2, 1, 0, &defaults) != 0)
        AppLog("%s:%u - PEiStreamCtrlDemuxAddVideoPS FAILED\n", "src/core/dvd/hw_init", __LINE__);

    const u8 resolution = (video[1] & kResolutionBits) >> 3;
    // 0x18 gives 3 and passes; 0x20 gives 4 and returns before the source format is set, with the
    // stream already added.
    if (resolution > kLastResolution) {
        AppLog("start_dvd: Invalid PICTURE_RESOLUTION");
        return;
    }
    // The shift binds before the mask: 0x4C gives 0, 525 lines, and 0x5C gives 1, 625 lines.
    const bool ntsc = (video[0] >> 4 & 0x03) == 0;
    (void)PEiStreamCtrlSetVideoSrcFormat(tPE, ntsc ? kSource525 : kSource625);
}

void SetUpAudio(u32 number, const u8* audio) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultAudioAttributes(tPE, &attributes);
    AudioDemuxIds ids{};
    // An unsupported coding adds no audio stream, yet start_dvd still goes on to playback.
    if (!AudioDemuxIdsOf(AudioCodingOf(audio), number, ids)) {
        AppLog("%s: ERROR: Audio decoding mode is not supported.\n", "start_dvd");
        return;
    }
    get_audio_attributes(&attributes);
    if (PEiStreamCtrlDemuxAddAudioPS(tPE, ids.streamId, ids.subStreamId, 0, ids.type, &attributes, 1, 0) != 0)
        AppLog("%s:%u - PEiStreamCtrlDemuxAddAudioPS FAILED\n", "src/core/dvd/hw_init", __LINE__);
}

}  // namespace

void dvd() {
    WAIT_NEXT_CMD = 0;
    P_H_SIZE = 720;
    P_V_SIZE = 480;
    audio_mode[0] = 0xFF;
    audio_mode[1] = 0xFF;
}

int start_dvd(u32, u8 subpicture, const u8* palette, u32 audio_stream, const u8* audio_attributes,
              const u8* video_attributes) {
    i32 state = 0;
    if (PEiStreamCtrlGetState(tPE, &state) == 0 && state == kEngineRunning) (void)PEiStreamCtrlStop(tPE, 1);

    // Must come before the new stream is set: it clears SPU_STATE_DECODING, so spu_set_id below
    // adds the stream through start_spu.
    stop_spu();
    spu_set_id(0);
    if (palette) (void)PEiConfigureSetSubPicPalette(tPE, palette, kPaletteBytes);
    // Bit 7 selects a stream: 0x81 is stored as 0xA1 and added as sub-stream 0x21.
    if (subpicture & 0x80) {
        // Added paused: play_ni lets it go with the video.
        spu_set_id(subpicture | 0x20);
        pause_spu();
    }

    if (video_attributes && VideoChanged(video_attributes)) SetUpVideo(video_attributes);

    // Fast forward carries on into the next VOB; in the title domain any other state becomes
    // normal play, and other domains keep theirs.
    if (nav_state.load() != NAV_STATE_FAST_FORWARD && pgc_domain.load() == DOMAIN_TITLE)
        nav_state = NAV_STATE_PLAY;
    highlight_expire = kDeadlineDisarmed;
    pgc_still_expire = kDeadlineDisarmed;
    button_sl_expire = kDeadlineDisarmed;
    cell_still_expire = kDeadlineDisarmed;
    vobu_button_hl = 0;
    num_of_times = 0;

    // Null attributes add no audio stream. play_ni comes last, once the streams are set up, and
    // its result is the caller's.
    if (audio_attributes) SetUpAudio(audio_stream, audio_attributes);
    return play_ni();
}
