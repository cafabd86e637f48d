// Playlist start over generated discs: the order of what it sets up, the
// clip information it loads, the host's wait around many clips, the refusal
// of picture-in-picture content it cannot show, its registers and marks, its
// stereoscopic choice, and how each failure leaves the playlist stopped.
#include <cstring>
#include <string>
#include <vector>

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "plstart_fixture.h"
#include "util/env.h"

namespace {

using plstart::Find;
using plstart::Lines;
using plstart::Scripted;

// Builds the exact log line expected for the start of an item, so a test can compare a whole call
// as one string. Only the five parameters vary; the other arguments are fixed, among them the play
// rate of 1000. PlayCall(2, 1, t, 255, 1) gives
// "PbcPLCtrlPlayPlayitem(2,1,t,0,1000,255,1,1,0,1,0)" with t written out in digits.
std::string PlayCall(u32 previous, u32 item, u32 time, u32 shuffle, u32 newPlaylist) {
    return "PbcPLCtrlPlayPlayitem(" + std::to_string(previous) + "," + std::to_string(item) + "," +
           std::to_string(time) + ",0,1000," + std::to_string(shuffle) + "," + std::to_string(newPlaylist) +
           ",1,0,1,0)";
}

// Keeps just the codes, in the order they were recorded, so one comparison checks the order and
// also that no further event was sent.
std::vector<u32> EventCodes() {
    std::vector<u32> codes;
    for (const auto& e : plstart::Events()) codes.push_back(e.event);
    return codes;
}

class PlaylistStart : public PlaylistControl {
protected:
    // What every failed start leaves: the playlist stopped, its
    // abort-complete message posted, no item started.
    void ExpectStopped() {
        // Find gives -1 when the log has no such line, so these two checks ask for presence and
        // not for order. Tests that run several cases must reset the log first, or lines of an
        // earlier case would count here.
        EXPECT_NE(Find("DRStop"), -1);
        EXPECT_NE(Find("pbcEngineSendMessage(4)"), -1);
        EXPECT_EQ(handle_->engineState, PBC_STATE_STOPPED);
        EXPECT_TRUE(Lines("PbcPLCtrlPlayPlayitem").empty());
    }
};

TEST_F(PlaylistStart, SetsUpThePlaylistInOrderAndStartsTheItem) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    // 45000 ticks are one second, so the start lies inside the item. The registers and events
    // checked below must therefore carry the requested time and not the item's IN time.
    const u32 time = Item(1).IN_time + 45000;
    // PSR 7 here and currentPlayItem below both name item 2, the previous item that the expected
    // PlayCall(2, 1, ...) carries. By the end PSR 7 is 1 and currentPlayItem is kPbcNoPlayItem, so
    // the old number has to be taken before they are overwritten.
    ASSERT_EQ(PbcRegSetPSR(7, 2), 0);
    // Left over from the playlist before.
    handle_->stillCountdown = 5;
    // Each leftover is given a value other than the one expected after the start, so the checks at
    // the end prove that the start wrote the field.
    handle_->stillEndsPlaylist = 1;
    handle_->playBackward = 1;
    handle_->jumpInProgress = 1;
    handle_->currentPlayItem = 2;
    handle_->itemTransitionFlags = 3;
    handle_->pipWindowShown = 1;
    handle_->videoPlaneShownByWindow = 1;
    handle_->fastSkipStep = 4;

