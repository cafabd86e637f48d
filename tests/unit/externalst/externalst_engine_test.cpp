// The side-file engine's interface, parser task and entry state machine on the
// virtual clock, with the scripted format in the slots: when entries are
// drawn and erased, showing and hiding, skip, the hand-over between the
// caller and the task, and whole lives that leave nothing behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

#include "doubles/externalst_doubles.h"
#include "doubles/os_faults.h"
#include "externalst/Source/ExternalST_api.h"
#include "externalst/Source/ExternalST_formats.h"
#include "externalst_engine_rig.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace externalst_test {
namespace {

// The names of this process's threads.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    // Linux lists one directory per thread here, and its comm file holds the thread's name. A
    // thread that ends between the listing and the open yields an empty name.
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Tests a semaphore without changing it: a take with no waiting succeeds only if a give is
// pending, and that give is then put back.
bool SemEmpty(u32 sem) {
    if (OS_SemTakeMsec(sem, 0) == OS_OK) {
        (void)OS_SemGive(sem);
        return false;
    }
    return true;
}

TEST(ExternalStEngine, CreateMakesTheHandleAndTheNamedTaskWaiting) {
    EngineRig rig;
    ASSERT_EQ(ExternalSTCreate(&rig.handle, kPe), 0);
    const tagEXTERNALST_INFO& h = *rig.handle;
    EXPECT_EQ(h.pvStreamCtrl, kPe);
    EXPECT_EQ(h.ui32ParseState, EXTST_PARSE_NEXT);
    // A new handle starts hidden and without a parse-init, which is why other tests call
    // ExternalSTShow before they expect ink.
    EXPECT_EQ(h.bShow, 0u);
    EXPECT_EQ(h.bParseInit, 0u);
    EXPECT_EQ(ExternalSTGetState(rig.handle), 0);
    ASSERT_NE(gpstExtSTParser, nullptr);
    EXPECT_NE(gpstExtSTParser->ui32TaskId, 0u);
    EXPECT_NE(gui32ExtSTMut, 0u);
    EXPECT_EQ(gpstExtSubFB, pDfb);
    (void)OS_TaskDelayMsec(10);  // the task names itself and waits
    const std::vector<std::string> names = ThreadNames();
    // The kernel keeps at most 15 characters of a thread name, and this string is exactly 15 long.
    EXPECT_NE(std::find(names.begin(), names.end(), "DIVX_EXT_ST_TAS"), names.end());
    // The task exists but counts as running only once a start has released it and it has begun
    // presenting.
    EXPECT_EQ(gbExtSTParserRunning, 0u);
}

// One handle goes through all five types in turn, so each row also proves that the operations of
// the row before are replaced, not kept.
TEST(ExternalStEngine, AddDataInstallsTheTypesOperations) {
    struct Row {
        u32 type;
        EXTST_OP parseInit, parseUnInit, parse, draw;
        EXTST_SKIP_OP skip;
        EXTST_OP skipInit;
        const char* line;
    };
    const Row rows[] = {
        {0, ExternalSTParseTXT_Init, ExternalSTParseTXT_UnInit, ExternalSTParseTXT, ExternalSTRenderTXT,
         ExternalSTSkipTXT, ExternalSTSkipTXTInit, "\n TXT"},
        {1, ExternalSTParseSSA_Init, ExternalSTParseSSA_UnInit, ExternalSTParseSSA, ExternalSTRenderSSA,
         ExternalSTSkipSSA, ExternalSTSkipSSAInit, "\n SSA"},
        {2, ExternalSTParseSMI_Init, ExternalSTParseSMI_UnInit, ExternalSTParseSMI, ExternalSTRenderSMI,
         ExternalSTSkipSMI, ExternalSTSkipSMIInit, "\n SMI"},
        {3, ExternalSTParseSRT_Init, ExternalSTParseSRT_UnInit, ExternalSTParseSRT, ExternalSTRenderSRT,
         ExternalSTSkipSRT, ExternalSTSkipSRTInit, "\n SRT"},
        {4, ExternalSTParseSUB_Init, ExternalSTParseSUB_UnInit, ExternalSTParseSUB, ExternalSTRenderSUB,
         ExternalSTSkipSUB, ExternalSTSkipSUBInit, "\n SUB"},
    };
    EngineRig rig(false);
    ASSERT_EQ(ExternalSTCreate(&rig.handle, kPe), 0);
    const u8 image[12] = {1, 2, 3};
    for (const Row& row : rows) {
        LogCapture log;
        // Any nonzero value would do: it makes the reset to 0 checked below visible.
        rig.handle->ui32StartTime = rig.handle->ui32EndTime = 77;
        // The fourth argument selects the frame rate: 6 reads back as 50000 below, and 0 in the
        // type 5 call as 23970.
        ASSERT_EQ(ExternalSTAddData(rig.handle, image, sizeof image, 6, row.type), 0);
        EXPECT_EQ(gpfnExtSTParseInit, row.parseInit) << row.type;
        EXPECT_EQ(gpfnExtSTParseUnInit, row.parseUnInit) << row.type;
        EXPECT_EQ(gpfnExtSTParse, row.parse) << row.type;
        EXPECT_EQ(gpfnExtSTDraw, row.draw) << row.type;
        EXPECT_EQ(gpfnExtSTSkip, row.skip) << row.type;
        EXPECT_EQ(gpfnExtSTSkipInit, row.skipInit) << row.type;
        EXPECT_TRUE(log.contains(row.line)) << row.type;
        EXPECT_EQ(rig.handle->ui32Type, row.type);
        EXPECT_EQ(rig.handle->ui32FrameRate, 50000u);
        EXPECT_EQ(rig.handle->pui8Data, image);
        EXPECT_EQ(rig.handle->ui32DataSize, sizeof image);
        EXPECT_EQ(rig.handle->ui32StartTime, 0u);
        EXPECT_EQ(rig.handle->ui32EndTime, 0u);
        EXPECT_EQ(ExternalSTDataEnd(rig.handle), image + sizeof image);
    }
    // Type 5 installs nothing: the last file's operations stay.
    LogCapture log;
    ASSERT_EQ(ExternalSTAddData(rig.handle, image, 4, 0, 5), 0);
    EXPECT_EQ(gpfnExtSTParse, ExternalSTParseSUB);
    EXPECT_EQ(rig.handle->ui32Type, 5u);
    EXPECT_EQ(rig.handle->ui32FrameRate, 23970u);
    // The prefix with S covers the lines of SSA, SMI, SRT and SUB; TXT is the one type it misses.
    EXPECT_FALSE(log.contains("\n S") || log.contains("\n TXT"));
    // With empty slots the same call must leave them null, which shows that type 5 writes nothing
    // rather than rewriting the SUB operations.
    ClearSlots();
    ASSERT_EQ(ExternalSTAddData(rig.handle, image, 4, 0, 5), 0);
    EXPECT_EQ(gpfnExtSTParseInit, nullptr);
    // A read position outside the image reads nothing.
    rig.handle->pui8Data = image + 5;
    // The last image is 4 bytes long, so position 5 lies past its end. The position itself comes
    // back, which leaves 0 bytes to read; adding the size to the position would give image + 9.
    EXPECT_EQ(ExternalSTDataEnd(rig.handle), image + 5);
}

// Runs without a rig, so no parser exists. The codes differ by function: null gives -5 from create
// and process, -3 from add-data and show, -1 from get-state. Deleting a null handle or an absent
// parser counts as success and returns 0.
TEST(ExternalStEngine, NullAndMissingParserAnswers) {
    LogCapture log;
    EXPECT_EQ(ExternalSTCreate(nullptr, kPe), -5);
    EXPECT_TRUE(log.contains("ExternalSTCreate: NULL Pointer!"));
    EXPECT_EQ(ExternalSTAddData(nullptr, nullptr, 0, 1, 3), -3);
    EXPECT_EQ(ExternalSTGetState(nullptr), -1);
    EXPECT_TRUE(log.contains("ExternalSTGetState:  ExternalST Module not initialized"));
    EXPECT_EQ(ExternalSTShow(nullptr, 1), -3);
    EXPECT_TRUE(log.contains("ExternalSTShow: ExternalST Module not initialized!"));
    tagEXTERNALST_INFO h{};
    EXPECT_EQ(ExternalSTParserStart(&h), -1);
    EXPECT_TRUE(log.contains("ExternalSTParserStart: ExternalST Parser not created!"));
    EXPECT_EQ(ExternalSTParserStop(&h), -1);
    EXPECT_TRUE(log.contains("ExternalSTParserStop: ExternalST Parser not created!"));
    EXPECT_EQ(ExternalSTParserDelete(), 0);
    EXPECT_EQ(ExternalSTProcess(nullptr), -5);
    EXPECT_TRUE(log.contains("ExternalSTProcess: Null pointer!"));
    // The zeroed handle has no data pointer, which is refused before the state is looked at.
    EXPECT_EQ(ExternalSTProcess(&h), -1);
    EXPECT_TRUE(log.contains("ExternalSTProcess: Invalid SPB!"));
    // A data pointer that is not null gets the call past that check, so the unknown state 7 is
    // what decides the next result.
    h.pui8Data = reinterpret_cast<const u8*>("x");
    h.ui32ParseState = 7;  // no such state: nothing happens
    EXPECT_EQ(ExternalSTProcess(&h), 0);
    EXPECT_EQ(h.ui32ParseState, 7u);
    EXPECT_EQ(ExternalSTDelete(nullptr), 0);
}

TEST(ExternalStEngine, EntriesAreDrawnWithinOneStepOfTheirStartAndErasedAtTheirEnd) {
    EngineRig rig;
    // The first entry is due before the one-second start delay ends; the
    // third starts as the second ends.
    const std::vector<Entry> entries = {
        {Ms(300), Ms(1400), "early"}, {Ms(1502), Ms(2003), "two"}, {Ms(2003), Ms(2751), "three"}};
    // The script holds the entries in file order; each parse hands out the next one, so the second
    // cannot be drawn before the first has been erased.
    rig.load({.entries = entries});
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    rig.start();
    EngineRig::Until(Ms(990));
    EXPECT_EQ(Calls().parse, 0u) << "the task waits one second before its first step";
    EXPECT_FALSE(EngineRig::Inked());
    // When each entry is due to be drawn: the first step parses and the next
    // draws; an entry is parsed only on the step after the one that erased
    // the entry before it.
    const auto due = [&](std::size_t i) {
        // In milliseconds: the first entry gives max(300, 1000) + 5 = 1005, the second max(1502,
        // 1400 + 10) = 1502, and the third max(2003, 2003 + 10) = 2013, because it starts at the
        // moment the second ends and has yet to be parsed.
        return i == 0 ? std::max(entries[0].start, Ms(1000)) + Ms(5)
                      : std::max(entries[i].start, entries[i - 1].end + Ms(10));
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The task steps every 5 ms, so one step and 1 ms after the due time the square must be
        // there: at 1011, 1508 and 2019 ms.
        EngineRig::Until(due(i) + Ms(6));
        EXPECT_TRUE(EngineRig::Inked()) << entries[i].text;
        // The last millisecond of the entry still shows it, which rules out an early erase.
        EngineRig::Until(entries[i].end - Ms(1));
        EXPECT_TRUE(EngineRig::Inked()) << entries[i].text;
        EngineRig::Until(entries[i].end + Ms(6));
        EXPECT_FALSE(EngineRig::Inked()) << entries[i].text << " still shown past its end";
    }
    const std::vector<Drawn> draws = Draws();
    ASSERT_EQ(draws.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(draws[i].text, entries[i].text);
        // The first entry's time depends on where the first step falls, so its window is wider:
        // 1000 to 1010 ms, against 1502 to 1507 ms for the second.
        EXPECT_GE(draws[i].at, due(i) - (i == 0 ? Ms(5) : 0)) << i;
        EXPECT_LE(draws[i].at, due(i) + Ms(5)) << i;
    }
    // The end of the file: parsing is tried every step and nothing is drawn.
    const u32 parses = Calls().parse;
    EngineRig::Until(Ms(3000) + Ms(100));
    // The count was taken at about 2757 ms, so some 68 steps of 5 ms pass before 3100 ms; 19 is a
    // loose lower bound.
    EXPECT_GE(Calls().parse - parses, 19u);
    EXPECT_EQ(Draws().size(), entries.size());
    EXPECT_EQ(rig.handle->ui32ParseState, EXTST_PARSE_NEXT);
}

// An entry that is already over is not skipped. It goes through the same parse, draw and erase as
// any other, one state per step, so it shows for 5 ms.
TEST(ExternalStEngine, AnEntryWhoseEndHasPassedIsDrawnAndErasedInTwoSteps) {
    EngineRig rig;
    rig.load({.entries = {{Ms(100), Ms(200), "gone"}, {Ms(5000), Ms(6000), "later"}}});
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    rig.start();
    EngineRig::Until(Ms(1005) + Ms(6));  // parsed at 1005, drawn at 1010
    EXPECT_TRUE(EngineRig::Inked());
    EngineRig::Until(Ms(1015) + Ms(1));  // erased at 1015
    EXPECT_FALSE(EngineRig::Inked());
    // The second entry has been parsed by now or soon will be, but it waits for 5000 ms and adds
    // no draw.
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].at, Ms(1010));
}

