// The container-subtitle manager that graphics mode 9 creates for the main
// consumer, and the output configuration's subtitle requests reaching it:
// the real manager on the stand-in's sub-picture layer, with the manager's
// own test plug-in drawing its frames.
#include "config_fixture.h"
#include "decoder/standin_graphics.h"
#include "doubles/mst_test_plugin.h"
#include "fixtures/bd_pes_writer.h"
#include "mst/mst.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "runtime/wait_until.h"

namespace ctrl2_test {
namespace {

// The plug-in draws in this colour and Shown() reads it back, so it must differ from both 0, a
// cleared layer, and 0xDEAD, an unreadable one.
constexpr u32 kRed = 0xFFFF0000;
constexpr u8 kStream = 0xBD;

// Tests compare this count with one taken earlier in the same test, not with a fixed number.
u32 LiveManagers() { return standin::graphics::LiveObjects().managers; }

// Samples a single pixel, one step right and down from the ink's origin, which is enough to tell a
// drawn frame from a cleared layer. The 0xDEAD result keeps a layer that cannot be read from
// passing as an empty one.
u32 Shown() {
    standin::graphics::LayerPixels pixels;
    if (!standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &pixels) || pixels.width == 0)
        return 0xDEAD;
    return pixels.at(msttest::kInkX + 1, msttest::kInkY + 1);
}

// Runs the real manager with the test plug-in in creator slot 2. The plug-in's journal counts live
// instances, parses and draws, while the sub-picture layer shows what arrived on screen.
class GraphicsMst : public StrmFixture {
protected:
    void SetUp() override {
        StrmFixture::SetUp();
        // The creator has to be swapped before a test sends mode 9, because the manager made there
        // needs the test plug-in. The old creator is kept for TearDown.
        saved_ = mst::ExchangePluginCreator(2, &msttest::Create);
        msttest::Journal().clear();
    }
    void TearDown() override {
        // The base teardown goes first, so plug-in instances that end with it are not counted as
        // left over by the live() check below.
        StrmFixture::TearDown();
        (void)mst::ExchangePluginCreator(2, saved_);
        (void)MSTShowHide(nullptr, 1);
        EXPECT_EQ(msttest::Journal().live(), 0);
    }
    // Subtitles shown, a text stream registered, run, active, and one frame on the layer.
    void ShowAFrame() {
        // The caller must have sent mode 9 already, otherwise there is no manager to feed. A
        // failed ASSERT leaves this helper only, not the calling test.
        void* m = h->hMSTDecoder;
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(PEiConfigureShowSubPic(pe_), PE_SUCCESS);
        const auto a = msttest::Attributes(2);
        ASSERT_EQ(MSTStreamInitialize(m, kStream, &a), MST_STATUS_OK);
        ASSERT_EQ(MSTRun(m, 512000), MST_STATUS_OK);
        ASSERT_EQ(MSTStreamActivate(m, kStream), MST_STATUS_OK);
        bdpes::Header header;
        header.streamId = kStream;
        header.pts = 1000;
        // The packet is a member because the item below only points at its bytes; this way they
        // outlive the helper.
        packet_ = bdpes::Packet(msttest::Payload('D', 90000, kRed, "shown"), header);
        const MST_DATA_ITEM item{packet_.data(), static_cast<u32>(packet_.size()), nullptr, nullptr, nullptr};
        ASSERT_EQ(MSTAddData(m, &item), MST_STATUS_OK);
        // Moving the time to 2000 passes the packet's pts of 1000, which makes the frame due.
        ASSERT_EQ(MSTUpdateTimeStamp(m, 2000), MST_STATUS_OK);
        // The manager's own task draws the frame, so the pixel is polled instead of read once.
        ASSERT_TRUE(WaitUntil([] { return Shown() == kRed; }, 200));
    }
    MST_PLUGIN_CREATOR saved_ = nullptr;
    std::vector<u8> packet_;
};

TEST_F(GraphicsMst, ModeSwitchesCreateKeepAndDeleteTheManager) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS), PE_SUCCESS);
    // Taken after Configure, so the later difference of 1 comes from the mode switch alone.
    const u32 managersBefore = LiveManagers();
    TheJournal().Clear();
    ASSERT_EQ(Send(3, 9), PE_SUCCESS);
    void* first = h->hMSTDecoder;
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(h->GraphicsMode.load(), 9);
    // Again: the same manager is handed over again, none is added.
    ASSERT_EQ(Send(3, 9), PE_SUCCESS);
    EXPECT_EQ(h->hMSTDecoder, first);
    EXPECT_EQ(LiveManagers(), managersBefore + 1);
    ASSERT_EQ(Send(3, 10), PE_SUCCESS);
    EXPECT_EQ(h->hMSTDecoder, nullptr);
    EXPECT_EQ(LiveManagers(), managersBefore);
    // The first number is 1 when a manager is handed over and 0 when it is withdrawn. The repeated
    // mode 9 produces a second hand-over even though the manager is unchanged.
    EXPECT_EQ(TheJournal().Matching("SetGraphicsDecoder"),
              (std::vector<std::string>{"0:SetGraphicsDecoder(1,9)", "0:SetGraphicsDecoder(1,9)",
                                        "0:SetGraphicsDecoder(0,10)"}));
}

