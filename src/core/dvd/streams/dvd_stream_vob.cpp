// The decoders' set-up for the VOB about to play: the streams chosen for the
// domain, the video's sub-picture variant and the PGC's colours.
#include <array>

#include "core/dvd/app/dvd_app_streams.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/streams/dvd_stream_internal.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"

namespace {

constexpr u32 kSprmAudio = 1;
constexpr u32 kSprmSubpicture = 2;
constexpr u32 kSprmVideoConfig = 14;
constexpr u32 kMenuAudioCountMask = 0x0F;
constexpr u32 kMenuSubpCountMask = 0x3F;
constexpr u32 kPaletteBytes = 48;

// The control-word byte for the display: 0 for a 4:3 picture; for a 16:9 one
// byte 1 on a wide display, else pan-scan (3) or letterbox (2) as the picture
// permits and the player prefers. `display` is the high byte of SPRM 14.
u8 SubpictureVariant(u8 video, u8 display, u8 current) {
    constexpr u8 kWide = 3;
    if ((video >> 2 & 0x03) != kWide) return 0;
    if ((display >> 2 & 0x03) == kWide) return 1;
    switch (video & 0x03) {
        case 1:  // pan-scan only
            return 3;
        case 2:  // letterbox only
            return 2;
        case 0:
            return (display & 0x03) == 1 ? 3 : 2;
        default:  // neither permitted
            return current;
    }
}

const u8* DomainVideoAttributes() {
    switch (pgc_domain.load()) {
        case DOMAIN_VTS_MENU:
            return vtsi_mat.vtsm_video_attr;
        case DOMAIN_TITLE:
            return vtsi_mat.vts_video_attr;
        default:
            return vmgi_mat.vmgm_video_attr;
    }
}

struct VobStreams {
    u8 subpicture = 0;
    u32 audio = 0;
    const u8* audioAttributes = nullptr;
};

// A menu names its one audio and sub-picture stream by its counts: the last
// stream, when the PGC offers it.
VobStreams MenuStreams(u8 audioCount, u8 subpCount, const u8* audioAttributes) {
    VobStreams v;
    const u32 m = audioCount & kMenuAudioCountMask;
    if (m != 0 && AudioEnabled(m - 1)) v.audio = AudioDecodingNumber(m - 1);
    const u32 k = subpCount & kMenuSubpCountMask;
    if (k != 0 && SubpictureEnabled(k - 1))
        v.subpicture = SubpictureDecoderNumber(k - 1) | kSubpictureIdDisplay;
    a_drc_fs = audioAttributes[1];
    v.audioAttributes = audioAttributes;
    return v;
}

VobStreams TitleStreams() {
    VobStreams v;
    u32 audio = get_sprm(kSprmAudio) & 0x0F;
    if (audio >= VtsAudioCount() || !AudioEnabled(audio)) audio = get_available_ast();
    const u32 attributeStream = audio == kAudioNone ? 0 : audio;
    v.audio = audio == kAudioNone ? 0 : AudioDecodingNumber(audio);
    v.audioAttributes = vtsi_mat.vts_audio_attr[attributeStream].attr;
    const u8 second = v.audioAttributes[1];
    // A new quantisation or sampling frequency needs the audio set up again.
    if ((second & 0xF0) != (a_drc_fs & 0xF0)) audio_mode[0] = 0xFF;
    a_drc_fs = second;

    const u32 q = get_sprm(kSprmSubpicture) & kSubpictureStreamBits;
    u32 chosen;
    if (q == kSubpictureNone)
        chosen = get_available_spst_62();
    else if (q == kSubpictureForcedCaption)
        chosen = get_available_spst_63(audio);
    else if (q >= VtsSubpictureCount() || !SubpictureEnabled(q))
        chosen = get_available_spst_62();
    else
        chosen = q | kSubpictureDisplayOn;
    // No stream: nothing to decode (its low bits would name stream 30).
    if ((chosen & ~kSubpictureDisplayOn) != kSubpictureNone)
        v.subpicture = SubpictureDecoderNumber(chosen & 0x1F) | kSubpictureIdDisplay;
    return v;
}

}  // namespace

void vob_init() {
    const u8 display = static_cast<u8>(get_sprm(kSprmVideoConfig) >> 8);
    nv_pck_ready = 0;
    sprm_init_from_system_params();
    const u16 domain = pgc_domain.load();
    const u8* video = DomainVideoAttributes();
    which_sp = SubpictureVariant(video[0], display, which_sp);

    if (domain == DOMAIN_FIRST_PLAY) {
        (void)start_dvd(0, 0, nullptr, 0, nullptr, nullptr);
        return;
    }
    const VobStreams streams =
        domain == DOMAIN_VTS_MENU
            ? MenuStreams(vtsi_mat.vtsm_audio_count[1], vtsi_mat.vtsm_subp_count[1], vtsi_mat.vtsm_audio_attr)
        : domain == DOMAIN_VMG_MENU
            ? MenuStreams(vmgi_mat.vmgm_audio_count[1], vmgi_mat.vmgm_subp_count[1], vmgi_mat.vmgm_audio_attr)
            : TitleStreams();
    std::array<u8, kPaletteBytes> palette{};
    for (u32 i = 0; i < 16; ++i) {
        palette[i * 3] = pgc_gi.colour[i].y;
        palette[i * 3 + 1] = pgc_gi.colour[i].cr;
        palette[i * 3 + 2] = pgc_gi.colour[i].cb;
    }
    update_osd_audio(streams.audio, streams.audioAttributes);
    (void)start_dvd(0, streams.subpicture, palette.data(), streams.audio, streams.audioAttributes, video);
}
