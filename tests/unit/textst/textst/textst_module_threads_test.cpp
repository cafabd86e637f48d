// The whole module on the real plane: the writer's styles stream preloaded
// from its source packets, its fonts read from the disc's AUXDATA folder,
// the decoder and the presentation controller running, and time stamps
// passed as the decoder-event task passes them. What the plane shows is
// read back from the layer after each step.
#include <directfb.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "fixtures/media_files.h"
#include "recorders/os_leak_check.h"
#include "fixtures/png_file.h"
#include "runtime/temp_root.h"
#include "textst/textst.h"
#include "textst/textst_info.h"
#include "fixtures/textst_stream.h"
#include "runtime/wait_until.h"

namespace {

namespace gfx = standin::graphics;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
    bool inside(const Box& o) const {
        return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h;
    }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "{" << b.x << "," << b.y << " " << b.w << "x" << b.h << "}";
}

// The writer's region styles 1 and 2 (dialog 1: a forced region of style 1
// and a plain one of style 2) and user style 0's vertical move.
constexpr Box kStyle1{100, 80, 800, 120};
constexpr Box kStyle2{1000, 80, 820, 120};
constexpr int kUserStyle0Y = -100;

// Clip IN 180,000 and OUT 400,000 (90 kHz) with the time base at 900,000:
// stream time p plays at p + 720,000. Of the writer's dialogs only dialog 1
// (225,000 to 360,000) belongs to the clip: it plays 945,000 to 1,080,000.
constexpr u32 kIn = 180000, kOut = 400000, kBase = 900000, kShift = kBase - kIn;
constexpr u32 kDialog1Start = 225000 + kShift, kDialog1End = 360000 + kShift;

class ModulePlane : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_.host("/mnt"));
        std::filesystem::create_directory_symlink(textst_fixture::AuxdataRoot(), root_.host("/mnt/cdrom"));
        dfb_ = bdvd_dfb_ext_open(256);
        extLayer_ = dfb_ ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg) : nullptr;
        if (extLayer_ && dfb_->GetDisplayLayer(dfb_, gfx::kPgLayerId, &layer_) != DFB_OK) layer_ = nullptr;
        ASSERT_NE(layer_, nullptr);
        layer_->SetCooperativeLevel(layer_, DLSCL_ADMINISTRATIVE);
        DFBDisplayLayerConfig config{};
        config.flags = DLCONF_BUFFERMODE;
        config.buffermode = DLBM_BACKVIDEO;
        ASSERT_EQ(layer_->SetConfiguration(layer_, &config), DFB_OK);
        ASSERT_EQ(TextSTCreate(&handle_, 1920, 1080, dfb_, layer_, 0, 0), 0);
        // The consumer's order: encoding and time base, the preload, the
        // load, the fonts and the clip's times.
        ASSERT_EQ(TextSTSetEncoding(handle_, 1), 0);
        ASSERT_EQ(TextSTSetTimeBase(handle_, kBase / 2), 0);
        const std::vector<u8> ts = textst_fixture::ReadFile(textst_fixture::Dir() + "/styles.m2ts");
        ASSERT_EQ(TextSTAddDataTS(handle_, ts.data(), static_cast<u32>(ts.size())), 0);
        ASSERT_EQ(TextSTLoad(handle_), 0);
        const u8 fonts[] = {2, '0', '0', '0', '0', '0', '0', '0', '0', '0', '1'};
        ASSERT_EQ(TextSTLoadFonts(handle_, fonts), 0);
        ASSERT_EQ(TextSTSetClipTime(handle_, kIn / 2, kOut / 2), 0);
    }
    void TearDown() override {
        if (handle_) {
            if (TextSTGetState(handle_) == TEXTST_STATE_RUNNING) {
                EXPECT_EQ(TextSTStop(handle_), 0);
            }
            EXPECT_EQ(TextSTFlush(handle_), 0);
            EXPECT_EQ(TextSTDelete(handle_), 0);
        }
        if (layer_) layer_->Release(layer_);
        if (extLayer_) bdvd_dfb_ext_layer_close(extLayer_);
        if (dfb_) bdvd_dfb_ext_close();
        EXPECT_EQ(gfx::LeaksFound().surfaces, leaksBefore_.surfaces) << "surfaces left";
        osLeaks_.expectNothingLeft();
    }

    // The bounding box of every visible pixel of the first view.
    Box Ink() {
        const std::string path = media::Scratch().path() + "/textst_module_plane.png";
        EXPECT_TRUE(gfx::WriteLayerPng(bdvd_dfb_ext_layer_pg, 1, path));
        const pngfile::Rgba plane = pngfile::Read(path);
        int x1 = INT32_MAX, y1 = INT32_MAX, x2 = -1, y2 = -1;
        for (u32 y = 0; y < plane.height; ++y)
            for (u32 x = 0; x < plane.width; ++x)
                if (plane.pixels[static_cast<std::size_t>(y) * plane.width + x] & 0xFF) {
                    x1 = std::min<int>(x1, x);
                    y1 = std::min<int>(y1, y);
                    x2 = std::max<int>(x2, x);
                    y2 = std::max<int>(y2, y);
                }
        return x2 < 0 ? Box{} : Box{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
    }
    // The time stamp of a 90 kHz time, as the decoder-event task passes it.
    void At(u32 time) { ASSERT_EQ(TextSTUpdateTimeStamp(handle_, time / 2), 0); }
    tag_TextSTInfo* info() { return static_cast<tag_TextSTInfo*>(handle_); }
    // The controller has taken dialog 1 and waits for its time.
    bool Waiting() { return info()->nextDialogStart == 225000; }
    bool Shows() { return Ink() != Box{}; }

    TempRoot root_{"textst_plane"};
    OsLeakCheck osLeaks_;
    gfx::Leaks leaksBefore_ = gfx::LeaksFound();
    IDirectFB* dfb_ = nullptr;
    bdvd_dfb_ext_layer* extLayer_ = nullptr;
    IDirectFBDisplayLayer* layer_ = nullptr;
    void* handle_ = nullptr;
};

