// The host is told when secondary video or audio becomes available or
// unavailable at the play position (status events 70 to 73), with the
// user-operation mask deciding which streams count; and a sub path waiting
// to resume runs again a second before its time.
#include "pip_fixture.h"

using namespace pipfix;

namespace {

constexpr u32 kIn = 63240;
constexpr u32 kPresent = kIn + 45000;  // both sub paths present
constexpr u32 kLater = kIn + 135000;   // only the asynchronous one

u64 Uo(u32 k) { return u64{1} << (63 - k); }

// Item 0: secondary video 1 on the synchronous sub-path 1 (its first 2 s),
// 2 on the asynchronous sub-path 0; secondary audio 1 on sub-path 1, 2 on
// sub-path 0.
File Playlist(u64 uoMask) {
    Stn stn;
    stn.pv = {Video1080()};
    stn.sv = {{SecondaryVideo(6, 1)}, {SecondaryVideo(6, 0)}};
    stn.sa = {{SecondaryAudio(1)}, {SecondaryAudio(0)}};
    File f;
    f.items = {Item("00051", kIn, kIn + 225225, stn)};
    f.items[0].uo = uoMask;
    f.paths = {SubPath{6, false, {Spi("00053", kIn, kIn + 135135)}},
               SubPath{5, false, {Spi("00052", kIn, kIn + 90090)}}};
    return f;
}

using PipAvailability = PipTest;

TEST_F(PipAvailability, EventsOnEachChangeOfAvailability) {
    struct Case {
        const char* what;
        u64 uo;
        u32 psr14;
        u32 videoBefore, audioBefore;
        u32 time;
        std::vector<u32> events;
        u32 videoAfter, audioAfter;
    };
    for (const Case& c : {
             Case{"both come", 0, Psr14(1, 1), 0, 0, kPresent, {70, 72}, 1, 1},
             Case{"no change", 0, Psr14(1, 1), 1, 1, kLater, {}, 1, 1},
             // With the stream change prohibited only PSR 14's streams count.
             Case{"the named ones go", Uo(29) | Uo(31), Psr14(1, 1), 1, 1, kLater, {71, 73}, 0, 0},
             Case{"the named ones stay", Uo(29) | Uo(31), Psr14(2, 2), 1, 1, kLater, {}, 1, 1},
             Case{"none named", Uo(29) | Uo(31), Psr14(0, 255), 1, 1, kPresent, {71, 73}, 0, 0},
             // With on/off prohibited, what is off stays unavailable.
             Case{"off stays off", Uo(28) | Uo(30), Psr14(1, 1), 0, 0, kPresent, {}, 0, 0},
             Case{"on stays on", Uo(28) | Uo(30), Psr14(1, 1), 1, 1, kPresent, {}, 1, 1},
         }) {
        SCOPED_TRACE(c.what);
        pipdoubles::Reset();
        Load(Playlist(c.uo));
        SetPsr(7, 0);
        SetPsr(kPsr14, c.psr14);
        h_->secondaryVideoIndicator = c.videoBefore;
        h_->secondaryAudioIndicator = c.audioBefore;
        pbcplctrlNotifySecondaryAudioVideo(&*h_, 0, c.time);
        EXPECT_EQ(record().statusEvents, c.events);
        EXPECT_EQ(h_->secondaryVideoIndicator, c.videoAfter);
        EXPECT_EQ(h_->secondaryAudioIndicator, c.audioAfter);
    }
}

TEST_F(PipAvailability, WithoutTheMaskNoOneIsTold) {
    Load(Playlist(0));
    SetPsr(7, 3);  // the mask in force is the item's: there is none
    LogCapture log;
    pbcplctrlNotifySecondaryAudioVideo(&*h_, 0, kPresent);
    EXPECT_TRUE(log.contains("pbcplctrlNotifySecondaryAudioVideo: Failed to UO mask information"));
    EXPECT_TRUE(record().statusEvents.empty());
    EXPECT_EQ(h_->secondaryVideoIndicator, 0u);

    log.clear();
    pbcplctrlNotifySecondaryAudioVideo(&*h_, 4, kPresent);
    EXPECT_TRUE(log.contains("pbcplctrlNotifySecondaryAudioVideo: Failed to get playitem information"));
    EXPECT_TRUE(record().statusEvents.empty());
}

TEST_F(PipAvailability, AWaitingSubPathResumesASecondBeforeItsTime) {
    struct Case {
        u16 pendingItem;
        u32 pendingTime, time;
        bool resumed;
    };
    Load(Playlist(0));
    SetPsr(7, 0);
    for (const Case& c :
         {Case{0, kPresent + 45000, kPresent, true}, Case{0, kPresent + 45001, kPresent, false},
          Case{0, 1000, kPresent, true}, Case{1, kPresent, kPresent, false},
          // Near the end of the time range the sum does not wrap.
          Case{0, 0xFFFFFFF0, 0xFFFFFF00, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "item " << c.pendingItem << " at " << c.pendingTime << ", now " << c.time);
        pipdoubles::Reset();
        h_->pendingSubResumeItem = c.pendingItem;
        h_->pendingSubResumeTime = c.pendingTime;
        pbcplctrlNotifySecondaryAudioVideo(&*h_, 0, c.time);
        EXPECT_EQ(record().resumedInputs, c.resumed ? std::vector<u32>{1} : std::vector<u32>{});
        EXPECT_EQ(h_->pendingSubResumeItem, c.resumed ? kPbcNoPlayItem : c.pendingItem);
    }
}

}  // namespace
