// A side subtitle file played through the whole engine as the video-file
// navigator plays it (create, add data, parse-init, skip-init and skip for a
// later start, parser start, show, delete), with every draw of an entry and
// the erase that follows it recorded at the video time they happened, and the
// oracle's cues in the engine's 45 kHz ticks to compare them with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "decoder/standin_graphics.h"
#include "externalst/Source/ExternalST_api.h"
#include "fixtures/media_files.h"
#include "oracles/ffprobe_side_subtitles.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "rigs/graphics_layer_rig.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"

namespace sideplay {

constexpr u32 kStep = 5 * 45;  // the engine's step, 5 ms in ticks
// The task waits a second after its release, parses on its first step and
// draws a due entry on the second.
constexpr u32 kFirstDraw = 1000 * 45 + 2 * kStep;

struct Event {
    bool draw = false;  // else the erase that ended the entry drawn before
    u32 at = 0;         // the video time
    u32 start = 0, end = 0;  // the handle's entry when drawn
    std::string text;
};

// The video time at a draw or erase; the test sets how it is read.
using VideoClock = u32 (*)();

struct Recorder {
    std::mutex lock;
    std::vector<Event> events;
    EXTST_OP draw = nullptr;
    VideoClock clock = nullptr;
    std::atomic<bool> recording{false};
    std::atomic<bool> inDraw{false};
};

inline Recorder& Rec() {
    static Recorder r;
    return r;
}

// Stands in the draw slot: notes the entry, then draws it.
inline i32 RecordingDraw(tagEXTERNALST_INFO* h) {
    Recorder& r = Rec();
    if (r.recording) {
        Event e;
        e.draw = true;
        e.at = r.clock();
        e.start = h->ui32StartTime;
        e.end = h->ui32EndTime;
        if (h->pui8Text) e.text.assign(reinterpret_cast<const char*>(h->pui8Text), h->ui32TextLen);
        std::lock_guard g(r.lock);
        r.events.push_back(e);
    }
    r.inDraw = true;
    const i32 result = r.draw(h);
    r.inDraw = false;
    return result;
}

// Called by the interposed erase of play_fixtures_test.cpp: the first erase
// after a draw ends that entry's time on screen (the draw's own clearing and
// the repeated erases while hidden are not ends).
inline void NoteErase() {
    Recorder& r = Rec();
    if (!r.recording || r.inDraw) return;
    std::lock_guard g(r.lock);
    if (!r.events.empty() && r.events.back().draw) {
        Event e;
        e.at = r.clock();
        r.events.push_back(e);
    }
}

// DirectFB and the sub-picture layer as the presentation engine opens them,
// the box's fonts below a temporary root. A test whose presentation engine
// opens DirectFB itself keeps only the fonts.
class World {
public:
    explicit World(bool openDirectFB = true) {
        LinkBoxFonts();
        if (!openDirectFB) return;
        rig_.emplace(bdvd_dfb_ext_layer_subpicture, standin::graphics::kSubpictureLayerId);
        pDfb = rig_->dfb;
        dfb_spu_graphics_layer = rig_->extLayer;
        // The Unicode tables are made before any create copies pDfb.
        gpstExtSubFB = rig_->dfb;
        // As the video-file navigator does at its own initialisation.
        EXPECT_EQ(ExternalCreateUniTables(), 0);
    }
    ~World() {
        // Every create copies pDfb here; it must not outlive DirectFB.
        gpstExtSubFB = nullptr;
        if (!rig_) return;
        (void)ExternalDeleteUniTables();
        pDfb = nullptr;
        dfb_spu_graphics_layer = nullptr;
    }

private:
    TempRoot root_{"externalst_play"};
    std::optional<GraphicsLayerRig> rig_;
};

struct Cue {
    u32 start, end;
    std::string text;  // the packet's bytes as ffmpeg's demuxer hands them out
};

// The oracle's cues of `kind` in ticks as the engine times them: frame
// numbers at `rate` cut to whole seconds, the rest exact.
inline std::vector<Cue> ExpectedCues(const sidesubs::Kind& kind, const sidesubs::Rate& rate) {
    const sidesubs::Listing l = sidesubs::ProbeKind(kind, rate.subfps);
    std::vector<Cue> cues;
    for (const sidesubs::Cue& c : l.cues) {
        const std::string text(c.text.begin(), c.text.end());
        if (kind.frames)
            cues.push_back({sidesubs::FrameTicks(c.pts, rate.framesPer1000s),
                            sidesubs::FrameTicks(c.pts + c.duration, rate.framesPer1000s), text});
        else
            cues.push_back({static_cast<u32>(l.Ticks(c.pts)), static_cast<u32>(l.Ticks(c.pts + c.duration)), text});
    }
    return cues;
}

struct Played {
    i32 created = -1, parseInit = -1, skipInit = 0, skip = 0, started = -1;
    u32 startAt = 0;
    std::vector<Event> events;
    tagEXTERNALST_INFO afterSkip{};  // the handle as the skip left it
};

// Plays `image` (a heap copy of exact size, so that AddressSanitizer sees a
// read past it) from `startAt` for `playMs` of video time. `onVideoTime`
// starts the video time at `startAt` just before the parser starts, and
// `clock` reads it.
template <class StartVideo>
Played Play(const std::vector<u8>& image, u32 type, u32 rateCode, u32 startAt, u32 playMs, void* pe,
            StartVideo startVideo, VideoClock clock) {
    Played p;
    p.startAt = startAt;
    Recorder& r = Rec();
    {
        std::lock_guard g(r.lock);
        r.events.clear();
    }
    r.clock = clock;
    tagEXTERNALST_INFO* h = nullptr;
    p.created = ExternalSTCreate(&h, pe);
    if (p.created != 0 || !h) return p;
    (void)ExternalSTAddData(h, image.data(), static_cast<u32>(image.size()), rateCode, type);
    r.draw = gpfnExtSTDraw;
    gpfnExtSTDraw = &RecordingDraw;
    p.parseInit = gpfnExtSTParseInit(h);
    if (p.parseInit == 0 && startAt != 0) {
        p.skipInit = gpfnExtSTSkipInit(h);
        if (p.skipInit == 0) p.skip = gpfnExtSTSkip(h, startAt);
        p.afterSkip = *h;
    }
    if (p.parseInit == 0 && p.skipInit == 0 && p.skip == 0) {
        (void)ExternalSTShow(h, 1);
        startVideo(startAt);
        r.recording = true;
        p.started = ExternalSTParserStart(h);
        (void)OS_TaskDelayMsec(playMs);
        r.recording = false;
    }
    (void)ExternalSTDelete(h);
    gpfnExtSTDraw = r.draw;
    std::lock_guard g(r.lock);
    p.events = r.events;
    return p;
}

// The video time a play of `cues` needs: past the last end, and past the
// first draw.
inline u32 PlayMsFor(const std::vector<Cue>& cues, u32 startAt) {
    u32 last = startAt + kFirstDraw;
    for (const Cue& c : cues) last = std::max(last, c.end);
    return (last - startAt) / 45 + 500;
}

// Each cue drawn once, in order, with the cue's own times: within a step of
// its start (or of the first step that can draw, or of the second step after
// the erase of the entry before, when the parse of the next entry waits for
// it), and erased within a step of its end (at the earliest on the step after
// its draw).
// `sameText`: the entry's text is the packet's, CRs aside (a file whose
// demuxer hands out the entry's own bytes, read in the same encoding).
inline std::string WithoutCr(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

inline void ExpectTimeline(const Played& p, const std::vector<Cue>& cues, const std::string& what,
                           bool sameText = false) {
    SCOPED_TRACE(what);
    std::vector<Event> draws, erases;
    for (size_t i = 0; i < p.events.size(); ++i) {
        const Event& e = p.events[i];
        ASSERT_EQ(e.draw, i % 2 == 0) << "draws and erases alternate; event " << i;
        (e.draw ? draws : erases).push_back(e);
    }
    ASSERT_EQ(draws.size(), cues.size()) << "entries drawn";
    ASSERT_EQ(erases.size(), cues.size()) << "entries erased";
    u32 earliest = p.startAt + kFirstDraw;
    for (size_t i = 0; i < cues.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1) + " \"" + draws[i].text + "\"");
        EXPECT_EQ(draws[i].start, cues[i].start);
        EXPECT_EQ(draws[i].end, cues[i].end);
        if (sameText) {
            EXPECT_EQ(WithoutCr(draws[i].text), WithoutCr(cues[i].text));
        }
        const u32 due = std::max(cues[i].start, earliest);
        EXPECT_GE(draws[i].at, cues[i].start);
        EXPECT_LE(draws[i].at, due + kStep);
        const u32 gone = std::max(cues[i].end, draws[i].at + kStep);
        EXPECT_GE(erases[i].at, cues[i].end);
        EXPECT_GE(erases[i].at, draws[i].at + kStep);
        EXPECT_LE(erases[i].at, gone + kStep);
        earliest = erases[i].at + 2 * kStep;
    }
}

}  // namespace sideplay