// Dialog 1 appears at its mapped start, not before, with both regions in
// their styles' places, and goes at its mapped end.
TEST_F(ModulePlane, ADialogShowsAndGoesAtItsMappedTimes) {
    ASSERT_EQ(TextSTShow(handle_), 0);
    ASSERT_EQ(TextSTRun(handle_), 0);
    At(kBase);
    ASSERT_TRUE(WaitUntil([&] { return Waiting(); })) << "the clip's first dialog is dialog 1";
    At(kDialog1Start - 2);
    OS_TaskDelayMsec(50);
    EXPECT_EQ(Ink(), Box{}) << "not before its time";
    At(kDialog1Start);
    ASSERT_TRUE(WaitUntil([&] { return Shows(); }));
    const Box ink = Ink();
    EXPECT_TRUE(ink.inside(Box{kStyle1.x, kStyle1.y, kStyle2.x + kStyle2.w - kStyle1.x, kStyle1.h})) << ink;
    EXPECT_LT(ink.x, kStyle1.x + kStyle1.w) << "the first region";
    EXPECT_GE(ink.x + ink.w, kStyle2.x) << "the second region";
    At(kDialog1End - 2);
    EXPECT_NE(Ink(), Box{});
    At(kDialog1End);
    EXPECT_EQ(Ink(), Box{}) << "erased at its end";
    EXPECT_EQ(info()->shownComposition, nullptr);
}

// Hidden, only the forced region stays; force-hide takes it away too and
// show brings both back.
TEST_F(ModulePlane, ForcedRegionsInHideModeAndForceHide) {
    ASSERT_EQ(TextSTRun(handle_), 0);
    At(kBase);
    ASSERT_TRUE(WaitUntil([&] { return Waiting(); }));
    At(kDialog1Start);
    ASSERT_TRUE(WaitUntil([&] { return Shows(); })) << "the forced region is drawn in hide mode";
    EXPECT_TRUE(Ink().inside(kStyle1)) << Ink();
    ASSERT_EQ(TextSTShow(handle_), 0);
    EXPECT_GE(Ink().x + Ink().w, kStyle2.x) << "both regions once shown";
    ASSERT_EQ(TextSTHide(handle_), 0);
    EXPECT_TRUE(Ink().inside(kStyle1)) << Ink();
    ASSERT_EQ(TextSTForceHide(handle_), 0);
    EXPECT_EQ(Ink(), Box{});
    ASSERT_EQ(TextSTShow(handle_), 0);
    EXPECT_GE(Ink().x + Ink().w, kStyle2.x);
}

