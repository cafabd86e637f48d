// A decoder's task: its presentation clock and the events it raises. Units
// (pictures, audio frames) are presented in time-stamp order within a small
// reorder window; paced, each when the decoder's clock reaches its time stamp
// (the clock is the OS clock, anchored at the first one and again after a
// jump); free, as soon as it is there. Events go to the decoder's callback on
// this task, outside the lock, and only while armed.
#include <algorithm>
#include <climits>

#include "decode_internal.h"
#include "os/os.h"

namespace standin::decode {

namespace {

constexpr u64 kForever = ~0ull;
constexpr u64 kTicksPerSecond = 1000000;
constexpr u64 k45kHz = 45000;
// A time stamp this far from the clock is a discontinuity, not a wait.
constexpr i64 kJump = 3 * 45000;
// A clip whose first unit is this far behind the clock starts a lower time
// base (a seamless connection across a change of time base).
constexpr i64 kTimeBaseStep = 45000 / 2;
// The picture period a stream without a frame rate is shown at when the
// clock does not gate it.
constexpr u64 kDefaultPictureUs = 33367;
// Free-running, the clock moves at most this far (45 kHz) past what a status
// read returned, until this long after the read.
constexpr u32 kFreeReach45 = 45000 * 9 / 10;
constexpr u64 kFreeReachUs = 50000;

u32 Pts45(const Unit& u) { return Pts45kHz(u.es.pts); }

// Audio of a program stream taken from the second playback while the
// pictures come from the first: the DVD-VR split (stream type 6), whose
// second input carries a still's audio. No other stream plays so.
bool SecondInputAudio(const bdvd_decode& d) {
    return d.audio.selected && d.audio.pid == 0 && d.audio.index == 2 && d.video.selected &&
           d.video.index == 1;
}

// a before b in 33-bit time-stamp arithmetic.
bool Earlier(u64 a, u64 b) {
    const u64 d = (b - a) & kPesClockMask;
    return d != 0 && d < (kPesClockMask >> 1);
}

struct Stepper {
    bdvd_decode& d;
    u64 now;
    std::vector<PendingEvent>& events;
    bool presented = false;

    void raise(bdvd_decode_event_e e, u32 data1, u32 data2,
               bdvd_decode_pts_report report = {kNoPts, kNoPts, 0}) {
        const bool armed = (d.armed.load() >> static_cast<u32>(e)) & 1u;
        if (d.record->events.size() < kRecordLimit)
            d.record->events.push_back({e, data1, data2, report, now, armed});
        if (armed) events.push_back({e, data1, data2, report});
    }

    void anchor(u32 pts45) {
        d.clock_valid = true;
        d.anchor_tick = now;
        d.anchor_stc = pts45;
        d.frozen_stc = pts45;
    }

    // The unit to present next: the earliest of the first ones of the oldest
    // clip, once the reorder window behind it is full or the clip can grow no more.
    int pick(Track& t) const {
        if (t.pending.empty()) return -1;
        const u64 clip = t.pending.front().clip;
        const size_t window = t.reorder + 1;
        size_t n = 0;
        while (n < t.pending.size() && n < window && t.pending[n].clip == clip) ++n;
        const Clip* c = t.findClip(clip);
        const bool closed =
            t.draining || (c && c->posted) || n < t.pending.size() || d.state.reverse || d.state.trick;
        if (n < window && !closed) return -1;
        if (d.state.reverse) return 0;  // backwards play shows pictures as they come
        size_t best = 0;
        for (size_t i = 1; i < n; ++i)
            if (Earlier(t.pending[i].es.pts, t.pending[best].es.pts)) best = i;
        return static_cast<int>(best);
    }

    u64 due(Track& t, const Unit& u) {
        if (C().controls.pacing == Pacing::Free) return freeDue(t, u);
        const u32 pts = Pts45(u);
        if (d.state.trick || d.state.reverse || !d.tsm) {
            // Not gated by the clock: one unit after the other at its own pace.
            if (!t.presented_any) return now;
            return std::max(now, t.last_tick + t.last_duration);
        }
        if (!d.clock_valid) {
            anchor(pts);
            return now;
        }
        const i64 delta = static_cast<i32>(pts - Stc(d, now));
        // Only the track that leads the clock (the pictures, when selected)
        // changes its time base: audio of another clip (a second input's,
        // or the first after a flush) is presented against it.
        const bool leads = t.video() || !d.video.selected;
        if (leads && t.presented_any && u.clip != t.last_clip && delta < -kTimeBaseStep) {
            // It follows the previous clip's last unit at that unit's pace,
            // and the clock starts again from it.
            const u64 at = t.last_tick + t.last_duration;
            if (at > now) return at;
            anchor(pts);
            return now;
        }
        if (delta > kJump || delta < -kJump) {
            anchor(pts);
            return now;
        }
        if (delta <= 0) return now;
        return now + static_cast<u64>(delta) * kTicksPerSecond / k45kHz;
    }

