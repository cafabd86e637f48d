// The "IG Parse Task" on the real clock: the writer's streams handed in as
// PES pieces reach the render queue as the model their segments describe,
// segments wait for their DTS, a segment of another type ends its unit, and
// the two views of a stereoscopic run meet at their end segments.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "ig_decode/render/ig_render.h"
#include "ig_pes.h"
#include "rigs/ig_render_task_end.h"
#include "ig_rig.h"
#include "ig_scene.h"
#include "fixtures/igs_description.h"
#include "igs_packets.h"
#include "recorders/log_capture.h"

namespace {

using igpes::Bytes;

// Lets a unique_ptr hand a composition back to IGFreeICS, which plain delete would bypass. The
// test then frees what it took from a render message even when an assertion leaves early.
struct FreeIcs {
    void operator()(tag_InteractiveCompositionSegment* ics) const { IGFreeICS(ics); }
};
using Ics = std::unique_ptr<tag_InteractiveCompositionSegment, FreeIcs>;

// Path("menu", ".pes") gives the packet file of the menu stream, and ".txt" its description, both
// from the same fixtures folder.
std::string Path(const std::string& stream, const char* suffix) {
    return igs_description::Folder(METANAV_FIXTURES_DIR) + "/" + stream + suffix;
}

// A file that cannot be opened records a failure and gives an empty result, so the caller carries
// on with no bytes.
Bytes ReadFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Bytes b;
    if (!f) {
        ADD_FAILURE() << "cannot read " << path;
        return b;
    }
    // The character stays an int until it is stored, so a 0xFF byte is not taken for the end of
    // the file.
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) b.push_back(static_cast<u8>(c));
    std::fclose(f);
    return b;
}

// Set n's composition as the model readers build it from the joined body.
Ics Reference(const std::string& stream, std::size_t n) {
    // The packet file is one flat list with a packet for each segment, so set n begins after the
    // segments of all sets before it. If set 0 has 3 segments and set 1 has 5, set 1 owns packets
    // 3 to 7. The body joined from them goes through the same readers the model is loaded with, so
    // a comparison with this result tests the joining and the hand-over, not the readers
    // themselves.
    const igs_description::Stream described = igs_description::Read(Path(stream, ".txt"));
    const std::vector<igs_packets::Packet> packets = igs_packets::ReadPackets(Path(stream, ".pes"));
    std::size_t from = 0;
    for (std::size_t i = 0; i < n; ++i) from += described.sets.at(i).segments.size();
    const std::vector<igs_packets::Packet> mine(
        packets.begin() + static_cast<std::ptrdiff_t>(from),
        packets.begin() + static_cast<std::ptrdiff_t>(from + described.sets.at(n).segments.size()));
    const std::vector<u8> body = igs_packets::JoinComposition(mine);
    // Built in memory from OS_MemAlloc, as the deleter passes it to IGFreeICS, and
    // value-initialised so that fields the readers leave alone start at zero.
    Ics ics(new (OS_MemAlloc(sizeof(tag_InteractiveCompositionSegment))) tag_InteractiveCompositionSegment{});
    EXPECT_EQ(IGReadICSIdentity(body.data(), static_cast<u32>(body.size()), ics.get()), IG_STATUS_OK);
    EXPECT_EQ(IGReadICSPages(body.data(), static_cast<u32>(body.size()), ics.get()), IG_STATUS_OK);
    // The time in the description is halved to the 45 kHz units the decoder counts in.
    ics->presentationTime = described.sets.at(n).pts / 2;
    return ics;
}

