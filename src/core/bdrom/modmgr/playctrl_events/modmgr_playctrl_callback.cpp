// ModMgrPlayctrlCallback: playback control's events, on playback control's
// own threads, turned into what the running title needs: HDMV module
// requests in an HDMV title, BD-J system events in a BD-J title, status
// events for the host, and the full stop after a decoder failure, posted to
// "ModMgrTask". It reads the title state and never changes it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/modmgr/playctrl_events/modmgr_playctrl_events.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kEventCount = 40;
constexpr u32 kMainVideoWindow = 1;

// What a row does beyond its BD-J system event.
enum class Row : u8 {
    Ignored,
    PlaylistEnd,  // HDMV module in an HDMV title, BD-J event in a BD-J title
    NavTimer,
    Buttons,
    TitleKind,
    DecoderEnd,
    OutputMode,  // status event in every title, then the BD-J event
    BDJ,         // the BD-J event only
};

// The BD-J system event's parameters.
enum class Param : u8 { Zero, One, Word0, Word1, SoundGain, SoundPan, VideoSize };

enum : u8 {
    kHidePlane = 0x1,     // hide the main video plane first
    kStopStream = 0x2,    // stop stream control first
    kNoEnableTest = 0x4,  // sent whether BD-J is enabled or not
    kNot256MB = 0x8,      // no BD-J event in 256 MB memory mode
};

struct Entry {
    Row row;
    BDJ_SystemEventType type;
    Param param;
    u8 flags;
};

constexpr Entry kNone{Row::Ignored, BDJ_SE_DISC_EJECTED, Param::Zero, 0};

constexpr Entry kTable[kEventCount] = {
    /* 0 */ {Row::PlaylistEnd, BDJ_SE_PLAYLIST_END, Param::Zero, kHidePlane | kStopStream},
    /* 1 */ {Row::BDJ, BDJ_SE_PLAYBACK_STOPPED, Param::Zero, kHidePlane | kStopStream},
    /* 2 */ {Row::Buttons, BDJ_SE_DISC_EJECTED, Param::Zero, 0},
    /* 3 */ {Row::NavTimer, BDJ_SE_DISC_EJECTED, Param::Zero, 0},
    /* 4 */ {Row::PlaylistEnd, BDJ_SE_PLAYLIST_END, Param::Zero, kHidePlane | kStopStream},
    /* 5 */ {Row::BDJ, BDJ_SE_PRESENTATION_START, Param::Word0, 0},
    /* 6 */ {Row::BDJ, BDJ_SE_TIME, Param::Word0, 0},
    /* 7 */ {Row::BDJ, BDJ_SE_JUMP, Param::Word0, 0},
    /* 8 */ {Row::BDJ, BDJ_SE_ANGLE, Param::Word0, 0},
    /* 9 */ {Row::BDJ, BDJ_SE_MARK, Param::Word0, 0},
    /* 10 */ {Row::BDJ, BDJ_SE_PLAY_ITEM, Param::Word0, 0},
    /* 11 */ {Row::BDJ, BDJ_SE_UOP_MASK, Param::Word0, 0},
    /* 12 */ {Row::BDJ, BDJ_SE_PG_TEXTST_STREAM, Param::Word0, 0},
    /* 13 */ {Row::BDJ, BDJ_SE_AUDIO_STREAM, Param::Word0, 0},
    /* 14 */ {Row::BDJ, BDJ_SE_SECONDARY_AUDIO, Param::Word0, 0},
    /* 15 */ {Row::BDJ, BDJ_SE_SECONDARY_VIDEO, Param::Word0, 0},
    /* 16 */ {Row::TitleKind, BDJ_SE_DISC_EJECTED, Param::Zero, 0},
    /* 17 */ {Row::BDJ, BDJ_SE_PLAYCTRL_EVENT_17, Param::Word0, 0},
    /* 18 */ {Row::BDJ, BDJ_SE_SOUND_GAIN, Param::SoundGain, 0},
    /* 19 */ {Row::BDJ, BDJ_SE_SOUND_PAN, Param::SoundPan, 0},
    /* 20 */ {Row::BDJ, BDJ_SE_SOUND_START, Param::Word1, 0},
    /* 21 */ {Row::BDJ, BDJ_SE_SOUND_END, Param::Word1, 0},
    /* 22 */ {Row::BDJ, BDJ_SE_VIDEO_SIZE, Param::VideoSize, 0},
    /* 23 */ kNone,
    /* 24 */ {Row::BDJ, BDJ_SE_PIP_AVAILABLE, Param::Zero, 0},
    /* 25 */ {Row::BDJ, BDJ_SE_PIP_UNAVAILABLE, Param::Zero, 0},
    /* 26 */ {Row::BDJ, BDJ_SE_PLAY_RATE, Param::Word0, 0},
    /* 27 */ {Row::BDJ, BDJ_SE_SUBTITLE_DISPLAY, Param::One, 0},
    /* 28 */ {Row::BDJ, BDJ_SE_SUBTITLE_DISPLAY, Param::Zero, 0},
    /* 29 */ {Row::BDJ, BDJ_SE_SUBTITLES_AVAILABLE, Param::One, 0},
    /* 30 */ {Row::BDJ, BDJ_SE_SUBTITLES_AVAILABLE, Param::Zero, 0},
    /* 31 */ {Row::BDJ, BDJ_SE_CLIP_UNAVAILABLE, Param::Word0, kStopStream},
    /* 32 */ {Row::BDJ, BDJ_SE_NON_SEAMLESS_ITEM, Param::Zero, 0},
    /* 33 */ {Row::DecoderEnd, BDJ_SE_DISC_EJECTED, Param::Zero, 0},
    /* 34 */ {Row::BDJ, BDJ_SE_SUBTITLE_3D_MODE, Param::Word0, kNoEnableTest | kNot256MB},
    /* 35 */ {Row::BDJ, BDJ_SE_METADATA_OFFSET_ID, Param::Word0, kNoEnableTest | kNot256MB},
    /* 36 */ {Row::OutputMode, BDJ_SE_OUTPUT_MODE, Param::Word0, kNoEnableTest | kNot256MB},
    /* 37 */ kNone,
    /* 38 */ {Row::BDJ, BDJ_SE_PLAYLIST_START, Param::Word0, 0},
    /* 39 */ {Row::BDJ, BDJ_SE_PIP_PG_TEXTST_STREAM, Param::Word0, 0},
};

