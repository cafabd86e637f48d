// What the latency benchmarks read of the stand-in platform to tell that a
// key or a skip took effect where a viewer would see it: the first data a
// playback channel reads after it was flushed (the new place's data at the
// decoder), the first picture the decoder found, and a flip of a graphics
// layer (the plane changed). Each look copies a small record under the
// stand-in's lock; the looks come every `everyUsec`, which is the
// resolution of the figures.
#pragma once

#include <chrono>

#include "decoder/standin_decode.h"
#include "decoder/standin_graphics.h"
#include "engine_rig.h"

namespace benchwatch {

using benchrig::Clock;

// A playback channel's flushes and bytes read at some moment.
struct Feed {
    u32 flushes = 0;
    u64 bytes = 0;
};
inline Feed FeedNow(bdvd_playback_index index) {
    const standin::decode::PlaybackRecord r = standin::decode::Playback(index);
    return {r.flush_calls, r.bytes};
}

// When the decoder's intake (`feed`: a playback channel's, or a sound's
// starts and bytes) first took bytes after a flush later than `mark`: a skip
// flushes what was queued of the old place, so those are the new place's
// first bytes at the decoder. False on the deadline, with `seen` (when
// given) telling a skip that never flushed the intake from one after whose
// flush no data came.
struct FeedSeen {
    Feed mark, last;
    bool flushed = false;
};
template <class FeedNowFn>
bool AwaitDataAfterFlush(FeedNowFn feed, Feed mark, Clock::duration limit, Clock::time_point* at,
                         u32 everyUsec = 500, FeedSeen* seen = nullptr) {
    Feed flushed{};
    bool seenFlush = false;
    const bool came = benchrig::Poll(
        [&] {
            const Feed now = feed();
            if (now.flushes > mark.flushes && (!seenFlush || now.flushes > flushed.flushes)) {
                // A later flush (a skip made of two steps) starts the count again.
                flushed = now;
                seenFlush = true;
                return false;
            }
            return seenFlush && now.bytes > flushed.bytes;
        },
        limit, everyUsec);
    if (came) *at = Clock::now();
    if (seen) *seen = {mark, feed(), seenFlush};
    return came;
}

// When the decoder with this index first found a picture of its video feed.
inline bool AwaitFirstPicture(u32 decoder, Clock::duration limit, Clock::time_point* at,
                              u32 everyUsec = 500) {
    const bool came = benchrig::Poll(
        [&] { return !standin::decode::Decoder(decoder).video_feed.units.empty(); }, limit, everyUsec);
    if (came) *at = Clock::now();
    return came;
}

inline u32 Flips(bdvd_dfb_ext_layer_kind layer) { return standin::graphics::Layer(layer).flips; }

// When the layer last flipped after `flips` by the time `settled` holds
// (the navigator's own record of what it shows): a flip for something else,
// with the record not yet changed, is passed over.
template <class Settled>
bool AwaitFlip(bdvd_dfb_ext_layer_kind layer, u32 flips, Settled settled, Clock::duration limit,
               Clock::time_point* at, u32 everyUsec = 200) {
    Clock::time_point flipped{};
    return benchrig::Poll(
        [&] {
            if (const u32 now = Flips(layer); now != flips) {
                flips = now;
                flipped = Clock::now();
            }
            if (flipped == Clock::time_point{} || !settled()) return false;
            *at = flipped;
            return true;
        },
        limit, everyUsec);
}

}  // namespace benchwatch