TEST(ExternalStEngine, HidingErasesAtOnceAndShowingRedraws) {
    EngineRig rig;
    rig.load({.entries = {{Ms(1500), Ms(4000), "long"}, {Ms(5000), Ms(6000), "next"}}});
    rig.start();  // hidden, as created
    EngineRig::Until(Ms(1600));
    EXPECT_FALSE(EngineRig::Inked());
    EXPECT_EQ(Calls().draw, 0u);
    // The state follows the video time even while hidden: the entry counts as shown from 1500 ms
    // on although no draw was made. That is what lets a later show bring it up in the middle of
    // its time.
    EXPECT_EQ(rig.handle->ui32ParseState, EXTST_PARSE_SHOWN);
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    EngineRig::Until(Ms(1606));
    EXPECT_TRUE(EngineRig::Inked()) << "showing redraws the entry on screen";
    // Any value other than 1 hides, and bShow is stored as 0, not as the value passed.
    ASSERT_EQ(ExternalSTShow(rig.handle, 2), 0);  // only 1 shows
    EXPECT_EQ(rig.handle->bShow, 0u);
    EngineRig::Until(Ms(2006));
    EXPECT_FALSE(EngineRig::Inked()) << "hiding erases within one step";
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    EngineRig::Until(Ms(2012));
    EXPECT_TRUE(EngineRig::Inked());
    // One draw for each of the two shows, at 1600 and 2006 ms; the steps between them do not draw
    // again.
    EXPECT_EQ(Calls().draw, 2u);
    EngineRig::Until(Ms(4006));
    EXPECT_FALSE(EngineRig::Inked());
    // Showing while waiting for a start draws nothing until that start.
    ASSERT_EQ(ExternalSTShow(rig.handle, 0), 0);
    EngineRig::Until(Ms(4100));
    // At 4100 ms the first entry has ended and the next waits for 5000 ms, so this show finds
    // nothing on screen to redraw.
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    EngineRig::Until(Ms(4990));
    EXPECT_FALSE(EngineRig::Inked());
    EXPECT_EQ(Calls().draw, 2u);
    EngineRig::Until(Ms(5006));
    EXPECT_TRUE(EngineRig::Inked());
}

