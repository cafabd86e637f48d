// The decoders: open and close with their task, start and stop, stream
// selection, flush and plunge, clip records, event arming, time-stamp
// management, play state, status and the platform-wide decode settings.
#include <cstring>

#include "decode_internal.h"
#include "os/os.h"
#include "standin_audio.h"

using namespace standin::decode;

namespace {

// Opens, drives and closes two decoders, each a handle with its own task and semaphore. A control
// call takes the Guard, checks its arguments, changes the handle and usually a matching record,
// then gives the semaphore so the task picks the change up. The record lives in the shared Core,
// not in the handle, so it can still be read after a close and is only reset by the next open. The
// namespace functions at the end read those records and set the controls that the calls above them
// consult. The memory mode can only be changed through the platform call while both decoders are
// closed.
constexpr u32 kMaxEvent = bdvd_decode_event_media_notice;

// Callers pass the raw number cast to the enum, so a value outside the enum can arrive here and
// must fall to the default. A codec added to the enum is refused by
// bdvd_decode_select_video_stream until it is listed here too.
bool KnownCodec(bdvd_video_codec_e c) {
    switch (c) {
        case bdvd_video_codec_mpeg1:
        case bdvd_video_codec_mpeg2:
        case bdvd_video_codec_divx_a:
        case bdvd_video_codec_divx_b:
        case bdvd_video_codec_divx_c:
        case bdvd_video_codec_avc:
        case bdvd_video_codec_stereo:
        case bdvd_video_codec_vc1:
        case bdvd_video_codec_vc1_2:
            return true;
        default:
            return false;
    }
}

// Lists the formats one by one rather than testing a range, so a number that lies between two
// known formats is still refused. bdvd_decode_select_audio_stream relies on this before it builds
// a scanner for the format.
bool KnownFormat(bdvd_audio_format_e f) {
    switch (f) {
        case bdvd_audio_format_mp3:
        case bdvd_audio_format_mpeg:
        case bdvd_audio_format_wma:
        case bdvd_audio_format_wma_2:
        case bdvd_audio_format_ac3_plus:
        case bdvd_audio_format_truehd:
        case bdvd_audio_format_8:
        case bdvd_audio_format_aac:
        case bdvd_audio_format_aac_2:
        case bdvd_audio_format_aac_plus:
        case bdvd_audio_format_aac_plus_2:
        case bdvd_audio_format_25:
        case bdvd_audio_format_pcm:
        case bdvd_audio_format_ac3:
        case bdvd_audio_format_dts:
        case bdvd_audio_format_131:
        case bdvd_audio_format_lpcm_bd:
        case bdvd_audio_format_dts_hd:
        case bdvd_audio_format_lpcm_dvd:
        case bdvd_audio_format_truehd_bd:
        case bdvd_audio_format_dts_hd_ma:
        case bdvd_audio_format_dts_hd_lbr:
        case bdvd_audio_format_138:
        case bdvd_audio_format_139:
        case bdvd_audio_format_mpeg_mc:
            return true;
        default:
            return false;
    }
}

// How many pictures a later picture of the codec may be shown before.
u32 ReorderDepth(bdvd_video_codec_e c) {
    // The result goes to Track::select with the new scanner. In a coded order of I P B B, both B
    // pictures are shown before the P that arrived ahead of them, so one picture is held back,
    // hence 1 for MPEG video. Codecs not named here, VC-1 among them, get 0.
    switch (c) {
        case bdvd_video_codec_mpeg1:
        case bdvd_video_codec_mpeg2:
            return 1;
        case bdvd_video_codec_avc:
        case bdvd_video_codec_stereo:
            return 4;
        default:
            return 0;
    }
}

// A decoder handle checked under the lock, or a logged failure.
#define CHECK_DECODER(g, d, name)                                      \
    do {                                                               \
        if (!ValidDecoder(d)) {                                        \
            (g).log("%s: not an open decoder (%p)", name, (void*)(d)); \
            return bdvd_err_failed;                                    \
        }                                                              \
    } while (0)

// Needs d->record to be set already. The feeds point into the Core's record rather than into the
// handle, so what the tracks count there outlives the handle.
void AttachRecords(bdvd_decode* d) {
    d->video.feed = &d->record->video_feed;
    d->audio.feed = &d->record->audio_feed;
}

// Takes the Guard as a parameter so that it can only be called with the lock held, after the state
// the task is to see has been written.
void WakeDecoder(Guard& g, bdvd_decode* d) { g.give(d->wake); }

}  // namespace