    // As soon as it is there, but within reach of the last status read: a
    // reader that looks again after a short sleep finds the clock moved by
    // less than a second, as a hardware decoder's would. Presented up to the
    // edge of its data, the clock ran more than a second past a NAV pack
    // during one 20 ms look of the engine's pack task (whose stream holds two
    // more VOBUs of data); the task took it for an earlier time base and sat
    // out its wall-clock estimate, the demultiplexer stuck behind the full
    // pack stream and the clock standing still.
    u64 freeDue(const Track& t, const Unit& u) {
        const bool leads = t.video() || !d.video.selected;
        if (!leads || !d.read_valid || d.state.trick || d.state.reverse || now >= d.read_tick + kFreeReachUs)
            return now;
        if (static_cast<i32>(Pts45(u) - (d.read_pts45 + kFreeReach45)) <= 0) return now;
        d.read_held = true;
        return d.read_tick + kFreeReachUs;
    }

    // The last picture has stood for longer than two of its periods: no
    // picture follows it now (the next still's may wait behind it).
    bool Standing(const Track& v) const {
        return v.presented_any && now > v.last_tick + 2 * std::max<u64>(v.last_duration, kDefaultPictureUs);
    }

    // The report's second time: the presentation time of audio taken from
    // the second input, which times a still with audio.
    u32 SecondTime() const {
        return SecondInputAudio(d) && d.audio.presented_any ? d.audio.last_pts45 : kNoPts;
    }

    // [start, stop) of the clip, in 45 kHz arithmetic that wraps at 32 bits.
    static bool InWindow(const Clip& c, u32 pts45) {
        const bool from = c.start == 0 || c.start == kNoPts || static_cast<i32>(pts45 - c.start) >= 0;
        const bool until = c.stop == 0 || c.stop == kNoPts || static_cast<i32>(pts45 - c.stop) < 0;
        return from && until;
    }

    void present(Track& t, size_t at) {
        const Unit u = t.pending[at];
        t.pending.erase(t.pending.begin() + static_cast<std::ptrdiff_t>(at));
        t.fifo_bytes -= std::min<u64>(t.fifo_bytes, u.bytes);
        presented = true;
        Clip* clip = t.findClip(u.clip);
        const u32 pts = Pts45(u);
        const bool trick_skip = t.video() && d.state.trick && u.es.picture != PictureType::I &&
                                u.es.picture != PictureType::Unknown;
        if ((clip && !InWindow(*clip, pts)) || trick_skip) {
            ++t.feed->dropped;
        } else {
            if (t.feed->presented.size() < kRecordLimit) t.feed->presented.push_back(pts);
            t.presented_any = true;
            t.last_pts45 = pts;
            t.last_tick = now;
            t.last_clip = u.clip;
            t.last_duration = u.es.duration ? u64{u.es.duration} * kTicksPerSecond / 90000
                              : t.video()   ? kDefaultPictureUs
                                            : 0;
            if (t.video()) {
                if (u.es.sequence.valid) t.sequence = u.es.sequence;
                d.record->picture_muted = false;
                if (ValidWindow(d.window)) d.window->record->shows_picture = d.window->settings.visible != 0;
            } else if (u.es.audio.valid) {
                t.audio = u.es.audio;
            }
            if (clip && !clip->started) {
                clip->started = true;
                raise(t.video() ? bdvd_decode_event_video_presentation_start
                                : bdvd_decode_event_audio_presentation_start,
                      pts, 0);
            }
            if (t.video() || !d.video.selected) {
                raise(bdvd_decode_event_pts, pts, 0, {pts, SecondTime(), Stc(d, now)});
            } else if (SecondInputAudio(d) && Standing(d.video)) {
                // A picture that stands (a still) still has its time moved on
                // by the audio played with it, as a vsync would report it.
                const u32 picture = d.video.last_pts45;
                raise(bdvd_decode_event_pts, picture, 0, {picture, pts, Stc(d, now)});
            }
            if (t.video() && d.pause_armed && u64{pts} * 2 >= d.pause_at) {
                d.pause_armed = false;
                d.record->pause_at = 0;
                d.state.run = 0;
                d.record->video_state.run = 0;
                PauseClock(d, now);
            }
        }
        if (clip) ++clip->handled;
    }

