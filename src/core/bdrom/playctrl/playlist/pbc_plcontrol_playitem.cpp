// Play-item start: the streams of the item chosen and written to the stream
// registers, the presentation engine prefilled, the out-of-mux sub paths
// started, and the item (with its dependent view in stereoscopic play)
// handed to the reader with a fresh context of the main ring.
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/playlist/pbc_clip_name.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "usrapi/usrapi.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"
#include "core/bdrom/playctrl/playlist/pbc_stream_entries.h"
#include "core/bdrom/playctrl/playlist/pbc_stream_ring.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "dr/dr_base/dr.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcPLCtrlPlayPlayitem";
// A caller passes this as `connection` to ask for the item's own connection_condition; other
// values go to the context and the reader unchanged.
constexpr u32 kOwnConnection = 9;
constexpr u32 kIgCommandReuse = 17;

// The reload requests of stream changes made while stopped are consumed by
// the next start, whichever way it ends (but an IG command that failed).
class ReloadRequestsConsumed {
public:
    // Declared first in the start, so that each early return clears the requests too, including
    // the one for a play item that cannot be read.
    explicit ReloadRequestsConsumed(tagPBC_HANDLE* handle) : handle_{handle} {}
    ~ReloadRequestsConsumed() {
        if (keep_) return;
        handle_->igReloadPending = 0;
        handle_->textSubtitleReloadPending = 0;
    }
    // Keeps both requests, not just the IG one: when the IG command fails, the text subtitles of
    // this start have not been handled yet.
    void keep() { keep_ = true; }
    ReloadRequestsConsumed(const ReloadRequestsConsumed&) = delete;
    ReloadRequestsConsumed& operator=(const ReloadRequestsConsumed&) = delete;

private:
    tagPBC_HANDLE* handle_;
    bool keep_ = false;
};

// Serves twice in a start: for the streams just chosen and for the register fields they replaced,
// so the two can be compared member by member.
struct Streams {
    u32 audio = 0, subtitle = 0, ig = 0, secondaryVideo = 0, pipSubtitle = 0, secondaryAudio = 0;
};

// Answers false so that a caller can log and leave in one statement.
bool Failed(const char* line) {
    AppLog("PbcPLCtrlPlayPlayitem: %s", line);
    return false;
}

// Each kind chosen from the register's present value; false (logged) when a
// register cannot be read or a selection fails.
bool SelectStreams(const tagSTN_TABLE_db& stn, Streams* s) {
    // The order matters: the secondary video must be chosen before the picture-in-picture subtitle
    // and the secondary audio, because both selections take it as an input. The secondary audio
    // also depends on the primary audio chosen first.
    u32 psr = 0;
    if (PbcRegGetPSR(1, &psr) != 0) return Failed("Failed to get AudioStn!");
    if (PbcStnSelectAudio(psr & 0xFF, &stn, &s->audio) != 0) return Failed("Failed to SelectAudio!");
    u32 psr2 = 0;
    // Register 2 holds two stream numbers, the main subtitle in bits 0 to 11 and the
    // picture-in-picture one in bits 16 to 27. A value of 0x00050003 gives 3 for the selection
    // here and 5 for the one after the secondary video.
    if (PbcRegGetPSR(2, &psr2) != 0) return Failed("Failed to get PG/TextST stream number!");
    if (PbcStnSelectPGandST(psr2 & 0xFFF, &stn, &s->subtitle, 0, 0) != 0)
        return Failed("Failed to Select PG/TextST!");
    if (PbcRegGetPSR(0, &psr) != 0) return Failed("Failed to get IG Stn!");
    if (PbcStnSelectIG(psr & 0xFF, &stn, &s->ig) != 0) return Failed("Failed to Select IG!");
    // Register 14 holds the secondary video in bits 8 to 15 and the secondary audio in bits 0 to
    // 7: 0x0201 means video 2 and audio 1.
    if (PbcRegGetPSR(14, &psr) != 0) return Failed("Failed to get Secondary Video Stn!");
    if (PbcStnSelectSecondaryVideo((psr >> 8) & 0xFF, &stn, &s->secondaryVideo, 1, 0) != 0)
        return Failed("Failed to Select Secondary Video!");
    if (PbcStnSelectPGandST((psr2 >> 16) & 0xFFF, &stn, &s->pipSubtitle, 1, s->secondaryVideo) != 0)
        return Failed("Failed to Select PG/TextST!");
    if (PbcRegGetPSR(14, &psr) != 0) return Failed("Failed to get Secondary Audio Stn!");
    if (PbcStnSelectSecondaryAudio(psr & 0xFF, &stn, &s->secondaryAudio, s->secondaryVideo, s->audio) != 0)
        return Failed("Failed to Select Secondary Audio!");
    return true;
}