extern "C" {

// Works in three steps: check under the lock, create the semaphore and handle without it, then
// take the lock again to publish them. The task is spawned last, because it is handed a pointer to
// a decoder that must be complete by then. Each failure returns null after giving back what was
// created so far.
bdvd_decode* bdvd_decode_open(u32 index, bdvd_decode_notify_fn callback, void* context) {
    {
        Guard g;
        g.call("bdvd_decode_open(%u)", index);
        if (!C().up) {
            g.log("bdvd_decode_open: the platform is not up");
            return nullptr;
        }
        // This test also bounds the index for the arrays below, which are indexed with it
        // directly.
        if (index != bdvd_decode_primary && index != bdvd_decode_secondary) {
            g.log("bdvd_decode_open: no decoder %u", index);
            return nullptr;
        }
        if (C().decoders[index]) {
            g.log("bdvd_decode_open: decoder %u is already open", index);
            return nullptr;
        }
    }
    const u32 wake = OS_SemBCreateNamed(0, 0, "bdvd decode wake");
    // Both 0 and OS_INVALID_HANDLE count as failure, here and for the task handle further down.
    if (wake == 0 || wake == OS_INVALID_HANDLE) {
        Log("bdvd_decode_open: no semaphore for decoder %u", index);
        return nullptr;
    }
    auto* d = new bdvd_decode;
    d->index = index;
    d->callback = callback;
    d->context = context;
    d->wake = wake;
    {
        Guard g;
        Core& c = C();
        // The lock was let go while the semaphore was created, so another task may have opened the
        // same decoder or taken the platform down in the meantime. Without this second look the
        // later open would overwrite the earlier one's table entry.
        if (c.decoders[index] || !c.up) {
            g.log("bdvd_decode_open: decoder %u is already open", index);
            // The guard is given up before the semaphore and handle are deleted. Nothing else can
            // know this handle, as it was not yet in the table.
            g.release();
            OS_SemDelete(wake);
            delete d;
            return nullptr;
        }
        DecoderRecord& r = c.decoder_records[index];
        // Clears what the previous opening of this decoder left behind. The record keeps its
        // address, so the feed pointers taken from it below stay good.
        r = {};
        r.open = true;
        r.index = index;
        r.video_state = d->state;
        d->record = &r;
        AttachRecords(d);
        // The support value comes from the controls, so one set with SetVideoSupport before the
        // open takes effect here.
        d->support = c.controls.support[index];
        // The primary decoder drives the first audio output; the second
        // output's connection is handed out by bdvd_decode_get_audio_decode.
        if (index == bdvd_decode_primary && !c.audio_outputs[0].owner) {
            // Ownership is kept on both sides, the output's owner and the decoder's audio_output.
            // Attach, detach and close have to change the two together.
            c.audio_outputs[0].owner = d;
            d->audio_output = &c.audio_outputs[0];
            r.audio_attached = true;
        }
        // Entered in the table only after the record, feeds and audio output are in place, since
        // other calls can find the decoder from this point on.
        c.decoders[index] = d;
    }
    char name[32];
    std::snprintf(name, sizeof name, "bdvd decode %u", index);
    const u32 task = OS_TaskSpawnParam(name, kTaskPriority, kTaskStack, DecoderTaskEntry, d, 0u);
    Guard g;
    if (task == 0 || task == OS_INVALID_HANDLE) {
        g.log("bdvd_decode_open: no task for decoder %u", index);
        Core& c = C();
        // Leaves the table under the lock before the handle is deleted below, so no later lookup
        // by index finds a dead pointer.
        c.decoders[index] = nullptr;
        d->record->open = false;
        if (d->audio_output) d->audio_output->owner = nullptr;
        g.release();
        OS_SemDelete(wake);
        delete d;
        return nullptr;
    }
    // Stored under the guard because bdvd_decode_close compares it with the calling task and later
    // waits on it.
    d->task = task;
    return d;
}

// Runs in two halves. Under the lock the decoder is marked as closing and taken out of the table,
// the audio output and the window; after the lock is released the task is ended and the handle
// freed. The pointer must not be used again after a successful return, while a failed return
// leaves the decoder open.
bdvd_result bdvd_decode_close(bdvd_decode* d) {
    const u32 self = OS_TaskIdSelf();
    {
        Guard g;
        // The call is logged before the handle is checked, so the index is only read from a valid
        // decoder and a bad one is logged as 0. The other calls here log in the same way.
        g.call("bdvd_decode_close(%u)", ValidDecoder(d) ? d->index : 0);
        CHECK_DECODER(g, d, "bdvd_decode_close");
        if (self == d->task) {
            // Its task cannot wait for itself to end.
            g.log("bdvd_decode_close: decoder %u: called from its own event callback", d->index);
            return bdvd_err_failed;
        }
        Core& c = C();
        // The flags are set before the semaphore is given at the end of this block, so a task that
        // wakes from it finds them already true. Clearing armed in the same step leaves no event
        // armed while the task winds down.
        d->quit = true;
        d->closing = true;
        d->armed = 0;
        d->record->armed = 0;
        d->record->open = false;
        d->record->started = false;
        // From here on lookups by index find no decoder, and a new open of the same index passes
        // its first check even before this close has finished.
        c.decoders[d->index] = nullptr;
        if (d->audio_output) d->audio_output->owner = nullptr;
        d->record->audio_attached = false;
        // A window in still mode keeps the last picture of a decoder that is closed on it.
        if (ValidWindow(d->window)) {
            bdvd_decode_window* w = d->window;
            if (w->still_mode && d->video.presented_any) w->still_kept = w->record->still_kept = true;
            // Decoder numbers start at 1, so 0 in a window's record means that none is attached.
            w->record->decoder = 0;
            // With still mode on, a picture presented and the window visible this is true; if the
            // window is hidden, or nothing was ever presented and no still was kept before, it is
            // false.
            w->record->shows_picture = w->still_kept && w->settings.visible;
        }
        // The task may be asleep on this semaphore. Without the give it would not notice quit, and
        // the wait below could last until something else woke it.
        g.give(d->wake);
    }
    // Joined before the handle goes: no callback of this decoder runs after close.
    EndTask(d->task);
    // Deleted only after the task has ended, because the task may wait on it until then.
    OS_SemDelete(d->wake);
    // Called while d is still a live object, so the audio side can drop its reference before the
    // memory goes.
    standin::audio::ForgetDecoder(d);
    delete d;
    return bdvd_ok;
}

// Selecting streams is not a precondition: only an open decoder and an open window are checked.
// Starting again with another window simply replaces the one stored.
bdvd_result bdvd_decode_start(bdvd_decode* d, bdvd_decode_window* window) {
    Guard g;
    g.call("bdvd_decode_start(%u, window %u)", ValidDecoder(d) ? d->index : 0, WindowIndex(window));
    CHECK_DECODER(g, d, "bdvd_decode_start");
    if (!ValidWindow(window)) {
        g.log("bdvd_decode_start: decoder %u: not an open decode window (%p)", d->index, (void*)window);
        return bdvd_err_failed;
    }
    d->started = true;
    d->window = window;
    // Drops the old time base, so a clock kept from before the start is not carried into the new
    // run.
    d->clock_valid = false;
    d->record->started = true;
    d->record->window = WindowIndex(window);
    // A still kept from an earlier, closed decoder ends here, because the window now belongs to
    // this one.
    window->still_kept = window->record->still_kept = false;
    window->record->decoder = d->index;
    WakeDecoder(g, d);
    return bdvd_ok;
}

// The stream selection and the window both stay, so a later start can go on without selecting
// again. hold_picture only decides whether the last picture remains shown.
bdvd_result bdvd_decode_stop(bdvd_decode* d, bool hold_picture) {
    Guard g;
    g.call("bdvd_decode_stop(%u, %d)", ValidDecoder(d) ? d->index : 0, hold_picture ? 1 : 0);
    CHECK_DECODER(g, d, "bdvd_decode_stop");
    d->started = false;
    d->record->started = false;
    d->record->hold_picture = hold_picture;
    // A stopped decoder keeps nothing of what it had buffered.
    d->video.discard();
    d->audio.discard();
    d->clock_valid = false;
    if (ValidWindow(d->window)) {
        bdvd_decode_window* w = d->window;
        // Must come before presented_any is cleared below. Holding has an effect only if a picture
        // was presented and the window is visible.
        w->record->shows_picture = hold_picture && d->video.presented_any && w->settings.visible;
    }
    // Forgetting the picture makes bdvd_decode_get_status report kNoPts for video again. With
    // hold_picture the flag stays, and so does the last time stamp.
    if (!hold_picture) d->video.presented_any = false;
    WakeDecoder(g, d);
    return bdvd_ok;
}

// Discard drops the buffered data of one track at once, while plunge only marks the track as
// draining and leaves the rest to the task. The other track's data is untouched in both cases.
bdvd_result bdvd_decode_flush(bdvd_decode* d, bdvd_decode_flush_target_e target,
                              bdvd_decode_flush_mode_e mode) {
    Guard g;
    g.call("bdvd_decode_flush(%u, %u, %u)", ValidDecoder(d) ? d->index : 0, Raw(target), Raw(mode));
    CHECK_DECODER(g, d, "bdvd_decode_flush");
    // Compared as raw numbers because a caller can pass a value that the enum does not define.
    // Past this check, anything that is not video is audio and anything that is not discard is
    // plunge, which the branches below depend on.
    if ((Raw(target) != bdvd_decode_flush_video && Raw(target) != bdvd_decode_flush_audio) ||
        (Raw(mode) != bdvd_decode_flush_plunge && Raw(mode) != bdvd_decode_flush_discard)) {
        g.log("bdvd_decode_flush: decoder %u: bad target %u or mode %u", d->index, Raw(target), Raw(mode));
        return bdvd_err_failed;
    }
    d->record->flushes.push_back({target, mode});
    Track& t = target == bdvd_decode_flush_video ? d->video : d->audio;
    if (mode == bdvd_decode_flush_discard) {
        t.discard();
        // The clock is shared by both tracks, so discarding either one makes it start afresh. A
        // plunge keeps it, as the remaining units still have to be timed by it.
        d->clock_valid = false;
    } else {
        t.draining = true;
    }
    WakeDecoder(g, d);
    return bdvd_ok;
}

// Touches no shared state and so takes no guard.
bdvd_result bdvd_decode_get_default_video_params(bdvd_decode_video_params* p) {
    if (!p) {
        Log("bdvd_decode_get_default_video_params: null record");
        return bdvd_err_failed;
    }
    *p = {};
    p->codec = bdvd_video_codec_mpeg2;
    // Deliberately not usable as it stands: bdvd_decode_select_video_stream refuses this index, so
    // the caller has to fill in a real one.
    p->playback_index = BDVD_PLAYBACK_INDEX_NONE;
    p->sync = 2;
    p->timestamp_mode = bdvd_timestamp_mode_decode;
    return bdvd_ok;
}

// All checks come before the first change, so a refused selection leaves the earlier stream and
// its record as they were. Selecting over a running selection is allowed and replaces it.
bdvd_result bdvd_decode_select_video_stream(bdvd_decode* d, const bdvd_decode_video_params* p) {
    Guard g;
    g.call("bdvd_decode_select_video_stream(%u, pid 0x%x, id 0x%x, codec %d, playback %u)",
           ValidDecoder(d) ? d->index : 0, p ? p->pid : 0, p ? p->stream_id : 0,
           p ? static_cast<int>(p->codec) : 0, p ? p->playback_index : 0);
    CHECK_DECODER(g, d, "bdvd_decode_select_video_stream");
    if (!p) {
        g.log("bdvd_decode_select_video_stream: decoder %u: null parameters", d->index);
        return bdvd_err_failed;
    }
    if (!KnownCodec(static_cast<bdvd_video_codec_e>(Raw(p->codec)))) {
        g.log("bdvd_decode_select_video_stream: decoder %u: unknown codec %u", d->index, Raw(p->codec));
        return bdvd_err_failed;
    }
    if (p->playback_index == BDVD_PLAYBACK_INDEX_NONE) {
        g.log("bdvd_decode_select_video_stream: decoder %u: no playback index", d->index);
        return bdvd_err_failed;
    }
    // Set by RefuseStreams and read only at this moment, so a stream that was already selected is
    // not affected.
    if (C().controls.refuse_video[d->index]) {
        g.log("bdvd_decode_select_video_stream: decoder %u refuses the stream (injected)", d->index);
        return bdvd_err_failed;
    }
    d->record->video = *p;
    d->record->video_selected = true;
    Track& t = d->video;
    // A PID of 0 means the stream is to be found by its stream and sub-stream ids instead. With
    // pid 0x1011 by_id is false; with pid 0 and stream_id 0xe0 it is true.
    const bool by_id = p->pid == 0;
    t.select(by_id, p->pid, p->stream_id, p->sub_stream_id, p->playback_index, MakeVideoScanner(p->codec),
             ReorderDepth(p->codec));
    // Assigned on every selection, to null when evidence is off, so the track does not go on
    // writing to the evidence of the stream before.
    t.evidence = standin::evidence::On() ? standin::evidence::Select(d->index, true, Raw(p->codec)) : nullptr;
    // Only the stereo codec has a second, dependent stream. For the others the field is forced to
    // 0, whatever the caller left in it.
    t.dependent_pid = p->codec == bdvd_video_codec_stereo ? p->dependent_pid : 0;
    // A dependent index of 0 means that both views come from the same playback: 0 with playback 3
    // gives 3, while 4 with playback 3 gives 4.
    t.dependent_index = p->dependent_playback_index ? p->dependent_playback_index : p->playback_index;
    WakeDecoder(g, d);
    return bdvd_ok;
}

// Succeeds even when no video stream is selected. The decoder stays started and the audio track
// goes on.
bdvd_result bdvd_decode_deselect_video_stream(bdvd_decode* d) {
    Guard g;
    g.call("bdvd_decode_deselect_video_stream(%u)", ValidDecoder(d) ? d->index : 0);
    CHECK_DECODER(g, d, "bdvd_decode_deselect_video_stream");
    d->video.deselect();
    d->record->video_selected = false;
    WakeDecoder(g, d);
    return bdvd_ok;
}

// Follows the same order as the video selection: every check first, then the record, the track and
// the wake. The reorder depth is always 0, since audio frames are presented in the order they are
// coded.
bdvd_result bdvd_decode_select_audio_stream(bdvd_decode* d, const bdvd_decode_audio_params* p) {
    Guard g;
    g.call("bdvd_decode_select_audio_stream(%u, pid 0x%x, id 0x%x/0x%x, format %d, playback %u)",
           ValidDecoder(d) ? d->index : 0, p ? p->pid : 0, p ? p->stream_id : 0, p ? p->sub_stream_id : 0,
           p ? static_cast<int>(p->format) : 0, p ? p->playback_index : 0);
    CHECK_DECODER(g, d, "bdvd_decode_select_audio_stream");
    if (!p) {
        g.log("bdvd_decode_select_audio_stream: decoder %u: null parameters", d->index);
        return bdvd_err_failed;
    }
    if (!KnownFormat(static_cast<bdvd_audio_format_e>(Raw(p->format)))) {
        g.log("bdvd_decode_select_audio_stream: decoder %u: unknown format %u", d->index, Raw(p->format));
        return bdvd_err_failed;
    }
    if (p->playback_index == BDVD_PLAYBACK_INDEX_NONE) {
        g.log("bdvd_decode_select_audio_stream: decoder %u: no playback index", d->index);
        return bdvd_err_failed;
    }
    if (C().controls.refuse_audio[d->index]) {
        g.log("bdvd_decode_select_audio_stream: decoder %u refuses the stream (injected)", d->index);
        return bdvd_err_failed;
    }
    d->record->audio = *p;
    d->record->audio_selected = true;
    d->audio.select(p->pid == 0, p->pid, p->stream_id, p->sub_stream_id, p->playback_index,
                    MakeAudioScanner(p->format), 0);
    d->audio.evidence =
        standin::evidence::On() ? standin::evidence::Select(d->index, false, Raw(p->format)) : nullptr;
    WakeDecoder(g, d);
    return bdvd_ok;
}

bdvd_result bdvd_decode_deselect_audio_stream(bdvd_decode* d) {
    Guard g;
    g.call("bdvd_decode_deselect_audio_stream(%u)", ValidDecoder(d) ? d->index : 0);
    CHECK_DECODER(g, d, "bdvd_decode_deselect_audio_stream");
    d->audio.deselect();
    d->record->audio_selected = false;
    WakeDecoder(g, d);
    return bdvd_ok;
}

// Returns the connection so that the caller can give it to another decoder with
// bdvd_decode_attach_audio. Null means either a bad handle or a decoder that had no output, and
// only the first is logged.
bdvd_audio_decode* bdvd_decode_detach_audio(bdvd_decode* d) {
    Guard g;
    g.call("bdvd_decode_detach_audio(%u)", ValidDecoder(d) ? d->index : 0);
    if (!ValidDecoder(d)) {
        g.log("bdvd_decode_detach_audio: not an open decoder (%p)", (void*)d);
        return nullptr;
    }
    bdvd_audio_decode* out = d->audio_output;
    if (out) out->owner = nullptr;
    d->audio_output = nullptr;
    d->record->audio_attached = false;
    return out;
}

// Moves an output to this decoder only if it is free or already its own. To move one between
// decoders, detach it from the first, then attach it to the second.
bdvd_result bdvd_decode_attach_audio(bdvd_decode* d, bdvd_audio_decode* output) {
    Guard g;
    g.call("bdvd_decode_attach_audio(%u, %p)", ValidDecoder(d) ? d->index : 0, (void*)output);
    CHECK_DECODER(g, d, "bdvd_decode_attach_audio");
    Core& c = C();
    // Only the addresses of the Core's two connections are accepted, so null and any other pointer
    // fail here before output is read.
    if (output != &c.audio_outputs[0] && output != &c.audio_outputs[1]) {
        g.log("bdvd_decode_attach_audio: decoder %u: not an audio output connection (%p)", d->index,
              (void*)output);
        return bdvd_err_failed;
    }
    if (output->owner && output->owner != d) {
        g.log("bdvd_decode_attach_audio: decoder %u: audio output %u belongs to decoder %u", d->index,
              output->output, output->owner->index);
        return bdvd_err_failed;
    }
    // A decoder holds one output at a time, so the previous one becomes free. Attaching the same
    // output again skips this and changes nothing.
    if (d->audio_output && d->audio_output != output) d->audio_output->owner = nullptr;
    output->owner = d;
    d->audio_output = output;
    d->record->audio_attached = true;
    return bdvd_ok;
}

// Outputs are numbered 0 and 1, unlike the decoders, which are 1 and 2. The pointer refers to an
// entry inside the Core, so the caller must not free it, and getting it does not make anyone its
// owner.
bdvd_audio_decode* bdvd_decode_get_audio_decode(u32 index) {
    Guard g;
    g.call("bdvd_decode_get_audio_decode(%u)", index);
    if (!C().up) {
        g.log("bdvd_decode_get_audio_decode: the platform is not up");
        return nullptr;
    }
    if (index > 1) {
        g.log("bdvd_decode_get_audio_decode: no audio output %u", index);
        return nullptr;
    }
    return &C().audio_outputs[index];
}

// Every accepted record is kept twice: in the decoder's record as a log of the calls, and in the
// queue of the track it concerns.
bdvd_result bdvd_decode_clip_info(bdvd_decode* d, const bdvd_clip_info* r) {
    Guard g;
    g.call("bdvd_decode_clip_info(%u, kind %u, clip %u)", ValidDecoder(d) ? d->index : 0,
           r ? Raw(r->kind) : 0, r ? r->clip_id : 0);
    CHECK_DECODER(g, d, "bdvd_decode_clip_info");
    // The null test has to come first, as the rest reads the record. The range test also ensures
    // that a kind which is neither of the two video kinds below is an audio one.
    if (!r || Raw(r->kind) < bdvd_clip_info_video_pre || Raw(r->kind) > bdvd_clip_info_audio_post) {
        g.log("bdvd_decode_clip_info: decoder %u: %s", d->index, r ? "unknown record kind" : "null record");
        return bdvd_err_failed;
    }
    d->record->clip_records.push_back(*r);
    const bool video = r->kind == bdvd_clip_info_video_pre || r->kind == bdvd_clip_info_video_post;
    QueueClipRecord(video ? d->video : d->audio, *r);
    WakeDecoder(g, d);
    return bdvd_ok;
}

// Keeps one bit per event in armed. Arming an armed event or cancelling an idle one succeeds and
// leaves the word as it was, though the call is still added to arm_calls.
bdvd_result bdvd_decode_notify_wait(bdvd_decode* d, bdvd_decode_event_e event,
                                    bdvd_decode_notify_action_e action, u32) {
    Guard g;
    g.call("bdvd_decode_notify_wait(%u, %u, %u)", ValidDecoder(d) ? d->index : 0, Raw(event), Raw(action));
    CHECK_DECODER(g, d, "bdvd_decode_notify_wait");
    const u32 e = Raw(event);
    if (e < bdvd_decode_event_clip_complete || e > kMaxEvent ||
        (Raw(action) != bdvd_decode_notify_arm && Raw(action) != bdvd_decode_notify_cancel)) {
        g.log("bdvd_decode_notify_wait: decoder %u: bad event %u or action %u", d->index, e, Raw(action));
        return bdvd_err_failed;
    }
    // Event 3, for example, gives the bit 0x8: arming turns 0x2 into 0xa and cancelling turns it
    // back into 0x2. The range check above keeps the shift within the known events.
    const u32 bit = 1u << e;
    d->armed = Raw(action) == bdvd_decode_notify_arm ? (d->armed | bit) : (d->armed & ~bit);
    d->record->armed = d->armed;
    d->record->arm_calls.push_back({event, action});
    return bdvd_ok;
}

bdvd_result bdvd_decode_set_tsm_mode(bdvd_decode* d, bool enable, bool flag, u32 mode, u32 value) {
    Guard g;
    g.call("bdvd_decode_set_tsm_mode(%u, %d, %d, %u, %u)", ValidDecoder(d) ? d->index : 0, enable, flag, mode,
           value);
    CHECK_DECODER(g, d, "bdvd_decode_set_tsm_mode");
    d->record->tsm_calls.push_back({enable, flag, mode, value});
    // Only a real change drops the clock. Repeating the current setting is recorded but does not
    // disturb the timing of a running stream.
    if (d->tsm != enable) d->clock_valid = false;
    d->tsm = enable;
    WakeDecoder(g, d);
    return bdvd_ok;
}

bdvd_result bdvd_decode_set_video_state(bdvd_decode* d, const bdvd_decode_video_state* s) {
    // Read before the lock is taken, so the clock is paused or resumed at the moment of the call
    // and not after a wait for the guard.
    const u64 now = OS_GetTicks64();
    Guard g;
    g.call("bdvd_decode_set_video_state(%u, run %u, mode %u, trick %u, reverse %u)",
           ValidDecoder(d) ? d->index : 0, s ? s->run : 0, s ? s->mode : 0, s ? s->trick : 0,
           s ? s->reverse : 0);
    CHECK_DECODER(g, d, "bdvd_decode_set_video_state");
    // The caller must fill in size before the call; a record of any other size is refused and the
    // state stays unchanged.
    if (!s || s->size != BDVD_DECODE_VIDEO_STATE_SIZE) {
        g.log("bdvd_decode_set_video_state: decoder %u: %s", d->index,
              s ? "record size is not 24" : "null record");
        return bdvd_err_failed;
    }
    // Taken before the new state overwrites the old one. The clock is touched only on a change
    // between paused and running, so sending run twice does not resume it a second time.
    const bool was_running = d->state.run != 0;
    d->state = *s;
    d->record->video_state = *s;
    if (was_running && !s->run) PauseClock(*d, now);
    if (!was_running && s->run) ResumeClock(*d, now);
    WakeDecoder(g, d);
    return bdvd_ok;
}

bdvd_result bdvd_decode_get_video_state(bdvd_decode* d, bdvd_decode_video_state* s) {
    Guard g;
    CHECK_DECODER(g, d, "bdvd_decode_get_video_state");
    if (!s) {
        g.log("bdvd_decode_get_video_state: decoder %u: null record", d->index);
        return bdvd_err_failed;
    }
    *s = d->state;
    return bdvd_ok;
}

bdvd_result bdvd_decode_video_frame_advance(bdvd_decode* d) {
    Guard g;
    g.call("bdvd_decode_video_frame_advance(%u)", ValidDecoder(d) ? d->index : 0);
    CHECK_DECODER(g, d, "bdvd_decode_video_frame_advance");
    ++d->record->frame_advances;
    // Steps add up while paused: three calls leave three pictures to advance. While running the
    // call still succeeds and is counted in the record, but no step is stored that would come due
    // at the next pause.
    if (!d->state.run) ++d->advances;
    WakeDecoder(g, d);
    return bdvd_ok;
}

bdvd_result bdvd_decode_pause_at_pts(bdvd_decode* d, u32 mode, u32 pts) {
    Guard g;
    g.call("bdvd_decode_pause_at_pts(%u, %u, 0x%x)", ValidDecoder(d) ? d->index : 0, mode, pts);
    CHECK_DECODER(g, d, "bdvd_decode_pause_at_pts");
    d->pause_at = pts;
    // A separate flag says that a pause is pending, because every value of pts, 0 included, is a
    // possible time stamp.
    d->pause_armed = true;
    d->record->pause_at = pts;
    WakeDecoder(g, d);
    return bdvd_ok;
}

// This and the three setters after it change only the record. They neither alter the handle's play
// state nor wake the task.
bdvd_result bdvd_decode_set_still_both_fields(bdvd_decode* d, bool on) {
    Guard g;
    g.call("bdvd_decode_set_still_both_fields(%u, %d)", ValidDecoder(d) ? d->index : 0, on);
    CHECK_DECODER(g, d, "bdvd_decode_set_still_both_fields");
    d->record->still_both_fields = on;
    return bdvd_ok;
}

bdvd_result bdvd_decode_set_still_single_field(bdvd_decode* d, bool on) {
    Guard g;
    g.call("bdvd_decode_set_still_single_field(%u, %d)", ValidDecoder(d) ? d->index : 0, on);
    CHECK_DECODER(g, d, "bdvd_decode_set_still_single_field");
    d->record->still_single_field = on;
    return bdvd_ok;
}

bdvd_result bdvd_decode_force_picture_mute(bdvd_decode* d) {
    Guard g;
    g.call("bdvd_decode_force_picture_mute(%u)", ValidDecoder(d) ? d->index : 0);
    CHECK_DECODER(g, d, "bdvd_decode_force_picture_mute");
    ++d->record->picture_mutes;
    d->record->picture_muted = true;
    return bdvd_ok;
}

bdvd_result bdvd_override_stream_aspect_ratio(bdvd_decode* d, bool enable, u32 ratio) {
    Guard g;
    g.call("bdvd_override_stream_aspect_ratio(%u, %d, %u)", ValidDecoder(d) ? d->index : 0, enable, ratio);
    CHECK_DECODER(g, d, "bdvd_override_stream_aspect_ratio");
    d->record->aspect_override = enable;
    d->record->aspect_ratio = ratio;
    return bdvd_ok;
}

// Not a pure read: under free pacing it also tells the task how far the caller has seen the clock
// go, which can release a unit held back for that. A caller that polls the status therefore moves
// playback along.
bdvd_result bdvd_decode_get_status(bdvd_decode* d, bdvd_decode_status* s) {
    const u64 now = OS_GetTicks64();
    Guard g;
    CHECK_DECODER(g, d, "bdvd_decode_get_status");
    if (!s) {
        g.log("bdvd_decode_get_status: decoder %u: null record", d->index);
        return bdvd_err_failed;
    }
    *s = {};
    // Computed before the read fields are updated below, so the value returned is the clock as it
    // stood before this read.
    const u32 stc = Stc(*d, now);
    if (C().controls.pacing == Pacing::Free) {
        // The clock's reach moves on with every read; a unit held for it may go.
        const Track& lead = d->video.selected ? d->video : d->audio;
        // Video leads when it is selected, otherwise audio. If the leading track has presented
        // nothing yet, read_valid is false and the time stamp beside it does not count.
        d->read_valid = lead.presented_any;
        d->read_pts45 = lead.last_pts45;
        d->read_tick = now;
        if (d->read_held) {
            // Cleared before the give, so one held unit leads to one wake, however often the
            // status is read before the task runs.
            d->read_held = false;
            g.give(d->wake);
        }
    }
    s->video_fifo_depth = static_cast<u32>(d->video.fifo_bytes);
    s->video_fifo_size = kVideoFifoSize;
    // last_pts45 has a meaning only once something was presented, so kNoPts is reported until
    // then. The audio time stamp below follows the same rule.
    s->video_pts = d->video.presented_any ? d->video.last_pts45 : kNoPts;
    s->video_stc = stc;
    s->video_pts_2 = kNoPts;
    s->audio_fifo_depth = static_cast<u32>(d->audio.fifo_bytes);
    s->audio_fifo_size = kAudioFifoSize;
    s->audio_pts = d->audio.presented_any ? d->audio.last_pts45 : kNoPts;
    s->audio_stc = stc;
    const VideoSequence& v = d->video.sequence;
    s->source_width = v.width;
    s->source_height = v.height;
    const AudioFrameInfo& a = d->audio.audio;
    // Stays "undefined" when no audio frame has been parsed, or when the type has no rule below
    // and its channel count is 0.
    char text[17] = "undefined";
    if (a.valid) {
        s->audio_type = a.type;
        s->audio_sampling_rate = a.sampling_rate;
        s->ac3_coding_mode = a.ac3_coding_mode;
        s->lpcm_channel_assignment = a.lpcm_channel_assignment;
        s->mpeg_channel_mode = a.mpeg_channel_mode;
        if (a.type == 0x81) {
            // front/rear by coding mode; coding mode 0 is two independent channels
            static constexpr const char* kModes[8] = {"1+1", "1/0", "2/0", "3/0", "2/1", "3/1", "2/2", "3/2"};
            // The mask keeps the index inside the eight entries. Coding mode 7 with the
            // low-frequency channel gives "3/2.1", and mode 2 without it gives "2/0.0".
            std::snprintf(text, sizeof text, "%s.%d", kModes[a.ac3_coding_mode & 7], a.lfe ? 1 : 0);
            // Overwrites the text just made, because two independent channels are written without
            // the part after the point: "1+1", not "1+1.0".
            if (a.ac3_coding_mode == 0) std::snprintf(text, sizeof text, "1+1");
        } else if (a.type == 3) {
            // In an MPEG audio header, mode 2 is dual channel and 3 is a single channel; 0 and 1,
            // stereo and joint stereo, both give "2/0.0".
            std::snprintf(text, sizeof text, "%s",
                          a.mpeg_channel_mode == 2   ? "1+1"
                          : a.mpeg_channel_mode == 3 ? "1/0.0"
                                                     : "2/0.0");
        } else if (a.channels) {
            // Only a channel count is known here, so all are written as front channels: 6 gives
            // "6/0.0".
            std::snprintf(text, sizeof text, "%u/0.0", a.channels);
        }
    }
    std::memcpy(s->audio_channels_text, text, sizeof s->audio_channels_text);
    return bdvd_ok;
}

bdvd_result bdvd_get_video_decode_status(bdvd_decode* d, bdvd_video_decode_status* s) {
    Guard g;
    CHECK_DECODER(g, d, "bdvd_get_video_decode_status");
    if (!s) {
        g.log("bdvd_get_video_decode_status: decoder %u: null record", d->index);
        return bdvd_err_failed;
    }
    s->state = d->started ? 1 : 0;
    s->detail = 0;
    s->support = d->support;
    return bdvd_ok;
}

// Reports the sequence data the video track holds at this moment, whether it was parsed from the
// stream or put there by SetVideoSourceFormat.
bdvd_result bdvd_get_video_source_format(bdvd_decode* d, bdvd_video_source_format* f) {
    Guard g;
    CHECK_DECODER(g, d, "bdvd_get_video_source_format");
    if (!f) {
        g.log("bdvd_get_video_source_format: decoder %u: null record", d->index);
        return bdvd_err_failed;
    }
    const VideoSequence& v = d->video.sequence;
    *f = {};
    f->width = v.width;
    f->height = v.height;
    f->progressive = v.progressive ? 1 : 0;
    f->frame_rate_code = v.rate_code;
    return bdvd_ok;
}

// Stores a copy for one of two selectors in the global record. No decoder is needed for it and
// none is changed.
bdvd_result bdvd_set_video_source_format(u32 selector, const bdvd_video_source_format* f) {
    Guard g;
    g.call("bdvd_set_video_source_format(%u)", selector);
    if (selector > 1 || !f) {
        g.log("bdvd_set_video_source_format: %s", f ? "selector is not 0 or 1" : "null record");
        return bdvd_err_failed;
    }
    C().global.source_format[selector] = *f;
    C().global.source_format_set[selector] = true;
    return bdvd_ok;
}

bdvd_result bdvd_decode_set_loader_mode(bdvd_loader_mode mode) {
    Guard g;
    g.call("bdvd_decode_set_loader_mode(%u)", Raw(mode));
    if (Raw(mode) != bdvd_loader_normal && Raw(mode) != bdvd_loader_fast) {
        g.log("bdvd_decode_set_loader_mode: unknown mode %u", Raw(mode));
        return bdvd_err_failed;
    }
    C().global.loader_mode = mode;
    return bdvd_ok;
}

bdvd_video_mem_mode bdvd_decode_get_video_mem_mode(void) {
    Guard g;
    return C().controls.mem_mode;
}

// An entry made with SetVideoMemModeSupport wins over the built-in rules. Without one, modes above
// 5 are unsupported, mode 1 needs 16 MiB (16777216 bytes) and the rest keep the defaults of
// MemModeSupport.
bool bdvd_decode_is_video_mem_mode_supported(bdvd_video_mem_mode mode, u32* extra_bytes) {
    Guard g;
    const auto& table = C().controls.mem_modes;
    const auto it = table.find(mode);
    Controls::MemModeSupport s;
    if (it != table.end())
        s = it->second;
    else if (mode > 5)
        s.supported = false;
    else if (mode == 1)
        s.extra = 16u << 20;
    // extra_bytes may be null when only the answer matters. An unsupported mode reports 0, even if
    // its table entry names a size.
    if (extra_bytes) *extra_bytes = s.supported ? s.extra : 0;
    return s.supported;
}

bdvd_result bdvd_decode_set_video_mem_mode(bdvd_video_mem_mode mode, void* memory, u32 size) {
    // Asked before this function takes its own guard, because the query takes one itself.
    bool supported = bdvd_decode_is_video_mem_mode_supported(mode, nullptr);
    Guard g;
    g.call("bdvd_decode_set_video_mem_mode(%u, %p, %u)", mode, memory, size);
    Core& c = C();
    // Comes before the support check, so with a decoder open the call fails for that reason,
    // whatever the mode.
    if (c.decoders[1] || c.decoders[2]) {
        g.log("bdvd_decode_set_video_mem_mode: mode %u refused: a decoder is open", mode);
        return bdvd_err_failed;
    }
    if (!supported) {
        g.log("bdvd_decode_set_video_mem_mode: mode %u is not supported", mode);
        return bdvd_err_failed;
    }
    // The controls hold the mode that bdvd_decode_get_video_mem_mode returns; the global record
    // also keeps the list of modes set through this call.
    c.controls.mem_mode = mode;
    c.global.mem_mode = mode;
    c.global.mem_mode_sets.push_back(mode);
    return bdvd_ok;
}

void bdvd_decode_cdbmon_toggle(void) {
    Guard g;
    g.call("bdvd_decode_cdbmon_toggle()");
    ++C().global.cdbmon_toggles;
}

}  // extern "C"

