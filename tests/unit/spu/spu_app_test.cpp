// The decoder's API: its status word through the life cycle, its result
// codes, show and hide with forced units, the highlight calls and the
// display commands; and that a create-to-delete cycle leaves nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "spu/spu_decoder.h"
#include "spu/spu_render/spu_render.h"
#include "fixtures/spu_unit_writer.h"
#include "unit/spu/spu_decoder_rig.h"

namespace {

using spuunit::Bitmap;
using spuunit::Nibbles;

// The same choices come back in the highlight word 0x3210FFFF: digits 3, 2, 1, 0 for the colours
// and four times 15 for the contrast. Contrast 15 makes each pixel value visible, so a test can
// tell a drawn unit from an erased one by alpha alone.
constexpr Nibbles kColour{3, 2, 1, 0};
constexpr Nibbles kOpaque{15, 15, 15, 15};

// A bitmap 8 wide and 4 high, filled with pixel value 1, whose top left corner is at x, 50. With
// the default x it lies on the same pixels as the unit from Held.
std::vector<u8> Subtitle(bool forced = false, u16 x = 100) {
    return spuunit::DisplayUnit(Bitmap(8, 4, 1), x, 50, kColour, kOpaque, 500, spuunit::Form::kStandard,
                                forced)
        .bytes;
}
// Shown at its time stamp and never stopped: one sequence.
std::vector<u8> Held(bool forced = false) {
    // With no stop command in the unit, a test can look at status and pixels at leisure: what is
    // on display changes through the API calls it makes, not because the unit runs out.
    spuunit::Sequence show(0);
    if (forced)
        show.ForcedStart();
    else
        show.Start();
    // Both ends of the display area belong to it: 100 to 107 is 8 columns and 50 to 53 is 4 lines,
    // which has to match the 8 x 4 bitmap passed to PixelData below.
    show.SetColour(kColour).SetContrast(kOpaque).SetDisplayArea(100, 107, 50, 53).SetPixelDataAddresses();
    return spuunit::Unit().PixelData(Bitmap(8, 4, 1)).Add(std::move(show)).Build().bytes;
}

// The low digit of the status word follows the state; the higher bits are flags added to it. As
// the steps below show, 0x10 follows SPUShow, 0x20 SPUDisableForced, 0x40 the highlight and 0x80 a
// unit on display, so each expectation is written as the state's digit plus its flags.
TEST(SpuApi, StatusThroughTheLifeCycle) {
    SpuDecoderRig rig(Bind::kNothing);
    EXPECT_EQ(rig.Status(), 0x1u) << "created, display idle";
    ASSERT_EQ(SPUAttachInputStream(rig.handle, rig.stream.stream), 0);
    EXPECT_EQ(rig.Status(), 0x1u) << "no sync callback yet";
    // The state moves to 2 once stream and callback are both there, whichever comes second;
    // BindingInTheWrongState binds them in the opposite order.
    ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
    EXPECT_EQ(rig.Status(), 0x2u);
    ASSERT_EQ(SPUStart(rig.handle), 0);
    EXPECT_EQ(rig.Status(), 0x6u);

    ASSERT_EQ(SPUShow(rig.handle), 0);
    // The unit is played by the decoder's task, so the status may be read only after Settled
    // reports that the task has caught up.
    rig.stream.PostUnit(Held(), 9000);
    ASSERT_TRUE(rig.Settled());
    ASSERT_EQ(SPUHighlightColorContrastInfo(rig.handle, 0x3210FFFF, 0), 0);
    ASSERT_EQ(SPUHighlightAreaInfo(rig.handle, 100, 103, 50, 51), 0);
    ASSERT_EQ(SPUHighlightEnable(rig.handle), 0);
    EXPECT_EQ(rig.Status(), 0x6u | 0x40 | 0x10 | 0x80);

    // SPUStop just asks: it returns before the task has drained, so the stopped state has to be
    // waited for before the status is compared.
    ASSERT_EQ(SPUStop(rig.handle), 0);
    ASSERT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
    EXPECT_EQ(rig.Status(), 0x3u | 0x10 | 0x80) << "the drain drops the highlight; the unit stays";
    // No wait follows this flush because it does its work inside the call. It takes away both 0x10
    // and 0x80, so after a flush the decoder is hidden and needs a new SPUShow.
    ASSERT_EQ(SPUFlush(rig.handle), 0);
    EXPECT_EQ(rig.Status(), 0x3u) << "a flush outside running clears at once";
    ASSERT_EQ(SPUDisableForced(rig.handle), 0);
    EXPECT_EQ(rig.Status(), 0x3u | 0x20);
    // Detaching falls back to state 1 but leaves the forced-display setting alone, which is why
    // 0x20 is still expected here and after the stream is attached again.
    ASSERT_EQ(SPUDetachInputStream(rig.handle), 0);
    EXPECT_EQ(rig.Status(), 0x1u | 0x20);
    ASSERT_EQ(SPUAttachInputStream(rig.handle, rig.stream.stream), 0);
    EXPECT_EQ(rig.Status(), 0x2u | 0x20) << "the callback stays bound across detach";
}

// On the virtual clock: the task looks at its state once a second while it
// is not started or stopped, and a detach that waited for that second to run
// out would take up to a second.
TEST(SpuApi, ADetachEndsTheIdleTaskAtOnce) {
    // The two ways to be idle with a stream bound: bound but never started, and started then
    // stopped. The second needs a running rig first, as SPUStop does nothing in a decoder that was
    // not started.
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "never started");
        SpuDecoderRig rig(stopped ? Bind::kRunning : Bind::kStreamAndClock);
        if (stopped) {
            ASSERT_EQ(SPUStop(rig.handle), 0);
            ASSERT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
        }
        (void)OS_TaskDelayMsec(100);  // well inside the task's second
        // After the 100 ms delay about 900 ms of the idle second remain. The limit is a tenth of a
        // second, so a detach that sat out the rest would miss it by a wide margin.
        const u32 before = OS_GetTicks();
        ASSERT_EQ(SPUDetachInputStream(rig.handle), 0);
        EXPECT_LT(OS_GetTicks() - before, OS_GetTickRate() / 10);
    }
}