TEST_F(GraphicsMst, ARefusedHandOverDeletesTheManagerAndKeepsTheMode) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS), PE_SUCCESS);
    const u32 managersBefore = LiveManagers();
    Answers()["0:SetGraphicsDecoder"] = PE_FAILURE;
    TheJournal().Clear();
    LogCapture log;
    EXPECT_EQ(Send(3, 9), PE_FAILURE);
    EXPECT_TRUE(log.contains("failed to send the media container subtitle decoder to the consumer!"))
        << log.text();
    EXPECT_EQ(h->GraphicsMode.load(), 10);
    EXPECT_EQ(h->hMSTDecoder, nullptr);
    EXPECT_EQ(LiveManagers(), managersBefore);
    // After the refused hand-over the consumer is told 0, still under mode 9, so it is not left
    // holding a manager that gets deleted.
    EXPECT_EQ(TheJournal().Matching("SetGraphicsDecoder"),
              (std::vector<std::string>{"0:SetGraphicsDecoder(1,9)", "0:SetGraphicsDecoder(0,9)"}));
}

// Leaving mode 9 with the manager's task running and a frame on the layer
// stops it and takes the frame off.
TEST_F(GraphicsMst, NoGraphicsStopsTheRunningManager) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS), PE_SUCCESS);
    ASSERT_EQ(Send(3, 9), PE_SUCCESS);
    ShowAFrame();
    ASSERT_EQ(Send(3, 10), PE_SUCCESS);
    // Read without waiting: the layer must already be clear when the mode switch returns.
    EXPECT_EQ(Shown(), 0u);
    EXPECT_EQ(msttest::Journal().live(), 0);
}

// Show, hide and forced-off on every stream type the manager serves: hiding
// clears the layer, showing puts the same drawing back without a new parse.
TEST_F(GraphicsMst, ShowHideAndForcedOffReachTheManager) {
    for (i32 type : {PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS, PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS,
                     PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_SP, PE_ISTREAMCTRL_STREAM_TYPE_DIVX,
                     PE_ISTREAMCTRL_STREAM_TYPE_ASF}) {
        SCOPED_TRACE(type);
        // Cleared for each stream type, so the counts of 1 at the end of the round belong to that
        // type alone.
        msttest::Journal().clear();
        ASSERT_EQ(Configure(type), PE_SUCCESS);
        ASSERT_EQ(Send(3, 9), PE_SUCCESS);
        ShowAFrame();
        // Either request must blank the layer, and the same show request must undo both.
        for (u32 (*hide)(void*) : {&PEiConfigureHideSubPic, &PEiConfigureDisableForcedSubPics}) {
            ASSERT_EQ(hide(pe_), PE_SUCCESS);
            EXPECT_TRUE(WaitUntil([] { return Shown() == 0; }, 100));
            ASSERT_EQ(PEiConfigureShowSubPic(pe_), PE_SUCCESS);
            EXPECT_TRUE(WaitUntil([] { return Shown() == kRed; }, 100));
        }
        // The frame was hidden and shown twice by now. Counts still at 1 prove that the drawing
        // was kept and not made again.
        EXPECT_EQ(msttest::Journal().parsedCount(), 1u);
        EXPECT_EQ(msttest::Journal().drawnCount(), 1u);
        ASSERT_EQ(Send(3, 10), PE_SUCCESS);
        // Takes the engine out of its configuration so that the next round can configure another
        // type.
        ASSERT_EQ(Send(2), PE_SUCCESS);
    }
}

TEST_F(GraphicsMst, RenderAttributesReachThePlugInAtTheNextPass) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS), PE_SUCCESS);
    ASSERT_EQ(Send(3, 9), PE_SUCCESS);
    ShowAFrame();
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES a{};
    a.count = 7;
    ASSERT_EQ(PEiConfigureSetSubtitleRenderAttributes(pe_, &a), PE_SUCCESS);
    // Only the latest call is compared, so earlier calls with other counts do no harm. The empty
    // check has to come before back().
    EXPECT_TRUE(WaitUntil(
        [] {
            const std::vector<u32> calls = msttest::Journal().attributeCalls();
            return !calls.empty() && calls.back() == 7;
        },
        100));
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES none{};
    ASSERT_EQ(PEiConfigureSetSubtitleRenderAttributes(pe_, &none), PE_SUCCESS);
    ASSERT_EQ(Send(3, 10), PE_SUCCESS);
}

}  // namespace
}  // namespace ctrl2_test
