// One look of the sub-picture clock, as numbers: the estimate from the last
// pack, the decoder-clock mode away from normal speed, the pending change of
// time base, and the exits that stop a wait the video clock has passed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pe/pe_consumer_dvd/pe_subpic_sync.h"

namespace {

using Verdict = SubpicSyncVerdict;
using Mode = SubpicSyncClockMode;
using Note = SubpicSyncNote;

struct EstimateCase {
    std::string name;
    SubpicSyncProfile profile;
    SubpicSyncLook look;
    Verdict verdict;
    i64 outTime;  // checked with kReturn
    i32 delta;
    Mode mode = Mode::kKeep;
    Note note = Note::kNone;
};

// A look at normal speed, no ESTD, the last pack at L = 100000 with the video
// clock then at V = 50000; the video clock now below every target used.
SubpicSyncLook Normal(i64 target, u32 msSincePack) {
    return {.target = target,
            .cur = 60000,
            .videoPtsWord = 30000,
            .prev = 60000,
            .first = 60000,
            .msSincePack = msSincePack,
            .lastPackSyncPts = 100000,
            .lastPackVideoPts = 50000};
}

SubpicSyncLook With(SubpicSyncLook look, auto change) {
    change(look);
    return look;
}

std::vector<EstimateCase> Cases() {
    const SubpicSyncProfile dvd = kSubpicSyncDvd;
    const SubpicSyncProfile vrm = kSubpicSyncVrm;
    return {
        // The wall clock since the pack: 300 ms are 27000 ticks of 90 kHz.
        {"wall clock reaches the target", dvd, Normal(120000, 300), Verdict::kReturn, 127000, 27000},
        {"wall clock short of the target", dvd, Normal(130000, 300), Verdict::kSleep, 0, 27000},
        {"wall clock for DVD-VR alike", vrm, Normal(120000, 300), Verdict::kReturn, 127000, 27000},
        // Off normal speed: the video clock's progress plus the margin, and the
        // decoder-clock mode is taken up with the pack's low word.
        {"slow motion adds the margin", dvd, With(Normal(111500, 5000), [](auto& l) { l.speed = 500; }),
         Verdict::kReturn, 111500, 11500, Mode::kSet},
        {"slow motion one tick short", dvd, With(Normal(111501, 5000), [](auto& l) { l.speed = 500; }),
         Verdict::kSleep, 0, 11500, Mode::kSet},
        {"pause with the video clock behind the pack", dvd,
         With(Normal(101500, 5000),
              [](auto& l) {
                  l.speed = 0;
                  l.cur = 40000;
              }),
         Verdict::kReturn, 101500, 1500, Mode::kSet},
        // Back at normal speed before a new pack: the video clock without the
        // margin, although the wall clock since the pack says 5 s.
        {"normal speed again, no pack since", dvd,
         With(Normal(110000, 5000),
              [](auto& l) {
                  l.useDecoderClock = true;
                  l.useDecoderClockPts = 100000;
              }),
         Verdict::kReturn, 110000, 10000},
        {"normal speed again, one tick short", dvd,
         With(Normal(110001, 5000),
              [](auto& l) {
                  l.useDecoderClock = true;
                  l.useDecoderClockPts = 100000;
              }),
         Verdict::kSleep, 0, 10000},
        // A pack was delivered since: the mode ends; this look keeps the
        // previous look's increment, the next one takes the wall clock.
        {"new pack ends the decoder-clock mode", dvd,
         With(Normal(104000, 5000),
              [](auto& l) {
                  l.useDecoderClock = true;
                  l.useDecoderClockPts = 90000;
                  l.delta = 4000;
              }),
         Verdict::kReturn, 104000, 4000, Mode::kClear},
        {"pack with a high word ends the mode", dvd,
         With(Normal(0x100000000LL + 100000, 5000),
              [](auto& l) {
                  l.useDecoderClock = true;
                  l.useDecoderClockPts = 100000;
                  l.lastPackSyncPts = 0x100000000LL + 100000;
              }),
         Verdict::kReturn, 0x100000000LL + 100000, 0, Mode::kClear},
        // The video clock itself has passed the target.
        {"video clock past the target", dvd,
         With(Normal(150000, 0),
              [](auto& l) {
                  l.cur = 200000;
                  l.videoPtsWord = 100000;
                  l.lastPackSyncPts = 0;
              }),
         Verdict::kReturn, 200000, 0},
        {"video clock past the target, DVD-VR", vrm,
         With(Normal(150000, 0),
              [](auto& l) {
                  l.cur = 200000;
                  l.videoPtsWord = 100000;
                  l.lastPackSyncPts = 0;
              }),
         Verdict::kReturn, 200000, 0},
        {"no valid video PTS is no time", dvd,
         With(Normal(150000, 0),
              [](auto& l) {
                  l.cur = 0xFFFFFFFE;
                  l.videoPtsWord = 0xFFFFFFFF;
                  l.prev = 0xFFFFFFFE;
                  l.lastPackSyncPts = 0;
              }),
         Verdict::kSleep, 0, 0},
        // The video clock went back during the wait.
        {"already overflowed: first and now below the target", dvd,
         With(Normal(5000, 0),
              [](auto& l) {
                  l.cur = 1000;
                  l.prev = 1000;
                  l.first = 2000;
                  l.overflowed = true;
                  l.lastPackSyncPts = 0;
              }),
         Verdict::kReturn, 1000, 0, Mode::kKeep, Note::kAlreadyOverflowed},
        {"jump back with the first look past the target", dvd,
         With(Normal(5000, 0),
              [](auto& l) {
                  l.cur = 1000;
                  l.prev = 300000;
                  l.first = 250000;
                  l.overflowed = true;
                  l.lastPackSyncPts = 0;
              }),
         Verdict::kReturn, 5000, 0, Mode::kKeep, Note::kDiscontinuity},
        {"DVD-VR waits through a jump back", vrm,
         With(Normal(5000, 0),
              [](auto& l) {
                  l.cur = 1000;
                  l.prev = 300000;
                  l.first = 2000;
                  l.overflowed = true;
                  l.lastPackSyncPts = 0;
              }),
         Verdict::kSleep, 0, 0},
        // An ESTD is pending for the VOBU 200000-300000: targets outside it
        // wait whatever the estimate says; inside, the estimate decides alone.
        {"ESTD: target beyond the end", dvd,
         With(Normal(350000, 300),
              [](auto& l) {
                  l.estdStartPtm = 200000;
                  l.estdEndPtm = 300000;
                  l.lastPackSyncPts = 400000;
                  l.cur = 400000;
              }),
         Verdict::kSleep, 0, 0},
        {"ESTD: target below the start", dvd,
         With(Normal(150000, 300),
              [](auto& l) {
                  l.estdStartPtm = 200000;
                  l.estdEndPtm = 300000;
                  l.lastPackSyncPts = 400000;
              }),
         Verdict::kSleep, 0, 0},
        {"ESTD: negative target", dvd,
         With(Normal(-1, 300),
              [](auto& l) {
                  l.estdEndPtm = 300000;
                  l.lastPackSyncPts = 400000;
              }),
         Verdict::kSleep, 0, 0},
        {"ESTD: target inside, wall clock", dvd,
         With(Normal(250000, 600),
              [](auto& l) {
                  l.estdStartPtm = 200000;
                  l.estdEndPtm = 300000;
                  l.lastPackSyncPts = 200000;
              }),
         Verdict::kReturn, 254000, 54000},
        {"ESTD: target inside, video clock back off speed", vrm,
         With(Normal(250000, 600),
              [](auto& l) {
                  l.speed = 500;
                  l.cur = 40000;
                  l.estdStartPtm = 200000;
                  l.estdEndPtm = 300000;
                  l.lastPackSyncPts = 260000;
              }),
         Verdict::kReturn, 250000, -10000},
        {"ESTD: the video clock past the target is not enough", dvd,
         With(Normal(250000, 0),
              [](auto& l) {
                  l.cur = 260000;
                  l.videoPtsWord = 130000;
                  l.estdStartPtm = 200000;
                  l.estdEndPtm = 300000;
                  l.lastPackSyncPts = 200000;
              }),
         Verdict::kSleep, 0, 0},
    };
}

TEST(SubpicSyncEstimate, TableOfLooks) {
    for (const EstimateCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const SubpicSyncDecision d = SubpicSyncEstimate(c.look, c.profile);
        EXPECT_EQ(d.verdict, c.verdict);
        if (c.verdict == Verdict::kReturn) {
            EXPECT_EQ(d.outTime, c.outTime);
        }
        EXPECT_EQ(d.delta, c.delta);
        EXPECT_EQ(d.clockMode, c.mode);
        EXPECT_EQ(d.note, c.note);
    }
}

}  // namespace