// Replaces the masked bits of a register; the value it held before.
u32 ReplaceField(u32 n, u32 mask, u32 value) {
    // Reading and writing are two separate calls, so the caller must hold the register lock. With
    // mask 0xFF and value 3, a register holding 0x80000001 becomes 0x80000003, and 0x80000001 is
    // returned.
    u32 psr = 0;
    (void)PbcRegGetPSR(n, &psr);
    (void)PbcRegSetPSR(n, (psr & ~mask) | (value & mask));
    return psr;
}

// The stream registers as one step under the lock; `old` gets the fields
// they held.
void WriteStreamRegisters(tagPBC_HANDLE* handle, const Streams& s, bool multiAngle, u32 angle, Streams* old,
                          u32* oldAngle) {
    // The lock ends with this function, so the change events are raised by the caller after it has
    // been released.
    PbcRegisterLock lock{*handle};
    old->audio = ReplaceField(1, 0xFF, s.audio) & 0xFF;
    // Bits 12 to 15 and 28 to 31 lie outside the mask and survive. With picture-in-picture
    // subtitle 2 and subtitle 5, a register holding 0xC0010003 becomes 0xC0020005, and `old`
    // receives 1 and 3.
    const u32 psr2 = ReplaceField(2, 0x0FFF0FFF, s.pipSubtitle << 16 | s.subtitle);
    old->subtitle = psr2 & 0xFFF;
    old->pipSubtitle = (psr2 >> 16) & 0xFFF;
    old->ig = ReplaceField(0, 0xFF, s.ig) & 0xFF;
    const u32 psr14 = ReplaceField(14, 0xFFFF, s.secondaryVideo << 8 | s.secondaryAudio);
    old->secondaryVideo = (psr14 >> 8) & 0xFF;
    old->secondaryAudio = psr14 & 0xFF;
    // For an item with a single angle the angle register keeps its value, so the viewer's angle is
    // still there for a later multi-angle item; *oldAngle is then left untouched.
    if (multiAngle) *oldAngle = ReplaceField(3, 0xFF, angle) & 0xFF;
}

// The event carries the new value; a stream that stays the same raises nothing.
void RaiseIfChanged(tagPBC_HANDLE* handle, PLAYCTRL_EVENT event, u32 old, u32* now) {
    if (*now != old) (void)PbcRaiseEvent(handle, event, now);
}

// A failure is only logged: the main item still starts without this sub path.
void StartSubPlayItem(tagPBC_HANDLE* handle, u16 item, u32 kind, u32 stream) {
    if (PbcPLCtrlPlaySubPlayitem(handle, item, 0, 1, kind, stream, 1) != 0)
        AppLog("PbcPLCtrlPlayPlayitem: Failed to play subplayitem!");
}

// Called before the matching sub play item is started. A failure is logged and does not stop the
// start.
void EnableReaderStream(tagPBC_HANDLE* handle, u32 stream) {
    if (DRQueueControl(handle->drHandle, static_cast<_tagDR_STREAM>(stream), DR_QUEUE_ENABLE) != 0)
        AppLog("PbcPLCtrlPlayPlayitem: Failed to enable reader stream %u!", stream);
}