TEST(ExternalStEngine, ShowGivesUpAfterTwoSecondsWhenTheMutexIsHeld) {
    EngineRig rig(false);
    ASSERT_EQ(ExternalSTCreate(&rig.handle, kPe), 0);
    // The test holds the module mutex itself, so the show below has to wait for it in vain.
    ASSERT_EQ(OS_SemTakeMsec(gui32ExtSTMut, 0), OS_OK);
    LogCapture log;
    const u64 before = OS_GetTicks64();
    // The result is 0 even when the wait runs out; only the log line and the unchanged bShow tell
    // that nothing was done.
    EXPECT_EQ(ExternalSTShow(rig.handle, 1), 0);
    // Exact equality holds because the wait runs on the virtual clock.
    EXPECT_EQ(OS_GetTicks64() - before, 2u * OS_GetTickRate());
    EXPECT_TRUE(log.contains("ExternalSTShow: SemTake Failed!!"));
    EXPECT_EQ(rig.handle->bShow, 0u);
    (void)OS_SemGive(gui32ExtSTMut);
}

TEST(ExternalStEngine, SkipMakesTheDueEntryCurrentBeforeTheStart) {
    EngineRig rig;
    rig.load({.entries = {{Ms(0), Ms(1000), "one"}, {Ms(1000), Ms(2000), "two"}, {Ms(2000), Ms(8000), "three"}}});
    ASSERT_EQ(gpfnExtSTSkipInit(rig.handle), 0);
    // The skip target of 3000 ms lies inside the third entry, 2000 to 8000 ms, so the first two
    // are passed over.
    ASSERT_EQ(gpfnExtSTSkip(rig.handle, Ms(3000)), 0);
    EXPECT_EQ(rig.handle->ui32ParseState, EXTST_PARSE_WAITING);
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    rig.start(Ms(3000));
    EngineRig::Until(Ms(4006));
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].text, "three");
    // The video starts at 3000 ms and the start delay adds 1000. The first step at 4005 ms can
    // draw at once, since the skip has already left an entry waiting; an entry that had to be
    // parsed first would come one step later.
    EXPECT_EQ(Draws()[0].at, Ms(4005));
    // load already ran the parse-init, and running it again would throw away the position the skip
    // has set.
    EXPECT_EQ(Calls().parseInit, 1u) << "the start runs no second parse-init";
    // The skip supplied the entry itself, so the task had no need to parse before drawing.
    EXPECT_EQ(Calls().parse, 0u);
}

