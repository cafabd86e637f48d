// The primary video in a subtitle window: the playlist's active video window
// crops the bars and moves the picture to the top or the bottom shift; off,
// the picture fills the screen again. Only in full-screen mode, once per
// request.
#include "pip_fixture.h"

using namespace pipfix;
using pipdoubles::Rect;

namespace {

// Margins of 140 and 136 lines, shifts of 20 and 256 lines.
File Playlist(bool withWindow = true) {
    // The default File is taken to have one item already, so only that item's primary video is
    // filled in.
    File f;
    f.items[0].stn.pv = {Video1080()};
    // Each byte is half its number of lines: 70 gives the margin of 140 and 128 the shift of 256.
    // Without the entry the lookup of the window fails, which one of the failure cases needs.
    if (withWindow) f.ext = std::vector<ExtEntry>{{2, 3, Bytes{70, 68, 10, 128}}};
    return f;
}

// Starts each test with one request pending and the subtitle window on. A call uses the request
// up, so a test that calls more than once has to set it again.
class ActiveWindow : public PipTest {
protected:
    void SetUp() override {
        PipTest::SetUp();
        h_->activeWindowUpdate = 1;
        h_->subtitleWindowMode = 1;
    }
};

TEST_F(ActiveWindow, TheWindowCropsAndShiftsThePicture) {
    struct Case {
        const char* what;
        u8 top;
        u32 outputHeight;
        Rect source, destination;
    };
    Load(Playlist());
    // The source starts below the 140-line margin and keeps 1080 - 140 - 136 = 804 lines. The
    // shift only sets the destination's y. A 720-line output scales the vertical values by
    // 720/1080: 256 becomes 170 (170.67 cut down) and 804 becomes 536, while the width stays 1920.
    for (const Case& c : {Case{"bottom shift", 0, 1080, {0, 140, 1920, 804}, {0, 256, 1920, 804}},
                          Case{"top shift", 1, 1080, {0, 140, 1920, 804}, {0, 20, 1920, 804}},
                          Case{"720p output", 0, 720, {0, 140, 1920, 804}, {0, 170, 1920, 536}}}) {
        SCOPED_TRACE(c.what);
        // Exactly one scaling is expected per case, so the record of the case before has to go
        // first.
        pipdoubles::Reset();
        script().outputHeight = c.outputHeight;
        h_->activeWindowUpdate = 1;
        h_->subtitleWindowTop = c.top;
        pbcplctrlConfigActiveVideoWindow(&*h_);
        ASSERT_EQ(record().scalings.size(), 1u);
        EXPECT_EQ(record().scalings[0].plane, 1u);
        EXPECT_EQ(record().scalings[0].source, c.source);
        EXPECT_EQ(record().scalings[0].destination, c.destination);
        EXPECT_EQ(h_->activeWindowUpdate, 0);
    }
}

TEST_F(ActiveWindow, WithoutTheSubtitleWindowThePictureFillsTheScreen) {
    Load(Playlist());
    h_->subtitleWindowMode = 0;
    pbcplctrlConfigActiveVideoWindow(&*h_);
    ASSERT_EQ(record().scalings.size(), 1u);
    EXPECT_EQ(record().scalings[0].plane, 1u);
    // An empty rectangle for both source and destination stands for the whole picture on the whole
    // screen. The scaling must still be sent, as it is what undoes an earlier crop.
    EXPECT_EQ(record().scalings[0].source, Rect{});
    EXPECT_EQ(record().scalings[0].destination, Rect{});
}

TEST_F(ActiveWindow, OnlyOnRequestAndInFullScreenMode) {
    Load(Playlist());
    h_->fullScreenMode = 0;
    pbcplctrlConfigActiveVideoWindow(&*h_);
    EXPECT_TRUE(record().scalings.empty());
    EXPECT_EQ(h_->activeWindowUpdate, 0) << "the request is used up";
    // Full-screen mode alone must not bring the dropped request back.
    h_->fullScreenMode = 1;
    pbcplctrlConfigActiveVideoWindow(&*h_);
    EXPECT_TRUE(record().scalings.empty()) << "no request left";
}

TEST_F(ActiveWindow, WhatCannotBeComputedLeavesTheWindow) {
    struct Case {
        const char* what;
        bool window;
        u32 inputStatus, inputHeight, outputStatus, outputHeight;
        int scalingStatus;
        const char* logged;
    };
    // Each case breaks one input and leaves the others usable, so the logged text shows which
    // check stopped the call.
    for (const Case& c : {
             Case{"no window in the playlist", false, 0, 1080, 0, 1080, 0,
                  "pbcplctrlConfigActiveVideoWindow: Failed to get active video window"},
             Case{"no input size", true, 1, 1080, 0, 1080, 0,
                  "pbcplctrlConfigActiveVideoWindow: Failed to get video input size"},
             Case{"no output settings", true, 0, 1080, 1, 1080, 0,
                  "pbcplctrlConfigActiveVideoWindow: Failed to get video output settings"},
             Case{"no default scaling", true, 0, 1080, 0, 1080, -1,
                  "pbcplctrlConfigActiveVideoWindow: Failed to get default scaling"},
             Case{"an input of no lines", true, 0, 0, 0, 1080, 0, "do not fit 0 lines"},
             Case{"an output of no lines", true, 0, 1080, 0, 0, 0, "(output 0)"},
             // 276 lines of margins in a 240-line picture.
             Case{"margins beyond the picture", true, 0, 240, 0, 1080, 0,
                  "margins 140 and 136 do not fit 240"},
         }) {
        SCOPED_TRACE(c.what);
        pipdoubles::Reset();
        // Loaded again for each case, because the first one needs a playlist without the window.
        Load(Playlist(c.window));
        script().inputStatus = c.inputStatus;
        script().inputHeight = c.inputHeight;
        script().outputStatus = c.outputStatus;
        script().outputHeight = c.outputHeight;
        script().defaultScalingStatus = c.scalingStatus;
        h_->activeWindowUpdate = 1;
        LogCapture log;
        pbcplctrlConfigActiveVideoWindow(&*h_);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        // A failure at any of these steps must send no scaling at all, not one with part of the
        // values.
        EXPECT_TRUE(record().scalings.empty());
    }
}

}  // namespace