    // After the handle come the playlist, the item, the start time, the shuffle value and the
    // new-playlist flag. The last two reappear unchanged as 255 and 1 in the expected item start.
    ASSERT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 1, time, 255, 1), 0);

    EXPECT_EQ(Psr(6), 1u);
    EXPECT_EQ(Psr(7), 1u);
    EXPECT_EQ(Psr(5), 2u);  // the mark index 1 counts from 0
    EXPECT_EQ(Psr(8), time);
    // Playlist start, item change (registers already written), offset id
    // (no STN table SS, id 255), base-view eye, application type.
    EXPECT_EQ(EventCodes(), (std::vector<u32>{38, 10, 35, 37, 16}));
    const auto events = plstart::Events();
    // The checks below index the events directly, so a wrong count has to end the test here.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].value, time);
    // The register values stored with an event are those at the moment of the callback. They show
    // that a host reading PSR 7 and PSR 8 from its playlist-start handler already sees the new
    // position.
    EXPECT_EQ(events[0].psr7, 1u);
    EXPECT_EQ(events[0].psr8, time);
    EXPECT_EQ(events[1].value, 1u);
    EXPECT_EQ(events[2].value, 255u);
    EXPECT_EQ(events[4].value, 1u);

    const std::vector<std::string> order = {
        "PEiStreamCtrlSetPipMode(0)",
        "PbcPLCtrlNotifyPlayRateChange(1000)",
        "PEiConfigurePiPLumaKeyMode(0)",
        "Event(38," + std::to_string(time) + ")",
        "Event(10,1)",
        "DRQueueControl(0,0)",
        "PbcPLCtrlConfigSSOutputMode(0,0)",
        "Event(37,0)",
        "PEiStreamCtrlStop(1)",
        "ClpInfoMgrUnload",
        "ClpInfoMgrLoad(31)",
        "pbcplctrlConfigVideo(1,1,0)",
        "Event(16,1)",
        PlayCall(2, 1, time, 255, 1),
        "PEiStreamCtrlResumeStream(0)",
        "PEiStreamCtrlResumeStream(1)",
    };
    // Each search begins one line after the last match, so the expected lines must come in this
    // order while others may stand between them. Event 35, for example, is not in the list;
    // EventCodes covers it above. A missing line leaves the position where it was, so it costs one
    // failure and the lines after it are still checked.
    int at = -1;
    for (const std::string& line : order) {
        const int found = Find(line, at + 1);
        EXPECT_NE(found, -1) << line << " missing or out of order";
        if (found != -1) at = found;
    }
    EXPECT_TRUE(Lines("DRStop").empty());

    EXPECT_EQ(handle_->engineState, PBC_STATE_PLAYING);
    EXPECT_EQ(handle_->playRate, 1000u);
    // No item is current yet, although PSR 7 already says 1. reportItemAtStart follows the
    // new-playlist flag: 1 here, 0 in the restart test below.
    EXPECT_EQ(handle_->currentPlayItem, kPbcNoPlayItem);
    EXPECT_EQ(handle_->reportItemAtStart, 1u);
    EXPECT_EQ(handle_->stillCountdown, 0u);
    EXPECT_EQ(handle_->stillEndsPlaylist, 0u);
    EXPECT_EQ(handle_->playBackward, 0u);
    EXPECT_EQ(handle_->jumpInProgress, 0u);
    EXPECT_EQ(handle_->itemTransitionFlags, 0u);
    EXPECT_EQ(handle_->fastSkipStep, 0u);
    EXPECT_EQ(handle_->pipWindowShown, 0u);
    EXPECT_EQ(handle_->videoPlaneShownByWindow, 0u);
    EXPECT_EQ(handle_->playlistIs3D, 0u);
}

