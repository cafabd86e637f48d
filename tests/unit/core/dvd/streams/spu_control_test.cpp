// The sub-picture decoder's stream selection and its display flags against
// the engine's scripted sub-picture state.
#include "core/dvd/pgc/pgc_play.h"
#include "streams_rig.h"

namespace streams_test {
namespace {

using SpuControlTest = StreamsTest;

// Checks how the sub-picture code turns stream choices and display requests into engine calls. Two
// globals hold its state: gSPUSubStreamID, the selected stream, and gSPUStateInfo, the flag bits
// aliased here. Each table row sets both sides, the flags and the engine state scripted through
// navcalls::AnswerSubPicState, runs one operation, then compares the ordered engine calls and the
// flags left behind. A call is expected only where the flags allow it and the engine is not
// already in the wanted state. The last test covers cell comparison and two small accessors.
constexpr u8 kDecoding = SPU_STATE_DECODING, kOff = SPU_STATE_DISPLAY_OFF, kForcedOff = SPU_STATE_FORCED_OFF,
             kHidden = SPU_STATE_HIDDEN;
// Engine state words. Bit 0x4 is set while a sub-picture is shown and bit 0x10 while forced
// sub-pictures are disabled, so 0x11 is not shown with forced ones disabled.
constexpr u32 kShown = 0x5, kNotShown = 0x1, kForcedSubpicturesOff = 0x11;

TEST_F(SpuControlTest, SelectionRules) {
    struct Case {
        const char* what;
        u8 id, flags;
        u32 engine;
        u8 stream;
        std::vector<std::string> calls;
        u8 idAfter, flagsAfter;
    };
    // Bit 7 takes no part in deciding whether two streams are the same: 0x85 matches 0x05, and
    // 0x23 matches 0xA3. The rows differ in what is stored, though: without decoding 0x85 stays,
    // while with decoding on the new value 0xA3 replaces 0x23. The rows that ask for decoding are
    // those whose stream has bit 0x20 set.
    const Case cases[] = {
        {"no decoding, the same sub-stream: nothing, not even stored", 0x85, 0, kNotShown, 0x05, {}, 0x85, 0},
        {"no decoding, another sub-stream: removed and stored",
         0x85,
         kDecoding,
         kNotShown,
         0x06,
         {"PEiStreamCtrlDemuxRemoveSubpic"},
         0x06,
         kDecoding},
        {"decoding wanted while off: added and shown",
         0,
         0,
         kNotShown,
         0x23,
         {"PEiStreamCtrlDemuxAddSubpicPS", "PEiConfigureShowSubPic"},
         0x23,
         kDecoding},
        {"decoding wanted, switched off by the user: added, not shown",
         0,
         kOff,
         kNotShown,
         0x23,
         {"PEiStreamCtrlDemuxAddSubpicPS"},
         0x23,
         kOff | kDecoding},
        {"decoding wanted, hidden: added, not shown",
         0,
         kHidden,
         kNotShown,
         0x23,
         {"PEiStreamCtrlDemuxAddSubpicPS"},
         0x23,
         kHidden | kDecoding},
        {"decoding wanted, the engine shows one: added",
         0,
         0,
         kShown,
         0x23,
         {"PEiStreamCtrlDemuxAddSubpicPS"},
         0x23,
         kDecoding},
        {"decoding on, another stream: removed, stored, not added",
         0x23,
         kDecoding,
         kNotShown,
         0x24,
         {"PEiStreamCtrlDemuxRemoveSubpic"},
         0x24,
         kDecoding},
        {"decoding on, the same stream: stored", 0x23, kDecoding, kNotShown, 0xA3, {}, 0xA3, kDecoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a fresh start, because spu_set_id decides from the id and flags that an
        // earlier call left.
        reset();
        navcalls::AnswerSubPicState(c.engine);
        gSPUSubStreamID = c.id;
        gSPUStateInfo = c.flags;
        spu_set_id(c.stream);
        EXPECT_EQ(Actions(), c.calls);
        EXPECT_EQ(gSPUSubStreamID, c.idAfter);
        EXPECT_EQ(gSPUStateInfo, c.flagsAfter);
    }
    reset();
    // Starting without a selected stream only sets the decoding flag. The later selection then
    // finds decoding on, so it takes the remove-and-store path and makes no add call.
    start_spu();
    EXPECT_TRUE(Actions().empty()) << "no stream selected";
    EXPECT_EQ(spu_is_decode_on(), 1u);
    spu_set_id(0x2A);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"PEiStreamCtrlDemuxRemoveSubpic"}))
        << "decoding is on: the new stream waits";
    EXPECT_EQ(gSPUSubStreamID, 0x2A);
}

