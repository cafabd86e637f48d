// The module's clock against a stream built here: the dialog search with the
// clip's IN and OUT times and bit 32, the mapping of start and end times,
// presenting and erasing at time stamps, and the quiet point of stop and
// style change with each of its steps failing.
#include <gtest/gtest.h>

#include "recorders/log_capture.h"
#include "module_rig.h"
#include "textst/textst_module.h"

namespace {

using namespace stream_build;
using parts_double::Calls;
using parts_double::Journal;
using Strings = std::vector<std::string>;

// 90 kHz. Clip IN 200,000, OUT 850,000, time base 1,000,000: a stream time
// p plays at p + 800,000.
constexpr u32 kIn = 200000, kOut = 850000, kBase = 1000000, kShift = kBase - kIn;

const std::vector<DialogTimes> kDialogs = {
    {90000, 180000},         // 0: ends at the IN time, before the clip
    {270000, 360000},        // 1
    {450000, 540000, 0, 1},  // 2: its end has bit 32, its start is inside
    {630000, 720000, 1, 1},  // 3: neither time counts
    {810000, 900000},        // 4: ends after the OUT time
};

class TextSTTiming : public testing::Test {
protected:
    void SetUp() override {
        rig_.create();
        const Bytes stream = Stream(kDialogs, 2);
        ASSERT_EQ(TextSTAddData(rig_.handle, stream.data(), static_cast<u32>(stream.size())), 0);
        ASSERT_EQ(TextSTLoad(rig_.handle), 0);
        ASSERT_EQ(TextSTSetClipTime(rig_.handle, kIn / 2, kOut / 2), 0);
        ASSERT_EQ(TextSTSetTimeBase(rig_.handle, kBase / 2), 0);
    }
    void run() {
        ASSERT_EQ(TextSTRun(rig_.handle), 0);
        Journal().clear();
    }
    // Running with the decoder started at time `at`.
    void started(u32 at = kBase) {
        run();
        ASSERT_EQ(TextSTUpdateTimeStamp(rig_.handle, at / 2), 0);
        Journal().clear();
    }
    tag_TextSTInfo* info() { return rig_.info(); }
    ModuleRig rig_;
};

TEST_F(TextSTTiming, TimesAreKeptDoubled) {
    EXPECT_EQ(info()->clipInTime, kIn);
    EXPECT_EQ(info()->clipOutTime, kOut);
    EXPECT_EQ(info()->timeBase, kBase);
    struct Row {
        u32 pts, start, end;
    };
    const Row rows[] = {
        {0, kBase, kShift},  // before the clip: shown at the time base
        {kIn, kBase, kBase},
        {kOut, kOut + kShift, kOut + kShift},
        {kOut + 1, kOut + 1 + kShift, kOut + kShift},  // after the clip: ends at the mapped OUT time
    };
    for (const Row& r : rows) {
        EXPECT_EQ(textstMapStart(info(), r.pts), r.start) << r.pts;
        EXPECT_EQ(textstMapEnd(info(), r.pts), r.end) << r.pts;
    }
}

// The first time stamp after a run starts the decoder at the first dialog of
// the clip not yet ended, up to the one at the mapped OUT time.
TEST_F(TextSTTiming, TheDecoderStartsAtTheDialogOfTheFirstTime) {
    struct Row {
        u32 time;
        const char* started;  // "" for nothing
    };
    const Row rows[] = {
        {0, "DecoderStart(1,4)"},
        {360000 + kShift, "DecoderStart(1,4)"},
        {360002 + kShift, "DecoderStart(2,4)"},
        {540002 + kShift, "DecoderStart(4,4)"},
        {900002 + kShift, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        run();
        LogCapture log;
        EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, row.time / 2), 0);
        EXPECT_EQ(info()->currentTime, row.time);
        EXPECT_EQ(Calls("DecoderStart"), *row.started ? Strings{row.started} : Strings{});
        if (!*row.started) {
            EXPECT_TRUE(log.contains("textstGetNextDPS: could not find dps!"));
        }
        EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, row.time / 2 + 1), 0);
        EXPECT_EQ(Calls("DecoderStart").size(), *row.started ? 1u : 0u) << "started once per run";
        ASSERT_EQ(TextSTStop(rig_.handle), 0);
    }
}

TEST_F(TextSTTiming, TheTitleStartTimeStartsTheDecoderToo) {
    EXPECT_EQ(TextSTSetTitleStartPTS(rig_.handle, 500), 0);
    EXPECT_EQ(info()->currentTime, 1000u);
    EXPECT_TRUE(Calls("DecoderStart").empty()) << "stopped: nothing pending";
    run();
    EXPECT_EQ(TextSTSetTitleStartPTS(rig_.handle, (360002 + kShift) / 2), 0);
    EXPECT_EQ(Calls("DecoderStart"), Strings{"DecoderStart(2,4)"});
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, kBase / 2), 0);
    EXPECT_EQ(Calls("DecoderStart").size(), 1u);
    parts_double::Fail("DecoderStart");
    ASSERT_EQ(TextSTStop(rig_.handle), 0);
    run();
    LogCapture log;
    EXPECT_EQ(TextSTSetTitleStartPTS(rig_.handle, kBase / 2), -1);
    EXPECT_TRUE(log.contains("textstFindDPSAndStartDecoder: Failed to start TextST Decoder!"));
}

