// The fixture disc's menu: stream control makes the sub-picture decoder for
// graphics mode 0 on a DVD stream, the menu's sub-picture (a forced unit with
// no picture of its own over the three buttons) goes through the real
// demultiplexer into it, and DVD button commands (46) light the buttons. What
// each button should show comes from outside the engine: the rectangles from
// menu_spu.xml, the palette and the button colours from libdvdread, the
// outlines from spumux's highlight and select images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/dvd_ifo.h"
#include "fixtures/png_file.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_consumer_factory.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "rigs/pe_config_env.h"
#include "rigs/spu_graphics_rig.h"
#include "runtime/wait_until.h"
#include "spu/spu.h"
#include "spu/spu_render/spu_render.h"
#include "unit/spu/spu_fixture_stream.h"
#include "unit/spu/spu_stream_rig.h"

namespace {

using spufixture::Fixture;
using spufixture::Hex;
using spufixture::Plane;
using spufixture::Shown;
using spufixture::Transparent;

struct Rect {
    u16 xStart, xEnd, yStart, yEnd;
};

// The buttons of menu_spu.xml in their order: x0, x1, y0, y1 of each.
std::vector<Rect> ScriptButtons() {
    std::ifstream in(Fixture("dvd_sources/menu_spu.xml"));
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto value = [](const std::string& element, const char* name) {
        const size_t at = element.find(std::string(" ") + name + "=\"");
        return at == std::string::npos ? -1 : std::atoi(element.c_str() + at + std::strlen(name) + 3);
    };
    std::vector<Rect> buttons;
    for (size_t at = 0; (at = xml.find("<button ", at)) != std::string::npos; ++at) {
        const std::string e = xml.substr(at, xml.find('>', at) - at);
        buttons.push_back({static_cast<u16>(value(e, "x0")), static_cast<u16>(value(e, "x1")),
                           static_cast<u16>(value(e, "y0")), static_cast<u16>(value(e, "y1"))});
    }
    return buttons;
}

// The colour a highlight word gives pixels that spumux's image marks: the one
// entry of the word with a contrast, its alpha contrast x 16.
std::optional<u32> MarkedColour(const dvdifo::MenuHighlight& menu, u32 word) {
    std::optional<u32> colour;
    for (u32 p = 0; p < 4; ++p) {
        const u32 contrast = word >> (4 * p) & 15;
        if (contrast == 0) continue;
        if (colour) return std::nullopt;  // the menu's images have one colour
        const u32 entry = menu.palette[word >> (16 + 4 * p) & 15];
        colour = contrast * 16 << 24 |
                 SPURenderYCrCbToRGBFull(static_cast<u8>(entry >> 16), static_cast<u8>(entry >> 8),
                                         static_cast<u8>(entry));
    }
    return colour;
}

// Inside the button's rectangle the plane shows `colour` where spumux's image
// is opaque and nothing elsewhere; outside it shows nothing.
testing::AssertionResult ShowsButton(const Plane& plane, const Rect& b, const pngfile::Rgba& image,
                                     u32 colour) {
    for (u32 y = 0; y < plane.height; ++y)
        for (u32 x = 0; x < plane.width; ++x) {
            const bool inside = x >= b.xStart && x < b.xEnd && y >= b.yStart && y < b.yEnd;
            const bool marked = inside && y < image.height && x < image.width &&
                                (image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFF) != 0;
            const u32 got = plane.at(x, y);
            if (marked ? got != colour : got >> 24 != 0)
                return testing::AssertionFailure() << "pixel (" << x << "," << y << ") shows " << Hex(got)
                                                   << ", wanted " << (marked ? Hex(colour) : "transparent");
        }
    return testing::AssertionSuccess();
}

// Stands in for the DVD consumer, which a later issue builds: the test feeds
// the decoder itself.
class IdleConsumer : public cPEConsumer {
public:
    u32 processData(cPEStreamMessage*) override { return 0; }
};
cPEConsumer* MakeIdleConsumer(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new IdleConsumer;
}

class MenuHighlight : public testing::Test {
protected:
    void SetUp() override {
        menu_ = dvdifo::ReadMenuHighlight(Fixture("dvd"));
        buttons_ = ScriptButtons();
        highlight_ = pngfile::Read(Fixture("dvd_sources/highlight.png"));
        select_ = pngfile::Read(Fixture("dvd_sources/select.png"));
        ASSERT_EQ(buttons_.size(), 3u);
        ASSERT_EQ(menu_.buttons.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(menu_.buttons[i].xStart, buttons_[i].xStart);
            EXPECT_EQ(menu_.buttons[i].xEnd, buttons_[i].xEnd);
            EXPECT_EQ(menu_.buttons[i].yStart, buttons_[i].yStart);
            EXPECT_EQ(menu_.buttons[i].yEnd, buttons_[i].yEnd);
            ASSERT_EQ(menu_.buttons[i].colourNumber, 1) << "one colour for every button";
        }

        PeConfigEnv::Options options;
        options.streamCtrl = true;
        ASSERT_TRUE(env_.Up(options));
        previousMaker_ = peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_DVD, &MakeIdleConsumer);
        pe_ = env_.pe();
        ASSERT_EQ(PEiStreamCtrlConfigure(pe_, PE_ISTREAMCTRL_STREAM_TYPE_DVD, 1), PE_SUCCESS);
        ASSERT_EQ(PEiStreamCtrlSetGraphicsMode(pe_, 0), PE_SUCCESS);
        spu_ = static_cast<tagPEHANDLE*>(pe_)->hIStreamCtrl.load()->hSPUDecoder.load();
        ASSERT_NE(spu_, nullptr) << "graphics mode 0 made no sub-picture decoder";

