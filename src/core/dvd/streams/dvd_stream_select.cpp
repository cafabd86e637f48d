// The streams a VOB starts with, chosen by the preferred languages.
#include <algorithm>

#include "core/dvd/app/dvd_app_streams.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/streams/dvd_stream_internal.h"
#include "core/dvd/ifo/dvd_vtsi.h"

namespace {

constexpr u32 kSprmAudio = 1;
constexpr u32 kSprmSubpicture = 2;
constexpr u32 kSprmAudioLang = 16;
constexpr u32 kSprmAudioLangExt = 17;
constexpr u32 kSprmSubpLang = 18;
constexpr u32 kSprmSubpLangExt = 19;
constexpr u8 kForcedCaptionExtension = 9;
constexpr u8 kSubpLanguageTypeBit = 0x01;

// Neither accessor checks its index; the searches below stay within the title set's stream count.
u8 AudioExtension(u32 stream) { return vtsi_mat.vts_audio_attr[stream].code_extension; }
u8 SubpictureExtension(u32 stream) { return vtsi_mat.vts_subp_attr[stream].code_extension; }

}  // namespace

u32 LeadingRun(u32 count, bool (*available)(u32)) {
    u32 run = 0;
    while (run < count && available(run)) ++run;
    return run;
}

u32 AudioDecodingNumber(u32 stream) {
    // The control-word table has a fixed size, so a larger number must not index it.
    return stream < kMaxVtsAudio ? pgc_gi.audio_control[stream][0] & 0x07 : 0;
}

u8 SubpictureDecoderNumber(u32 stream) {
    if (stream >= kMaxVtsSubpictures) return 0;
    // which_sp picks one of the four bytes of the control word. vob_init sets it before it chooses
    // any stream, so the number fits the current picture shape.
    return pgc_gi.subp_control[stream][which_sp & 0x03] & 0x1F;
}

u16 AudioLanguage(u32 stream) { return vtsi_mat.vts_audio_attr[stream].lang_code; }
u16 SubpictureLanguage(u32 stream) { return vtsi_mat.vts_subp_attr[stream].lang_code; }

// Searches in falling order of preference: language and extension, language alone, extension
// alone, then the first stream offered. The result goes to SPRM 1 even when it is 15.
u32 get_available_ast() {
    const u32 n = VtsAudioCount();
    const u16 lang = get_sprm(kSprmAudioLang);
    const u16 ext = get_sprm(kSprmAudioLangExt);
    // The preference passes look only at the leading run. With streams 0, 1 and 3 offered out of
    // 4, the run is 2, and stream 3 can be reached only by the last pass over all of them.
    const u32 run = LeadingRun(n, AudioEnabled);
    std::optional<u32> chosen =
        FirstStream(run, [&](u32 s) { return AudioLanguage(s) == lang && AudioExtension(s) == ext; });
    if (!chosen) chosen = FirstStream(run, [&](u32 s) { return AudioLanguage(s) == lang; });
    if (!chosen) {
        chosen = FirstStream(run, [&](u32 s) { return AudioExtension(s) == ext; });
        // The language preference is changed to that of the stream found; the extension already
        // agrees.
        if (chosen) set_sprm(kSprmAudioLang, AudioLanguage(*chosen));
    }
    if (!chosen) {
        chosen = FirstStream(n, AudioEnabled);
        if (chosen) {
            // Nothing matched, so both preference registers take the values of the stream actually
            // chosen.
            set_sprm(kSprmAudioLang, AudioLanguage(*chosen));
            set_sprm(kSprmAudioLangExt, AudioExtension(*chosen));
        }
    }
    const u32 stream = chosen.value_or(kAudioNone);
    set_sprm(kSprmAudio, stream);
    return stream;
}

// Works like the audio search, but its last pass is stricter and the result carries the display
// bit: stream 3 is stored as 0x43.
u32 get_available_spst_62() {
    const u32 n = VtsSubpictureCount();
    const u16 lang = get_sprm(kSprmSubpLang);
    const u16 ext = get_sprm(kSprmSubpLangExt);
    const u32 run = LeadingRun(n, SubpictureEnabled);
    std::optional<u32> chosen = FirstStream(
        run, [&](u32 s) { return SubpictureLanguage(s) == lang && SubpictureExtension(s) == ext; });
    if (!chosen) chosen = FirstStream(run, [&](u32 s) { return SubpictureLanguage(s) == lang; });
    // Extension 0 is not searched for by itself, since it would match the first stream that merely
    // has no extension set.
    if (!chosen && ext != 0) {
        chosen = FirstStream(run, [&](u32 s) { return SubpictureExtension(s) == ext; });
        if (chosen) set_sprm(kSprmSubpLang, SubpictureLanguage(*chosen));
    }
    if (!chosen)
        chosen = FirstStream(n, [](u32 s) {
            // The last resort takes only a stream without a language code or with the language
            // type bit set; the preference registers stay as they were.
            return SubpictureEnabled(s) &&
                   (SubpictureLanguage(s) == 0 || (vtsi_mat.vts_subp_attr[s].attr & kSubpLanguageTypeBit));
        });
    // 62 is 0x3E and has bit 6 clear, so storing it also switches the display off.
    const u32 value = chosen ? *chosen | kSubpictureDisplayOn : kSubpictureNone;
    set_sprm(kSprmSubpicture, value);
    return value;
}

// Unlike get_available_spst_62, this returns the bare stream number and does not write SPRM 2; the
// caller adds the display bit and stores it.
u32 get_available_spst_63(u32 audio) {
    // 15 (no audio) and any number the title set has no stream for.
    if (audio >= VtsAudioCount()) return kSubpictureNone;
    const u32 n = VtsSubpictureCount();
    const u16 lang = AudioLanguage(audio);
    const u32 run = LeadingRun(n, SubpictureEnabled);
    // A stream marked as forced captions in the audio's language comes first, then any in that
    // language, then the first one offered.
    std::optional<u32> chosen = FirstStream(run, [&](u32 s) {
        return SubpictureLanguage(s) == lang && SubpictureExtension(s) == kForcedCaptionExtension;
    });
    if (!chosen) chosen = FirstStream(run, [&](u32 s) { return SubpictureLanguage(s) == lang; });
    if (!chosen) chosen = FirstStream(n, SubpictureEnabled);
    return chosen.value_or(kSubpictureNone);
}