TEST_F(TextSTTiming, TimeStampsThatChangeNothing) {
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, kBase / 2), 0);
    EXPECT_EQ(info()->currentTime, kTextSTNoTime) << "stopped";
    run();
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, kTextSTNoTime), 0);
    EXPECT_EQ(info()->currentTime, kTextSTNoTime) << "all ones";
    EXPECT_EQ(info()->restartPending, 1u);
    EXPECT_TRUE(Journal().empty());
}

// The waiting composition is released at its mapped start time; the shown
// one is erased at its mapped end time, unless a composition waits for it.
TEST_F(TextSTTiming, PresentAndEraseAtTheMappedTimes) {
    started();
    info()->nextDialogStart = 100000;  // before the clip: at the time base
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, (kBase - 2) / 2), 0);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, kBase / 2), 0);
    EXPECT_EQ(Journal(), Strings{"PresentNextDPS"});

    // As the controller does once the composition is shown.
    tag_TextSTCompInfo shown{};
    shown.dialogIndex = 4;
    info()->nextDialogStart = kTextSTNoTime;
    info()->shownComposition = &shown;
    info()->shownDialogEnd = 900000;  // after the clip: at the mapped OUT time
    Journal().clear();
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, (kOut + kShift - 2) / 2), 0);
    EXPECT_TRUE(Journal().empty());
    info()->nextDialogStart = 0;
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, (kOut + kShift) / 2), 0);
    EXPECT_EQ(Journal(), Strings{"PresentNextDPS"}) << "a waiting composition comes first";
    info()->nextDialogStart = kTextSTNoTime;
    Journal().clear();
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, (kOut + kShift) / 2), 0);
    EXPECT_EQ(Journal(), (Strings{"Erase(1)", "Release(4)"}));
    EXPECT_EQ(info()->shownComposition, nullptr);
    EXPECT_EQ(info()->shownDialogEnd, kTextSTNoTime);
    EXPECT_EQ(parts_double::ReleasedTimes(&shown), 1);
}

TEST_F(TextSTTiming, PresentAndEraseFailures) {
    started();
    info()->nextDialogStart = 0;
    parts_double::Fail("PresentNextDPS");
    LogCapture log;
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, kBase / 2), -1);
    EXPECT_TRUE(log.contains("TextSTUpdateTimeStamp: TextSTPresCtrlPresentNextDPS() FAILED!"));
    tag_TextSTCompInfo shown{};
    info()->nextDialogStart = kTextSTNoTime;
    info()->shownComposition = &shown;
    info()->shownDialogEnd = 0;
    parts_double::Fail("Erase");
    EXPECT_EQ(TextSTUpdateTimeStamp(rig_.handle, kBase / 2), -1);
    EXPECT_TRUE(log.contains("TextSTUpdateTimeStamp: TextSTPresCtrlErase() FAILED!"));
    EXPECT_EQ(parts_double::ReleasedTimes(&shown), 1) << "released all the same";
    EXPECT_EQ(info()->shownDialogEnd, kTextSTNoTime);
}

constexpr const char* kQuietPoint[] = {"Erase(1)", "Suspend", "DecoderStop", "FlushCompQ", "Resume"};

TEST_F(TextSTTiming, StopReachesTheQuietPointAndForgetsTheTimes) {
    started();
    tag_TextSTCompInfo shown{};
    shown.dialogIndex = 2;
    info()->shownComposition = &shown;
    info()->nextDialogStart = 5;
    info()->shownDialogEnd = 6;
    ASSERT_EQ(TextSTStop(rig_.handle), 0);
    Strings want(std::begin(kQuietPoint), std::end(kQuietPoint));
    want.push_back("Release(2)");
    EXPECT_EQ(Journal(), want);
    EXPECT_EQ(TextSTGetState(rig_.handle), TEXTST_STATE_STOPPED);
    EXPECT_EQ(info()->shownComposition, nullptr);
    EXPECT_EQ(info()->currentTime, kTextSTNoTime);
    EXPECT_EQ(info()->nextDialogStart, kTextSTNoTime);
    EXPECT_EQ(info()->shownDialogEnd, kTextSTNoTime);
    EXPECT_EQ(info()->restartPending, 0u);
}