// Records without pointers are compared whole: the loaders zero them first.
template <typename T>
bool SameBytes(const T& a, const T& b) {
    // memcmp also compares padding bytes, so this only holds for records that were zeroed before
    // they were filled.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Pages and groups hold pointers, so they are walked field by field, and only effects and buttons
// are compared as bytes. The counts are asserted before each loop, because they bound the indexing
// into both models. A failed assertion leaves this function, not the calling test.
void ExpectSameModel(const tag_InteractiveCompositionSegment& got,
                     const tag_InteractiveCompositionSegment& want) {
    EXPECT_EQ(got.videoWidth, want.videoWidth);
    EXPECT_EQ(got.videoHeight, want.videoHeight);
    EXPECT_EQ(got.frameRateCode, want.frameRateCode);
    EXPECT_EQ(got.compositionNumber, want.compositionNumber);
    EXPECT_EQ(got.compositionState, want.compositionState);
    EXPECT_EQ(got.dataLength, want.dataLength);
    EXPECT_EQ(got.model, want.model);
    EXPECT_EQ(got.compositionTimeout, want.compositionTimeout);
    EXPECT_EQ(got.selectionTimeout, want.selectionTimeout);
    EXPECT_EQ(got.userTimeoutDuration, want.userTimeoutDuration);
    EXPECT_EQ(got.presentationTime, want.presentationTime);
    ASSERT_EQ(got.pageCount, want.pageCount);
    for (u32 p = 0; p < got.pageCount; ++p) {
        const IGPage &a = got.pages[p], &b = want.pages[p];
        SCOPED_TRACE("page " + std::to_string(p));
        EXPECT_EQ(a.pageId, b.pageId);
        EXPECT_EQ(a.version, b.version);
        EXPECT_EQ(a.uoMask, b.uoMask);
        EXPECT_TRUE(SameBytes(a.inEffects, b.inEffects));
        EXPECT_TRUE(SameBytes(a.outEffects, b.outEffects));
        EXPECT_EQ(a.defaultSelectedButtonId, b.defaultSelectedButtonId);
        EXPECT_EQ(a.defaultActivatedButtonId, b.defaultActivatedButtonId);
        EXPECT_EQ(a.paletteId, b.paletteId);
        ASSERT_EQ(a.groupCount, b.groupCount);
        for (u32 g = 0; g < a.groupCount; ++g) {
            EXPECT_EQ(a.groups[g].defaultValidButtonId, b.groups[g].defaultValidButtonId);
            ASSERT_EQ(a.groups[g].buttonCount, b.groups[g].buttonCount);
            for (u32 i = 0; i < a.groups[g].buttonCount; ++i)
                EXPECT_TRUE(SameBytes(a.groups[g].buttons[i], b.groups[g].buttons[i])) << "button " << i;
        }
    }
}

// A running decoder whose render task has ended, so that the test takes the
// render messages off the queue in its place.
class ParseRig {
public:
    // The render task is ended before the run starts, so that nothing else can take a message
    // meant for take(). If the rig gives no decoder, ig stays null and the tests stop on that.
    explicit ParseRig(bool twoPlanes = false) {
        ig = rig.make(twoPlanes);
        if (!ig) return;
        IgEndRenderTask(ig);
        EXPECT_EQ(IGRun(ig, twoPlanes), IG_STATUS_OK);
    }

    // Cuts are offsets from the start of the data, in rising order. One that does not advance or
    // lies at or past the end is skipped, so a single table serves streams of any length. With 10
    // bytes and cuts {3, 11}, pieces of 3 and 7 bytes are handed in.
    void feed(const Bytes& bytes, const std::vector<std::size_t>& cuts = {}, bool dependent = false) {
        std::size_t at = 0;
        for (std::size_t cut : cuts) {
            if (cut <= at || cut >= bytes.size()) continue;
            ASSERT_EQ(IGAddData(ig, bytes.data() + at, static_cast<u32>(cut - at), dependent), IG_STATUS_OK);
            at = cut;
        }
        ASSERT_EQ(IGAddData(ig, bytes.data() + at, static_cast<u32>(bytes.size() - at), dependent),
                  IG_STATUS_OK);
    }

    // The next render message, if one comes within `ms`; its compositions
    // become the caller's.
    std::optional<IGRenderMessage> take(u32 ms = 5000) {
        // Milliseconds become ticks: at 100 ticks a second, 5000 ms are 500 ticks. The product is
        // formed in 64 bits so that a long wait cannot overflow before the division.
        u8* raw = ig->renderQueue->ReceiveMsg(static_cast<i32>(u64{ms} * OS_GetTickRate() / 1000));
        if (!raw) return std::nullopt;
        // Copied out first, because the buffer goes back to the queue on the next line.
        const IGRenderMessage message = *reinterpret_cast<IGRenderMessage*>(raw);
        ig->renderQueue->ReleaseMsg(raw);
        return message;
    }

    // A pixel of the base view's object `id`; -1 when it cannot be read.
    int pixel(int id, int x, int y) {
        const tag_Object_Definition_Segment& o = ig->parsers[0]->objects[id];
        void* data = nullptr;
        int pitch = 0;
        if (!o.surface || o.surface->Lock(o.surface, DSLF_READ, &data, &pitch) != DFB_OK) return -1;
        // One byte holds one pixel here, and rows are pitch bytes apart, which can be more than
        // the width.
        const int value = static_cast<const u8*>(data)[y * pitch + x];
        o.surface->Unlock(o.surface);
        return value;
    }

    // Polls until the base parse task waits for a DTS.
    u32 waitingFor(u32 view = 0) {
        // A wait time of 0 means that the task is not waiting. The loop gives up after 5000 rounds
        // of 2 ms, about ten seconds, and then returns 0, which fails the caller's comparison.
        for (int i = 0; i < 5000 && ig->parsers[view]->waitTime == 0; ++i) OS_TaskDelayMsec(2);
        return ig->parsers[view]->waitTime;
    }

    IgRig rig;
    tag_IGInfo* ig = nullptr;
};

// Segments in one bounded PES packet, PTS and DTS in 45 kHz.
Bytes Unit(const std::vector<Bytes>& segments, int pts, int dts = -1) {
    // All segments share one packet and so one pair of stamps. Without a dts the header carries
    // the PTS alone.
    Bytes payload;
    for (const Bytes& s : segments) igpes::Append(payload, s);
    return igpes::Packet(payload, igpes::Header{.pts = pts, .dts = dts});
}

// An epoch-start composition of one page without buttons.
Bytes SmallComposition(u16 number = 1) {
    // The number is written high byte first, so 0x0102 becomes 0x01, 0x02. Tests use it to tell
    // one composition from another.
    Bytes body = {0x07, 0x80, 0x04, 0x38, 0x10, static_cast<u8>(number >> 8), static_cast<u8>(number),
                  0x80, 0xC0, 0,    0,    0,   // sequence flags, data length (unchecked)
                  0x80, 0,    0,    0,    1};  // preloaded, user time-out, one page
    const Bytes page = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    igpes::Append(body, page);
    return igpes::Segment(kIgSegmentComposition, body);
}
const Bytes kEnd = igpes::Segment(kIgSegmentEnd, {});

TEST(IgParseTask, WriterStreamsInAnyPiecesReachTheRendererAsTheirModel) {
    // The second table hands in the first 27 bytes one at a time, so every header field there is
    // split across calls. The third cuts at scattered offsets, several of them close to 65536 and
    // 131072.
    const std::vector<std::vector<std::size_t>> cutTables = {
        {},  // whole
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
        {3, 11, 23, 100, 4095, 4097, 65530, 65541, 65542, 65560, 131071, 131090},
    };
    for (const char* stream : {"menu", "popup", "split"}) {
        const Bytes pes = ReadFile(Path(stream, ".pes"));
        const igs_description::Stream described = igs_description::Read(Path(stream, ".txt"));
        const std::size_t sets = described.sets.size();
        for (std::size_t t = 0; t < cutTables.size(); ++t) {
            SCOPED_TRACE(std::string(stream) + " cut table " + std::to_string(t));
            ParseRig parse;
            ASSERT_NE(parse.ig, nullptr);
            // Releases the segments from waiting for their DTS, so the whole stream runs through
            // without any time stamps.
            ASSERT_EQ(IGSynchronize(parse.ig, 1), IG_STATUS_OK);
            parse.feed(pes, cutTables[t]);
            for (std::size_t n = 0; n < sets; ++n) {
                const std::optional<IGRenderMessage> message = parse.take();
                ASSERT_TRUE(message) << "set " << n;
                // Takes ownership straight away, so that a failed assertion further down still
                // frees the composition.
                Ics got(message->base);
                ASSERT_NE(got, nullptr) << "set " << n;
                EXPECT_EQ(message->dependent, nullptr);
                const Ics want = Reference(stream, n);
                ExpectSameModel(*got, *want);
                // Frame-rate code 1: one frame of 3754 ticks before the PTS.
                EXPECT_EQ(message->renderTime, want->presentationTime - 3754);
            }
            // The last set's objects are loaded at their sizes, with the
            // pixels their descriptions name.
            for (const igs_description::Object& o : described.sets.back().objects) {
                const tag_Object_Definition_Segment& got = parse.ig->parsers[0]->objects[o.id];
                EXPECT_EQ(got.present, 1) << "object " << o.id;
                EXPECT_EQ(got.width, o.width) << "object " << o.id;
                EXPECT_EQ(got.height, o.height) << "object " << o.id;
                EXPECT_EQ(parse.pixel(o.id, 0, 0), o.corner) << "object " << o.id;
                EXPECT_EQ(parse.pixel(o.id, o.width / 2, o.height / 2), o.middle) << "object " << o.id;
            }
        }
    }
}

TEST(IgParseTask, SegmentsWaitForTheirDtsUntilTheClockOrSynchronizeReleasesThem) {
    for (const bool bySynchronize : {false, true}) {
        SCOPED_TRACE(bySynchronize ? "synchronize" : "time stamp");
        ParseRig parse;
        ASSERT_NE(parse.ig, nullptr);
        parse.feed(Unit({SmallComposition(), kEnd}, 90000, 80000));
        // The task must already be waiting, or the time stamps below would not be tested against a
        // wait.
        ASSERT_EQ(parse.waitingFor(), 80000u);
        // One tick short of the DTS of 80000, so nothing may be loaded or posted yet.
        ASSERT_EQ(IGUpdateTimeStamp(parse.ig, 79999), IG_STATUS_OK);
        EXPECT_FALSE(parse.take(50)) << "presented before its DTS";
        EXPECT_EQ(parse.ig->parsers[0]->building, nullptr) << "loaded before its DTS";
        if (bySynchronize) {
            ASSERT_EQ(IGSynchronize(parse.ig, 1), IG_STATUS_OK);
        } else {
            ASSERT_EQ(IGUpdateTimeStamp(parse.ig, 80000), IG_STATUS_OK);
        }
        const std::optional<IGRenderMessage> message = parse.take();
        ASSERT_TRUE(message);
        Ics got(message->base);
        EXPECT_EQ(got->presentationTime, 90000u);
        // The wait time is back at 0, the value waitingFor() reads as not waiting.
        EXPECT_EQ(parse.ig->parsers[0]->waitTime, 0u);
    }
}

TEST(IgParseTask, AnotherSegmentTypeEndsItsUnitAndOneRunningPastItIsSkipped) {
    ParseRig parse;
    ASSERT_NE(parse.ig, nullptr);
    LogCapture log;
    // A composition without its end segment: it is loaded but not posted, and stays pending
    // through the two bad units that follow.
    parse.feed(Unit({SmallComposition()}, 1000));
    // The end segment after the 0x16 segment is never reached.
    parse.feed(Unit({igpes::Segment(0x16, {1, 2, 3}), kEnd}, 1000));
    // A segment that claims more bytes than its unit holds is not read.
    Bytes cut = kEnd;
    // Byte 2 is the low byte of the segment's length. The end segment has no body, so claiming 9
    // bytes runs past its unit.
    cut[2] = 9;
    parse.feed(Unit({cut}, 1000));
    EXPECT_FALSE(parse.take(100));
    EXPECT_TRUE(log.contains("IGDecodeData(): unsupported type of segment, 0x16\n"));
    EXPECT_TRUE(log.contains("IGDecodeData(): errout"));
    // A proper end segment now completes the composition from the first unit, which shows that the
    // bad units neither posted nor dropped it.
    parse.feed(Unit({kEnd}, 1000));
    const std::optional<IGRenderMessage> message = parse.take();
    ASSERT_TRUE(message);
    Ics got(message->base);
    EXPECT_EQ(got->compositionNumber, 1);
}

TEST(IgParseTask, StereoscopicEndSegmentsMeetAndGiveOneRenderMessage) {
    for (const bool samePts : {true, false}) {
        SCOPED_TRACE(samePts ? "same PTS" : "different PTS");
        ParseRig parse(true);
        ASSERT_NE(parse.ig, nullptr);
        LogCapture log;
        parse.feed(Unit({SmallComposition(1), kEnd}, 1000));
        // The base view has reached its end segment but must hold its message back until the other
        // view reaches its own.
        EXPECT_FALSE(parse.take(50)) << "the base view posted before the dependent view arrived";
        parse.feed(Unit({SmallComposition(2), kEnd}, samePts ? 1000 : 1200), {}, true);
        const std::optional<IGRenderMessage> message = parse.take();
        ASSERT_TRUE(message);
        // Both are owned before they are checked, so if one is missing the other is still freed.
        Ics base(message->base), dependent(message->dependent);
        ASSERT_TRUE(base && dependent);
        EXPECT_EQ(base->compositionNumber, 1);
        EXPECT_EQ(dependent->compositionNumber, 2);
        // Differing stamps, 1000 against 1200, are logged, but the pair is still posted as one
        // message.
        EXPECT_EQ(log.contains("IGParseSync:  PTS does not match"), !samePts);
        EXPECT_FALSE(parse.take(50)) << "one message per pair";
    }
}

TEST(IgParseTask, StopReleasesAWaitForTheDtsAndTheOtherView) {
    for (const bool stereo : {false, true}) {
        SCOPED_TRACE(stereo ? "waiting for the dependent view" : "waiting for the DTS");
        ParseRig parse(stereo);
        ASSERT_NE(parse.ig, nullptr);
        if (stereo) {
            // Only the base view gets data, so its end segment has no partner to meet.
            parse.feed(Unit({SmallComposition(), kEnd}, 1000));
        } else {
            parse.feed(Unit({SmallComposition(), kEnd}, 90000, 80000));
            ASSERT_EQ(parse.waitingFor(), 80000u);
        }
        ASSERT_EQ(IGStop(parse.ig), IG_STATUS_OK);
        // The stop has to bring the parse task back to idle although neither the clock nor the
        // other view ever released it, and the unfinished work must not be posted.
        EXPECT_TRUE(parse.ig->parsers[0]->idle);
        EXPECT_FALSE(parse.take(10));
    }
}

// The whole road: the writer's menu handed in as PES data is parsed at its
// DTS and presented by the render task at its PTS, with events 2 and 3.
TEST(IgParseTask, AMenuHandedInIsPresentedAtItsTime) {
    const igs_description::Stream described = igs_description::Read(Path("menu", ".txt"));
    const igs_description::Set& first = described.sets.at(0);
    // A plain rig and not ParseRig, because here the render task has to stay alive and present the
    // page itself.
    IgRig rig;
    IgEvents events;
    tag_IGInfo* ig = rig.make();
    ASSERT_NE(ig, nullptr);
    ASSERT_EQ(IGAttachEvent(ig, &events, &IgEvents::Callback), IG_STATUS_OK);
    ASSERT_EQ(IGRun(ig, false), IG_STATUS_OK);
    const Bytes pes = ReadFile(Path("menu", ".pes"));
    ASSERT_EQ(IGAddData(ig, pes.data(), static_cast<u32>(pes.size()), false), IG_STATUS_OK);
    OS_TaskDelayMsec(50);
    EXPECT_TRUE(events.codes().empty()) << "presented before its time";
    // A single time stamp at the PTS serves both stages, since a DTS is not later than its PTS:
    // the segments are released for parsing and the page falls due.
    ASSERT_EQ(IGUpdateTimeStamp(ig, first.pts / 2), IG_STATUS_OK);
    std::vector<IgEvent> seen;
    // Waits for the two tasks for at most 1000 rounds of 5 ms, about five seconds, and stops as
    // soon as both events are there.
    for (int i = 0; i < 1000 && seen.size() < 2; ++i) {
        OS_TaskDelayMsec(5);
        seen.clear();
        // Other events are left out, so that the positions checked below depend only on the page
        // being activated before its button is selected.
        for (const IgEvent& e : events.taken())
            if (e.code == IG_EVENT_ACTIVATE_PAGE || e.code == IG_EVENT_SELECT_BUTTON) seen.push_back(e);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, IG_EVENT_ACTIVATE_PAGE);
    EXPECT_EQ(seen[0].page, first.composition.pages.at(0).id);
    EXPECT_EQ(seen[1].code, IG_EVENT_SELECT_BUTTON);
    EXPECT_EQ(seen[1].button, first.composition.pages.at(0).defaultSelected);
    ASSERT_EQ(IGStop(ig), IG_STATUS_OK);
    // Detached before the test ends, because the events object is destroyed before the rig, and a
    // later event would be sent to an object that is gone.
    ASSERT_EQ(IGDetachEvent(ig), IG_STATUS_OK);
}

}  // namespace