// On the virtual clock: a stop or flush after a restart inside the task's
// idle second ends that second, so the task drains within its own 20 ms
// pause, not when the second runs out, and a wait for the drain ends with it
// (a DVD chapter skip stops, restarts and flushes the decoder, and its
// consumer polls for each drain every 100 ms).
TEST(SpuApi, AStopOrFlushEndsTheIdleLookAndADrainItsWait) {
    // Both requests take the same path through the task and differ in where it ends: a flush goes
    // back to running, a stop stays stopped.
    for (const bool flush : {true, false}) {
        SCOPED_TRACE(flush ? "flush" : "stop");
        SpuDecoderRig rig;
        ASSERT_EQ(SPUStop(rig.handle), 0);
        ASSERT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
        (void)OS_TaskDelayMsec(100);  // well inside the task's second
        // StateBecomes looked at the state and did not wait for the drain, so the first stop's
        // drain is asked for here, with timeout 0 because it is already over. This has to come
        // before the restart, so that the wait further down is about the second request.
        ASSERT_EQ(SPUWaitDrained(rig.handle, 0), 0) << "the stop's drain, not waited for";
        ASSERT_EQ(SPUStart(rig.handle), 0);
        const u32 before = OS_GetTicks();
        ASSERT_EQ(flush ? SPUFlush(rig.handle) : SPUStop(rig.handle), 0);
        // The state is compared straight after this wait, without polling, so the task must have
        // set its final state by the time it reports the drain.
        ASSERT_EQ(SPUWaitDrained(rig.handle, OS_GetTickRate() / 10), 0);
        EXPECT_EQ(rig.State(), flush ? SPU_STATE_RUNNING : SPU_STATE_STOPPED);
        EXPECT_LT(OS_GetTicks() - before, OS_GetTickRate() / 10);
    }
    EXPECT_EQ(SPUWaitDrained(nullptr, 0), -2);
}