TEST(ExternalStEngine, AFailingParseInitFailsTheStart) {
    EngineRig rig(false);
    UseScript({.entries = {}, .parseInitResult = -5});
    // Built by hand instead of through load, which would run the parse-init itself and stop at its
    // failure.
    ASSERT_EQ(ExternalSTCreate(&rig.handle, kPe), 0);
    InstallScriptedFormat();
    LogCapture log;
    EXPECT_EQ(ExternalSTParserStart(rig.handle), -5);
    EXPECT_TRUE(log.contains("ExternalSTParserStart: ERROR - gpfnExtSTParseInit Failed"));
    (void)OS_TaskDelayMsec(1500);
    // The wait of 1500 ms is longer than the one-second start delay, so a task that had been
    // released would have parsed by now.
    EXPECT_EQ(Calls().parse, 0u);
    ClearSlots();
    EXPECT_EQ(ExternalSTParserStart(rig.handle), -1) << "no parse-init installed";
}

// There is one parser for the whole module, so a second create fails and takes the first one's
// parser with it. The first handle stays allocated and still has to be deleted by its owner.
TEST(ExternalStEngine, ASecondCreateFailsAndLeavesNoParser) {
    EngineRig rig(false);
    OsLeakCheck leaks;
    ASSERT_EQ(ExternalSTCreate(&rig.handle, kPe), 0);
    // Starts as a pointer that is not null, so the check below shows that the failing create
    // clears it.
    tagEXTERNALST_INFO* second = reinterpret_cast<tagEXTERNALST_INFO*>(0x1);
    LogCapture log;
    EXPECT_EQ(ExternalSTCreate(&second, kPe), -1);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(gpstExtSTParser, nullptr) << "the parser that existed is torn down too";
    EXPECT_TRUE(log.contains("ExternalSTCreate: Failure creating ExternalST Parser!"));
    EXPECT_TRUE(log.contains("ExternalSTParserCreate: ERROR"));
    EXPECT_TRUE(log.contains("ExternalSTCreate: ERROR"));
    EXPECT_EQ(ExternalSTDelete(rig.handle), 0);
    // The rig's destructor deletes any handle it still holds, so a handle deleted by the test has
    // to be cleared here.
    rig.handle = nullptr;
    leaks.expectNothingLeft();
}