        // The palette of the menu's program chain, as a DVD navigator loads it.
        u8 palette[48];
        for (u32 i = 0; i < 16; ++i)
            for (u32 k = 0; k < 3; ++k)
                palette[3 * i + k] = static_cast<u8>(menu_.palette[i] >> (16 - 8 * k));
        ASSERT_EQ(SPUSetPalette(spu_, palette, sizeof palette), 0);
        clock_.decoder = spu_;
        ASSERT_EQ(SPUAttachSyncCallback(spu_, &SyncScript::Callback, &clock_), 0);
        // The engine's payload pool is the global one until the rig's replaces it.
        rig_.emplace();
        ASSERT_EQ(SPUAttachInputStream(spu_, rig_->stream), 0);
        ASSERT_EQ(SPUStart(spu_), 0);
        for (const SpuStreamRig::Packet& p :
             spufixture::SubPicturePackets(Fixture("dvd/VIDEO_TS/VIDEO_TS.VOB")))
            rig_->Post(p);
        // The forced unit is drawn (fully transparent) once its one sequence ran.
        ASSERT_TRUE(WaitUntil([&] {
            unsigned int status = 0;
            return clock_.Calls() == 1 && SPUGetStatus(spu_, &status) == 0 &&
                   (status & SPU_STATUS_DISPLAY_NOT_IDLE) && Flips() > 0;
        }));
        ASSERT_TRUE(Transparent(Shown()));
    }
    void TearDown() override {
        if (spu_) {
            EXPECT_EQ(SPUDetachInputStream(spu_), 0);
        }
        rig_.reset();
        // As a navigator's stop: no graphics, which deletes the decoder.
        if (pe_) {
            EXPECT_EQ(PEiStreamCtrlReset(pe_), PE_SUCCESS);
        }
        env_.Down();
        if (previousMaker_) (void)peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_DVD, previousMaker_);
        env_.ExpectNothingLeft();
    }

    static u32 Flips() { return SpuGraphicsRig::Flips(); }
    // Sends command 46 and waits for the flip of what it drew.
    testing::AssertionResult Button(u32 form, Rect area = {}, u32 word = 0) {
        const u32 before = Flips();
        const PEStreamCtrlDvdButton b{form, area.xStart, area.xEnd, area.yStart, area.yEnd, word};
        if (const i32 r = PEiStreamCtrlSendDVDButtonCmd(pe_, &b); r != PE_SUCCESS)
            return testing::AssertionFailure() << "command 46 answered " << r;
        if (!WaitUntil([&] { return Flips() > before; }))
            return testing::AssertionFailure() << "command 46 form " << form << " drew nothing";
        return testing::AssertionSuccess();
    }
    // Sends command 46, which stream control answers 0 whatever the decoder
    // makes of it, and checks that nothing was drawn.
    testing::AssertionResult DrawsNothing(u32 form, Rect area = {}, u32 word = 0) {
        const u32 before = Settled();
        const PEStreamCtrlDvdButton b{form, area.xStart, area.xEnd, area.yStart, area.yEnd, word};
        if (const i32 r = PEiStreamCtrlSendDVDButtonCmd(pe_, &b); r != PE_SUCCESS)
            return testing::AssertionFailure() << "command 46 answered " << r;
        if (Settled() != before) return testing::AssertionFailure() << "command 46 form " << form << " drew";
        return testing::AssertionSuccess();
    }
    // The flips once the command task and the flip timer have had their turn.
    static u32 Settled() {
        (void)WaitUntil([] { return false; }, 50);
        return Flips();
    }
    bool HighlightOn() const {
        unsigned int status = 0;
        return SPUGetStatus(spu_, &status) == 0 && (status & SPU_STATUS_HIGHLIGHT_SHOWN);
    }

    PeConfigEnv env_;
    PEConsumerMaker previousMaker_ = nullptr;
    void* pe_ = nullptr;
    void* spu_ = nullptr;
    std::optional<SpuStreamRig> rig_;
    SyncScript clock_;
    dvdifo::MenuHighlight menu_{};
    std::vector<Rect> buttons_;
    pngfile::Rgba highlight_, select_;
};