// The data word `i`, or 0 for an event that came without data.
u32 Word(const void* data, u32 i) {
    if (!data) return 0;
    u32 word = 0;
    std::memcpy(&word, static_cast<const u8*>(data) + i * sizeof(u32), sizeof word);
    return word;
}

float FloatWord(const void* data, u32 i) {
    const u32 word = Word(data, i);
    float value = 0;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The integer part of value × 100 as the BD-J module's 16-bit field takes
// it: a negative pan wraps within its field instead of being undefined or
// spilling into the other field; NaN reads 0, values beyond the field
// saturate.
u32 Hundredths(float value) {
    if (std::isnan(value)) return 0;
    const double scaled = std::clamp(static_cast<double>(value) * 100.0, -32768.0, 65535.0);
    return static_cast<u32>(static_cast<i32>(scaled)) & 0xFFFFu;
}

struct VideoSize {
    u32 width, height;
};

VideoSize SizeOfFormat(u32 format) {
    switch (format) {
        case 0:
        case 3:
            return {720, 480};
        case 2:
        case 6:
            return {720, 576};
        case 9:
        case 10:
        case 11:
        case 12:
            return {1280, 720};
        default:
            return {1920, 1080};
    }
}

void Parameters(Param param, const void* data, u32* parameter, u32* parameter2) {
    *parameter2 = 0;
    switch (param) {
        case Param::Zero:
            *parameter = 0;
            break;
        case Param::One:
            *parameter = 1;
            break;
        case Param::Word0:
            *parameter = Word(data, 0);
            break;
        case Param::Word1:
            *parameter = Word(data, 1);
            break;
        case Param::SoundGain:
            *parameter = (Word(data, 0) * 100) << 16 | Hundredths(FloatWord(data, 1));
            break;
        case Param::SoundPan:
            *parameter = Hundredths(FloatWord(data, 0)) << 16 | Hundredths(FloatWord(data, 1));
            break;
        case Param::VideoSize: {
            const VideoSize size = SizeOfFormat(Word(data, 0));
            *parameter = size.width;
            *parameter2 = size.height;
            break;
        }
    }
}

void StopStreamControl(void* pe) {
    if (PEiStreamCtrlStop(pe, 0) != 0) AppLog("ModMgrPlayctrlCallback: Failed to stop the PE");
}

// A row's part in a BD-J title: the stream-control steps, then the BD-J
// system event.
void ForBDJTitle(const tagMODMGR_HANDLE& h, u32 titleType, const Entry& entry, const void* data) {
    if (!modmgr::IsBDJTitle(titleType)) return;
    if (entry.flags & kHidePlane) (void)PEiConfigureSetVideoPlaneVisible(h.peHandle, kMainVideoWindow, 0);
    if (entry.flags & kStopStream) StopStreamControl(h.peHandle);
    if (!(entry.flags & kNoEnableTest) && !h.bdjEnabled) return;
    if ((entry.flags & kNot256MB) && modmgr::InMemoryMode256MB()) return;
    u32 parameter = 0, parameter2 = 0;
    Parameters(entry.param, data, &parameter, &parameter2);
    (void)BDJ_SystemEvent(modmgr::Read(bdj_handle), entry.type, parameter, parameter2);
}

void PlaylistEnd(const tagMODMGR_HANDLE& h, u32 titleType, const Entry& entry, const void* data) {
    if (modmgr::IsHdmvTitle(titleType)) {
        if (HdmvModPlaybackComplete() != 0) AppLog("ModMgrPlayctrlCallback: HdmvModPlaybackComplete FAILED!");
    } else if (modmgr::IsBDJTitle(titleType)) {
        ForBDJTitle(h, titleType, entry, data);
    } else {
        AppLog("ModMgrPlayctrlCallback: Playlist Complete: no title active!");
    }
}

void NavTimer(u32 titleType) {
    if (modmgr::IsHdmvTitle(titleType)) {
        if (HdmvModNavTimerExpire() != 0) AppLog("ModMgrPlayctrlCallback: HdmvModNavTimerExpire FAILED!");
    } else if (!modmgr::IsBDJTitle(titleType)) {
        AppLog("ModMgrPlayctrlCallback: NVTimerExpire: no title active!");
    }
}

// The full stop changes the title state, which only "ModMgrTask" does; the
// host hears of the failure either way.
void DecoderEnd(const tagMODMGR_HANDLE& h) {
    tagMODMGR_MSG msg{};
    msg.type = MODMGR_MSGTYPE_USER;
    msg.code = MODMGR_STOP;
    msg.param = 2;  // full stop
    if (OS_MsgQSend(h.queue, &msg, sizeof msg, OS_NO_WAIT, OS_MSG_PRI_NORMAL) != 0)
        AppLog("ModMgrPlayctrlCallback: Failure sending message!");
    UsrSendStatusEvent(USR_EVENT_DECODE_FAILED, 0);
}

}  // namespace