TEST(ExternalStEngine, EachCreationStepThatFailsLeavesNothing) {
    struct Row {
        os_faults::Rule rule;
        const char* log;
    };
    // Rows follow the order of creation. Semaphores are told apart by initial count and ordinal:
    // those starting at 0 are the waiting and then the synch semaphore, those starting at 1 the
    // hand-over lock and then the module mutex. Reordering the creations, or adding one, means
    // renumbering these rules.
    const Row rows[] = {
        {{.call = os_faults::Call::MemAlloc, .ordinal = 1, .size = sizeof(tagEXTERNALST_INFO)},
         "ExternalSTCreate: Failure creating handle!"},
        {{.call = os_faults::Call::MemAlloc, .ordinal = 1, .size = sizeof(tagEXTST_PARSER)},
         "ExternalSTParserCreate: Failure creating local handle!"},
        {{.call = os_faults::Call::SemB, .ordinal = 1, .initial = 0}, "Failure creating waiting semaphore!"},
        {{.call = os_faults::Call::SemB, .ordinal = 2, .initial = 0}, "Failure creating synch semaphore!"},
        {{.call = os_faults::Call::SemB, .ordinal = 1, .initial = 1}, "Failure creating hand-over lock!"},
        {{.call = os_faults::Call::Spawn, .name = "ExternalSTParserTask", .failWith = 0xFFFFFFFF},
         "ExternalSTParserCreate: Failure spawning task!"},
        {{.call = os_faults::Call::SemB, .ordinal = 2, .initial = 1}, "ExternalSTCreate: Failure creating module mutex!"},
    };
    for (const Row& row : rows) {
        // A new rig for each row: its destructor runs the leak check, so what a failed step leaves
        // is charged to that row.
        EngineRig rig(false);
        LogCapture log;
        tagEXTERNALST_INFO* h = reinterpret_cast<tagEXTERNALST_INFO*>(0x1);
        // Armed after the rig is built, so the ordinals count only the calls that the create
        // makes.
        os_faults::Arm(row.rule);
        EXPECT_EQ(ExternalSTCreate(&h, kPe), -1) << row.log;
        EXPECT_TRUE(os_faults::Disarm()) << row.log;
        EXPECT_EQ(h, nullptr);
        EXPECT_TRUE(log.contains(row.log)) << log.text();
        EXPECT_TRUE(log.contains("ExternalSTCreate: ERROR"));
        EXPECT_EQ(gpstExtSTParser, nullptr);
        gui32ExtSTMut = 0;
    }
}

