// The display-control walk over one assembled unit, run on the test's thread
// against the scripted clock: the due times, the late-start rule, malformed
// sequences and commands, the same-unit shortcut and the two unit forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "fixtures/spu_unit_writer.h"
#include "unit/spu/spu_decoder_rig.h"
#include "util/env.h"

namespace {

using spuunit::Bitmap;
using spuunit::Nibbles;
using spuunit::Sequence;

constexpr Nibbles kColour{3, 2, 1, 0};
constexpr Nibbles kOpaque{15, 15, 15, 15};
constexpr u32 kPts = 90000;

// Sets what a drawing needs but leaves the start to the caller. The ends are inclusive: x to x + 7
// and 50 to 53 match the 8 x 4 bitmap that Build encodes.
Sequence Drawing(u16 delay, u16 x = 100) {
    Sequence s(delay);
    s.SetColour(kColour).SetContrast(kOpaque).SetDisplayArea(x, static_cast<u16>(x + 7), 50, 53);
    s.SetPixelDataAddresses();
    return s;
}
// Takes the sequences by value so that each can be moved into the unit; their order in the vector
// is their order in the chain.
spuunit::BuiltUnit Build(std::vector<Sequence> sequences, spuunit::Form form = spuunit::Form::kStandard) {
    spuunit::Unit unit(form);
    unit.PixelData(Bitmap(8, 4, 1));
    for (Sequence& s : sequences) unit.Add(std::move(s));
    return unit.Build();
}
// One unit of delay is 1024 clock ticks: Due(300) is 90000 + 307200 = 397200.
long long Due(u16 delay) { return kPts + delay * 1024LL; }

TEST(SpuWalk, EachSequenceAtItsTime) {
    SpuDecoderRig rig(Bind::kNothing);
    ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
    // While the display is hidden, a start leaves the unit waiting instead of drawn.
    ASSERT_EQ(SPUShow(rig.handle), 0);
    const auto unit = spuunit::DisplayUnit(Bitmap(8, 4, 1), 100, 50, kColour, kOpaque, 300);
    // The count belongs to no single rig, so the test compares its growth and not its total.
    const u32 before = SpuDecoderRig::RleDecodes();
    EXPECT_EQ(rig.Walk(unit.bytes, kPts), 0);
    EXPECT_EQ(rig.clock.Dues(), (std::vector<long long>{Due(0), Due(300)}));
    EXPECT_EQ(rig.d->displayState.load(), SPU_DISPLAY_NONE) << "started, then stopped";
    EXPECT_EQ(SpuDecoderRig::RleDecodes() - before, 1u);
    // The decoder keeps x, y, width and height, where the command gives inclusive ends: 100..107
    // and 50..53 become 100, 50, 8, 4.
    EXPECT_EQ(std::vector<u32>(rig.d->area, rig.d->area + 4), (std::vector<u32>{100, 50, 8, 4}));
    EXPECT_EQ(rig.d->topFieldOffset, unit.topField);
    EXPECT_EQ(rig.d->bottomFieldOffset, unit.bottomField);

    // One sequence pointing at itself runs once; the due time wraps in 32 bits.
    const auto once = Build({std::move(Drawing(2).Start())});
    EXPECT_EQ(rig.Walk(once.bytes, 0xFFFFFC00u), 0);
    // 0xFFFFFC00 + 2 x 1024 is 0x100000400, of which 32 bits leave 0x400.
    EXPECT_EQ(rig.clock.Dues().back(), 0x400LL);
    // Two calls came from the first walk and one from this; running the sequence again would add a
    // fourth.
    EXPECT_EQ(rig.clock.Calls(), 3u);
    EXPECT_EQ(rig.d->displayState.load(), SPU_DISPLAY_DRAWN);
}

// A start more than 12,012 ticks behind the clock is left undrawn unless its
// sequence is the last; a later sequence not yet due draws it first.
TEST(SpuWalk, LateStarts) {
    struct Case {
        const char* name;
        long long lateBy;     // of the start's sequence
        u16 secondDelay;      // 0: the start's sequence is the last
        u32 displayAtSecond;  // as the second sequence is waited for
        u32 decodes;
    };
    // A start 12011 ticks behind counts as on time, one 12012 behind as late. After the late
    // start, a sequence with delay 100 is due 102400 ticks on and still ahead, so the drawing is
    // made before its wait. With delay 1 it is due 1024 ticks on, already past, so it is reached
    // undrawn; the bitmap is still decoded once by the end of that walk.
    const Case cases[] = {
        {"on time", 12011, 100, SPU_DISPLAY_DRAWN, 1},
        {"late, drawn before a sequence that is not due yet", 12012, 100, SPU_DISPLAY_DRAWN, 1},
        {"late, and so is the next sequence", 12012, 1, SPU_DISPLAY_NONE, 1},
        {"late but last", 50000, 0, SPU_DISPLAY_DRAWN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpuDecoderRig rig(Bind::kNothing);
        ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
        ASSERT_EQ(SPUShow(rig.handle), 0);
        std::vector<Sequence> seqs;
        seqs.push_back(std::move(Drawing(0).Start()));
        // This sequence only changes colours, so a drawing seen at its wait can only come from the
        // first sequence's start.
        if (c.secondDelay) seqs.push_back(Sequence(c.secondDelay).SetColour({0, 1, 2, 3}));
        const auto unit = Build(std::move(seqs));
        rig.clock.Script({Due(0) + c.lateBy});
        std::vector<u32> seen;
        // The state is sampled inside the callback, before the sequence waited for has run:
        // seen[0] precedes the start, and seen[1] tells whether the start drew.
        rig.clock.onCall = [&](long long) { seen.push_back(rig.d->displayState.load()); };
        const u32 before = SpuDecoderRig::RleDecodes();
        EXPECT_EQ(rig.Walk(unit.bytes, kPts), 0);
        if (c.secondDelay) {
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[1], c.displayAtSecond);
        } else {
            // A single sequence has no second wait to sample at, so the state after the walk is
            // checked.
            EXPECT_EQ(rig.d->displayState.load(), c.displayAtSecond);
        }
        EXPECT_EQ(SpuDecoderRig::RleDecodes() - before, c.decodes);
    }
}

TEST(SpuWalk, BadSequenceOffsets) {
    // Standard unit: size, first sequence at 4; sequence: delay, next, commands.
    struct Case {
        const char* name;
        std::vector<u8> unit;
        std::string line;
        u32 calls;  // sequences waited for before the bad one was found
    };
    // In the expected lines ulNextOffset is the offset refused and ulLastOffset the sequence that
    // named it, or 0 when the header did. An offset equal to the size is refused like one past it.
    // The check precedes the wait, so only the case with a good sequence ahead of the bad one sees
    // a call.
    const Case cases[] = {
        {"next before this one",
         {0, 12, 0, 8, 0x11, 0x11, 0x11, 0x11, 0, 0, 0, 4},
         "ulNextOffset=4, ulLastOffset=8, ulSPUSize=12",
         0},
        {"a later sequence going back",
         {0, 20, 0, 8, 0x11, 0x11, 0x11, 0x11, 0, 0, 0, 12, 0, 1, 0, 8, 0xFF, 0, 0, 0},
         "ulNextOffset=8, ulLastOffset=12, ulSPUSize=20",
         1},
        {"next past the unit",
         {0, 12, 0, 4, 0, 0, 0, 13, 0x01, 0xFF, 0, 0},
         "ulNextOffset=13, ulLastOffset=4, ulSPUSize=12",
         0},
        {"next at the unit's end",
         {0, 12, 0, 4, 0, 0, 0, 12, 0x01, 0xFF, 0, 0},
         "ulNextOffset=12, ulLastOffset=4, ulSPUSize=12",
         0},
        {"first sequence past the unit",
         {0, 8, 0, 9, 0, 0, 0, 4},
         "ulNextOffset=9, ulLastOffset=0, ulSPUSize=8",
         0},
        {"a size below the header",
         {0, 2, 0, 0, 0, 0, 0, 0},
         "ulNextOffset=0, ulLastOffset=0, ulSPUSize=2",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpuDecoderRig rig(Bind::kNothing);
        ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
        LogCapture log;
        EXPECT_EQ(rig.Walk(c.unit, kPts), -7);
        EXPECT_TRUE(log.contains("SPUDecoderDecodeSPU(): BAD VALUE, " + c.line)) << log.text();
        EXPECT_EQ(rig.clock.Calls(), c.calls);
    }
}

// Malformed commands end their sequence's list; the walk goes on.
TEST(SpuWalk, Commands) {
    // A sequence at 8 of a 4 x 2 unit whose fields are bytes 4-7, then `commands`.
    auto unit = [](std::vector<u8> commands) {
        // The sequence at 8 names 8 as its next, so it is the last. Each 0x11 is a two-nibble code
        // for four pixels of 1, one whole row.
        std::vector<u8> u{0, 0, 0, 8, 0x11, 0x11, 0x11, 0x11, 0, 0, 0, 8};
        // Colours, contrasts, the area x 100..103 and y 50..51, and the fields at 4 and 6. No 0xFF
        // closes these, so the case's commands continue the same list.
        const std::vector<u8> setup{0x03, 0x32, 0x10, 0x04, 0xFF, 0xFF, 0x05, 0x06, 0x40,
                                    0x67, 0x03, 0x20, 0x33, 0x06, 0x00, 0x04, 0x00, 0x06};
        u.insert(u.end(), setup.begin(), setup.end());
        u.insert(u.end(), commands.begin(), commands.end());
        // Filled in last, when the length is known. Only the low byte of the size is written, so
        // these units must stay below 256 bytes.
        u[1] = static_cast<u8>(u.size());
        return u;
    };
    struct Case {
        const char* name;
        std::vector<u8> commands;
        u32 displayState;  // hidden: a start leaves the unit waiting
        std::string line;
    };
    // Each case holds a start, 0x01: SPU_DISPLAY_WAITING tells that it ran, SPU_DISPLAY_NONE that
    // the list ended before it took effect. An unknown byte is skipped by itself, while a bad
    // CHG_COLCON size ends the list. That size counts its own two bytes, so 6 leaves room for just
    // the four-byte end word.
    const Case cases[] = {
        {"an unknown byte, then start",
         {0x10, 0x01, 0xFF},
         SPU_DISPLAY_WAITING,
         "SPUDecoderDecodeSPU() -- ERROR: COMMAND UNKNOWN - 16"},
        {"a command without a byte after it", {0x01}, SPU_DISPLAY_NONE, ""},
        {"CHG_COLCON size below 2",
         {0x07, 0x00, 0x01, 0x01, 0xFF},
         SPU_DISPLAY_NONE,
         "BAD CHG_COLCON SIZE - 1"},
        {"CHG_COLCON past the sequence",
         {0x07, 0x00, 0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0x01, 0xFF},
         SPU_DISPLAY_NONE,
         "COMMAND 7 RUNS PAST THE SEQUENCE"},
        {"CHG_COLCON of the end word only, then start",
         {0x07, 0x00, 0x06, 0x0F, 0xFF, 0xFF, 0xFF, 0x01, 0xFF},
         SPU_DISPLAY_WAITING,
         ""},
        {"a display area cut short after a start",
         {0x01, 0x05, 0x00, 0x00},
         SPU_DISPLAY_WAITING,
         "COMMAND 5 RUNS PAST THE SEQUENCE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpuDecoderRig rig(Bind::kNothing);
        ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
        LogCapture log;
        // A bad command does not fail the walk, unlike a bad sequence offset, which ends it with
        // -7.
        EXPECT_EQ(rig.Walk(unit(c.commands), kPts), 0);
        EXPECT_EQ(rig.d->displayState.load(), c.displayState);
        if (!c.line.empty()) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
    }
}

// The unit on screen again with new colours (same size and first sequence,
// same area and fields) is redrawn without decoding its bitmap again.
TEST(SpuWalk, TheSameUnitWithNewColours) {
    SpuDecoderRig rig(Bind::kNothing);
    ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
    ASSERT_EQ(SPUShow(rig.handle), 0);
    // Units made here differ in values but not in length, so their sizes, first sequences and
    // fields match, and a changed x is what sets the third walk apart.
    auto shown = [](Nibbles colour, u16 x = 100) {
        Sequence s(0);
        s.SetColour(colour).SetContrast(kOpaque).SetDisplayArea(x, static_cast<u16>(x + 7), 50, 53);
        s.SetPixelDataAddresses().Start();
        return Build({std::move(s)}).bytes;
    };
    const u32 before = SpuDecoderRig::RleDecodes();
    ASSERT_EQ(rig.Walk(shown({3, 2, 1, 0}), kPts), 0);
    EXPECT_EQ(SpuDecoderRig::RleDecodes() - before, 1u);
    ASSERT_EQ(rig.Walk(shown({0, 1, 2, 3}), kPts), 0);
    // Still counted from before the first walk, so 1 means that this walk added none.
    EXPECT_EQ(SpuDecoderRig::RleDecodes() - before, 1u) << "same unit: no decode";
    EXPECT_EQ(rig.d->displayState.load(), SPU_DISPLAY_DRAWN);
    ASSERT_EQ(rig.Walk(shown({0, 1, 2, 3}, 200), kPts), 0);
    EXPECT_EQ(SpuDecoderRig::RleDecodes() - before, 2u) << "a new area is decoded again";
}

TEST(SpuWalk, ExtendedAndStandardForms) {
    SpuDecoderRig rig(Bind::kNothing);
    ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
    std::vector<Sequence> seqs;
    // Columns 1800..1807 lie beyond a standard line of 720 pixels but within the extended limit of
    // 1920.
    seqs.push_back(std::move(Drawing(0, 1800).Start()));
    seqs.push_back(std::move(Sequence(60000).Stop()));
    const auto extended = Build(std::move(seqs), spuunit::Form::kExtended);
    ASSERT_EQ(extended.bytes[0] | extended.bytes[1], 0);
    EXPECT_EQ(rig.Walk(extended.bytes, kPts), 0);
    EXPECT_EQ(rig.d->extended, 1u);
    EXPECT_EQ(rig.d->lineWidthLimit, 1920u);
    EXPECT_EQ(rig.clock.Dues(), (std::vector<long long>{Due(0), Due(60000)}));
    EXPECT_EQ(rig.d->area[0], 1800u);

    // The same decoder now gets a standard unit, which shows that the form and the width limit are
    // set anew and not kept from the extended unit.
    EXPECT_EQ(rig.Walk(Build({std::move(Drawing(0).Start())}).bytes, kPts), 0);
    EXPECT_EQ(rig.d->extended, 0u);
    EXPECT_EQ(rig.d->lineWidthLimit, 720u);
}

// "spu_no_sync" at create: nothing is waited for and every start is on time.
TEST(SpuWalk, NoSync) {
    // The setting is read as the decoder is created, so it must be in place before the rig is
    // built. It is removed right afterwards to keep it from decoders created later.
    ASSERT_EQ(EnvSet("spu_no_sync", "1"), 0);
    // Opened before the rig, because the message comes while the decoder is being created.
    LogCapture log;
    SpuDecoderRig rig(Bind::kNothing);
    ASSERT_EQ(EnvUnset("spu_no_sync"), 0);
    EXPECT_TRUE(log.contains("(*) SPU not using PE Sync"));
    // Attached all the same, so that a count of 0 calls shows the callback was passed over.
    ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
    ASSERT_EQ(SPUShow(rig.handle), 0);
    std::vector<Sequence> seqs;
    seqs.push_back(std::move(Drawing(0).Start()));
    seqs.push_back(Sequence(100).SetColour({0, 1, 2, 3}));
    EXPECT_EQ(rig.Walk(Build(std::move(seqs)).bytes, kPts), 0);
    EXPECT_EQ(rig.clock.Calls(), 0u);
    EXPECT_EQ(rig.d->displayState.load(), SPU_DISPLAY_DRAWN);
}

// A stop while a sequence is waited for ends the walk with -1.
TEST(SpuWalk, AStopEndsTheWalk) {
    SpuDecoderRig rig(Bind::kNothing);
    ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
    ASSERT_EQ(SPUStart(rig.handle), 0);
    // The stop comes from inside the callback, on the thread that runs the walk, so SPUStop has to
    // return without waiting for the walk to end.
    rig.clock.onCall = [&](long long) { EXPECT_EQ(SPUStop(rig.handle), 0); };
    const auto unit = spuunit::DisplayUnit(Bitmap(8, 4, 1), 100, 50, kColour, kOpaque, 300);
    EXPECT_EQ(rig.Walk(unit.bytes, kPts), -1);
    EXPECT_EQ(rig.clock.Calls(), 1u);
    EXPECT_EQ(rig.d->displayState.load(), SPU_DISPLAY_NONE) << "nothing of the unit ran";
}

// Field offsets outside the unit's pixel data fail the bitmap decode.
TEST(SpuWalk, FieldOffsetsPastTheUnit) {
    SpuDecoderRig rig(Bind::kNothing);
    ASSERT_EQ(SPUAttachSyncCallback(rig.handle, &SyncScript::Callback, &rig.clock), 0);
    ASSERT_EQ(SPUShow(rig.handle), 0);
    Sequence s(0);
    // These offsets take the place of those the builder would fill in; 0x4000 is 16384, while the
    // whole unit is 32 bytes long.
    s.SetColour(kColour)
        .SetContrast(kOpaque)
        .SetDisplayArea(100, 107, 50, 53)
        .SetPixelDataAddresses(0x4000, 0x4010);
    s.Start();
    // The sequence chain is well formed here, so the -7 comes from the bitmap decode and not from
    // the offset check.
    EXPECT_EQ(rig.Walk(Build({std::move(s)}).bytes, kPts), -7);
    EXPECT_NE(rig.d->displayState.load(), SPU_DISPLAY_DRAWN);
}

}  // namespace