// The whole list of loads is compared, so a clip loaded twice, left out or out of turn fails. The
// clips of the items, with their angles, come before those of the sub paths.
TEST_F(PlaylistStart, LoadsTheClipInformationOfEveryItemAngleAndSubPlayItem) {
    const struct {
        const char* disc;
        unsigned long playlist;
        std::vector<std::string> loads;
    } cases[] = {
        // Three items, then the text-subtitle sub path's clip.
        {"bdrom_play",
         1,
         {"ClpInfoMgrLoad(31)", "ClpInfoMgrLoad(32)", "ClpInfoMgrLoad(33)", "ClpInfoMgrLoad(34)"}},
        {"bdrom_play", 2, {"ClpInfoMgrLoad(33)", "ClpInfoMgrLoad(35)"}},
        // One item of three angles.
        {"angle", 1, {"ClpInfoMgrLoad(11)", "ClpInfoMgrLoad(12)", "ClpInfoMgrLoad(13)"}},
        // Two items and the commentary's audio sub path.
        {"hdmv", 1, {"ClpInfoMgrLoad(1)", "ClpInfoMgrLoad(2)", "ClpInfoMgrLoad(4)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.disc) + " " + std::to_string(c.playlist));
        plstart::Reset();
        handle_->eventCallback = plstart::RecordEvent;
        ASSERT_NO_FATAL_FAILURE(Load(c.disc, c.playlist));
        EXPECT_EQ(PbcPLCtrlStartPL(&*handle_, static_cast<u32>(c.playlist), 0, Item(0).IN_time, 255, 1), 0);
        EXPECT_EQ(Lines("ClpInfoMgrLoad"), c.loads);
        EXPECT_LT(Find("ClpInfoMgrUnload"), Find(c.loads.front()));
        (void)DriveEject();
    }
}

// Pins both sides of the limit: 26 clips bring the wait messages, 25 bring none.
TEST_F(PlaylistStart, TwentySixClipsTellTheHostToWaitAroundTheirLoadingAndTwentyFiveDoNot) {
    for (const auto& [disc, clips] : {std::pair{"clips26", 26u}, std::pair{"clips25", 25u}}) {
        SCOPED_TRACE(disc);
        plstart::Reset();
        ASSERT_NO_FATAL_FAILURE(Load(disc, 1));
        ASSERT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, Item(0).IN_time, 255, 1), 0);
        const auto log = plstart::Log();
        ASSERT_EQ(Lines("ClpInfoMgrLoad").size(), clips);
        // Every item uses clip 1, so the log holds the same load line many times. The loop
        // searches again from one line past the last hit until nothing is found, which leaves
        // lastLoad on the final load; with 26 loads it steps 25 times.
        const int firstLoad = Find("ClpInfoMgrLoad(1)");
        int lastLoad = firstLoad;
        while (Find("ClpInfoMgrLoad(1)", lastLoad + 1) != -1)
            lastLoad = Find("ClpInfoMgrLoad(1)", lastLoad + 1);
        if (clips >= 26) {
            // Status 15 opens the wait and 16 closes it, once each. The checks below place all the
            // loads between the two and have the wait closed before the video is set up.
            EXPECT_EQ(Lines("Status"), (std::vector<std::string>{"Status(15,1)", "Status(16,1)"}));
            EXPECT_LT(Find("Status(15,1)"), firstLoad);
            EXPECT_GT(Find("Status(16,1)"), lastLoad);
            EXPECT_LT(Find("Status(16,1)"), Find("pbcplctrlConfigVideo(1,0,0)"));
        } else {
            EXPECT_TRUE(Lines("Status").empty());
        }
        (void)DriveEject();
    }
}

TEST_F(PlaylistStart, SubPathsBeyondWhatTheDatabaseCanNameAreNotReadAgain) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    // The script overrides the count the playlist itself would give. Sub path ids run from 0 to
    // 255, so an id of 256 cut to eight bits would be 0 again and sub path 0 would be read a
    // second time; the walk has to end after 255.
    Scripted().subPaths = 300;
    ASSERT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, Item(0).IN_time, 255, 1), 0);
    // Counted once and loaded once: 256 each.
    const auto lookups = Lines("MPLSGetSubPath");
    ASSERT_EQ(lookups.size(), 512u);
    EXPECT_EQ(lookups[255], "MPLSGetSubPath(255)");
    EXPECT_EQ(lookups[256], "MPLSGetSubPath(0)");
    EXPECT_EQ(lookups[511], "MPLSGetSubPath(255)");
    EXPECT_TRUE(log_.contains("pbcPLCtrlWalkClips: 300 sub paths, only the first 256 are read"));
}

TEST_F(PlaylistStart, RestartInsideThePlaylistLoadsNothingAndLeavesTheVideo) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    const u32 time = Item(2).IN_time;
    // The final 0 says the playlist is not new. That flag alone skips the clip information, the
    // stream stop and the video set-up, and it is passed on as the last variable argument of the
    // item start.
    ASSERT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 2, time, 255, 0), 0);
    EXPECT_TRUE(Lines("ClpInfoMgr").empty());
    EXPECT_TRUE(Lines("PEiStreamCtrlStop").empty());
    EXPECT_TRUE(Lines("pbcplctrlConfigVideo").empty());
    EXPECT_EQ(Lines("PbcPLCtrlPlayPlayitem"), (std::vector<std::string>{PlayCall(0, 2, time, 255, 0)}));
    EXPECT_EQ(handle_->reportItemAtStart, 0u);
    // The host gets the same five events as for a new playlist, so it cannot tell a restart from a
    // first start by their codes.
    EXPECT_EQ(EventCodes(), (std::vector<u32>{38, 10, 35, 37, 16}));
}