// The interactive graphics of an asynchronous sub path: kept when the clip
// is the one already loaded, else loaded again. False when the IG command
// fails.
bool StartInteractiveGraphics(tagPBC_HANDLE* handle, u16 previousItem, u16 item, u32 ig, u32 previousIg,
                              u32 forceSubReload) {
    // Graphics that do not come from the asynchronous IG stream need nothing here, which counts as
    // success.
    if (PbcPLCtrlGetDRStreamType(handle, PBC_KIND_IG, item, ig) != PBC_DR_STREAM_IG) return true;
    // Keeping the loaded graphics takes all three: no forced reload, no request pending from a
    // change made while stopped, and the same clip as before. previousIg has to be the value saved
    // from register 0, since that register already holds the new stream.
    if (forceSubReload == 0 && handle->igReloadPending == 0 &&
        pbcPLCtrlIsSameClip(handle, PBC_KIND_IG, item, ig, previousItem, previousIg) == 1) {
        const PEStreamCtrlIgCommand command{
            .command = kIgCommandReuse, .argument = 0, .argument2 = 0, .flag = 0};
        return PEiStreamCtrlSendIGCmd(handle->peHandle, &command) == 0;
    }
    // The matching CLIP_LOADING_ENDED is sent by PbcPLCtrlPrefillComplete, once no input is
    // pending and no still is counting down.
    UsrSendStatusEvent(USR_EVENT_CLIP_LOADING_STARTED, 1);
    EnableReaderStream(handle, PBC_DR_STREAM_IG);
    StartSubPlayItem(handle, item, PBC_KIND_IG, ig);
    handle->igReloadPending = 0;
    return true;
}

void StartTextSubtitles(tagPBC_HANDLE* handle, u16 previousItem, u16 item, const Streams& s,
                        u32 forceSubReload) {
    // One text subtitle stream is followed at a time: the picture-in-picture one while that is
    // valid, otherwise the main one.
    const u32 st = PbcAvPresIsPipSTValid(handle) == 1 ? s.pipSubtitle : s.subtitle;
    // Loads only a text subtitle stream, and skips it when nothing asks for a reload and the clip
    // is unchanged. The comparison uses activeSubtitleStream rather than the old register field,
    // because the stream last followed may have been either the main or the picture-in-picture
    // one.
    if (PbcPLCtrlGetDRStreamType(handle, PBC_KIND_PG_TEXTST, item, st) == PBC_DR_STREAM_TEXTST &&
        !(forceSubReload == 0 && handle->textSubtitleReloadPending == 0 &&
          pbcPLCtrlIsSameClip(handle, PBC_KIND_PG_TEXTST, item, st, previousItem,
                              handle->activeSubtitleStream) == 1)) {
        EnableReaderStream(handle, PBC_DR_STREAM_TEXTST);
        StartSubPlayItem(handle, item, PBC_KIND_PG_TEXTST, st);
        handle->textSubtitleReloadPending = 0;
    }
    // Recorded even when nothing was loaded, so that the next item is compared with the stream
    // chosen for this one.
    handle->activeSubtitleStream = st;
}

void StartSlideshowAudio(tagPBC_HANDLE* handle, u32 playlist, u16 item, const tagPLAYITEM_db& record,
                         u32 audio) {
    // Audio that does not arrive over the sub path stream needs no start of its own.
    if (PbcPLCtrlGetDRStreamType(handle, PBC_KIND_AUDIO, item, audio) != PBC_DR_STREAM_SUBPATH) return;
    const tagSTREAM_ENTRY_db* e = PbcStreamEntry(record, PBC_KIND_AUDIO, audio);
    tagSUBPATH_db* path = nullptr;
    // The path is looked up only when the entry exists, and its type is read only when the lookup
    // gave a path. A sub path of another type is left alone.
    if (!e || MPLSGetSubPath(e->ref_to_SubPath_id, &path) != 0 || !path ||
        path->SubPath_type != kPbcSubPathSlideshowAudio)
        return;
    // The audio is configured before its data is let in; a failure is logged and the sub play item
    // is started all the same.
    if (PbcPLCtrlConfigPrimaryAudio(handle, playlist, item, audio) != 0)
        AppLog("PbcPLCtrlPlayPlayitem: Failed to configure the slideshow audio!");
    EnableReaderStream(handle, PBC_DR_STREAM_SUBPATH);
    StartSubPlayItem(handle, item, PBC_KIND_AUDIO, audio);
}

// The clip and STC the reader plays for the angle: the angle entries begin
// with angle 2.
const char* ClipOfAngle(const tagPLAYITEM_db& item, u32 angle, u8* stc) {
    // Angle 3 takes angle[1]. Testing for at least 2 first keeps the unsigned subtraction from
    // wrapping for angles 0 and 1, which use the item's own clip, as does an angle beyond the
    // table.
    if (item.is_multi_angle && angle >= 2 && angle - 2 < MPLS_MAX_ANGLES - 1) {
        *stc = item.angle[angle - 2].ref_to_STC_id;
        return item.angle[angle - 2].Clip_Information_file_name;
    }
    *stc = item.ref_to_STC_id;
    return item.Clip_Information_file_name;
}