TEST(ExternalStEngine, DeleteWithoutAStartStopsAndUninitialises) {
    EngineRig rig;
    rig.load({.entries = {{Ms(0), Ms(100), "x"}}});
    const u64 before = OS_GetTicks64();
    EXPECT_EQ(ExternalSTDelete(rig.handle), 0);
    rig.handle = nullptr;
    EXPECT_LT(OS_GetTicks64() - before, 100000u) << "nothing was released, so nothing is waited for";
    // load ran the parse-init, so the delete owes its counterpart even though the task was never
    // started.
    EXPECT_EQ(Calls().parseUnInit, 1u);
    EXPECT_EQ(Calls().parse, 0u);
    EXPECT_EQ(gui32ExtSTMut, 0u);
}

// The hand-over: a stop placed at each step of the task's way through a
// release waits for exactly that release, leaves no give behind, and the
// parse-uninit never runs while the task is inside a step.
struct InsideStep {
    static inline u32 signal = 0;  // given by the parse hook
    static inline bool inside = false;
    static inline bool overlapped = false;
    // Sets inside before it gives the signal, so a test that has taken the signal finds the flag
    // true. The 30 ms that follow keep the step open long enough for the stop to arrive within it.
    static void Hook(tagEXTERNALST_INFO*) {
        inside = true;
        if (signal) (void)OS_SemGive(signal);
        (void)OS_TaskDelayMsec(30);  // the stop arrives while the step runs
        inside = false;
    }
    static i32 UnInit(tagEXTERNALST_INFO* h) {
        if (inside) overlapped = true;
        // Clearing this makes the next start run the parse-init again, which the count at the end
        // of the test relies on.
        h->bParseInit = 0;
        return 0;
    }
};

