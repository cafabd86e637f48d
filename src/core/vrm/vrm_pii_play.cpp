// What plays now, from the navigator's current play information. Every
// output is cleared before the play information is read, so a failed read
// (answered 1) never leaves the caller a stale or half-written answer.
#include <cstring>

#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/smm/vrm_smm_streams.h"
#include "core/vrm/vrm_pii.h"
#include "core/vrm/vrm_sru.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "util/log.h"

namespace {

// Most queries follow one path: refuse null outputs, clear them, let Current check the state and
// fill a local tagVRM_PLAY_INFO, then copy or derive the answer from that copy. Answer wraps this
// path for queries that return a single word. The audio stream query goes further and builds its
// records in StillCount or MovieCount, by the kind of cell. Both rely on the caller having zeroed
// the records first.
constexpr u32 kOk = 0;
constexpr u32 kFailed = 1;
constexpr u32 kBadParam = 3;
constexpr u32 kWrongState = 4;
constexpr u32 kStillAdditionalAudio = 2;
constexpr u32 kStillBothAudio = 3;

bool Idle() {
    const u32 s = VRM_SMM_GetState(VRM_SMM_VAR_MAIN);
    return s == VRM_SMM_STATE_INIT || s == VRM_SMM_STATE_STOP;
}

// 4 while nothing plays, 1 when the play information cannot be read.
u32 Current(tagVRM_PLAY_INFO& info) {
    // The state is tested first, so in INIT and STOP the play information is not read at all and
    // the answer is 4 rather than 1.
    if (Idle()) return kWrongState;
    return VRM_SMM_GetCurPlayInfo(&info) == VRM_OK ? kOk : kFailed;
}

void ToHmsf(u64 time, IFO_HMSF& out) {
    u8 t[4];
    smmTimeToHmsf(time, t);
    out = {t[0], t[1], t[2], t[3]};
}

// One of the play information's words, for the single-answer queries.
template <class Field>
u32 Answer(u32* out, Field field) {
    // The field callback runs only after a successful read; on 1 or 4 the output keeps the 0
    // stored above.
    if (out == nullptr) return kBadParam;
    *out = 0;
    tagVRM_PLAY_INFO info{};
    const u32 r = Current(info);
    if (r == kOk) *out = field(info);
    return r;
}

const u8* MovieSti(u8 sti) {
    // STI numbers count from 1, so 1 gives element 0; 0 or a number past the table gives null.
    return sti == 0 || sti > IFO_MAX_STI ? nullptr : gsIfoHandle.asMVobSti[sti - 1];
}

// The count follows from the audio type alone, not from whether the attributes could be fetched. A
// still's own audio uses the video STI and additional audio uses the audio STI. When additional
// audio is the only stream it takes record 0, and with both it takes record 1.
u8 StillCount(const tagVRM_PLAY_INFO& info, VRM_AUDIO_RECORDS rec) {
    constexpr u32 kStill = 1;
    switch (info.ulStillAudioType) {
        case 1:
            (void)VRM_SRU_GetAudioAttributes(kStill, 0, info.ucVideoSti, rec[0]);
            return 1;
        case kStillAdditionalAudio:
            (void)VRM_SRU_GetAudioAttributes(kStill, 1, info.ucAudioSti, rec[0]);
            return 1;
        case kStillBothAudio: {
            (void)VRM_SRU_GetAudioAttributes(kStill, 0, info.ucVideoSti, rec[0]);
            u8 audioSti = info.ucAudioSti;
            // With no audio STI in the play information, the number is looked up in the current
            // cell of the playlist or, when ucPlaylist is 0, of the program.
            if (audioSti == 0) {
                const bool playlist = info.ucPlaylist != 0;
                IFO_CELL_STI cell{};
                if (VRM_IFO_GetCellStiInfo(playlist ? 1u : 0u, playlist ? info.ucPlaylist : info.ucProgram,
                                           info.usCell, &cell) != IFO_OK) {
                    AppLog("VRM_PII_GetAudioStreamInformationVRM_IFO_GetCellStiInfo() API Failed ");
                    // Two streams are still reported; the second record stays all zero from the
                    // caller's memset.
                    return 2;
                }
                audioSti = cell.ucSAaStiNo;
            }
            (void)VRM_SRU_GetAudioAttributes(kStill, 1, audioSti, rec[1]);
            return 2;
        }
        default:
            return 0;
    }
}

u8 MovieCount(const tagVRM_PLAY_INFO& info, VRM_AUDIO_RECORDS rec) {
    const u8* e = MovieSti(info.ucVideoSti);
    if (e == nullptr) return 0;
    u8 n = e[2];
    // Bits 11 and 12 of the VOB type decide whether a second stream counts. For usMVobType 0x1000
    // they give 2, so one stream is reported; for 0x0800 they give 1, so two are. This also caps n
    // at 2, the number of records there is room for.
    if (n >= 2) n = ((info.usMVobType >> 11) & 3u) == 2 ? 1 : 2;
    for (u8 i = 0; i < n; ++i) (void)VRM_SRU_GetAudioAttributes(0, i, info.ucVideoSti, rec[i]);
    // A stream marked dual mono is what the decoder reports it to be.
    const u32 a = info.ulAudioA;
    // Testing a < n first keeps rec[a] in range. As n is at most 2, a is 0 or 1, which selects
    // byte 4 or byte 8 of the STI entry.
    if (a < n && (e[a == 0 ? 4 : 8] & 3u) == 1) {
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attr{};
        // If the decoder cannot answer, the channel value fetched in the loop stays.
        if (PEiStreamCtrlGetAudioAttributes(gsVrmHandle.pvPe, 0, &attr) == 0) rec[a][1] = attr.channels;
    }
    return n;
}

}  // namespace