// A flush while running goes through the task: it drains, clears and runs on.
TEST(SpuApi, FlushWhileRunning) {
    // The default rig is bound and running, as the status 0x6 shows, so this flush is handed to
    // the task and the test must settle again before it looks.
    // FlushRunningWithoutAnInputClearsAtOnce is the counterpart that needs no wait.
    SpuDecoderRig rig;
    ASSERT_EQ(SPUShow(rig.handle), 0);
    rig.stream.PostUnit(Held(), 9000);
    ASSERT_TRUE(rig.Settled());
    EXPECT_EQ(rig.Status(), 0x6u | 0x10 | 0x80);
    ASSERT_EQ(SPUFlush(rig.handle), 0);
    ASSERT_TRUE(rig.Settled());
    EXPECT_EQ(rig.Status(), 0x6u) << "running again, hidden, nothing shown";
    // As many free payloads as the rig has in total means that the task returned each packet of
    // the unit, and that the flush held none back.
    EXPECT_EQ(rig.stream.FreePayloads(), rig.stream.Payloads());
}

// Started without an input (SPUStart accepts state 1) no task would drain:
// the flush clears at once and the decoder keeps running.
TEST(SpuApi, FlushRunningWithoutAnInputClearsAtOnce) {
    // With nothing bound there is no stream for a task to read, yet show and highlight are still
    // accepted and set their flags 0x10 and 0x40. The flush must clear both within the call, as
    // nothing would do it later.
    SpuDecoderRig rig(Bind::kNothing);
    ASSERT_EQ(SPUStart(rig.handle), 0);
    ASSERT_EQ(SPUShow(rig.handle), 0);
    ASSERT_EQ(SPUHighlightEnable(rig.handle), 0);
    EXPECT_EQ(rig.Status(), 0x6u | 0x10 | 0x40);
    ASSERT_EQ(SPUFlush(rig.handle), 0);
    EXPECT_EQ(rig.Status(), 0x6u) << "running, hidden, no highlight";
}

TEST(SpuApi, NullHandlesAndArguments) {
    LogCapture log;
    unsigned int status = 0;
    // Each call is wrapped in a lambda so that one loop can run them all and name the one that
    // failed. A new API function that takes a handle needs a row here.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"SPUCreate", [] { return SPUCreate(nullptr, SPU_MODE_0); }},
        {"SPUDelete", [] { return SPUDelete(nullptr); }},
        {"SPUGetStatus", [&] { return SPUGetStatus(nullptr, &status); }},
        {"SPUAttachInputStream", [] { return SPUAttachInputStream(nullptr, nullptr); }},
        {"SPUDetachInputStream", [] { return SPUDetachInputStream(nullptr); }},
        {"SPUAttachSyncCallback", [] { return SPUAttachSyncCallback(nullptr, nullptr, nullptr); }},
        {"SPUDetachSyncCallback", [] { return SPUDetachSyncCallback(nullptr); }},
        {"SPUStart", [] { return SPUStart(nullptr); }},
        {"SPUStop", [] { return SPUStop(nullptr); }},
        {"SPUFlush", [] { return SPUFlush(nullptr); }},
        {"SPUShow", [] { return SPUShow(nullptr); }},
        {"SPUHide", [] { return SPUHide(nullptr); }},
        {"SPUEnableForced", [] { return SPUEnableForced(nullptr); }},
        {"SPUDisableForced", [] { return SPUDisableForced(nullptr); }},
        {"SPUHighlightColorContrastInfo", [] { return SPUHighlightColorContrastInfo(nullptr, 0, 0); }},
        {"SPUHighlightAreaInfo", [] { return SPUHighlightAreaInfo(nullptr, 1, 2, 3, 4); }},
        {"SPUHighlightEnable", [] { return SPUHighlightEnable(nullptr); }},
        {"SPUHighlightDisable", [] { return SPUHighlightDisable(nullptr); }},
        {"SPUSetPalette", [] { return SPUSetPalette(nullptr, nullptr, 0); }},
        {"SPUSetDCSQTimeout", [] { return SPUSetDCSQTimeout(nullptr, 0); }},
    };
    // -2 stands for a null handle or argument, as distinct from -8 for a wrong state and -1 for a
    // refused value or a second binding.
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), -2) << name;
    EXPECT_TRUE(log.contains("SPUStart: NULL HANDLE"));
    EXPECT_TRUE(log.contains("SPUFlush: Invalid decoder handle"));

    // Here the handle is valid and in state 1, where both attach calls are allowed, so the null
    // argument is the one reason left for a refusal. The callback's context pointer is required as
    // much as the callback itself.
    SpuDecoderRig rig(Bind::kNothing);
    EXPECT_EQ(SPUGetStatus(rig.handle, nullptr), -2);
    EXPECT_EQ(SPUAttachInputStream(rig.handle, nullptr), -2);
    EXPECT_EQ(SPUAttachSyncCallback(rig.handle, nullptr, &rig.clock), -2);
    EXPECT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, nullptr), -2);
    EXPECT_EQ(SPUSetPalette(rig.handle, nullptr, 48), -2);
}

