// Where a play item's secondary video and secondary audio are present: the
// synchronous sub-play-items by their IN and OUT times (with the seamless
// and still rules at an OUT time), the asynchronous sub path always.
#include "pip_fixture.h"

using namespace pipfix;

namespace {

// Item 0 (IN 1000, OUT 5000, or 3000 with a still) and item 1 over clip
// 00051. Sub-path 0 (type 5): [1000, 2000] and [2500, 3000] (entered
// seamlessly) for item 0, [3000, 4000] for item 1; sub-path 1 (type 6) of
// two sub-play-items; sub-path 2 of type 4.
File Playlist(u32 firstOut = 5000, u8 still = 0, u8 secondConnection = 5) {
    Stn stn;
    stn.pv = {Video1080()};
    stn.sv = {{SecondaryVideo(3, 0)}, {SecondaryVideo(6, 1)}, {SecondaryVideo(6, 2)}, {SecondaryVideo(6, 9)}};
    stn.sa = {{audio(0x1100, 0x81, 3, 1, "eng")}, {SecondaryAudio(0)}, {SecondaryAudio(1)}};
    File f;
    f.items = {Item("00051", 1000, firstOut, stn), Item("00051", 3000, 6000, stn)};
    f.items[0].stillMode = still;
    f.paths = {SubPath{5,
                       false,
                       {Spi("00052", 1000, 2000, 0), Spi("00052", 2500, 3000, 0, secondConnection),
                        Spi("00052", 3000, 4000, 1)}},
               SubPath{6, false, {Spi("00053", 0, 90000), Spi("00053", 0, 90000)}},
               SubPath{4, false, {Spi("00053", 0, 90000)}}};
    return f;
}

using PipFind = PipTest;

TEST_F(PipFind, SynchronousSecondaryVideoFollowsTheSubPlayItems) {
    struct Case {
        u16 item;
        u32 time;
        u32 found;
        u16 index;
    };
    Load(Playlist());
    for (const Case& c : {Case{0, 500, 0, 0}, Case{0, 1000, 1, 0}, Case{0, 1500, 1, 0},
                          // Its OUT time: the next one is entered seamlessly.
                          Case{0, 2000, 1, 0}, Case{0, 2200, 0, 1}, Case{0, 2500, 1, 1},
                          // The last of the item's ends there: nothing follows.
                          Case{0, 3000, 0, 0}, Case{1, 3500, 1, 2}, Case{1, 2000, 0, 2}}) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " time " << c.time);
        u32 found = 7;
        tagSUBPATH_db* path = nullptr;
        u16 index = 77;
        ASSERT_EQ(pbcPLCtrlFindSecondaryVideoSubpath(&*h_, c.item, 1, c.time, &found, &path, &index), 0);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(index, c.index);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->SubPath_type, 5);
    }
}

TEST_F(PipFind, AnOutTimeCountsWhenTheNextSubPlayItemIsEnteredSeamlessly) {
    for (const auto& [connection, found] : {std::pair{1, 0u}, std::pair{5, 1u}, std::pair{6, 1u}}) {
        SCOPED_TRACE(testing::Message() << "connection " << connection);
        Load(Playlist(5000, 0, static_cast<u8>(connection)));
        u32 present = 7;
        ASSERT_EQ(pbcPLCtrlFindSecondaryVideoSubpath(&*h_, 0, 1, 2000, &present, nullptr, nullptr), 0);
        EXPECT_EQ(present, found);
    }
}

TEST_F(PipFind, AnItemEndingOnAStillKeepsTheLastSubPlayItemAtItsOutTime) {
    for (u8 still : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "still mode " << int{still});
        Load(Playlist(3000, still));
        u32 found = 7;
        u16 index = 77;
        ASSERT_EQ(pbcPLCtrlFindSecondaryVideoSubpath(&*h_, 0, 1, 3000, &found, nullptr, &index), 0);
        EXPECT_EQ(found, still ? 1u : 0u);
        if (still) {
            EXPECT_EQ(index, 1);
        }
    }
}

TEST_F(PipFind, SecondaryVideoByStreamNumberAndSubPathType) {
    struct Case {
        u32 stream;
        u32 time;
        u32 found;
    };
    Load(Playlist());
    // 0 and 5 name no entry; 2 is asynchronous (present at any time); 3 is
    // on a sub path of another type.
    for (const Case& c : {Case{0, 1500, 0}, Case{5, 1500, 0}, Case{255, 1500, 0}, Case{2, 0, 1},
                          Case{2, 0xFFFFFFFF, 1}, Case{3, 1500, 0}}) {
        SCOPED_TRACE(testing::Message() << "stream " << c.stream << " time " << c.time);
        u32 found = 7;
        EXPECT_EQ(pbcPLCtrlFindSecondaryVideoSubpath(&*h_, 0, c.stream, c.time, &found, nullptr, nullptr), 0);
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(PipFind, UnreadableItemsAndSubPathsFail) {
    Load(Playlist());
    u32 found = 7;
    {
        LogCapture log;
        EXPECT_EQ(pbcPLCtrlFindSecondaryVideoSubpath(&*h_, 0, 4, 1500, &found, nullptr, nullptr), -1);
        EXPECT_TRUE(log.contains("pbcPLCtrlFindSecondaryVideoSubpath: Failed to get subpath information"));
        EXPECT_EQ(found, 0u);
    }
    {
        LogCapture log;
        EXPECT_EQ(pbcPLCtrlFindSecondaryVideoSubpath(&*h_, 2, 1, 1500, &found, nullptr, nullptr), -1);
        EXPECT_TRUE(log.contains("pbcPLCtrlFindSecondaryVideoSubpath: Failed to get playitem information"));
    }
    {
        LogCapture log;
        EXPECT_EQ(pbcPLCtrlFindSecondaryAudioSubpath(&*h_, 2, 1, 1500, &found), -1);
        EXPECT_TRUE(log.contains("pbcPLCtrlFindSecondaryAudioSubpath: Failed to get playitem information"));
    }
}

TEST_F(PipFind, SecondaryAudioOnTheMainPathOrItsSubPath) {
    struct Case {
        u32 stream;
        u16 item;
        u32 time;
        u32 found;
    };
    Load(Playlist());
    // 1 is in the main path; 2 on the synchronous sub path, where an OUT time
    // still counts; 3 on the asynchronous one.
    for (const Case& c :
         {Case{1, 0, 0, 1}, Case{2, 0, 500, 0}, Case{2, 0, 2000, 1}, Case{2, 0, 2200, 0}, Case{2, 0, 2800, 1},
          Case{2, 0, 3500, 0}, Case{2, 1, 3500, 1}, Case{0, 0, 1500, 0}, Case{4, 0, 1500, 0}}) {
        SCOPED_TRACE(testing::Message() << "stream " << c.stream << " item " << c.item << " time " << c.time);
        u32 found = 7;
        EXPECT_EQ(pbcPLCtrlFindSecondaryAudioSubpath(&*h_, c.item, c.stream, c.time, &found), 0);
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(PipFind, AnAsynchronousAudioSubPathOfSeveralItemsIsLoggedAndStillPresent) {
    Load(Playlist());
    LogCapture log;
    u32 found = 0;
    EXPECT_EQ(pbcPLCtrlFindSecondaryAudioSubpath(&*h_, 0, 3, 99999, &found), 0);
    EXPECT_EQ(found, 1u);
    EXPECT_TRUE(
        log.contains("pbcplctrlDisplaySecondaryAudioVideo: out of mux async can have only 1 subplayitem!"));
}

}  // namespace