// A stop in the middle of a dialog clears the plane; a style change there
// decodes the dialog again and shows it moved by the user style.
TEST_F(ModulePlane, StopAndStyleChangeInTheMiddleOfADialog) {
    ASSERT_EQ(TextSTShow(handle_), 0);
    ASSERT_EQ(TextSTRun(handle_), 0);
    At(kBase);
    ASSERT_TRUE(WaitUntil([&] { return Waiting(); }));
    const u32 middle = (kDialog1Start + kDialog1End) / 2;
    At(middle);
    ASSERT_TRUE(WaitUntil([&] { return Shows(); }));
    const Box before = Ink();

    ASSERT_EQ(TextSTStyleChange(handle_, 1), 0);
    EXPECT_EQ(Ink(), Box{}) << "erased for the new style";
    ASSERT_TRUE(WaitUntil([&] { return Waiting(); })) << "decoded again from the dialog of the current time";
    At(middle + 2);
    ASSERT_TRUE(WaitUntil([&] { return Shows(); }));
    const Box after = Ink();
    // Moved up past the plane's top edge, which cuts it: its bottom tells.
    EXPECT_EQ(after.y + after.h, before.y + before.h + kUserStyle0Y) << before << " " << after;

    ASSERT_EQ(TextSTStop(handle_), 0);
    EXPECT_EQ(Ink(), Box{});
    EXPECT_EQ(info()->shownComposition, nullptr);
    EXPECT_EQ(info()->bitmapBytes, 0u) << "every composition given back";
}

// The writer's dialog 3 runs on into dialog 4, and dialog 4 into the palette
// update of dialog 5, so their end times never erase them; at dialog 5's
// start the colour of entry 1 changes and nothing is drawn again.
TEST_F(ModulePlane, ContinuousDialogsAndAPaletteUpdate) {
    ASSERT_EQ(TextSTSetClipTime(handle_, 0, 2000000 / 2), 0);
    ASSERT_EQ(TextSTSetTimeBase(handle_, 0), 0);
    ASSERT_EQ(TextSTShow(handle_), 0);
    ASSERT_EQ(TextSTRun(handle_), 0);
    At(540002);  // the decoder starts at the first dialog not ended: dialog 3
    const auto shownIs = [&](u32 index) {
        OS_SemTakeTrack(info()->drawLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        const bool is = info()->shownComposition && info()->shownComposition->dialogIndex == index;
        OS_SemGive(info()->drawLock);
        return is;
    };
    ASSERT_TRUE(WaitUntil([&] { return info()->nextDialogStart == 540000; }));
    At(540002);
    ASSERT_TRUE(WaitUntil([&] { return shownIs(3); }));
    EXPECT_EQ(info()->shownDialogEnd, kTextSTNoTime) << "continuous: no end time";
    const Box continued = Ink();
    EXPECT_NE(continued, Box{});
    ASSERT_TRUE(WaitUntil([&] { return info()->nextDialogStart == 630000; }));
    At(630000 - 2);
    EXPECT_EQ(Ink(), continued) << "still on screen before the next one";
    At(630000);
    ASSERT_TRUE(WaitUntil([&] { return shownIs(4); }));
    const Box still = Ink();
    EXPECT_NE(still, Box{});
    At(720000);
    EXPECT_EQ(Ink(), still) << "the palette update continues dialog 4";

    DFBColor before[kTextSTPaletteEntries];
    ASSERT_EQ(info()->palette->GetEntries(info()->palette, before, kTextSTPaletteEntries, 0), DFB_OK);
    const u32 flips = gfx::Layer(bdvd_dfb_ext_layer_pg).flips;
    ASSERT_TRUE(WaitUntil([&] { return info()->nextDialogStart == 765000; }));
    At(765000);
    ASSERT_TRUE(WaitUntil([&] { return shownIs(5); }));
    DFBColor after[kTextSTPaletteEntries];
    ASSERT_EQ(info()->palette->GetEntries(info()->palette, after, kTextSTPaletteEntries, 0), DFB_OK);
    EXPECT_GT(after[1].r, 200) << "entry 1 is red now";
    EXPECT_LT(after[1].g, 100);
    EXPECT_EQ(before[1].g, before[1].r) << "it was grey before";
    EXPECT_EQ(Ink(), still) << "recoloured, not drawn again";
    EXPECT_EQ(gfx::Layer(bdvd_dfb_ext_layer_pg).flips, flips + 1) << "it flips once";
}

}  // namespace
