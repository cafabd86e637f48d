// The sub-picture stream: the user's choices, stepping through the streams
// and what the host's queries read of it.
#include "core/dvd/app/dvd_app_streams.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/streams/dvd_stream_internal.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/task/nav_task.h"
#include "util/log.h"

namespace {

constexpr u32 kSprmAudio = 1;
constexpr u32 kSprmSubpicture = 2;
// This mode value makes spu_on_set_lang read its first argument as a language; with any other
// mode, the mode itself is the host's stream number.
constexpr u32 kByLanguage = 100;
constexpr u16 kNoLanguage = 0xFFFF;
constexpr u32 kMenuSubpCountMask = 0x3F;
constexpr u32 kNoSubpictureState = 2;

// Drops the display bit but can still return 62 or 63, so callers check the range before indexing
// a table.
u32 CurrentStream() { return get_sprm(kSprmSubpicture) & kSubpictureStreamBits; }

// The range test comes first because the other two look the stream up by its number.
bool Steppable(u32 stream) {
    return stream < VtsSubpictureCount() && SubpictureEnabled(stream) &&
           SubpictureLanguage(stream) != kNoLanguage;
}

// The next steppable stream after `current`, wrapping to 0; none after one
// full turn (a PGC that offers none would otherwise be searched for ever).
std::optional<u32> NextSteppable(u32 current, u32 count) {
    // A current value outside the title set, such as 62, starts the search at 0. With 3 streams
    // and current 2 the order is 0, 1, 2, so the current stream comes last and is returned if it
    // is the only one.
    const u32 from = current < count ? current + 1 : 0;
    for (u32 step = 0; step < count; ++step) {
        const u32 stream = (from + step) % count;
        if (Steppable(stream)) return stream;
    }
    return std::nullopt;
}

}  // namespace

void DecodeSubpictureStream(u32 stream, u32 old) {
    if (stream != old) stop_spu_decode();
    // The decoder number has five bits, so the decode flag cannot collide with it: number 3 is
    // sent as 0x23.
    spu_set_id(SubpictureDecoderNumber(stream) | kSubpictureDecode);
}

// Flips only bit 6 of SPRM 2, so the stream number survives being switched off: 0x43 becomes 0x03
// and then 0x43 again.
void spu_on_off() {
    if (VtsSubpictureCount() == 0) {
        uop_prohibited_msg(0);
        return;
    }
    set_sprm(kSprmSubpicture, get_sprm(kSprmSubpicture) ^ kSubpictureDisplayOn);
    // The user's switch is a choice of the sub-picture: without the mark the
    // next VOB start derives SPRM 2 from the preference again, and a "none"
    // preference would switch the sub-picture off unasked.
    dvd_system_params.subpicture_selected = 1;
}

// Finds the stream by language or by the host's number. A refusal returns before SPRM 2, the
// selection mark or the decoder is touched.
bool spu_on_set_lang(u32 language_index, u32 mode) {
    const u32 old = CurrentStream();
    const u32 count = VtsSubpictureCount();
    u32 stream = kNoStream;
    if (mode == kByLanguage) {
        // Refused here because the index is used on lang_string below.
        if (language_index == 0 || language_index >= kLangNone) {
            uop_prohibited_msg(0);
            return false;
        }
        // The two letters are packed as in the stream attributes, first letter high: "pt" gives
        // 0x7074. kLangRaw gives 0 and so finds a stream without a language code.
        const u16 code =
            language_index == kLangRaw
                ? 0
                : static_cast<u16>(lang_string[language_index][0] << 8 | lang_string[language_index][1]);
        const auto found =
            FirstStream(count, [&](u32 s) { return SubpictureEnabled(s) && SubpictureLanguage(s) == code; });
        if (found) stream = *found;
    } else {
        stream = StreamOfOrdinal(mode, count, SubpictureEnabled, count);
        // The lookup can hand back a number the PGC does not offer, so the stream is tested again.
        if (stream != kNoStream && !SubpictureEnabled(stream)) stream = kNoStream;
    }
    if (stream == kNoStream) {
        uop_prohibited_msg(0);
        return false;
    }
    set_sprm(kSprmSubpicture, stream | kSubpictureDisplayOn);
    dvd_system_params.subpicture_selected = 1;
    DecodeSubpictureStream(stream, old);
    return true;
}