namespace standin::decode {

// Clears the pointers of every open decoder under the lock, so that the evidence can be torn down
// afterwards. A later selection fetches a new one if evidence is on.
void DetachEvidence() {
    Guard g;
    for (bdvd_decode* d : C().decoders)
        if (d) d->video.evidence = d->audio.evidence = nullptr;
}

// Returns a copy, so the caller can look at it without the lock. An index other than 1 or 2 gives
// an empty record, and a closed decoder gives the state it was closed with.
DecoderRecord Decoder(u32 index) {
    Guard g;
    if (index < 1 || index > 2) return {};
    Core& c = C();
    DecoderRecord r = c.decoder_records[index];
    // The scanners and assemblers of an open decoder keep their own counts, which are added here
    // to the copy only. With 3 packets in the record and 5 in the assembler each read gives 8;
    // writing the sum back would count the 5 again next time.
    if (bdvd_decode* d = c.decoders[index]) {
        // There is no scanner until a stream is selected, hence the null test.
        r.video_feed.resyncs += d->video.scanner ? d->video.scanner->resyncs() : 0;
        r.audio_feed.resyncs += d->audio.scanner ? d->audio.scanner->resyncs() : 0;
        const PesStats& v = d->video.assembler.stats();
        const PesStats& a = d->audio.assembler.stats();
        r.video_feed.pes.packets += v.packets;
        r.video_feed.pes.bad_headers += v.bad_headers;
        r.video_feed.pes.truncated += v.truncated;
        r.video_feed.pes.overrun_bytes += v.overrun_bytes;
        r.audio_feed.pes.packets += a.packets;
        r.audio_feed.pes.bad_headers += a.bad_headers;
        r.audio_feed.pes.truncated += a.truncated;
        r.audio_feed.pes.overrun_bytes += a.overrun_bytes;
        r.dependent_bytes = d->video.dependent_bytes;
    }
    return r;
}

// Sets both flags at once, so passing false for one lifts an earlier refusal of that kind. The
// flags belong to the controls and stay in force when the decoder is closed and opened again.
void RefuseStreams(u32 index, bool video, bool audio) {
    Guard g;
    if (index < 1 || index > 2) return;
    C().controls.refuse_video[index] = video;
    C().controls.refuse_audio[index] = audio;
}

// Written to the controls for later opens and to the handle if the decoder is open now, since the
// handle took its own copy when it was opened.
void SetVideoSupport(u32 index, u32 support) {
    Guard g;
    if (index < 1 || index > 2) return;
    C().controls.support[index] = support;
    if (bdvd_decode* d = C().decoders[index]) d->support = support;
}

// True means that the event was queued and the task woken, not that the callback has run. Whether
// the event is armed is not looked at here.
bool InjectEvent(u32 index, bdvd_decode_event_e event, u32 data1, u32 data2) {
    Guard g;
    if (index < 1 || index > 2 || !C().decoders[index]) return false;
    bdvd_decode* d = C().decoders[index];
    d->injected.push_back({event, data1, data2, {data1, kNoPts, 0}});
    g.give(d->wake);
    return true;
}

// Writes over the sequence data of an open decoder. A size of 1920 by 1080 marks it valid, while a
// 0 in either dimension marks it invalid.
bool SetVideoSourceFormat(u32 index, const bdvd_video_source_format& format) {
    Guard g;
    if (index < 1 || index > 2 || !C().decoders[index]) return false;
    VideoSequence& v = C().decoders[index]->video.sequence;
    v.width = format.width;
    v.height = format.height;
    v.progressive = format.progressive != 0;
    v.rate_code = format.frame_rate_code;
    v.valid = format.width > 0 && format.height > 0;
    return true;
}

// Makes both tracks look as if they had presented a unit with this time stamp, so
// bdvd_decode_get_status returns it for video and audio alike.
bool SetPresentedPts(u32 index, u32 pts45) {
    Guard g;
    if (index < 1 || index > 2 || !C().decoders[index]) return false;
    for (auto* stream : {&C().decoders[index]->video, &C().decoders[index]->audio}) {
        stream->presented_any = true;
        stream->last_pts45 = pts45;
    }
    return true;
}

GlobalDecodeRecord Global() {
    Guard g;
    GlobalDecodeRecord r = C().global;
    // The mode is taken from the controls because SetVideoMemMode changes it only there, which
    // would leave the one in the global record out of date.
    r.mem_mode = C().controls.mem_mode;
    return r;
}

// Skips the checks of bdvd_decode_set_video_mem_mode and adds nothing to its list of sets, so it
// works with a decoder open and with any mode.
void SetVideoMemMode(bdvd_video_mem_mode mode) {
    Guard g;
    C().controls.mem_mode = mode;
}

// Adds or replaces the entry for one mode. It affects later queries and sets, not the mode that is
// current.
void SetVideoMemModeSupport(bdvd_video_mem_mode mode, bool supported, u32 extra_bytes) {
    Guard g;
    C().controls.mem_modes[mode] = {supported, extra_bytes};
}

}  // namespace standin::decode