TEST(ExternalStEngine, AStopAtEachStepOfTheHandOverWaitsForThatRelease) {
    EngineRig rig(false);
    InsideStep::signal = OS_SemBCreate(0, 0);
    rig.load({.entries = {}, .onParse = InsideStep::Hook});
    // Replaces the scripted parse-uninit, so it has to come after load, which fills the slots.
    gpfnExtSTParseUnInit = InsideStep::UnInit;
    enum class At { BeforeTheTaskWakes, JustAfterTheTaskWoke, DuringTheStartDelay, InsideAStep, BetweenSteps };
    // Each place after each other one: a stop leaves nothing for the next.
    const At places[] = {At::BeforeTheTaskWakes,   At::InsideAStep,         At::JustAfterTheTaskWoke,
                         At::InsideAStep,          At::DuringTheStartDelay, At::BetweenSteps,
                         At::JustAfterTheTaskWoke, At::JustAfterTheTaskWoke, At::BeforeTheTaskWakes,
                         At::DuringTheStartDelay,  At::InsideAStep};
    for (At at : places) {
        SCOPED_TRACE(static_cast<int>(at));
        VideoTimeRunsFrom(0);
        // Armed before the start, because the task may take its release as soon as the start gives
        // it. The pause holds the task for 20 ms just after that take and gives the signal.
        if (at == At::JustAfterTheTaskWoke) PauseTaskOnce(TaskPause::AfterWaitTaken, 20, InsideStep::signal);
        ASSERT_EQ(ExternalSTParserStart(rig.handle), 0);  // runs the parse-init again after each stop
        switch (at) {
        // The stop follows the start directly, so the release may still be waiting to be taken.
        case At::BeforeTheTaskWakes:
            break;
        case At::JustAfterTheTaskWoke:
            ASSERT_EQ(OS_SemTakeMsec(InsideStep::signal, 5000), OS_OK);
            // The task has taken its release but has not yet marked itself as running. A stop that
            // went by this flag alone would return without waiting for it.
            EXPECT_EQ(gbExtSTParserRunning, 0u);
            break;
        case At::DuringTheStartDelay:
            (void)OS_TaskDelayMsec(500);
            // Halfway into the one-second start delay, before any parse.
            break;
        case At::InsideAStep:
            // The signal is drained at the end of each round, so this take can only be answered by
            // the current round's step.
            ASSERT_EQ(OS_SemTakeMsec(InsideStep::signal, 5000), OS_OK);
            EXPECT_TRUE(InsideStep::inside);
            break;
        case At::BetweenSteps:
            (void)OS_TaskDelayMsec(1000 + 5 + 30 + 2);
            // The delay adds up to 1037 ms: the first step begins at 1005 and its hook ends at
            // 1035, and the next step is not due until 1040.
            EXPECT_FALSE(InsideStep::inside);
            break;
        }
        ASSERT_EQ(ExternalSTParserStop(rig.handle), 0);
        EXPECT_FALSE(InsideStep::inside) << "the stop returned while the task was inside a step";
        EXPECT_EQ(gbExtSTParserRunning, 0u);
        EXPECT_EQ(rig.handle->ui32ParseState, EXTST_PARSE_NEXT);
        // A give left over here would let the next stop return at once, while its own release was
        // still in progress.
        EXPECT_TRUE(SemEmpty(gpstExtSTParser->ui32SynchSem)) << "a give was left for a later stop";
        EXPECT_TRUE(SemEmpty(gpstExtSTParser->ui32WaitSem)) << "a release was left for the task";
        // The stopped task stays waiting: no pass of its own through the loop.
        const u32 parses = Calls().parse;
        (void)OS_TaskDelayMsec(1100);
        EXPECT_EQ(gbExtSTParserRunning, 0u);
        // The 1100 ms outlast the start delay, so a task that had been released again would have
        // parsed in that time.
        EXPECT_EQ(Calls().parse, parses);
        EXPECT_TRUE(SemEmpty(gpstExtSTParser->ui32SynchSem));
        (void)OS_SemTakeMsec(InsideStep::signal, 0);
    }
    EXPECT_FALSE(InsideStep::overlapped);
    // load ran it once and the first start found it done; each of the other 10 starts followed a
    // stop and ran it again: 1 + 11 - 1 = 11.
    EXPECT_EQ(Calls().parseInit, 1u + std::size(places) - 1);
    (void)OS_SemDelete(InsideStep::signal);
    // The hook gives only to a nonzero signal, so the deleted semaphore is not used again.
    InsideStep::signal = 0;
}

// A start while the task is presenting must not give the waiting semaphore. Such a give would stay
// pending through the stop and send the task into a second presentation afterwards.
TEST(ExternalStEngine, ASecondStartWhilePresentingReleasesNothingMore) {
    EngineRig rig(false);
    rig.load({.entries = {}});
    rig.start();
    (void)OS_TaskDelayMsec(1100);
    ASSERT_EQ(ExternalSTParserStart(rig.handle), 0);
    EXPECT_EQ(gbExtSTParserRunning, 1u);
    ASSERT_EQ(ExternalSTParserStop(rig.handle), 0);
    EXPECT_EQ(gbExtSTParserRunning, 0u);
    EXPECT_TRUE(SemEmpty(gpstExtSTParser->ui32WaitSem));
    const u32 parses = Calls().parse;
    (void)OS_TaskDelayMsec(1100);
    // Without a stray release the task stays waiting, so 1100 ms, more than the start delay, add
    // no parse.
    EXPECT_EQ(Calls().parse, parses) << "the task presented a second time";
    EXPECT_TRUE(SemEmpty(gpstExtSTParser->ui32SynchSem));
}