extern "C" void ModMgrPlayctrlCallback(void*, u32 event, void* data) {
    const tagMODMGR_HANDLE* h = modmgr::Read(hModMgr);
    if (!h) return;
    if (event >= kEventCount) {
        AppLog("ModMgrPlayctrlCallback: unsupported playback control event!");
        return;
    }
    const Entry& entry = kTable[event];
    const u32 titleType = modmgr::Read(h->titleType);
    switch (entry.row) {
        case Row::Ignored:
            break;
        case Row::PlaylistEnd:
            PlaylistEnd(*h, titleType, entry, data);
            break;
        case Row::NavTimer:
            NavTimer(titleType);
            break;
        case Row::Buttons:
            modmgr::ButtonCommands(titleType, static_cast<tagPE_EVENT_IG_BUTTON_ACTIVATED*>(data));
            break;
        case Row::TitleKind:
            modmgr::SendTitleKind(titleType, static_cast<const u8*>(data));
            break;
        case Row::DecoderEnd:
            DecoderEnd(*h);
            break;
        case Row::OutputMode:
            UsrSendStatusEvent(Word(data, 0) == 1 ? USR_EVENT_STEREO_OUTPUT : USR_EVENT_FLAT_OUTPUT, 0);
            ForBDJTitle(*h, titleType, entry, data);
            break;
        case Row::BDJ:
            ForBDJTitle(*h, titleType, entry, data);
            break;
    }
}