TEST_F(PlaylistStart, SecondaryVideoIsRefusedUnlessTheVideoIsFullScreenAtItsOwnResolution) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    const struct {
        const char* name;
        u16 item;
        u8 secondaryAudio, secondaryVideo;
        u32 fullScreen, keepResolution;
        int result;
        // The mode adds 1 for secondary audio and 2 for secondary video. The number of streams
        // does not matter: two audio entries and one video entry still give 3. A null pointer
        // marks a case that must be refused.
        const char* pipMode;
    } cases[] = {
        {"secondary audio only, not full screen", 2, 1, 0, 0, 0, 0, "PEiStreamCtrlSetPipMode(1)"},
        {"secondary video, full screen", 1, 0, 1, 1, 0, 0, "PEiStreamCtrlSetPipMode(2)"},
        {"both, full screen", 0, 2, 1, 1, 0, 0, "PEiStreamCtrlSetPipMode(3)"},
        {"secondary video, not full screen", 1, 0, 1, 0, 0, -5, nullptr},
        {"secondary video, resolution kept", 2, 0, 3, 1, 1, -5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plstart::Reset();
        handle_->eventCallback = plstart::RecordEvent;
        // The hook alters one item as it is read. That item is 0, 1 or 2 while the start is at
        // item 0 each time, so the content check has to look through the whole playlist and not
        // just at the item being started. The case is captured by value because the hook is stored
        // beyond this statement.
        Scripted().patchPlayItem = [c](u16 n, tagPLAYITEM_db& item) {
            if (n != c.item) return;
            item.STN_table.number_of_secondary_audio_stream_entries = c.secondaryAudio;
            item.STN_table.number_of_secondary_video_stream_entries = c.secondaryVideo;
        };
        handle_->fullScreenMode = c.fullScreen;
        handle_->keepResolution = c.keepResolution;
        // An accepted case leaves the engine playing, so the state is put back before each start.
        // PSR 6 and PSR 7 get 7 and 9, which a start of playlist 1 at item 0 would overwrite;
        // finding them unchanged shows that a refusal comes before any register is written.
        handle_->engineState = PBC_STATE_STOPPED;
        ASSERT_EQ(PbcRegSetPSR(6, 7), 0);
        ASSERT_EQ(PbcRegSetPSR(7, 9), 0);
        EXPECT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, Item(0).IN_time, 255, 1), c.result);
        if (c.pipMode) {
            EXPECT_EQ(Lines("PEiStreamCtrlSetPipMode"), (std::vector<std::string>{c.pipMode}));
            EXPECT_EQ(handle_->engineState, PBC_STATE_PLAYING);
        } else {
            // Nothing touched: not the reader, the registers or the state.
            EXPECT_TRUE(plstart::Log().empty());
            EXPECT_EQ(Psr(6), 7u);
            EXPECT_EQ(Psr(7), 9u);
            EXPECT_EQ(handle_->engineState, PBC_STATE_STOPPED);
        }
    }
}

TEST_F(PlaylistStart, APictureInPictureDiscPlaysOnlyWhileTheVideoIsFullScreen) {
    ASSERT_NO_FATAL_FAILURE(Load("pip", 1));
    handle_->fullScreenMode = 0;
    ASSERT_EQ(PbcRegSetPSR(6, 7), 0);
    EXPECT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, Item(0).IN_time, 255, 1), -5);
    EXPECT_TRUE(plstart::Log().empty());
    EXPECT_EQ(Psr(6), 7u);

    // The refused start logged nothing, as checked above, so the lines below belong to this second
    // start alone and no reset is needed between the two.
    handle_->fullScreenMode = 1;
    EXPECT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, Item(0).IN_time, 255, 1), 0);
    EXPECT_EQ(Lines("PEiStreamCtrlSetPipMode"), (std::vector<std::string>{"PEiStreamCtrlSetPipMode(3)"}));
    // Both items' clip, then the synchronous and the asynchronous sub path's.
    EXPECT_EQ(Lines("ClpInfoMgrLoad"),
              (std::vector<std::string>{"ClpInfoMgrLoad(51)", "ClpInfoMgrLoad(51)", "ClpInfoMgrLoad(52)",
                                        "ClpInfoMgrLoad(53)"}));
}