// A record that is not set up (state 0) refuses every call that needs one.
TEST(SpuApi, ARecordNotSetUpIsRefused) {
    // The record is built in memory from the OS allocator, zeroed first and then constructed in
    // place. It must be taken down the same way at the end, by an explicit destructor call and
    // OS_MemFree; a plain delete would hand the memory to the wrong allocator.
    void* memory = OS_MemAlloc(sizeof(_tagSPU_DECODER));
    std::memset(memory, 0, sizeof(_tagSPU_DECODER));
    auto* d = new (memory) _tagSPU_DECODER{};
    // One palette entry of three bytes. The arguments in the table are ones the calls would
    // otherwise take, such as a palette that is not null and an area that is not all zero, so that
    // -8 can come from the state alone.
    const u8 palette[3] = {16, 128, 128};
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"SPUStart", [&] { return SPUStart(d); }},
        {"SPUShow", [&] { return SPUShow(d); }},
        {"SPUHide", [&] { return SPUHide(d); }},
        {"SPUEnableForced", [&] { return SPUEnableForced(d); }},
        {"SPUDisableForced", [&] { return SPUDisableForced(d); }},
        {"SPUHighlightColorContrastInfo", [&] { return SPUHighlightColorContrastInfo(d, 0, 0); }},
        {"SPUHighlightAreaInfo", [&] { return SPUHighlightAreaInfo(d, 1, 2, 3, 4); }},
        {"SPUHighlightEnable", [&] { return SPUHighlightEnable(d); }},
        {"SPUHighlightDisable", [&] { return SPUHighlightDisable(d); }},
        {"SPUSetPalette", [&] { return SPUSetPalette(d, palette, 3); }},
        {"SPUSetDCSQTimeout", [&] { return SPUSetDCSQTimeout(d, 5); }},
        {"SPUFlush", [&] { return SPUFlush(d); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), -8) << name;
    // A refused call must leave the record as it was: SPUShow has not set its flag, and the 5
    // given to SPUSetDCSQTimeout was not stored.
    EXPECT_EQ(d->state.load(), 0u);
    EXPECT_EQ(d->show.load(), 0u);
    EXPECT_EQ(d->dcsqTimeout, 0u);
    d->~_tagSPU_DECODER();
    OS_MemFree(memory);
}