// Each step that fails ends the stop or style change there with its line;
// a failed stop leaves the module stopped.
TEST_F(TextSTTiming, EachFailingStepOfTheQuietPointEndsIt) {
    const std::pair<const char*, const char*> steps[] = {
        {"Erase", "Failed to erase dps!"},
        {"Suspend", "Failed to suspend Presentation controller!"},
        {"DecoderStop", "Failed to stop TextST Decoder!"},
        {"FlushCompQ", "Failed to flush TextST Presentation Controller's Composition Queue!"},
        {"Resume", "Failed to resume TextST Presentation controller!"},
    };
    for (const char* op : {"TextSTStop", "TextSTStyleChange"}) {
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE(std::string(op) + " " + steps[i].first);
            started();
            parts_double::Fail(steps[i].first);
            LogCapture log;
            const bool stop = std::string(op) == "TextSTStop";
            EXPECT_EQ(stop ? TextSTStop(rig_.handle) : TextSTStyleChange(rig_.handle, 1), -1);
            EXPECT_TRUE(log.contains(std::string(op) + ": " + steps[i].second)) << log.text();
            EXPECT_EQ(Journal(), Strings(std::begin(kQuietPoint), std::begin(kQuietPoint) + i + 1));
            EXPECT_EQ(TextSTGetState(rig_.handle), stop ? TEXTST_STATE_STOPPED : TEXTST_STATE_RUNNING);
            parts_double::Reset();
            if (!stop) {
                ASSERT_EQ(TextSTStop(rig_.handle), 0);
            }
        }
    }
}

// While running, a style change restarts decoding at the current time with
// the new style; while the first time is awaited it is only stored.
TEST_F(TextSTTiming, StyleChangeWhileRunningRestartsDecoding) {
    run();
    EXPECT_EQ(TextSTStyleChange(rig_.handle, 2), 0);
    EXPECT_TRUE(Journal().empty()) << "restart pending";
    ASSERT_EQ(TextSTUpdateTimeStamp(rig_.handle, (360002 + kShift) / 2), 0);
    Journal().clear();
    EXPECT_EQ(TextSTStyleChange(rig_.handle, 1), 0);
    Strings want(std::begin(kQuietPoint), std::end(kQuietPoint));
    want.push_back("DecoderStart(2,4)");
    EXPECT_EQ(Journal(), want);
    EXPECT_EQ(TextSTGetCurrentUserStyle(rig_.handle), 1u);
    parts_double::Fail("DecoderStart");
    LogCapture log;
    EXPECT_EQ(TextSTStyleChange(rig_.handle, 2), -1);
    EXPECT_TRUE(log.contains("TextSTStyleChange: Failed to start TextST Decoder!"));
}

TEST_F(TextSTTiming, ShowHideAndRegionOffsetsRedrawTheShownComposition) {
    tag_TextSTCompInfo shown{};
    shown.dialogIndex = 1;
    shown.numberOfRegions = 2;
    shown.forced[1] = 1;
    started();
    info()->shownComposition = &shown;
    struct Row {
        const char* name;
        int (*call)(void*);
        u32 mode;
        Strings calls;
    };
    const Row rows[] = {
        {"show", TextSTShow, TEXTST_SHOW_ALL, {"SetPalette", "DisplayDPS(1)"}},
        {"hide keeps the forced region", TextSTHide, TEXTST_SHOW_FORCED, {"Erase(0)", "DisplayDPS(1)"}},
        {"force hide", TextSTForceHide, TEXTST_SHOW_NONE, {"Erase(1)"}},
        {"force hide again", TextSTForceHide, TEXTST_SHOW_NONE, {}},
        {"show again", TextSTShow, TEXTST_SHOW_ALL, {"SetPalette", "DisplayDPS(1)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Journal().clear();
        EXPECT_EQ(row.call(rig_.handle), 0);
        EXPECT_EQ(info()->showMode, row.mode);
        EXPECT_EQ(Journal(), row.calls);
    }
    shown.forced[1] = 0;
    Journal().clear();
    EXPECT_EQ(TextSTHide(rig_.handle), 0);
    EXPECT_EQ(Journal(), Strings{"Erase(1)"}) << "nothing forced: erased";

    Journal().clear();
    EXPECT_EQ(TextSTSetRegionOffsetValid(rig_.handle, 0), 0);
    EXPECT_TRUE(Journal().empty()) << "unchanged";
    EXPECT_EQ(TextSTSetRegionOffsetValid(rig_.handle, 1), 0);
    EXPECT_EQ(Journal(), (Strings{"Erase(1)", "Release(1)"}));
    EXPECT_EQ(info()->regionOffsetsValid, 1);
    EXPECT_EQ(info()->shownComposition, nullptr);
    EXPECT_EQ(parts_double::ReleasedTimes(&shown), 1);

    EXPECT_EQ(TextSTSetColorSpace(rig_.handle, 7), 0);
    EXPECT_EQ(info()->colorSpace, 1u);
    EXPECT_EQ(TextSTSetColorSpace(rig_.handle, 0), 0);
    EXPECT_EQ(info()->colorSpace, 0u);
}

}  // namespace
