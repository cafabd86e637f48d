// Playback channels: the caller's buffers, taken in order, read by the
// channel's task through the stream walker into the decoders whose streams
// name the channel's index and into the packet channels that filter it, and
// reported finished in the order given once read.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "decode_internal.h"
#include "os/os.h"

using namespace standin::decode;

namespace standin::decode {

namespace {

// Keeps the units of a track bounded when its stream has tiny units.
constexpr size_t kMaxPendingUnits = 20000;
// A playback that found a decoder buffer full reads on once this much has
// been presented from it, a few buffers' worth at a time, rather than once
// per picture; the decoders' buffers hold seconds, so nothing runs short.
constexpr u64 kResumeBytes = 256u << 10;
constexpr size_t kResumeUnits = 64;

// Where the data of one playback goes, found afresh for every buffer.
class Route : public WalkerSink {
public:
    Route(Core& c, bdvd_playback_index index) {
        for (bdvd_decode* d : c.decoders) {
            if (!d) continue;
            for (Track* t : {&d->video, &d->audio}) {
                if (t->selected && t->index == index) tracks.push_back(t);
                if (t->selected && t->dependent_pid && t->dependent_index == index) dependents.push_back(t);
            }
            if ((d->video.selected && d->video.index == index) ||
                (d->audio.selected && d->audio.index == index))
                decoders.push_back(d);
        }
        for (bdvd_packet* p : c.packets)
            if (p->index == index && p->started) packets.push_back(p);
    }

    void transportPayload(u16 pid, bool unit_start, std::span<const u8> payload) override {
        for (Track* t : tracks)
            if (t->pid == pid && t->pid != 0) t->assembler.transport(unit_start, payload, *t);
        for (Track* t : dependents)
            if (t->dependent_pid == pid) t->dependent_bytes += payload.size();
        for (bdvd_packet* p : packets)
            if (p->boundPid(pid)) p->transport(pid, unit_start, payload);
    }

    void programPes(const PesHeader& h, std::span<const u8> packet) override {
        const auto payload = packet.subspan(h.header_bytes);
        const bool substreams = h.stream_id == kPrivateStream1;
        const u8 sub = substreams && !payload.empty() ? payload[0] : 0;
        for (Track* t : tracks) {
            if (t->pid != 0 || t->stream_id != h.stream_id || (substreams && t->sub_stream_id != sub))
                continue;
            auto body = payload;
            if (substreams) body = body.subspan(std::min<size_t>(PrivateStreamHeaderBytes(sub), body.size()));
            t->pesStart(h);
            if (!body.empty()) t->pesPayload(body);
            t->pesEnd(true);
        }
        for (bdvd_packet* p : packets)
            if (p->boundId(h.stream_id)) p->wholePes(packet);
    }

    void elementary(std::span<const u8> bytes) override {
        // One stream only: the video stream when one names this playback, else the audio.
        Track* t = nullptr;
        for (Track* x : tracks)
            if (!t || (x->video() && !t->video())) t = x;
        if (!t) return;
        t->pesStart(PesHeader{});
        t->pesPayload(bytes);
        t->pesEnd(true);
    }

    // Room for one more buffer in every decoder buffer fed, with `bytes` and
    // `units` to spare.
    bool room(u64 bytes, size_t units) const {
        for (const Track* t : tracks) {
            const u64 size = t->video() ? kVideoFifoSize : kAudioFifoSize;
            if (t->fifo_bytes + bytes >= size || t->pending.size() + units >= kMaxPendingUnits) return false;
        }
        return true;
    }