TEST_F(PlaylistStart, AnUnreadablePlaylistIsStopped) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    Scripted().playItemFails = true;
    // Starting from the playing state makes the stopped state in ExpectStopped a real change.
    // Unlike the refusal with -5, which touches nothing, a playlist that cannot be read returns -1
    // and is stopped.
    handle_->engineState = PBC_STATE_PLAYING;
    EXPECT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, 0, 255, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlStartPL: Error determining PIP content in playlist!"));
    EXPECT_TRUE(Lines("PEiStreamCtrlSetPipMode").empty());
    ExpectStopped();
}

// PSR 5 is the index of the entry mark plus one: index 2 gives 3, index 0 gives 1, and -1 for no
// mark gives 0. An interactive title gets 65535 whatever the mark is.
TEST_F(PlaylistStart, ChapterRegisterFollowsTheEntryMarkUnlessTheTitleIsInteractive) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    const struct {
        u32 interactive;
        i32 entryMark;
        u32 psr5;
    } cases[] = {{0, 2, 3}, {0, 0, 1}, {0, -1, 0}, {1, 2, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interactive << " " << c.entryMark);
        plstart::Reset();
        // Only a lookup with mask 1 gets the case's entry mark. Any other mask gets 0, so a
        // chapter taken from the wrong lookup would come out as 1.
        Scripted().markIndex = [c](u16, u32, u8 mask) { return mask == 1 ? c.entryMark : 0; };
        handle_->interactiveTitle = c.interactive;
        ASSERT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, Item(0).IN_time, 255, 0), 0);
        EXPECT_EQ(Psr(5), c.psr5);
    }
}

TEST_F(PlaylistStart, AMarkRightAtTheStartIsLeftForTheFirstLocationUpdateToReport) {
    ASSERT_NO_FATAL_FAILURE(Load("clips26", 1));
    // A chapter at each item's IN time; every item is the same clip, so
    // every mark has the same time stamp.
    tagPLAYLISTMARK_db* marks = nullptr;
    ASSERT_EQ(MPLSGetPlayMark(&marks), 0);
    ASSERT_EQ(marks->number_of_PlayList_marks, 26);
    const u32 in = Item(5).IN_time;
    // The cases rest on this layout: mark 5 belongs to item 5 and lies exactly at its IN time,
    // while mark 4 has the same time stamp.
    ASSERT_EQ(marks->mark[5].ref_to_PlayItem_id, 5);
    ASSERT_EQ(marks->mark[5].mark_time_stamp, in);
    ASSERT_EQ(marks->mark[4].mark_time_stamp, in);
    // lastMarkIndex takes the mark in force, except when that mark belongs to the started item and
    // lies exactly at the start time; then it stays at 0xFFFF, as it does with no mark. Starting
    // at IN with mark 5 gives 0xFFFF, one second later gives 5, and mark 4 at the same time stamp
    // gives 4 because it is another item's.
    const struct {
        const char* name;
        u32 time;
        i32 markInForce;
        u16 lastMarkIndex;
    } cases[] = {
        {"the item's own mark at the start", in, 5, 0xFFFF},
        {"the item's own mark a second before", in + 45000, 5, 5},
        // Same time stamp, another item: not at the start.
        {"an earlier item's mark", in, 4, 4},
        {"before every mark", in, -1, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plstart::Reset();
        Scripted().markIndex = [c](u16, u32, u8 mask) { return mask == 3 ? c.markInForce : 0; };
        // 77 is not the expected result of any case, so a start that left the field alone would
        // fail each of them.
        handle_->lastMarkIndex = 77;
        ASSERT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 5, c.time, 255, 0), 0);
        EXPECT_EQ(handle_->lastMarkIndex, c.lastMarkIndex);
    }
}