TEST_F(SpuControlTest, DisplayFlagOperations) {
    struct Case {
        const char* what;
        // The operations take no arguments; all they act on is the flag byte and the engine's
        // state.
        void (*op)();
        u8 flags;
        u32 engine;
        std::vector<std::string> calls;
        u8 flagsAfter;
    };
    const std::string show = "PEiConfigureShowSubPic", hide = "PEiConfigureHideSubPic",
                      enable = "PEiConfigureEnableForcedSubPics",
                      disable = "PEiConfigureDisableForcedSubPics";
    // Showing needs both the off and the hidden flag clear, so lifting one while the other stays
    // makes no show call. In "force on while off", kForcedOff | kOff becomes kOff: forced
    // sub-pictures are enabled again, but nothing is shown. Pausing changes its own flag and calls
    // nothing.
    const Case cases[] = {
        {"on", spu_disp_on, kOff, kNotShown, {show}, 0},
        {"on while hidden", spu_disp_on, kOff | kHidden, kNotShown, {}, kHidden},
        {"on while the engine shows one", spu_disp_on, kOff, kShown, {}, 0},
        {"off", spu_disp_off, kDecoding, kShown, {hide}, kDecoding | kOff},
        {"hide", spu_disp_hide, 0, kShown, {hide}, kHidden},
        {"unhide", spu_disp_unhide, kHidden, kNotShown, {show}, 0},
        {"unhide while off", spu_disp_unhide, kHidden | kOff, kNotShown, {}, kOff},
        {"force on, forced sub-pictures off in the engine",
         spu_disp_force_on,
         kForcedOff,
         kForcedSubpicturesOff,
         {enable, show},
         0},
        {"force on, forced sub-pictures on", spu_disp_force_on, kForcedOff, kNotShown, {show}, 0},
        {"force on while off", spu_disp_force_on, kForcedOff | kOff, kForcedSubpicturesOff, {enable}, kOff},
        {"force on while hidden", spu_disp_force_on, kHidden, kNotShown, {}, kHidden},
        {"force on, shown already",
         spu_disp_force_on,
         kForcedOff,
         kForcedSubpicturesOff | kShown,
         {enable},
         0},
        {"force off", spu_disp_force_off, kDecoding, kShown, {disable, hide}, kDecoding | kForcedOff},
        {"pause", pause_spu, kDecoding, kShown, {}, kDecoding | SPU_STATE_PAUSED},
        {"unpause", unpause_spu, kDecoding | SPU_STATE_PAUSED, kShown, {}, kDecoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        navcalls::AnswerSubPicState(c.engine);
        gSPUStateInfo = c.flags;
        c.op();
        // The order counts as well: force off disables forced sub-pictures before it hides, and
        // force on enables them before it shows.
        EXPECT_EQ(Actions(), c.calls);
        EXPECT_EQ(gSPUStateInfo, c.flagsAfter);
        // Only the off flag counts as display off here; a hidden or forced-off display still
        // reports 0.
        EXPECT_EQ(spu_is_disp_off(), c.flagsAfter & kOff ? 1u : 0u);
    }
}

TEST_F(SpuControlTest, StopClearsEverythingAndRemovesOnlyASelectedStream) {
    gSPUSubStreamID = 0x23;
    // The off, hidden and forced-off flags are set too, to show that a stop keeps none of them for
    // the next playback.
    gSPUStateInfo = kDecoding | kOff | kHidden | kForcedOff;
    stop_spu();
    EXPECT_EQ(Actions(),
              (std::vector<std::string>{"PEiStreamCtrlDemuxRemoveSubpic", "PEiConfigureHideSubPic"}));
    EXPECT_EQ(gSPUSubStreamID | gSPUStateInfo, 0);
    clearAll();
    // With the id now 0 there is no stream to remove, yet the hide call is still made.
    stop_spu();
    EXPECT_EQ(Actions(), (std::vector<std::string>{"PEiConfigureHideSubPic"}));
}

TEST_F(SpuControlTest, CellComparisonAndTheSmallStateOperations) {
    pgc_gi.number_of_cells = 3;
    c_posi[0] = {1, 1};
    c_posi[1] = {1, 1};
    c_posi[2] = {1, 2};
    // Equal times at first, so that only the position entries separate the cells: 1 and 2 share
    // {1, 1}, and 3 has {1, 2}.
    c_pbi[0].playback_time = c_pbi[1].playback_time = c_pbi[2].playback_time = 0x00000130;
    struct Case {
        u32 a, b, same;
    };
    // Cell numbers start at 1. With three cells, 0, 4 and 256 are out of range and compare as
    // different, even 4 with itself.
    for (const Case c : {Case{1, 2, 1}, Case{1, 3, 0}, Case{2, 2, 1}, Case{0, 1, 0}, Case{1, 4, 0},
                         Case{4, 4, 0}, Case{256, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        EXPECT_EQ(compare_cell(c.a, c.b), c.same);
    }
    // Same position but a time that differs in its lowest bit: both must match for cells to count
    // as the same.
    c_pbi[1].playback_time = 0x00000131;
    EXPECT_EQ(compare_cell(1, 2), 0u) << "another playback time";

    set_cc_state(7);
    EXPECT_EQ(get_cc_state(), 7);
    set_program_transfer(2);
    EXPECT_EQ(get_program_transfer(), 2);
    EXPECT_EQ(program_transfer, 2);
    // Puts the global back, so that the 2 does not outlive this test.
    set_program_transfer(0);
}

}  // namespace
}  // namespace streams_test