// Steps to the next stream, or searches by preference when the current value is 62 or 63, then
// turns the display on and starts decoding.
u32 update_spu_stream(u32 current) {
    // Outside the title domain nothing changes, so the menu cases of spu_stream_change only get
    // the display state from here.
    if (pgc_domain.load() != DOMAIN_TITLE) return spu_is_disp_off();
    const u32 count = VtsSubpictureCount();
    if (count == 0) {
        uop_prohibited_msg(0);
        return spu_is_disp_off();
    }
    // Without stream 1 there is nothing to change to, the same condition as in
    // audio_stream_change.
    if (!SubpictureEnabled(1)) return spu_is_disp_off();
    const u32 old = CurrentStream();
    u32 chosen = 0;
    if (current == kSubpictureNone) {
        chosen = get_available_spst_62();
    } else if (current == kSubpictureForcedCaption) {
        chosen = get_available_spst_63(get_sprm(kSprmAudio));
    } else {
        const auto next = NextSteppable(current, count);
        if (!next) {
            AppLog("update_spu_stream: no sub-picture stream to change to, %u kept", current);
            return spu_is_disp_off();
        }
        chosen = *next | kSubpictureDisplayOn;
        set_sprm(kSprmSubpicture, chosen);
    }
    // Removing bit 6 leaves 62 and 63 recognisable, while 0x43 becomes stream 3.
    u32 stream = chosen & ~kSubpictureDisplayOn;
    // The search found nothing, so stream 0 is selected and displayed instead.
    if (stream == kSubpictureNone || stream == kSubpictureForcedCaption) {
        stream = 0;
        set_sprm(kSprmSubpicture, kSubpictureDisplayOn);
    } else if (Steppable(stream)) {
        // The forced-caption search does not store its result, so this is where it reaches SPRM 2;
        // for the other two paths it repeats the value already there.
        set_sprm(kSprmSubpicture, stream | kSubpictureDisplayOn);
    }
    DecodeSubpictureStream(stream, old);
    return spu_is_disp_off();
}

// In a menu, the low six bits of the second count byte tell whether there is a sub-picture at all;
// without one the request is refused.
void spu_stream_change() {
    switch (pgc_domain.load()) {
        case DOMAIN_VMG_MENU:
            if (vmgi_mat.vmgm_subp_count[1] & kMenuSubpCountMask)
                (void)update_spu_stream(CurrentStream());
            else
                uop_prohibited_msg(0);
            return;
        case DOMAIN_VTS_MENU:
            if (vtsi_mat.vtsm_subp_count[1] & kMenuSubpCountMask)
                (void)update_spu_stream(CurrentStream());
            else
                uop_prohibited_msg(0);
            return;
        case DOMAIN_TITLE:
            (void)update_spu_stream(CurrentStream());
            return;
        default:
            uop_prohibited_msg(0);
            return;
    }
}

// Brings the decoder back in line with SPRM 2 after the stream or which_sp has changed. Only the
// low five bits are compared, so differing flags alone do not restart anything.
void check_spu_changed() {
    const u32 stream = CurrentStream();
    if (stream >= VtsSubpictureCount()) return;
    const u8 id = SubpictureDecoderNumber(stream);
    if ((id & 0x1F) != (spu_get_id() & 0x1F)) spu_set_id(id | kSubpictureDecode);
}

u32 get_current_subtitle_stream() {
    const u32 stream = CurrentStream();
    if (stream >= VtsSubpictureCount()) return 0;
    // The range ends at stream + 1 so that the current stream is itself counted; 0 is left to mean
    // no stream.
    return EnabledCount(stream + 1, SubpictureEnabled);
}

// Answers 2 when the title set has no sub-picture or SPRM 2 names a stream beyond the table,
// otherwise 1 or 0 from the display bit.
u32 get_spu_on_off_state() {
    if (VtsSubpictureCount() == 0 || CurrentStream() >= kMaxVtsSubpictures) return kNoSubpictureState;
    return get_sprm(kSprmSubpicture) & kSubpictureDisplayOn ? 1 : 0;
}