    std::vector<Track*> tracks;
    std::vector<Track*> dependents;
    std::vector<bdvd_decode*> decoders;
    std::vector<bdvd_packet*> packets;
};

bool ApplyMarks(Track& t, u64 upto) {
    bool applied = false;
    while (!t.marks.empty() && t.marks.front().after <= upto) {
        t.applyMark(t.marks.front().record);
        t.marks.pop_front();
        applied = true;
    }
    return applied;
}

// Whether a clip record was applied.
bool ApplyMarksOf(Core& c, bdvd_playback_index index, u64 upto) {
    bool applied = false;
    for (bdvd_decode* d : c.decoders) {
        if (!d) continue;
        for (Track* t : {&d->video, &d->audio})
            if (t->index == index) applied = ApplyMarks(*t, upto) || applied;
    }
    return applied;
}

// A decoder whose tracks fed from `index` all wait for the clock presents
// the same units at the same times with the new data as without it: only a
// parked track or a clip record makes its task's step come out otherwise.
bool StepChanged(const bdvd_decode& d, bdvd_playback_index index, bool marked) {
    if (marked) return true;
    for (const Track* t : {&d.video, &d.audio})
        if (t->selected && t->index == index && t->parked) return true;
    return false;
}

// The channels whose task is inside the buffer-done callback, each with the
// semaphores of the callers of stop waiting for it to return. Under
// AreaMutex. The caller's callback may free what its context names as soon as
// stop has returned, so stop waits for a call in progress; and no call starts
// once the channel is stopped.
std::map<const bdvd_playback*, std::vector<u32>>& InCallback() {
    static auto* calls = new std::map<const bdvd_playback*, std::vector<u32>>;
    return *calls;
}

// Returns once no buffer-done call of the channel is running. Never called
// from the channel's own task (the call in progress would be the caller's).
void AwaitCallback(const bdvd_playback* p) {
    {
        Guard g;
        if (InCallback().find(p) == InCallback().end()) return;
    }
    // No OS call is made holding the lock.
    const u32 wake = OS_SemBCreateNamed(0, 0, "bdvd playback stop");
    if (wake == 0 || wake == OS_INVALID_HANDLE) {
        for (;;) {
            {
                Guard g;
                if (InCallback().find(p) == InCallback().end()) return;
            }
            OS_TaskDelayMsec(1);
        }
    }
    bool waiting = false;
    {
        Guard g;
        const auto it = InCallback().find(p);
        if (it != InCallback().end()) {
            it->second.push_back(wake);
            waiting = true;
        }
    }
    if (waiting) OS_SemTakeTrack(wake, OS_WAIT_FOREVER, __FILE__, __LINE__);
    OS_SemDelete(wake);
}

#define CHECK_PLAYBACK(g, p, name)                                      \
    do {                                                                \
        if (!ValidPlayback(p)) {                                        \
            (g).log("%s: not an open playback (%p)", name, (void*)(p)); \
            return bdvd_err_failed;                                     \
        }                                                               \
    } while (0)

}  // namespace

void QueueClipRecord(Track& t, const bdvd_clip_info& r) {
    bdvd_playback* p = t.index ? PlaybackOf(t.index) : nullptr;
    if (!p || p->processed >= p->submitted) {
        ApplyMarks(t, ~0ull);
        t.applyMark(r);
        return;
    }
    t.marks.push_back({p->submitted, r});
}

bool RoomFor(Core& c, const bdvd_playback& p) {
    Route route(c, p.index);
    return route.room(p.starved ? kResumeBytes : 0, p.starved ? kResumeUnits : 0);
}

u32 PlaybackTaskEntry(void* argument) {
    auto* p = static_cast<bdvd_playback*>(argument);
    for (;;) {
        bool notify = false;
        bdvd_playback_callback callback{};
        {
            Guard g;
            if (p->quit) break;
            Core& c = C();
            // Every buffer there is room for in one turn, with one notice for
            // them all: the engine counts the finished buffers when it looks.
            while (p->started && !p->queue.empty()) {
                const bdvd_playback::Buffer b = p->queue.front();
                const auto hold = c.controls.holds.find(p->index);
                const bool held = hold != c.controls.holds.end() && hold->second == b.seq;
                if (held) break;
                Route route(c, p->index);
                if (!route.room(p->starved ? kResumeBytes : 0, p->starved ? kResumeUnits : 0)) {
                    p->starved = true;
                    break;
                }
                p->starved = false;
                bool marked = ApplyMarksOf(c, p->index, b.seq - 1);
                p->walker.feed(std::span<const u8>(b.data, b.size), route);
                p->queue.pop_front();
                p->processed = b.seq;
                ++p->done_since_check;
                PlaybackRecord& r = *p->record;
                ++r.finished;
                r.bytes += b.size;
                if (c.controls.digesting) r.digest = DigestBytes(r.digest, std::span<const u8>(b.data, b.size));
                r.in_flight = static_cast<u32>(p->queue.size());
                r.walker = p->walker.stats();
                notify = true;
                // Clip records given after this buffer and before the next.
                if (p->queue.empty()) marked = ApplyMarksOf(c, p->index, p->submitted) || marked;
                for (bdvd_decode* d : route.decoders)
                    if (StepChanged(*d, p->index, marked)) g.give(d->wake);
                // Only a channel with something new for its task: one that
                // still waits for its last batch to come back has nothing.
                for (bdvd_packet* k : route.packets)
                    if (k->overflow_pending || (!k->outstanding && !k->batches.empty())) g.give(k->wake);
            }
            // A flush's notice given while stopped waits for the next start.
            if (p->notice_pending && p->started) {
                p->notice_pending = false;
                notify = true;
            }
            if (notify) ++p->record->notices;
            if (notify && p->callback.buffer_done) {
                callback = p->callback;
                InCallback()[p];
            }
        }
        if (callback.buffer_done) {
            callback.buffer_done(callback.context);
            Guard g;
            const auto it = InCallback().find(p);
            for (u32 waiter : it->second) g.give(waiter);
            InCallback().erase(it);
        }
        // What the turn left (an empty queue, a full decoder, a held
        // buffer, a stop) ends with a wake-up: a buffer added, room made, a
        // hold released, a start. One given during the turn is still set.
        OS_SemTakeTrack(p->wake, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }
    return 0;
}

}  // namespace standin::decode

extern "C" {

void* bdvd_playback_alloc_buffer(u32 size, u32 kind) {
    if (size == 0) {
        Log("bdvd_playback_alloc_buffer: size 0 (kind %u)", kind);
        return nullptr;
    }
    void* block = std::malloc(size);
    Guard g;
    g.call("bdvd_playback_alloc_buffer(%u, %u)", size, kind);
    if (!block) {
        g.log("bdvd_playback_alloc_buffer: no memory for %u bytes", size);
        return nullptr;
    }
    C().playback_buffers[block] = size;
    return block;
}

void bdvd_playback_free_buffer(void* buffer) {
    {
        Guard g;
        g.call("bdvd_playback_free_buffer(%p)", buffer);
        if (!buffer) return;
        if (C().playback_buffers.erase(buffer) == 0) {
            g.log("bdvd_playback_free_buffer: %p was not allocated here", buffer);
            return;
        }
    }
    std::free(buffer);
}

bdvd_playback* bdvd_playback_open(bdvd_playback_index index, const bdvd_playback_open_settings* s) {
    {
        Guard g;
        g.call("bdvd_playback_open(%u, count %u, type %u)", index, s ? s->buffer_count : 0,
               s ? Raw(s->stream_type) : 0);
        if (!C().up) {
            g.log("bdvd_playback_open: the platform is not up");
            return nullptr;
        }
        if (index == BDVD_PLAYBACK_INDEX_NONE || !s) {
            g.log("bdvd_playback_open: %s", s ? "playback index 0" : "null settings");
            return nullptr;
        }
        if (s->buffer_count == 0 || Raw(s->stream_type) < bdvd_playback_stream_type_source_packets ||
            Raw(s->stream_type) > bdvd_playback_stream_type_elementary) {
            g.log("bdvd_playback_open: index %u: bad settings (count %u, stream type %u)", index,
                  s->buffer_count, Raw(s->stream_type));
            return nullptr;
        }
        if (PlaybackOf(index)) {
            g.log("bdvd_playback_open: playback %u is already open", index);
            return nullptr;
        }
    }
    const u32 wake = OS_SemBCreateNamed(0, 0, "bdvd playback wake");
    if (wake == 0 || wake == OS_INVALID_HANDLE) {
        Log("bdvd_playback_open: no semaphore for playback %u", index);
        return nullptr;
    }
    auto* p = new bdvd_playback;
    p->index = index;
    p->settings = *s;
    p->walker = StreamWalker(FramingOf(s->stream_type));
    p->wake = wake;
    {
        Guard g;
        Core& c = C();
        if (PlaybackOf(index) || !c.up) {
            g.log("bdvd_playback_open: playback %u is already open", index);
            g.release();
            OS_SemDelete(wake);
            delete p;
            return nullptr;
        }
        PlaybackRecord& r = c.playback_records[index];
        r = {};
        r.open = true;
        r.index = index;
        r.settings = *s;
        p->record = &r;
        c.playbacks.push_back(p);
    }
    char name[32];
    std::snprintf(name, sizeof name, "bdvd playback %u", index);
    const u32 task = OS_TaskSpawnParam(name, kTaskPriority, kTaskStack, PlaybackTaskEntry, p, 0u);
    Guard g;
    if (task == 0 || task == OS_INVALID_HANDLE) {
        g.log("bdvd_playback_open: no task for playback %u", index);
        auto& list = C().playbacks;
        list.erase(std::find(list.begin(), list.end(), p));
        p->record->open = false;
        g.release();
        OS_SemDelete(wake);
        delete p;
        return nullptr;
    }
    p->task = task;
    return p;
}

bdvd_result bdvd_playback_close(bdvd_playback* p) {
    const u32 self = OS_TaskIdSelf();
    {
        Guard g;
        g.call("bdvd_playback_close(%u)", ValidPlayback(p) ? p->index : 0);
        CHECK_PLAYBACK(g, p, "bdvd_playback_close");
        if (self == p->task) {
            g.log("bdvd_playback_close: playback %u: called from its own buffer-done callback", p->index);
            return bdvd_err_failed;
        }
        auto& list = C().playbacks;
        list.erase(std::find(list.begin(), list.end(), p));
        p->quit = true;
        p->record->open = false;
        p->record->started = false;
        p->record->in_flight = 0;
        // Clip records that waited for this channel's data wait no more.
        ApplyMarksOf(C(), p->index, ~0ull);
        g.give(p->wake);
    }
    // The task starts no buffer-done call once it sees quit, and the join
    // waits for one in progress.
    EndTask(p->task);
    OS_SemDelete(p->wake);
    delete p;
    return bdvd_ok;
}

bdvd_result bdvd_playback_start(bdvd_playback* p, const bdvd_playback_callback* callback) {
    Guard g;
    g.call("bdvd_playback_start(%u)", ValidPlayback(p) ? p->index : 0);
    CHECK_PLAYBACK(g, p, "bdvd_playback_start");
    if (!callback) {
        g.log("bdvd_playback_start: playback %u: null callback record", p->index);
        return bdvd_err_failed;
    }
    p->callback = *callback;
    p->started = true;
    p->record->started = true;
    g.give(p->wake);
    return bdvd_ok;
}

bdvd_result bdvd_playback_stop(bdvd_playback* p) {
    const u32 self = OS_TaskIdSelf();
    {
        Guard g;
        g.call("bdvd_playback_stop(%u)", ValidPlayback(p) ? p->index : 0);
        CHECK_PLAYBACK(g, p, "bdvd_playback_stop");
        p->started = false;
        p->record->started = false;
        if (self == p->task) return bdvd_ok;
    }
    AwaitCallback(p);
    return bdvd_ok;
}

bdvd_result bdvd_playback_flush(bdvd_playback* p) {
    Guard g;
    g.call("bdvd_playback_flush(%u)", ValidPlayback(p) ? p->index : 0);
    CHECK_PLAYBACK(g, p, "bdvd_playback_flush");
    Core& c = C();
    // Reading happens under the lock, so no buffer is half read here, and
    // none given before can be reported later.
    const u32 dropped = static_cast<u32>(p->queue.size());
    p->queue.clear();
    p->processed = p->submitted;
    p->done_since_check += dropped;
    p->walker.reset();
    p->starved = false;
    PlaybackRecord& r = *p->record;
    r.flushed += dropped;
    ++r.flush_calls;
    r.in_flight = 0;
    r.walker = p->walker.stats();
    ApplyMarksOf(c, p->index, p->submitted);
    for (bdvd_decode* d : c.decoders) {
        if (!d) continue;
        for (Track* t : {&d->video, &d->audio})
            if (t->selected && t->index == p->index) t->assembler.reset(*t);
    }
    for (bdvd_packet* k : c.packets)
        if (k->index == p->index) k->resetAssembly();
    if (dropped) {
        p->notice_pending = true;
        g.give(p->wake);
    }
    return bdvd_ok;
}

bdvd_result bdvd_playback_add_buffer(bdvd_playback* p, const void* data, u32 size) {
    Guard g;
    CHECK_PLAYBACK(g, p, "bdvd_playback_add_buffer");
    PlaybackRecord& r = *p->record;
    if (!data) {
        g.log("bdvd_playback_add_buffer: playback %u: null buffer", p->index);
        return bdvd_err_failed;
    }
    auto refusal = C().controls.refusals.find(p->index);
    if (refusal != C().controls.refusals.end() && refusal->second.count > 0) {
        --refusal->second.count;
        ++r.refused;
        return refusal->second.code;
    }
    if (p->queue.size() >= p->settings.buffer_count) {
        ++r.refused;
        return bdvd_err_no_room;
    }
    p->queue.push_back({static_cast<const u8*>(data), size, ++p->submitted});
    ++r.submitted;
    r.in_flight = static_cast<u32>(p->queue.size());
    r.most_in_flight = std::max(r.most_in_flight, r.in_flight);
    g.give(p->wake);
    return bdvd_ok;
}

bdvd_result bdvd_playback_check_buffers(bdvd_playback* p, bdvd_buffer_done_info* info) {
    Guard g;
    CHECK_PLAYBACK(g, p, "bdvd_playback_check_buffers");
    if (!info) {
        g.log("bdvd_playback_check_buffers: playback %u: null record", p->index);
        return bdvd_err_failed;
    }
    info->done_count = p->done_since_check;
    p->done_since_check = 0;
    return bdvd_ok;
}

}  // extern "C"

namespace standin::decode {

PlaybackRecord Playback(bdvd_playback_index index) {
    Guard g;
    const auto it = C().playback_records.find(index);
    return it == C().playback_records.end() ? PlaybackRecord{} : it->second;
}

void RefuseBuffers(bdvd_playback_index index, u32 count, bdvd_result code) {
    Guard g;
    C().controls.refusals[index] = {count, code};
}

void HoldBuffer(bdvd_playback_index index, u64 sequence) {
    Guard g;
    if (sequence == 0)
        C().controls.holds.erase(index);
    else
        C().controls.holds[index] = sequence;
    if (bdvd_playback* p = PlaybackOf(index)) g.give(p->wake);
}

}  // namespace standin::decode