// The first case alone meets all three conditions: bit 0 of PSR 22, PSR 23 at 1, and a disc with
// the table. When one is lacking, the playlist plays flat and bit 0 of PSR 22 is cleared with the
// other bit kept, so 0x3 becomes 0x2 and 0x1 becomes 0x0.
TEST_F(PlaylistStart, StereoscopicPlayNeedsTheRequestTheDisplayAndAnSSTable) {
    const struct {
        const char* name;
        const char* disc;
        u32 psr22, psr23;
        u8 offsetId;
        u32 is3D;
        u32 psr22After;
        // A stereoscopic start sets the offset id and sends no event 35 of its own. A flat start
        // with PSR 23 at 1 reports the id if the disc has the table; without the table it reports
        // only 255, so id 7 stays silent.
        std::vector<std::string> offsetCalls;  // events 35 and offset-id sets
    } cases[] = {
        {"3D requested, display and table", "stereo", 0x3, 1, 7, 1, 0x3, {"PlayCtrlSetMetadataOffsetID(7)"}},
        {"3D requested, flat display", "stereo", 0x3, 0, 7, 0, 0x2, {}},
        {"3D requested, no table", "hdmv", 0x1, 1, 7, 0, 0x0, {}},
        {"flat, table: the offset id is reported", "stereo", 0x0, 1, 7, 0, 0x0, {"Event(35,7)"}},
        {"flat, no table, an offset id", "hdmv", 0x0, 1, 7, 0, 0x0, {}},
        {"flat, no table, no offset id", "hdmv", 0x0, 1, 255, 0, 0x0, {"Event(35,255)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plstart::Reset();
        handle_->eventCallback = plstart::RecordEvent;
        ASSERT_NO_FATAL_FAILURE(Load(c.disc, 1));
        tagAPPINFOPLAYLIST_db* appInfo = nullptr;
        ASSERT_EQ(MPLSGetAppInfo(&appInfo), 0);
        ASSERT_EQ(PbcRegSetPSR(22, c.psr22), 0);
        ASSERT_EQ(PbcRegSetPSR(23, c.psr23), 0);
        Scripted().offsetId = c.offsetId;
        ASSERT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, Item(0).IN_time, 255, 0), 0);
        EXPECT_EQ(handle_->playlistIs3D, c.is3D);
        EXPECT_EQ(Psr(22), c.psr22After);
        // The second argument is read from the disc's own application information, so the
        // expectation follows the fixture. The call is expected in the flat cases too, with 0 as
        // its first argument.
        const std::string mode = "PbcPLCtrlConfigSSOutputMode(" + std::to_string(c.is3D) + "," +
                                 std::to_string(appInfo->right_eye_base_view_flag) + ")";
        EXPECT_EQ(Lines("PbcPLCtrlConfigSSOutputMode"), (std::vector<std::string>{mode}));
        std::vector<std::string> offsetCalls;
        for (const std::string& line : plstart::Log())
            if (line.rfind("Event(35,", 0) == 0 || line.rfind("PlayCtrlSetMetadataOffsetID", 0) == 0)
                offsetCalls.push_back(line);
        EXPECT_EQ(offsetCalls, c.offsetCalls);
        (void)DriveEject();
    }
}

TEST_F(PlaylistStart, LumaKeyingOnlyForPlaylist15OfTheDiscThatNeedsIt) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    const struct {
        u32 playlist;
        const char* misauthored;
        const char* mode;
    } cases[] = {
        {15, "24", "PEiConfigurePiPLumaKeyMode(1)"},
        {15, "23", "PEiConfigurePiPLumaKeyMode(0)"},
        {14, "24", "PEiConfigurePiPLumaKeyMode(0)"},
        {15, nullptr, "PEiConfigurePiPLumaKeyMode(0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playlist << " " << (c.misauthored ? c.misauthored : "unset"));
        plstart::Reset();
        // The result changes from case to case within one process, so the variable has to be read
        // at every start and must not be cached.
        if (c.misauthored)
            ASSERT_EQ(EnvSet("MISAUTHORED", c.misauthored), 0);
        else
            ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
        // The playlist number is only an argument here. The database still holds playlist 1, and
        // with the new-playlist flag at 0 no clips are loaded, so the disc needs no playlist 14 or
        // 15.
        ASSERT_EQ(PbcPLCtrlStartPL(&*handle_, c.playlist, 0, Item(0).IN_time, 255, 0), 0);
        EXPECT_EQ(Lines("PEiConfigurePiPLumaKeyMode"), (std::vector<std::string>{c.mode}));
    }
    // The environment belongs to the whole process, so a value left set would reach the tests that
    // run after this one.
    ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
}