// A null name counts as no clip name. `what` only tells the log which of the two clips was meant.
bool IsClipName(const char* name, const char* what, u16 item) {
    u32 number = 0;
    if (name && PbcClipNumber(name, &number)) return true;
    AppLog("PbcPLCtrlPlayPlayitem: %s of play item %u is not a five-digit clip name!", what, item);
    return false;
}

// What a play item's context and its dependent view's context share: the
// words up to the IG stream.
struct ItemWords {
    u32 notifySuppressed;
    u32 playlist;
    u32 connection;
    _tagPE_ISTREAMCTRL_PLAYRATE rate;
    Streams streams;
};

// A cleared context with the item's words.
void FillItemWords(tagPBC_STREAM_CONTEXT* c, const ItemWords& w) {
    // The clear comes first because a ring's contexts are used again, and the callers afterwards
    // set only the words that apply to their kind of context.
    PbcClearContext(c);
    c->notifySuppressed = w.notifySuppressed;
    c->playlist = w.playlist;
    c->connection = w.connection;
    c->playRateParams = w.rate;
    c->secondaryVideoStream = w.streams.secondaryVideo;
    c->audioStream = w.streams.audio;
    c->secondaryAudioStream = w.streams.secondaryAudio;
    c->subtitleStream = w.streams.subtitle;
    c->pipSubtitleStream = w.streams.pipSubtitle;
    c->igStream = w.streams.ig;
}

// None and Play both let the reader start, without and with the dependent view. Refused makes the
// start answer -1.
enum class Dependent { None, Play, Refused, Failed };

// Adds the dependent view to the reader parameters when the item has one on
// a stereoscopic sub path. Failed: a logged failure, the start answers 0; Refused: a
// table entry that names what the playlist does not hold.
Dependent AddDependentView(tagPBC_HANDLE* handle, u16 item, u32 angle, bool multiAngle, u32 in,
                           const ItemWords& words, _tagDR_PARAMS_BDROM* params) {
    tagSTN_TABLE_SS_db* table = nullptr;
    if (MPLSGetStnTableSS(&table) != 0 || !table) {
        AppLog("%s: Could not obtain STN table SS, and playback is set to 3D!\n", kFn);
        return Dependent::Failed;
    }
    const tagSTREAM_ENTRY_db* e = PbcDependentViewEntry(*table, item, 1);
    // An entry that is not on a sub path, or whose sub path has another type, lets the item play
    // without a dependent view.
    if (!e || e->stream_type != kPbcEntryOnSubPath) return Dependent::None;
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(e->ref_to_SubPath_id, &path) != 0 || !path) {
        AppLog("%s: Could not obtain subpath!\n", kFn);
        return Dependent::Failed;
    }
    if (path->SubPath_type != kPbcSubPathDependentView) return Dependent::None;
    // Sub play items are matched to play items by index, so play item 3 needs a sub path with at
    // least four of them.
    if (!path->SubPlayItem || item >= path->number_of_SubPlayItems) {
        AppLog("PbcPLCtrlPlayPlayitem: dependent-view sub path %u has no sub play item %u!",
               e->ref_to_SubPath_id, item);
        return Dependent::Refused;
    }
    const tagSUBPLAYITEM_db& spi = path->SubPlayItem[item];
    const char* clip = spi.Clip_Information_file_name;
    if (multiAngle && angle >= 2) {
        // number_of_Clip_entries includes the first clip, which is held in the sub play item
        // itself, so clip_entry[0] belongs to angle 2. Angle 3 with three entries uses
        // clip_entry[1]; with two entries, 2 >= 2 refuses it.
        if (!spi.clip_entry || angle - 1 >= spi.number_of_Clip_entries) {
            AppLog("PbcPLCtrlPlayPlayitem: dependent view of play item %u has no clip for angle %u!", item,
                   angle);
            return Dependent::Refused;
        }
        clip = spi.clip_entry[angle - 2].Clip_Information_file_name;
    }
    if (!IsClipName(clip, "the dependent view", item)) return Dependent::Refused;

    // The ring moves and the reader parameters change only after every check has passed, so any
    // other outcome leaves `params` as the caller set it up.
    tagPBC_STREAM_CONTEXT* c = PbcRingAdvance(handle, PBC_DR_STREAM_SUBPATH);
    FillItemWords(c, words);
    c->subPath = PBC_DR_STREAM_SUBPATH;
    c->subPathType = kPbcSubPathDependentView;
    c->subPathId = e->ref_to_SubPath_id;
    c->subPlayItem = static_cast<u8>(item);
    c->startTime = spi.sync_PlayItem_id;
    c->endTime = in;

    params->stereoscopic = 1;
    params->force2D = 0;
    params->dependentPid = e->stream_PID;
    // The name points into the playlist database and the context into the ring; neither is copied
    // here.
    params->dependentClipName = clip;
    params->dependentContext = c;
    return Dependent::Play;
}

}  // namespace