// spumux makes a button's action colours (while it is being activated) from
// the select image and its selection colours from the highlight image.
TEST_F(MenuHighlight, ButtonsShowTheirImagesColours) {
    const std::optional<u32> action = MarkedColour(menu_, menu_.actionColours[0]);
    const std::optional<u32> selection = MarkedColour(menu_, menu_.selectColours[0]);
    ASSERT_TRUE(action && selection);
    ASSERT_NE(*action, *selection);

    ASSERT_TRUE(Button(PE_DVD_BUTTON_HIGHLIGHT_AREA, buttons_[0], menu_.actionColours[0]));
    EXPECT_TRUE(HighlightOn());
    EXPECT_TRUE(ShowsButton(Shown(), buttons_[0], select_, *action));

    ASSERT_TRUE(Button(PE_DVD_BUTTON_HIGHLIGHT_AREA, buttons_[2], menu_.selectColours[0]));
    EXPECT_TRUE(ShowsButton(Shown(), buttons_[2], highlight_, *selection));

    // A refused area still takes the colours, and draws nothing; form 2 then
    // draws the saved colours in the last area that was taken.
    EXPECT_TRUE(DrawsNothing(PE_DVD_BUTTON_HIGHLIGHT_AREA, {0, 0, 0, 0}, menu_.actionColours[0]));
    EXPECT_TRUE(ShowsButton(Shown(), buttons_[2], highlight_, *selection));
    ASSERT_TRUE(Button(PE_DVD_BUTTON_HIGHLIGHT_STREAM));
    EXPECT_TRUE(HighlightOn());
    EXPECT_TRUE(ShowsButton(Shown(), buttons_[2], select_, *action));
}

// Form 0 only turns the highlight off: nothing is redrawn then, and the
// unit's next draw (the menu's unit sent again, as a menu's stream repeats
// it) comes without it. An area the decoder refuses enables nothing.
TEST_F(MenuHighlight, OffLeavesTheNextDrawWithoutHighlightAndARefusedAreaKeepsItOff) {
    const std::optional<u32> action = MarkedColour(menu_, menu_.actionColours[0]);
    ASSERT_TRUE(action);
    ASSERT_TRUE(Button(PE_DVD_BUTTON_HIGHLIGHT_AREA, buttons_[1], menu_.actionColours[0]));
    ASSERT_TRUE(ShowsButton(Shown(), buttons_[1], select_, *action));

    u32 before = Flips();
    const PEStreamCtrlDvdButton off{PE_DVD_BUTTON_HIGHLIGHT_OFF, 0, 0, 0, 0, 0};
    ASSERT_EQ(PEiStreamCtrlSendDVDButtonCmd(pe_, &off), PE_SUCCESS);
    EXPECT_TRUE(WaitUntil([&] { return !HighlightOn(); }));
    EXPECT_EQ(Settled(), before) << "turning the highlight off redrew";

    for (const SpuStreamRig::Packet& p : spufixture::SubPicturePackets(Fixture("dvd/VIDEO_TS/VIDEO_TS.VOB")))
        rig_->Post(p);
    EXPECT_TRUE(WaitUntil([&] { return Flips() > before; })) << "the unit was not drawn again";
    EXPECT_TRUE(Transparent(Shown()));

    // Form 2 enables only a highlight that is on.
    EXPECT_TRUE(DrawsNothing(PE_DVD_BUTTON_HIGHLIGHT_STREAM));
    EXPECT_FALSE(HighlightOn());

    // All four coordinates 0: the decoder refuses the area, nothing is enabled.
    EXPECT_TRUE(DrawsNothing(PE_DVD_BUTTON_HIGHLIGHT_AREA, {0, 0, 0, 0}, menu_.actionColours[0]));
    EXPECT_FALSE(HighlightOn());
    EXPECT_TRUE(Transparent(Shown()));
}

// With an opaque background entry every pixel of the highlight shows: it
// covers the button's rectangle from its start up to, not including, its end
// coordinates, and nothing beyond.
TEST_F(MenuHighlight, TheHighlightCoversItsRectangleExactly) {
    const Rect b = buttons_[1];
    ASSERT_TRUE(Button(PE_DVD_BUTTON_HIGHLIGHT_AREA, b, menu_.actionColours[0] | 0x000F));
    const Plane plane = Shown();
    for (u32 y = 0; y < plane.height; ++y)
        for (u32 x = 0; x < plane.width; ++x) {
            const bool inside = x >= b.xStart && x < b.xEnd && y >= b.yStart && y < b.yEnd;
            if ((plane.at(x, y) >> 24 != 0) != inside) {
                ADD_FAILURE() << "pixel (" << x << "," << y << ") shows " << Hex(plane.at(x, y))
                              << (inside ? ", inside the highlight" : ", outside it");
                return;
            }
        }
}

}  // namespace