TEST(ExternalStEngine, AFailingVideoTimeHoldsTheCurrentState) {
    EngineRig rig;
    rig.load({.entries = {{Ms(1500), Ms(2000), "held"}}});
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    rig.start();
    EngineRig::Until(Ms(1200));
    VideoTimeFails();
    (void)OS_TaskDelayMsec(1000);  // the start passes unseen
    // The clock has run on from 1200 to 2200 ms, past both start and end of the entry, but with no
    // video time to compare the state stays as it was.
    EXPECT_EQ(rig.handle->ui32ParseState, EXTST_PARSE_WAITING);
    EXPECT_FALSE(EngineRig::Inked());
    // 1800 ms lies between the start at 1500 and the end at 2000, so the next step draws.
    VideoTimeAt(Ms(1800));
    (void)OS_TaskDelayMsec(6);
    EXPECT_TRUE(EngineRig::Inked());
    VideoTimeFails();
    (void)OS_TaskDelayMsec(500);  // and so does the end
    EXPECT_TRUE(EngineRig::Inked());
    EXPECT_EQ(rig.handle->ui32ParseState, EXTST_PARSE_SHOWN);
    // Exactly the end time: the entry is erased when the time equals its end, not only once it has
    // passed.
    VideoTimeAt(Ms(2000));
    (void)OS_TaskDelayMsec(6);
    EXPECT_FALSE(EngineRig::Inked());
}

TEST(ExternalStEngine, ASecondCreateWhileTheFirstPresentsEndsItsTaskCleanly) {
    EngineRig rig;
    rig.load({.entries = {{Ms(0), Ms(9000), "on"}}});
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    rig.start();
    (void)OS_TaskDelayMsec(1100);
    EXPECT_TRUE(EngineRig::Inked());
    tagEXTERNALST_INFO* second = nullptr;
    // The failing create tears down the parser while its task is presenting, so the task has to
    // leave its loop first. The first handle remains with the rig, whose destructor deletes it
    // without a parser.
    EXPECT_EQ(ExternalSTCreate(&second, kPe), -1);
    EXPECT_EQ(gpstExtSTParser, nullptr);
    EXPECT_FALSE(EngineRig::Inked()) << "the task erased the layer on its way out";
}

TEST(ExternalStEngine, TwoHundredLivesLeaveNothingBehind) {
    EngineRig rig;
    LogCapture log;
    const standin::graphics::Live before = standin::graphics::LiveObjects();
    // Both baselines are taken after the rig is up, so they measure the 200 lives alone and not
    // the layer the rig opened.
    OsLeakCheck leaks;
    for (int life = 0; life < 200; ++life) {
        tagEXTERNALST_INFO* h = nullptr;
        UseScript({.entries = {{Ms(1000), Ms(1040), "a"}, {Ms(1050), Ms(1100), "b"}}});
        ASSERT_EQ(ExternalSTCreate(&h, kPe), 0) << life;
        const u8 image[4] = {};
        ASSERT_EQ(ExternalSTAddData(h, image, sizeof image, 3, 5), 0);
        // Type 5 installs no operations, so the scripted ones have to be in the slots before the
        // parse-init is called through them.
        InstallScriptedFormat();
        ASSERT_EQ(gpfnExtSTParseInit(h), 0);
        (void)ExternalSTShow(h, 1);
        // Lives end at different places: before the start, while waiting,
        // during an entry, after the file.
        if (life % 4 != 0) {
            VideoTimeRunsFrom(0);
            ASSERT_EQ(ExternalSTParserStart(h), 0);
            (void)OS_TaskDelayMsec(life % 4 == 1 ? 3 : life % 4 == 2 ? 1020 : 1200);
        }
        ASSERT_EQ(ExternalSTDelete(h), 0) << life;
    }
    ClearSlots();
    leaks.expectNothingLeft();
    const standin::graphics::Live after = standin::graphics::LiveObjects();
    EXPECT_EQ(after.surfaces, before.surfaces);
    EXPECT_EQ(after.layerInterfaces, before.layerInterfaces);
    EXPECT_EQ(after.fonts, before.fonts);
    // The message is built only when the check fails, and then the list has a first line to print.
    EXPECT_TRUE(log.errorLines().empty()) << log.errorLines().front();
}

}  // namespace
}  // namespace externalst_test