TEST_F(PlaylistStart, EveryFailureAfterTheSetUpBeganStopsThePlaylist) {
    const struct {
        const char* name;
        const char* disc;
        std::function<void()> arrange;
        const char* logLine;
        // The loads attempted before the start gave up, including one that failed: clip 32 is
        // listed although its load returns -1, and 33 and 34 are never tried.
        std::vector<std::string> loads;
    } cases[] = {
        {"a clip's information does not load",
         "bdrom_play",
         [] { Scripted().clipLoad = [](u32 clip) { return clip == 32 ? -1 : 0; }; },
         "PbcPLCtrlStartPL: ClpInfoMgrLoad() FAILED!",
         {"ClpInfoMgrLoad(31)", "ClpInfoMgrLoad(32)"}},
        // Disc bytes that are no clip number never become a path or a number.
        {"a clip name that is not five digits",
         "bdrom_play",
         [] {
             Scripted().patchPlayItem = [](u16 n, tagPLAYITEM_db& item) {
                 // The slash has the character code just below the digit 0, so it probes the lower
                 // edge of the digit check. Item 0 is unchanged, which is why clip 31 is still
                 // loaded first.
                 if (n == 1) std::memcpy(item.Clip_Information_file_name, "0003/", 5);
             };
         },
         "PbcPLCtrlStartPL: clip name 0003/ is not five digits",
         {"ClpInfoMgrLoad(31)"}},
        {"the video set-up fails",
         "bdrom_play",
         [] { Scripted().configVideo = -1; },
         "PbcPLCtrlStartPL: pbcplctrlConfigVideo() FAILED!",
         {"ClpInfoMgrLoad(31)", "ClpInfoMgrLoad(32)", "ClpInfoMgrLoad(33)", "ClpInfoMgrLoad(34)"}},
        {"the 3D offset id cannot be set again",
         "stereo",
         [] {
             (void)PbcRegSetPSR(22, 1);
             (void)PbcRegSetPSR(23, 1);
             // PSR 22 and PSR 23 are set so that the start takes the stereoscopic path, the one
             // that sets the offset id. This happens before any clip is loaded, hence the empty
             // list.
             Scripted().offsetIdSet = -1;
         },
         "PbcPLCtrlStartPL: PlayCtrlSetMetadataOffsetID() FAILED!",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plstart::Reset();
        // The search for the log line covers all the captured text, so a message from an earlier
        // case must not remain.
        log_.clear();
        ASSERT_NO_FATAL_FAILURE(Load(c.disc, 1));
        // The fault is arranged after the reset, which drops the script of the case before, and
        // after the disc is loaded, so it acts on the start itself. PSR 22 is put back by hand at
        // the end of each case.
        c.arrange();
        EXPECT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, Item(0).IN_time, 255, 1), -1);
        EXPECT_TRUE(log_.contains(c.logLine)) << log_.text();
        EXPECT_EQ(Lines("ClpInfoMgrLoad"), c.loads);
        ExpectStopped();
        (void)PbcRegSetPSR(22, 0);
        (void)DriveEject();
    }
}

TEST_F(PlaylistStart, AStereoscopicOutputModeThatFailsOnlyLogs) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    // This is the one failing step in these tests that does not end the start: it still returns 0,
    // the item is started once and the reader is not stopped.
    Scripted().ssOutputMode = -1;
    EXPECT_EQ(PbcPLCtrlStartPL(&*handle_, 1, 0, Item(0).IN_time, 255, 1), 0);
    EXPECT_TRUE(log_.contains("PbcPLCtrlStartPL: PbcPLCtrlSetSSOutputMode() FAILED!"));
    EXPECT_EQ(Lines("PbcPLCtrlPlayPlayitem").size(), 1u);
    EXPECT_TRUE(Lines("DRStop").empty());
}

}  // namespace