namespace {

// The video clock of the looks of one call, as the jump watch sees it.
struct ClockCase {
    std::string name;
    SubpicSyncProfile profile;
    std::vector<u32> words;  // the video PTS word (45 kHz) of each look
    std::vector<bool> wentBack;
    i64 first;
    bool overflowed;
};

TEST(SubpicSyncTakeClock, WatchesForJumpsOnlyOnValidReadings) {
    const std::vector<ClockCase> cases = {
        {"steady", kSubpicSyncDvd, {45000, 45010, 45020}, {false, false, false}, 90000, false},
        {"a jump back", kSubpicSyncDvd, {45000, 45010, 100}, {false, false, true}, 90000, true},
        // Before the first picture the decoder has no PTS: those looks are no
        // clock reading, so the first picture is neither a jump nor first.
        {"no picture yet",
         kSubpicSyncDvd,
         {0xFFFFFFFF, 0xFFFFFFFF, 45000, 45010},
         {false, false, false, false},
         90000,
         false},
        {"no PTS between readings",
         kSubpicSyncDvd,
         {45000, 0xFFFFFFFF, 45010},
         {false, false, false},
         90000,
         false},
        {"DVD-VR watches nothing", kSubpicSyncVrm, {45000, 100}, {false, false}, 0, false},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        SubpicSyncLook look{};
        for (size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(SubpicSyncTakeClock(look, c.words[i], c.profile), c.wentBack[i]) << "look " << i + 1;
            EXPECT_EQ(look.cur, static_cast<i64>(static_cast<u32>(c.words[i] << 1)));
            SubpicSyncBeforeSleep(look);
        }
        EXPECT_EQ(look.first, c.first);
        EXPECT_EQ(look.overflowed, c.overflowed);
    }
}

// A unit asked for before the first picture, answered once pictures come:
// the first valid clock is no discontinuity, so the unit waits for its time.
TEST(SubpicSyncTakeClock, FirstPictureAfterNoPtsDoesNotEndTheWait) {
    SubpicSyncLook look{.target = 180000, .speed = 1000, .lastPackSyncPts = 90000};
    ASSERT_FALSE(SubpicSyncTakeClock(look, 0xFFFFFFFF, kSubpicSyncDvd));
    EXPECT_EQ(SubpicSyncEstimate(look, kSubpicSyncDvd).verdict, SubpicSyncVerdict::kSleep);
    SubpicSyncBeforeSleep(look);
    ASSERT_FALSE(SubpicSyncTakeClock(look, 45000, kSubpicSyncDvd));
    const SubpicSyncDecision d = SubpicSyncEstimate(look, kSubpicSyncDvd);
    EXPECT_EQ(d.verdict, SubpicSyncVerdict::kSleep);
    EXPECT_EQ(d.note, SubpicSyncNote::kNone);
}

}  // namespace