    void completeClips(Track& t) {
        for (Clip& c : t.clips) {
            if (!c.posted || c.completed || c.handled < c.units) continue;
            c.completed = true;
            const u32 at = t.presented_any ? t.last_pts45 : kNoPts;
            raise(bdvd_decode_event_clip_complete, at, c.id);
            // The end-of-clip marker is the decoder's, not each track's: with
            // a picture to show, it is reached when the clip's last picture
            // is. An audio track that ran out first would otherwise report
            // the clip done while its last pictures still wait.
            if (t.video() || !d.video.selected) raise(bdvd_decode_event_marker, at, c.id);
            if (t.video() && c.connection == bdvd_decode_connection_break && t.ended_clip != c.serial) {
                t.ended_clip = c.serial;
                raise(bdvd_decode_event_decode_done, at, c.id);
            }
        }
        t.dropSpentClips();
    }

    // Presents what is due; the microseconds until the next unit is due.
    u64 track(Track& t) {
        u64 wait = kForever;
        for (;;) {
            const int at = pick(t);
            if (at < 0) break;
            if (!d.state.run) {
                if (!t.video() || d.advances == 0) break;
                --d.advances;
                present(t, static_cast<size_t>(at));
                // The paused clock stands at the picture stepped to.
                if (t.presented_any) {
                    d.frozen_stc = t.last_pts45;
                    d.clock_valid = true;
                }
                continue;
            }
            const u64 when = due(t, t.pending[static_cast<size_t>(at)]);
            if (when > now) {
                wait = when - now;
                break;
            }
            present(t, static_cast<size_t>(at));
        }
        if (t.draining && t.pending.empty()) {
            // A plunge ends when all that was buffered has been shown: the
            // decoder has run dry, on the clip it showed last. At the end of
            // a stream the plunge and that clip's break both end the clip,
            // whichever comes first, and a decoder reports that end once: the
            // engine would take a second report for the next clip's.
            t.draining = false;
            const bool reported = t.presented_any && t.last_clip == t.ended_clip;
            if (t.video() && !reported) {
                const Clip* shown = t.presented_any ? t.findClip(t.last_clip) : nullptr;
                const Clip& clip = shown ? *shown : t.current();
                if (clip.posted && !clip.implicit) t.ended_clip = clip.serial;
                raise(bdvd_decode_event_decode_done, t.presented_any ? t.last_pts45 : kNoPts,
                      clip.implicit ? 0 : clip.id);
            }
        }
        completeClips(t);
        t.parked = wait == kForever;
        return wait;
    }

    u64 step() {
        for (const PendingEvent& e : d.injected) raise(e.event, e.data1, e.data2, e.report);
        d.injected.clear();
        if (!d.started) return kForever;
        return std::min(track(d.video), track(d.audio));
    }
};

}  // namespace

u32 Stc(const bdvd_decode& d, u64 now) {
    if (C().controls.pacing == Pacing::Free) {
        if (d.video.presented_any) return d.video.last_pts45;
        return d.audio.presented_any ? d.audio.last_pts45 : 0;
    }
    if (!d.clock_valid) return 0;
    if (!d.clock_running) return d.frozen_stc;
    return d.anchor_stc + static_cast<u32>((now - d.anchor_tick) * k45kHz / kTicksPerSecond);
}

void PauseClock(bdvd_decode& d, u64 now) {
    d.frozen_stc = Stc(d, now);
    d.clock_running = false;
}

void ResumeClock(bdvd_decode& d, u64 now) {
    d.anchor_stc = d.frozen_stc;
    d.anchor_tick = now;
    d.clock_running = true;
}

u32 DecoderTaskEntry(void* argument) {
    auto* d = static_cast<bdvd_decode*>(argument);
    // Kept across turns, so that a turn that raises events allocates nothing.
    std::vector<PendingEvent> events;
    for (;;) {
        const u64 now = OS_GetTicks64();
        events.clear();
        u64 wait = kForever;
        {
            Guard g;
            if (d->quit) break;
            Stepper s{*d, now, events};
            wait = s.step();
            // Room in the decoder's buffers lets a playback that waits for
            // it read on; one that does not wait needs no wake-up.
            for (bdvd_playback* p : C().playbacks)
                if ((p->index == d->video.index || p->index == d->audio.index) && p->starved &&
                    RoomFor(C(), *p))
                    g.give(p->wake);
        }
        for (const PendingEvent& e : events) {
            if (d->closing) break;
            if (!d->callback || !((d->armed.load() >> static_cast<u32>(e.event)) & 1u)) continue;
            d->callback(d, e.event, e.data1, e.data2, 0, 0, 0, 0, &e.report, d->context);
        }
        if (!events.empty() || wait == 0) continue;
        const i32 timeout =
            wait == kForever ? OS_WAIT_FOREVER : static_cast<i32>(std::min<u64>(wait, INT_MAX));
        OS_SemTakeTrack(d->wake, timeout, __FILE__, __LINE__);
    }
    return 0;
}

}  // namespace standin::decode