u32 VRM_PII_GetState(void) { return VRM_SMM_GetState(VRM_SMM_VAR_MAIN); }

i32 VRM_PII_GetPlayRate(void) { return Idle() ? 0 : smmSignedRate(); }

u32 VRM_PII_GetCurrentPlaybackInformation(tagVRM_PLAYBACK_INFO* out) {
    if (out == nullptr) return kBadParam;
    *out = {};
    // Current cannot be used here, since it would answer 4 in STOP too.
    if (VRM_SMM_GetState(VRM_SMM_VAR_MAIN) == VRM_SMM_STATE_INIT) return kWrongState;
    tagVRM_PLAY_INFO info{};
    if (VRM_SMM_GetCurPlayInfo(&info) != VRM_OK) return kFailed;
    // A playlist number of 0 means a program is playing; only then does the scope choose between
    // one program and all.
    if (info.ucPlaylist == 0) {
        out->ulMode = info.ulScope == 1 ? VRM_PII_MODE_ONE_PG : VRM_PII_MODE_ALL_PG;
        out->ucNumber = info.ucProgram;
    } else {
        out->ulMode = VRM_PII_MODE_PL;
        out->ucNumber = info.ucPlaylist;
    }
    out->usEp = info.usEp;
    out->ulCellKind = info.ulCellKind;
    ToHmsf(info.ullTime, out->sTime);
    out->ulAudioA = info.ulAudioA;
    out->ulAspect = info.ulAspect;
    return kOk;
}

u32 VRM_PII_GetCurrentPlaybackTime(IFO_HMSF* out) {
    if (out == nullptr) return kBadParam;
    *out = {};
    tagVRM_PLAY_INFO info{};
    const u32 r = Current(info);
    if (r == kOk) ToHmsf(info.ullTime, *out);
    return r;
}

u32 VRM_PII_IsStill(u32* out) {
    return Answer(out, [](const tagVRM_PLAY_INFO& i) { return i.ulCellKind; });
}
u32 VRM_PII_IsSubpictureStreamPresent(u32* out) {
    // The word is passed on as it stands, not reduced to 0 or 1.
    return Answer(out, [](const tagVRM_PLAY_INFO& i) { return i.ulSubpicStreams; });
}
u32 VRM_PII_GetCurrentAspectRatio(u32* out) {
    return Answer(out, [](const tagVRM_PLAY_INFO& i) { return i.ulAspect; });
}

// For a still with additional audio only, the stream is given as 0, which matches the record
// StillCount fills for it.
u32 VRM_PII_GetCurrentAudioStreamInfo(u32* stream, u32* mode) {
    if (stream == nullptr || mode == nullptr) return kBadParam;
    *stream = *mode = 0;
    tagVRM_PLAY_INFO info{};
    const u32 r = Current(info);
    if (r != kOk) return r;
    *stream = info.ulStillAudioType == kStillAdditionalAudio ? 0u : info.ulAudioA;
    *mode = info.ulAudioB;
    return kOk;
}

u32 VRM_PII_GetVideoStreamInformation(u32 out[4]) {
    if (out == nullptr) return kBadParam;
    // The array parameter is really a pointer, so sizeof(out) would give the pointer's size; the
    // length is spelled out instead.
    std::memset(out, 0, 4 * sizeof(u32));
    tagVRM_PLAY_INFO info{};
    const u32 r = Current(info);
    if (r != kOk) return r;
    return VRM_SRU_GetVideoAttributes(info.ulCellKind, info.ucVideoSti, out);
}

u32 VRM_PII_GetAudioStreamInformation(u8* count, VRM_AUDIO_RECORDS records) {
    if (count == nullptr || records == nullptr) return kBadParam;
    *count = 0;
    std::memset(records, 0, sizeof(VRM_AUDIO_RECORDS));
    tagVRM_PLAY_INFO info{};
    const u32 r = Current(info);
    if (r != kOk) return r;
    *count = info.ulCellKind == VRM_SMM_VOB_STILL ? StillCount(info, records) : MovieCount(info, records);
    return kOk;
}