TEST(SpuApi, BindingInTheWrongState) {
    {
        SpuDecoderRig rig(Bind::kNothing);
        // Binding the callback alone keeps the decoder in state 1, so the second attempt passes
        // the state check and fails with -1 because of the callback already there.
        ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
        EXPECT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), -1)
            << "one already bound";
        EXPECT_EQ(SPUFlush(rig.handle), -8) << "state 1";
        ASSERT_EQ(SPUAttachInputStream(rig.handle, rig.stream.stream), 0);
        EXPECT_EQ(SPUAttachInputStream(rig.handle, rig.stream.stream), -8) << "state 2";
        // In state 2 the same call gives -8 although a callback is bound as well: the state is
        // checked before the binding.
        EXPECT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), -8);
        EXPECT_EQ(SPUDetachSyncCallback(rig.handle), 0);
        EXPECT_EQ(rig.Status(), 0x2u) << "detaching the callback changes nothing";

        // Stop asks for nothing below state 5.
        EXPECT_EQ(SPUStop(rig.handle), 0);
        EXPECT_EQ(rig.State(), SPU_STATE_BOUND);
        // The callback was detached above, but the state is still 2, and that is what lets
        // SPUStart through.
        ASSERT_EQ(SPUStart(rig.handle), 0);
        ASSERT_EQ(SPUStop(rig.handle), 0);
        ASSERT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
        // Stopping a stopped decoder succeeds and asks nothing of the task, so callers may stop
        // without first looking at the state.
        EXPECT_EQ(SPUStop(rig.handle), 0);
        EXPECT_EQ(rig.State(), SPU_STATE_STOPPED);
    }
    // A stream without a callback: attached in state 1, and once only.
    SpuDecoderRig rig(Bind::kNothing);
    // With the callback missing the state stays at 1. That makes the second attach fail with -1
    // for the stream already bound, where the rig above, in state 2, got -8.
    ASSERT_EQ(SPUAttachInputStream(rig.handle, rig.stream.stream), 0);
    EXPECT_EQ(rig.Status(), 0x1u);
    EXPECT_EQ(SPUAttachInputStream(rig.handle, rig.stream.stream), -1) << "a stream already bound";
    EXPECT_EQ(SPUDetachInputStream(rig.handle), 0);
    EXPECT_EQ(SPUDetachInputStream(rig.handle), 0) << "no stream: nothing to do";
}

TEST(SpuApi, DeleteWithAStreamBoundFreesNothing) {
    SpuDecoderRig rig(Bind::kStreamAndClock);
    LogCapture log;
    // The check and the object count are taken after the rig is built, so its decoder belongs to
    // the baseline. A delete that released part of the decoder before refusing would show as a
    // lower surface count.
    OsLeakCheck check;
    const standin::graphics::Live live = standin::graphics::LiveObjects();
    EXPECT_EQ(SPUDelete(rig.handle), -8);
    EXPECT_TRUE(log.contains("SPUDelete: MUST FIRST CALL SPUDetachInputStream()"));
    check.expectNothingLeft();
    EXPECT_EQ(standin::graphics::LiveObjects().surfaces, live.surfaces);
    EXPECT_EQ(rig.Status(), 0x2u) << "still usable";
}