// Forwards, `time` is where play begins; backwards, it is where the range ends. An answer of 0
// does not prove that the item plays: a missing STN table SS, a failed stream selection, a failed
// prefill and the end of the playlist also give 0. A play item that cannot be read, a failed IG
// command, a bad clip name, a refused dependent view and a failed DRPlay give -1.
int PbcPLCtrlPlayPlayitem(tagPBC_HANDLE* handle, u16 previousItem, u16 playItem, u32 time, u32 backward,
                          u32 rate, u8 shuffleIndex, u32 forceSubReload, u32 advanceRing, u32 connection,
                          u32 configure, u32 notifySuppressed) {
    ReloadRequestsConsumed consumed{handle};
    u32 playlist = 0;
    (void)PbcRegGetPSR(6, &playlist);
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("PbcPLCtrlPlayPlayitem: Failed to get playitem!");
        return -1;
    }
    if (connection == kOwnConnection) connection = item->connection_condition;
    tagSTN_TABLE_SS_db* ss = nullptr;
    // Required for each start, also when the playlist plays in 2D.
    if (MPLSGetStnTableSS(&ss) != 0 || !ss) {
        AppLog("%s(): Could not retrieve STN table for SS\n", kFn);
        return 0;
    }

    Streams s;
    // Done even when `configure` is not 1, because the contexts handed to the reader carry the
    // chosen streams.
    if (!SelectStreams(item->STN_table, &s)) return 0;
    u32 psr3 = 0;
    (void)PbcRegGetPSR(3, &psr3);
    u32 angle = psr3 & 0xFF;
    // An angle the item does not have falls back to the first: register value 5 on an item with
    // three angles becomes 1.
    if (angle > item->number_of_angles) angle = 1;
    const bool multiAngle = item->is_multi_angle != 0;

    // With any other value only the reader is started: registers, events, prefill and sub paths
    // stay as they are.
    if (configure == 1) {
        Streams old;
        u32 oldAngle = 0;
        WriteStreamRegisters(handle, s, multiAngle, angle, &old, &oldAngle);
        // The IG stream and the picture-in-picture subtitle are written without an event here; the
        // old IG number is used below to recognise an unchanged clip.
        RaiseIfChanged(handle, PLAYCTRL_EVENT_AUDIO_CHANGE, old.audio, &s.audio);
        RaiseIfChanged(handle, PLAYCTRL_EVENT_PG_TEXTST_CHANGE, old.subtitle, &s.subtitle);
        RaiseIfChanged(handle, PLAYCTRL_EVENT_SECONDARY_AUDIO_CHANGE, old.secondaryAudio, &s.secondaryAudio);
        RaiseIfChanged(handle, PLAYCTRL_EVENT_SECONDARY_VIDEO_CHANGE, old.secondaryVideo, &s.secondaryVideo);
        if (multiAngle) RaiseIfChanged(handle, PLAYCTRL_EVENT_ANGLE_CHANGE, oldAngle, &angle);

        // Pending before the call: the completion can arrive before it returns.
        handle->prefillPending[PBC_DR_STREAM_MAIN] = 1;
        if (PEiStreamCtrlPrefill(handle->peHandle, PE_ISTREAMCTRL_INPUT_MAIN, 0) != 0) {
            handle->prefillPending[PBC_DR_STREAM_MAIN] = 0;
            AppLog("PbcPLCtrlPlayPlayitem: Failed to prefill pe main input!");
            return 0;
        }
        if (!StartInteractiveGraphics(handle, previousItem, playItem, s.ig, old.ig, forceSubReload)) {
            consumed.keep();
            return -1;
        }
        StartTextSubtitles(handle, previousItem, playItem, s, forceSubReload);
        StartSlideshowAudio(handle, playlist, playItem, *item, s.audio);
    }

    // For an item from 1000 to 5000 and a time of 3000, forward play covers 3000 to 5000 and
    // backward play 1000 to 3000.
    u32 in = backward ? item->IN_time : time;
    u32 out = backward ? time : item->OUT_time;
    // The range is empty when forward play is asked for at the item's end or backward play at its
    // beginning; the start then moves on to the neighbouring item.
    if (in == out) {
        AppLog("%s() Attempt to call DRPlay with ptsIn==ptsOut.  Send next instead.\n", kFn);
        const u16 next = PbcPLCtrlGetNextPlayitem(handle, playItem, backward);
        if (next == kPbcNoPlayItem && !backward) {
            AppLog("Hit end of playlist! follow navigation");
            (void)PbcPLCtrlPlaylistComplete(handle, 0, 0, 0);
            return 0;
        }
        // Backward play has reached the beginning of the playlist: the same item is kept and
        // played forwards at normal rate.
        if (next == kPbcNoPlayItem) {
            backward = 0;
            rate = 1000;
        } else {
            playItem = next;
        }
        // The neighbour, or the same item after a turn, is played over its whole range from IN to
        // OUT.
        if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
            AppLog("PbcPLCtrlPlayPlayitem: Failed to get playitem!");
            return -1;
        }
        in = item->IN_time;
        out = item->OUT_time;
        // The new item may have fewer angles than the one the angle was checked against.
        if (angle > item->number_of_angles) angle = 1;
    }
    u8 stc = 0;
    const char* clip = ClipOfAngle(*item, angle, &stc);
    if (!IsClipName(clip, "the clip", playItem)) return -1;

    _tagPE_ISTREAMCTRL_PLAYRATE block{};
    // A failure is only logged. The block starts zeroed, so unless the call sets trickFlag the
    // item plays without trick mode.
    if (PEiStreamCtrlConfigPlayRateParam(handle->peHandle, rate, backward, &block) != 0)
        AppLog("PbcPLCtrlPlayPlayitem: Failed to configure the play rate %u!", rate);
    const bool trick = block.trickFlag != 0;

    // Advancing leaves the context of the item before intact; otherwise the current context is
    // cleared and filled again.
    tagPBC_STREAM_CONTEXT* c = advanceRing == 1 ? PbcRingAdvance(handle, PBC_DR_STREAM_MAIN)
                                                : PbcRingCurrent(handle, PBC_DR_STREAM_MAIN);
    const ItemWords words{notifySuppressed, playlist, connection, block, s};
    FillItemWords(c, words);
    c->playItem = playItem;
    c->startTime = in;
    c->endTime = out;
    c->shuffleIndex = shuffleIndex;

    u32 title = 0;
    (void)PbcRegGetPSR(4, &title);
    _tagDR_PARAMS_BDROM params{};
    params.stream = PBC_DR_STREAM_MAIN;
    params.connection = connection;
    params.clipName = clip;
    params.inTime = in;
    params.outTime = out;
    params.playlist = playlist;
    params.playItem = playItem;
    params.title = title;
    params.stcId = stc;
    params.backward = backward ? 1 : 0;
    // A skipCount of 3 gives a step of 4 and a skipCount of 0 a step of 1; 0 is passed outside
    // trick play.
    params.skipStep = trick ? static_cast<u8>(block.skipCount + 1) : 0;
    // Stands for no dependent view until AddDependentView puts the stream's PID here.
    params.dependentPid = -1;

    // The dependent view is added only for forward play without trick mode. `backward` is tested
    // after the turn above, so an item turned forwards at the beginning of the playlist can still
    // get one.
    if (PbcPLCtrlDoPlaySSVideo(handle->sourceVideoFormat) == 1 && !backward && !trick) {
        switch (AddDependentView(handle, playItem, angle, item->is_multi_angle != 0, in, words, &params)) {
            case Dependent::Failed:
                return 0;
            case Dependent::Refused:
                return -1;
            default:
                break;
        }
    }
    // The context goes to the reader together with the parameters, so all its words must be set by
    // now.
    if (DRPlay(handle->drHandle, &params, c) != 0) {
        AppLog("PbcPLCtrlPlayPlayitem: DRPlay() FAILED!");
        return -1;
    }
    return 0;
}
