// The audio stream: the user's choice, its decoder set-up and what the host
// is told of its format.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/app/dvd_app_streams.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/streams/dvd_stream_internal.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/streams/hw_init_audio.h"
#include "core/dvd/task/nav_task.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kSprmAudio = 1;
constexpr u32 kSprmSubpicture = 2;
constexpr u32 kSampling48k = 7;
constexpr u32 kSampling96k = 8;
constexpr u32 kSamplingOther = 6;

// The attribute bytes of the audio the current domain plays; null when there
// is none (first play, or SPRM 1 naming no stream of the title set).
const u8* DomainAudioAttributes() {
    switch (pgc_domain.load()) {
        case DOMAIN_VMG_MENU:
            return vmgi_mat.vmgm_audio_attr;
        case DOMAIN_VTS_MENU:
            return vtsi_mat.vtsm_audio_attr;
        case DOMAIN_TITLE: {
            const u32 stream = get_sprm(kSprmAudio);
            // SPRM 1 can hold 15 for no audio, so the number is checked against the title set
            // before it indexes the table.
            return stream < VtsAudioCount() ? vtsi_mat.vts_audio_attr[stream].attr : nullptr;
        }
        default:
            return nullptr;
    }
}

// A stream without a language code is passed over when the user steps through the audio, even if
// the PGC offers it.
bool Qualifies(u32 stream) { return AudioEnabled(stream) && AudioLanguage(stream) != 0; }

// With the sub-picture language "as the audio", the first sub-picture stream
// in the new audio's language is turned on.
void FollowAudioLanguage(u32 audio) {
    if (dvd_system_params.subpicture_lang != 0) return;
    const u16 lang = AudioLanguage(audio);
    if (lang == 0) return;
    const auto stream =
        FirstStream(VtsSubpictureCount(), [&](u32 s) { return SubpictureLanguage(s) == lang; });
    if (!stream) return;
    // Read before SPRM 2 is overwritten, because DecodeSubpictureStream compares the old stream
    // with the new one to decide whether to stop decoding.
    const u32 old = get_sprm(kSprmSubpicture) & kSubpictureStreamBits;
    set_sprm(kSprmSubpicture, *stream | kSubpictureDisplayOn);
    DecodeSubpictureStream(*stream, old);
}

}  // namespace

// Takes the format from the second attribute byte of the domain's audio. With no attributes to
// read, the structure is left exactly as the caller filled it.
void get_audio_attributes(_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes) {
    const u8* bytes = DomainAudioAttributes();
    if (!attributes || !bytes) return;
    // Bits 5-4 give the sampling frequency and bits 2-0 the channels less one: 0x11 yields
    // kSampling96k and 2 channels.
    switch (bytes[1] >> 4 & 0x03) {
        case 0:
            attributes->samplingFrequency = kSampling48k;
            break;
        case 1:
            attributes->samplingFrequency = kSampling96k;
            break;
        default:
            attributes->samplingFrequency = kSamplingOther;
            break;
    }
    const u32 channels = (bytes[1] & 0x07) + 1u;
    // Mono is passed on as 0, while other counts go through unchanged, so low bits of 5 become 6
    // channels.
    attributes->channels = channels == 1 ? 0 : channels;
    attributes->reserved2 = 0;
    attributes->reserved3 = 0;
}

void update_osd_audio(u32, const u8* attributes) {
    const u32 format = attributes ? AudioFormatOf(AudioCodingOf(attributes)) : 14u;
    if (UsrSendStatusEvent(USR_EVENT_AUDIO_FORMAT, format, 0, 0) != 0)
        AppLog("update_osd_audio: failure sending status event!");
}

// Moves SPRM 1 to the stream the host asks for, or to the next one that qualifies. The decoder is
// not touched here; update_audio_stream does that.
u32 audio_stream_change(u32 n) {
    if (pgc_domain.load() != DOMAIN_TITLE) return 3;
    const u32 count = VtsAudioCount();
    // A change needs a second stream, so a title set with one stream, or a PGC that does not offer
    // stream 1, is left as it is and still answers 0.
    if (count < 2 || !AudioEnabled(1)) return 0;
    // The host's ordinal, or its number itself; one beyond the title set starts over.
    u32 start = StreamOfOrdinal(n, count, AudioEnabled, count);
    if (start >= count) start = 0;
    // Searches one full turn from the start, wrapping at the end: with 3 streams, a start of 2 and
    // only 0 and 1 qualifying, stream 0 is taken. If none qualifies, the start itself is kept.
    u32 chosen = start;
    for (u32 step = 0; step < count; ++step) {
        const u32 stream = (start + step) % count;
        if (Qualifies(stream)) {
            chosen = stream;
            break;
        }
    }
    set_sprm(kSprmAudio, chosen);
    dvd_system_params.audio_selected = 1;
    return 0;
}

// Adds the stream to the demultiplexer, tells the host when the format differs from the last one,
// and lets the sub-picture follow the language. The second parameter is ignored.
void update_audio_stream(u32 stream, u32) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultAudioAttributes(tPE, &attributes);
    // Tested ahead of the range check so that having no audio is not logged as an error.
    if (stream == kAudioNone) return;
    if (stream >= VtsAudioCount()) {
        AppLog("update_audio_stream: the title set has no audio stream %u", stream);
        return;
    }
    const u8* bytes = vtsi_mat.vts_audio_attr[stream].attr;
    const u8 coding = AudioCodingOf(bytes);
    const u8 second = bytes[1];
    const u32 number = AudioDecodingNumber(stream);
    a_drc_fs = second;
    // vob_init puts 0xFF in audio_mode[0] to force a new set-up. A three-bit coding never equals
    // it, so the format then counts as changed.
    bool changed = coding != audio_mode[0];
    // For linear PCM the high four bits matter too: going from 0x01 to 0x11 is a change, from 0x01
    // to 0x02 is not.
    if (coding == AUDIO_CODING_LPCM) changed = changed || (second & 0xF0) != (audio_mode[1] & 0xF0);
    if (coding == AUDIO_CODING_MPEG1 || coding == AUDIO_CODING_MPEG2_EXT)
        changed = changed || (second & 0x07) != (audio_mode[1] & 0x07);
    // This reads the stream named by SPRM 1, not the parameter, so SPRM 1 must already hold the
    // same stream. Fields it does not set keep the defaults fetched above.
    get_audio_attributes(&attributes);
    AudioDemuxIds ids{};
    const bool supported = AudioDemuxIdsOf(coding, number, ids);
    // Only the host's event depends on the change; the stream is added to the demultiplexer either
    // way. The comparison has to come before audio_mode is overwritten below.
    if (changed) update_osd_audio(number, bytes);
    audio_mode[0] = coding;
    audio_mode[1] = second;
    if (supported &&
        PEiStreamCtrlDemuxAddAudioPS(tPE, ids.streamId, ids.subStreamId, 0, ids.type, &attributes, 1, 0) != 0)
        AppLog("%s:%u - PEiStreamCtrlDemuxAddAudioPS FAILED\n", "src/core/dvd/pgc_play", __LINE__);
    FollowAudioLanguage(stream);
}

// Compares SPRM 1 with the stream in astn_in_pre_stop and sets the audio up again if they differ.
// That value is not updated here, so a repeated call does the work again.
void check_audio_changed() {
    const u32 current = get_sprm(kSprmAudio);
    if (current != astn_in_pre_stop) update_audio_stream(current, 2);
}
