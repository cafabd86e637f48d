// Host commands become key messages in the navigator's queue, without
// waiting; the saved location's record is copied into a slot of the
// navigator's own before the handler returns.
#include <cstdio>
#include <cstring>

#include "vcd_app_rig.h"

namespace vcd_app_test {
namespace {

// Hands commands straight to VcdAppCommandHandler and reads back what it left in the queue as text
// lines, so that a key and its parameters are compared as one string. Queued() also empties the
// queue, which lets one test run many commands in a row. The location tests go a step further:
// they turn the number in the queued line back into a slot pointer and look at the slot itself.
// Slots come from a fixed pool of kQueueDepth, so a slot whose key is never queued has to go back
// to the pool.
struct CommandCase {
    u32 command;
    uintptr_t parameter;
    Lines queued;
};

TEST_F(AppTest, EachHostCommandQueuesItsKey) {
    using namespace vcd;
    // The 9 sent with PLAY and the 4 sent with NEXT_CHAPTER do not show in the expected keys:
    // those commands ignore their parameter. KEY_PREVIOUS carries 1 for the chapter before and 0
    // for a restart of this one. REPEAT splits by value: 0, 2 and 4 stay KEY_REPEAT, while 5 and 6
    // become KEY_A_B.
    const CommandCase cases[] = {
        {ZEBU_COMMAND_PLAY, 9, {Key(KEY_PLAY)}},
        {ZEBU_COMMAND_STOP, 0, {Key(KEY_STOP)}},
        {ZEBU_COMMAND_NEXT_CHAPTER, 4, {Key(KEY_NEXT, 0)}},
        {ZEBU_COMMAND_PREV_CHAPTER, 0, {Key(KEY_PREVIOUS, 1)}},
        {ZEBU_COMMAND_RESTART_CHAPTER, 0, {Key(KEY_PREVIOUS, 0)}},
        {ZEBU_COMMAND_FWD_PLAY, 2000, {Key(KEY_FORWARD, 2000)}},
        {ZEBU_COMMAND_BWD_PLAY, 4000, {Key(KEY_BACKWARD, 4000)}},
        {ZEBU_COMMAND_PAUSE_TOGGLE, 0, {Key(KEY_STEP)}},
        {ZEBU_COMMAND_REPEAT, 0, {Key(KEY_REPEAT, 0)}},
        {ZEBU_COMMAND_REPEAT, 2, {Key(KEY_REPEAT, 2)}},
        {ZEBU_COMMAND_REPEAT, 4, {Key(KEY_REPEAT, 4)}},
        {ZEBU_COMMAND_REPEAT, 5, {Key(KEY_A_B, 5)}},
        {ZEBU_COMMAND_REPEAT, 6, {Key(KEY_A_B, 6)}},
        {ZEBU_COMMAND_NUMBER, 3, {Key(KEY_NUMBER, 3)}},
        {ZEBU_COMMAND_AUDIO_STREAM, 2, {Key(KEY_AUDIO, 2)}},
        {ZEBU_COMMAND_MENU, 0, {Key(KEY_PBC)}},
        {ZEBU_COMMAND_TITLE_MENU, 0, {Key(KEY_PBC)}},
        {ZEBU_COMMAND_GOTO_CHAPTER, 4, {Key(KEY_TRACK, 4)}},
        {ZEBU_COMMAND_GOTO_TITLE, 1, {Key(KEY_TRACK, 1)}},
        {ZEBU_COMMAND_GOTO_TIME, 60, {Key(KEY_TIME_SEARCH, 60)}},
        {ZEBU_COMMAND_RESUME, 0, {Key(KEY_RETURN)}},
        {ZEBU_COMMAND_RANDOM, 2, {Key(KEY_RANDOM, 2)}},
        // Outside 3 to 53, and the commands without a key.
        {ZEBU_COMMAND_POWER_TOGGLE, 0, {}},
        {ZEBU_COMMAND_DARK, 0, {}},
        {ZEBU_COMMAND_EJECT, 0, {}},
        {ZEBU_COMMAND_STEP_BACKWARD, 0, {}},
        {ZEBU_COMMAND_ACTIVATE, 0, {}},
        {ZEBU_COMMAND_RIGHT, 0, {}},
        {ZEBU_COMMAND_ANGLE, 0, {}},
        {ZEBU_COMMAND_STEP_FORWARD, 0, {}},
        {ZEBU_COMMAND_PLAY_PROGRAM, 0, {}},
        {ZEBU_COMMAND_ZOOM, 0, {}},
        {ZEBU_COMMAND_RESERVED_47, 0, {}},
        {ZEBU_COMMAND_BUTTON_NUMBER, 0, {}},
        {ZEBU_COMMAND_COLOUR_KEY, 0, {}},
        {ZEBU_COMMAND_HDMI_HOTPLUG, 0, {}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        // The answer is 0 for commands without a key as well, so only the queue shows whether
        // something was sent.
        EXPECT_EQ(VcdAppCommandHandler(ZEBU_COMMAND(c.command), c.parameter), 0);
        EXPECT_EQ(Queued(), c.queued);
    }
}

TEST_F(AppTest, PauseOnAndOffBothToggleBySpeed) {
    using namespace vcd;
    for (ZEBU_COMMAND command : {ZEBU_COMMAND_PAUSE_ON, ZEBU_COMMAND_PAUSE_OFF}) {
        SCOPED_TRACE(command);
        // The speed decides, not which of the two commands came: at 1000 even PAUSE_OFF queues
        // KEY_PAUSE, and at 0 even PAUSE_ON queues KEY_RESUME.
        ulPlaySpeed = 1000;
        EXPECT_EQ(VcdAppCommandHandler(command, 0), 0);
        ulPlaySpeed = 0;
        EXPECT_EQ(VcdAppCommandHandler(command, 0), 0);
        EXPECT_EQ(Queued(), (Lines{Key(KEY_PAUSE), Key(KEY_RESUME)}));
    }
}

TEST_F(AppTest, NextChapterClearsTheEndFlagAndTheNumberIsLogged) {
    LogCapture log;
    // This is the flag the decode-done callback raises. No task runs here, so the handler itself
    // must clear it.
    vcd::pbc_end_flag = 1;
    EXPECT_EQ(VcdAppCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 0);
    EXPECT_EQ(vcd::pbc_end_flag, 0);
    EXPECT_EQ(VcdAppCommandHandler(ZEBU_COMMAND_NUMBER, 12), 0);
    EXPECT_TRUE(log.contains("\n\nprocessIrRemoteKeys: ZEBU_COMMAND_NUMBER 12\n"));
}

TEST_F(AppTest, AFullQueueLosesTheKeyAndStillAnswers0) {
    FillQueue();
    EXPECT_EQ(VcdAppCommandHandler(ZEBU_COMMAND_STOP, 0), 0);
    // The queue still holds just the KEY_PLAY messages it was filled with: the new key is dropped
    // and no older one makes room for it.
    EXPECT_EQ(Queued(), Lines(vcd::kQueueDepth, Key(vcd::KEY_PLAY)));
}

// The slot a location key carries, checked against what the host offered.
vcd::tagNAV_VCD_LOCATION* QueuedSlot(const Lines& queued) {
    // ASSERT_ macros cannot be used in a function that returns a value, so a wrong count returns
    // null, before queued[0] is read, and the caller's ASSERT_NE ends the test.
    EXPECT_EQ(queued.size(), 1u);
    if (queued.size() != 1) return nullptr;
    uintptr_t key = 0, slot = 0;
    // A line is the message number, here 1 for a key, and then three parameters: the key, the
    // slot's address and 0. The 2 counts the converted numbers.
    EXPECT_EQ(std::sscanf(queued[0].c_str(), "1 %lu %lu 0", &key, &slot), 2);
    EXPECT_EQ(key, vcd::KEY_LOCATION);
    return reinterpret_cast<vcd::tagNAV_VCD_LOCATION*>(slot);
}

TEST_F(AppTest, APlayLocationKeyCarriesACopyThatOutlivesTheHostRecord) {
    vcd::tagNAV_VCD_LOCATION host{};
    host.size = 16;
    host.mode = vcd::MODE_PLAYING;
    host.track = 3;
    host.scene = 7;
    host.playTime[0] = 0x03;
    host.playTime[2] = 0x12;
    EXPECT_EQ(VcdAppCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, reinterpret_cast<uintptr_t>(&host)), 0);
    // Taken before the wipe below, as the record the slot is compared with. Had the handler queued
    // the host's own pointer, the comparison would meet 0xEE bytes.
    vcd::tagNAV_VCD_LOCATION offered = host;
    std::memset(&host, 0xEE, sizeof host);  // the host reuses its memory at once
    vcd::tagNAV_VCD_LOCATION* slot = QueuedSlot(Queued());
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot, &host);
    EXPECT_EQ(std::memcmp(slot, &offered, sizeof offered), 0);
    // No task is there to take the key and free its slot, so the test gives it back.
    vcd::location_slot_release(slot);
}

TEST_F(AppTest, AnUnreadableLocationRecordSendsTheKeyWithoutOne) {
    vcd::tagNAV_VCD_LOCATION shortRecord{};
    // One below 16, the smallest size these tests see accepted.
    shortRecord.size = 15;
    for (uintptr_t record : {uintptr_t(0), reinterpret_cast<uintptr_t>(&shortRecord)}) {
        SCOPED_TRACE(record);
        EXPECT_EQ(VcdAppCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, record), 0);
        // The key is sent all the same, with 0 where the slot's address would be.
        EXPECT_EQ(Queued(), Lines{Key(vcd::KEY_LOCATION, 0)});
    }
}

TEST_F(AppTest, ALocationKeyThatCannotBeQueuedGivesItsSlotBack) {
    vcd::tagNAV_VCD_LOCATION host{};
    host.size = 16;
    FillQueue();
    EXPECT_EQ(VcdAppCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, reinterpret_cast<uintptr_t>(&host)), 0);
    (void)Queued();
    // Every slot is free again: one per message the queue can hold.
    std::vector<vcd::tagNAV_VCD_LOCATION*> taken;
    // The host record serves as the source for each copy. One slot still held by the failed
    // command would make the last of these takes return null.
    for (u32 i = 0; i < vcd::kQueueDepth; ++i) taken.push_back(vcd::location_slot_take(&host));
    for (auto* slot : taken) EXPECT_NE(slot, nullptr);
    LogCapture log;
    EXPECT_EQ(vcd::location_slot_take(&host), nullptr);
    EXPECT_TRUE(log.contains("every location slot is in use"));
    vcd::location_slot_release(taken[5]);
    // With the others all taken, the slot just released is the only one the pool can hand out.
    EXPECT_EQ(vcd::location_slot_take(&host), taken[5]);
}

}  // namespace
}  // namespace vcd_app_test
