// The module manager's stream queries: the language code of a PG/text
// subtitle or audio stream, and the attributes of an audio or video stream
// in the host's codes.
#include "core/bdrom/modmgr/queries/modmgr_attributes.h"
#include "core/bdrom/modmgr/queries/modmgr_queries_internal.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "util/log.h"

namespace {

constexpr u8 kCodingPG = 0x90;

using AttributesGetter = int (*)(u32 index, tagSTREAM_ATTRIBUTES_db* out);

// The record of stream `index`, zero beyond the entries; false with
// "<fn>: FAILED!" when playback control cannot read it.
bool StreamAttributes(const char* fn, AttributesGetter get, u32 index, tagSTREAM_ATTRIBUTES_db* out) {
    *out = tagSTREAM_ATTRIBUTES_db{};
    if (get(index & 0xFFFF, out) == 0) return true;
    AppLog("%s: FAILED!", fn);
    return false;
}

u32 AudioLanguage(const char* fn, AttributesGetter get, u32 index) {
    if (!modmgr::Created(fn)) return 0;
    tagSTREAM_ATTRIBUTES_db a;
    return StreamAttributes(fn, get, index, &a) ? modmgr::PackedLanguage(a, 3) : 0;
}

using StreamCount = u32 (*)();
// The one primary video stream.
u32 OneStream() { return 1; }

// The steps every attribute query shares; `count` gives the number of
// streams of the kind, `map` converts into the caller's record.
template <class Out, class Map>
i32 Attributes(const char* fn, u32 index, Out* out, StreamCount count, AttributesGetter get, Map map) {
    if (!out) {
        AppLog("%s: Null pointer", fn);
        return -2;
    }
    if (index >= count()) {
        AppLog("%s: Invalid stream number", fn);
        return -1;
    }
    tagSTREAM_ATTRIBUTES_db a{};
    if (get(index, &a) != 0) {
        AppLog("%s: Failed to get attributes!", fn);
        return -1;
    }
    map(&a, out);
    return 0;
}

}  // namespace

extern "C" {

u32 ModMgrGetPGTextSTLanguageCode(u32 index) {
    static constexpr const char* fn = "ModMgrGetPGTextSTLanguageCode";
    if (!modmgr::Created(fn)) return 0;
    tagSTREAM_ATTRIBUTES_db a;
    if (!StreamAttributes(fn, PlayCtrlGetPGTextSTAttributes, index, &a)) return 0;
    // A text subtitle stream has its character code before the language.
    return modmgr::PackedLanguage(a, a.stream_coding_type == kCodingPG ? 1 : 2);
}

u32 ModMgrGetPrimaryAudioLanguageCode(u32 index) {
    return AudioLanguage("ModMgrGetPrimaryAudioLanguageCode", PlayCtrlGetPrimaryAudioAttributes, index);
}

u32 ModMgrGetSecondaryAudioLanguageCode(u32 index) {
    return AudioLanguage("ModMgrGetSecondaryAudioLanguageCode", PlayCtrlGetSecondaryAudioAttributes, index);
}

i32 ModMgrGetPrimaryAudioAttributes(u32 index, tagZEBU_AUDIO_ATTR* out) {
    return Attributes("ModMgrGetPrimaryAudioAttributes", index, out, PlayCtrlGetNumberOfAudio,
                      PlayCtrlGetPrimaryAudioAttributes, ModMgrMapAudioAttributes);
}

i32 ModMgrGetSecondaryAudioAttributes(u32 index, tagZEBU_AUDIO_ATTR* out) {
    return Attributes("ModMgrGetSecondaryAudioAttributes", index, out, PlayCtrlGetNumberOfSecondaryAudio,
                      PlayCtrlGetSecondaryAudioAttributes, ModMgrMapAudioAttributes);
}

i32 ModMgrGetPrimaryVideoAttributes(u32 index, tagZEBU_VIDEO_ATTR* out) {
    return Attributes("ModMgrGetPrimaryVideoAttributes", index, out, OneStream,
                      PlayCtrlGetPrimaryVideoAttributes, ModMgrMapVideoAttributes);
}

i32 ModMgrGetSecondaryVideoAttributes(u32 index, tagZEBU_VIDEO_ATTR* out) {
    return Attributes("ModMgrGetSecondaryVideoAttributes", index, out, PlayCtrlGetNumberOfSecondaryVideo,
                      PlayCtrlGetSecondaryVideoAttributes, ModMgrMapVideoAttributes);
}
}