TEST(SpuApi, HighlightArea) {
    SpuDecoderRig rig(Bind::kNothing);
    // Copies the four coordinates out of the record at each call, so every expectation sees what
    // the last API call left there.
    auto area = [&] { return std::vector<u16>(rig.d->highlightArea, rig.d->highlightArea + 4); };
    const std::vector<u16> none{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(area(), none);
    EXPECT_EQ(SPUHighlightAreaInfo(rig.handle, 0, 0, 0, 0), -1);
    EXPECT_EQ(area(), none) << "all four 0 is refused";
    // 0xFFFF in a coordinate asks for the saved area. None has been saved yet, so the call
    // succeeds and the initial four 0xFFFF remain.
    EXPECT_EQ(SPUHighlightAreaInfo(rig.handle, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF), 0);
    EXPECT_EQ(area(), none) << "nothing saved yet: the area of create";
    // Zero is refused just when all four are zero; a single coordinate other than zero makes the
    // area acceptable.
    EXPECT_EQ(SPUHighlightAreaInfo(rig.handle, 0, 5, 0, 0), 0);
    EXPECT_EQ(area(), (std::vector<u16>{0, 5, 0, 0}));
    EXPECT_EQ(SPUHighlightAreaInfo(rig.handle, 10, 20, 30, 40), 0);
    EXPECT_EQ(area(), (std::vector<u16>{10, 20, 30, 40}));
    // This area is set after 10, 20, 30, 40 to show that the latest one is saved, not the first.
    // In the next call the single 0xFFFF is enough to discard 7, 8 and 9 and bring back 1, 2, 3,
    // 4.
    EXPECT_EQ(SPUHighlightAreaInfo(rig.handle, 1, 2, 3, 4), 0);
    EXPECT_EQ(SPUHighlightAreaInfo(rig.handle, 7, 8, 0xFFFF, 9), 0);
    EXPECT_EQ(area(), (std::vector<u16>{1, 2, 3, 4})) << "any 0xFFFF restores the last complete area";
}

// The restore form brings back the saved colours, in the record and on the
// plane, whatever its word says.
TEST(SpuApi, HighlightColoursAreSavedAndRestored) {
    SpuDecoderRig rig;
    // Four palette entries of three bytes each. Entry 2 is 81, 240, 90, the triple that the
    // expected pattern colour is computed from.
    const u8 palette[] = {16, 128, 128, 235, 128, 128, 81, 240, 90, 145, 54, 34};
    ASSERT_EQ(SPUSetPalette(rig.handle, palette, sizeof palette), 0);
    ASSERT_EQ(SPUShow(rig.handle), 0);
    rig.stream.PostUnit(Held(), 3000);
    ASSERT_TRUE(rig.Settled());
    ASSERT_EQ(rig.d->displayState.load(), SPU_DISPLAY_DRAWN);

    // Pattern: palette entry 2, contrast 15.
    ASSERT_EQ(SPUHighlightColorContrastInfo(rig.handle, 0x0123FFFF, 0), 0);
    const std::vector<u32> set(rig.d->highlightColours, rig.d->highlightColours + 4);
    const u32 pattern = 0xF0000000u | SPURenderYCrCbToRGBFull(81, 240, 90);
    EXPECT_EQ(set[1], pattern);
    EXPECT_EQ(std::vector<u32>(rig.d->savedHighlightColours, rig.d->savedHighlightColours + 4), set);
    // Wipes the four active colours, 4 x 4 bytes, so that the restore must take them from the
    // saved copy. The word passed with it has contrast 0 throughout and would give clear pixels if
    // it were used.
    std::memset(rig.d->highlightColours, 0, 16);
    ASSERT_EQ(SPUHighlightColorContrastInfo(rig.handle, 0x32100000, 1), 0);
    EXPECT_EQ(std::vector<u32>(rig.d->highlightColours, rig.d->highlightColours + 4), set)
        << "restore ignores the word";

    // The unit covers 100..107 x 50..53; the highlight takes 100..103 x 50..51.
    ASSERT_EQ(SPUHighlightAreaInfo(rig.handle, 100, 104, 50, 52), 0);
    ASSERT_EQ(SPUHighlightEnable(rig.handle), 0);
    (void)OS_TaskDelayMsec(5);
    const standin::graphics::LayerPixels shown = SpuGraphicsRig::Shown();
    EXPECT_EQ(shown.at(100, 50), pattern);
    EXPECT_EQ(shown.at(103, 51), pattern);
    EXPECT_EQ(shown.at(104, 50), rig.d->colours[1]) << "outside the highlight: the unit's own pattern colour";
    EXPECT_EQ(shown.at(100, 52), rig.d->colours[1]);
}

// Show, hide and forced display over a unit that the task has played.
TEST(SpuApi, ShowHideAndForcedUnits) {
    struct Case {
        const char* name;
        bool show;    // before the unit
        bool forced;  // the unit's start command
        // Runs after the unit has been played and gets the raw handle, so a case can put several
        // API calls in order before the final state is compared.
        std::function<void(void*)> then;
        u32 displayState;
    };
    const Case cases[] = {
        {"shown", true, false, [](void*) {}, SPU_DISPLAY_DRAWN},
        {"hidden: decoded and waiting", false, false, [](void*) {}, SPU_DISPLAY_WAITING},
        {"SPUShow draws the waiting unit", false, false, [](void* h) { EXPECT_EQ(SPUShow(h), 0); },
         SPU_DISPLAY_DRAWN},
        {"SPUHide erases a normal unit", true, false, [](void* h) { EXPECT_EQ(SPUHide(h), 0); },
         SPU_DISPLAY_WAITING},
        {"a forced unit shows while hidden", false, true, [](void*) {}, SPU_DISPLAY_DRAWN},
        {"SPUHide keeps a forced unit", true, true, [](void* h) { EXPECT_EQ(SPUHide(h), 0); },
         SPU_DISPLAY_DRAWN},
        {"disabling forced display redraws nothing", false, true,
         [](void* h) { EXPECT_EQ(SPUDisableForced(h), 0); }, SPU_DISPLAY_DRAWN},
        {"then SPUHide erases it", false, true,
         [](void* h) {
             // Disabling forced display leaves the picture up; it takes away the exemption from
             // hiding, so that the hide that follows erases the unit.
             EXPECT_EQ(SPUDisableForced(h), 0);
             EXPECT_EQ(SPUHide(h), 0);
         },
         SPU_DISPLAY_WAITING},
        {"SPUShow draws a forced unit held back, once, and it stays forced", false, true,
         [](void* h) {
             // The first two calls bring the forced unit to waiting, and SPUShow then draws it
             // like a normal one. Enabling forced display again before the last hide proves that
             // the unit kept its forced mark: a normal unit would be erased there.
             EXPECT_EQ(SPUDisableForced(h), 0);
             EXPECT_EQ(SPUHide(h), 0);
             EXPECT_EQ(SPUShow(h), 0);
             EXPECT_EQ(static_cast<_tagSPU_DECODER*>(h)->displayState.load(), SPU_DISPLAY_DRAWN);
             EXPECT_EQ(SPUEnableForced(h), 0);
             EXPECT_EQ(SPUHide(h), 0);  // a forced unit stays through a hide
         },
         SPU_DISPLAY_DRAWN},
        {"enabling forced display again draws it", false, true,
         [](void* h) {
             EXPECT_EQ(SPUDisableForced(h), 0);
             EXPECT_EQ(SPUHide(h), 0);
             EXPECT_EQ(SPUEnableForced(h), 0);
         },
         SPU_DISPLAY_DRAWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own decoder, because show, forced display and the played unit would
        // otherwise carry over from one case to the next.
        SpuDecoderRig rig;
        if (c.show) {
            ASSERT_EQ(SPUShow(rig.handle), 0);
        }
        rig.stream.PostUnit(Held(c.forced), 3000);
        ASSERT_TRUE(rig.Settled());
        c.then(rig.handle);
        EXPECT_EQ(rig.d->displayState.load(), c.displayState);
        // The pattern pixel of the unit's top left corner, after the flip.
        (void)OS_TaskDelayMsec(5);
        // The top byte of a pixel is its alpha, and an erased pixel has alpha 0. Comparing the
        // plane as well as displayState catches a state that changes without the picture
        // following.
        const u32 corner = SpuGraphicsRig::Shown().at(100, 50) >> 24;
        EXPECT_EQ(corner != 0, c.displayState == SPU_DISPLAY_DRAWN) << "alpha " << corner;
    }
}

// The display commands from each display state, hidden or shown, forced or not.
TEST(SpuApi, DisplayCommands) {
    struct Case {
        // As the rows show, command 0 starts a unit as forced, 1 starts it as normal and 2 ends
        // it. For a forced start forcedOff decides: the second row stays waiting although show is
        // set. For a normal start show decides.
        u8 command;
        bool forcedOff, show, forcedUnit;
        u32 displayBefore;
        u32 displayAfter;
        bool forcedUnitAfter;
        bool areaCopied;  // shown area := display area (else cleared, or kept for an unknown command)
    };
    const Case cases[] = {
        {0, false, false, false, SPU_DISPLAY_NONE, SPU_DISPLAY_DRAWN, true, true},
        {0, true, true, false, SPU_DISPLAY_NONE, SPU_DISPLAY_WAITING, true, true},
        {1, false, true, false, SPU_DISPLAY_NONE, SPU_DISPLAY_DRAWN, false, true},
        {1, false, false, false, SPU_DISPLAY_NONE, SPU_DISPLAY_WAITING, false, true},
        {1, false, false, true, SPU_DISPLAY_DRAWN, SPU_DISPLAY_DRAWN, false, true},  // erased, state kept
        {1, false, true, true, SPU_DISPLAY_WAITING, SPU_DISPLAY_WAITING, false, true},
        {2, false, true, true, SPU_DISPLAY_DRAWN, SPU_DISPLAY_NONE, false, false},
        {2, false, true, false, SPU_DISPLAY_WAITING, SPU_DISPLAY_NONE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << int{c.command} << " from display state "
                                        << c.displayBefore << " forced unit " << c.forcedUnit);
        // Nothing is bound, so no task plays units on this record and the test may write its
        // fields directly and run one command on its own thread.
        SpuDecoderRig rig(Bind::kNothing);
        _tagSPU_DECODER* d = rig.d;
        d->forcedOff = c.forcedOff;
        d->show = c.show;
        d->forcedUnit = c.forcedUnit;
        d->displayState = c.displayBefore;
        // The two areas differ in all four numbers and hold no zero, so the outcomes can be told
        // apart: 10, 20, 30, 40 is copied, four zeros are cleared and 1, 2, 3, 4 would be left
        // over.
        const u32 area[4] = {10, 20, 30, 40};
        std::memcpy(d->area, area, sizeof area);
        const u32 shown[4] = {1, 2, 3, 4};
        std::memcpy(d->shownArea, shown, sizeof shown);
        SPUDecoderProcessData(d, c.command);
        EXPECT_EQ(d->displayState.load(), c.displayAfter);
        EXPECT_EQ(d->forcedUnit != 0, c.forcedUnitAfter);
        const std::vector<u32> expected =
            c.areaCopied ? std::vector<u32>(area, area + 4) : std::vector<u32>(4, 0);
        EXPECT_EQ(std::vector<u32>(d->shownArea, d->shownArea + 4), expected);
    }

    SpuDecoderRig rig(Bind::kNothing);
    LogCapture log;
    // A value other than zero, so that an unknown command that cleared the area would show. The
    // command is logged and changes neither the area nor the display state.
    rig.d->shownArea[0] = 7;
    SPUDecoderProcessData(rig.d, 3);
    EXPECT_TRUE(log.contains("ERROR: RENDERER - Unknown command 3"));
    EXPECT_EQ(rig.d->displayState.load(), SPU_DISPLAY_NONE);
    EXPECT_EQ(rig.d->shownArea[0], 7u);
}

TEST(SpuApi, CreateToDeleteCyclesLeaveNothingBehind) {
    SpuGraphicsRig layer;
    SpuStreamRig stream;
    SyncScript clock;
    const std::vector<u8> unit = Subtitle();
    // Layer, stream and clock outlive the cycles and are set up before the baseline is taken, so a
    // difference at the end comes from the decoders.
    OsLeakCheck check;
    const standin::graphics::Live live = standin::graphics::LiveObjects();
    for (int cycle = 0; cycle < 200; ++cycle) {
        void* h = nullptr;
        ASSERT_EQ(SPUCreate(&h, SPU_MODE_0), 0);
        // The clock is shared by all cycles and must be pointed at the new decoder before the
        // callback is bound and the task can call it.
        clock.decoder = h;
        ASSERT_EQ(SPUAttachInputStream(h, stream.stream), 0);
        ASSERT_EQ(SPUAttachSyncCallback(h, &SyncScript::Callback, &clock), 0);
        ASSERT_EQ(SPUStart(h), 0);
        ASSERT_EQ(SPUShow(h), 0);
        // Every tenth cycle, 20 of the 200, plays a unit. The wait ends when the queue is empty,
        // not when the unit is done, so the stop may meet the task in the middle of it.
        if (cycle % 10 == 0) {
            stream.PostUnit(unit, 1000, 16);
            ASSERT_TRUE(WaitUntil([&] { return stream.Queued() == 0; }));
        }
        // Detach follows without a wait for the stopped state, so it has to cope with a drain
        // still under way. It must come before SPUDelete, which refuses while a stream is bound.
        ASSERT_EQ(SPUStop(h), 0);
        ASSERT_EQ(SPUDetachInputStream(h), 0);
        stream.DrainLeftovers();
        ASSERT_EQ(SPUDelete(h), 0);
    }
    check.expectNothingLeft();
    const standin::graphics::Live after = standin::graphics::LiveObjects();
    EXPECT_EQ(after.surfaces, live.surfaces);
    EXPECT_EQ(after.managers, live.managers);
    EXPECT_EQ(after.layerInterfaces, live.layerInterfaces);
    EXPECT_EQ(stream.FreePayloads(), stream.Payloads());
    // One release for each message posted over all cycles: none forgotten when a stop cut in, and
    // none given twice.
    EXPECT_EQ(stream.TakeReleases(), stream.Posted());
}

}  // namespace
