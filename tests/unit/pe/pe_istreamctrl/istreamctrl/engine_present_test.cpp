// The presentation commands of the command task: the source video format
// (49) and aspect ratio (50, 52) with their effect on the graphics layers,
// the time-stamp management mode (61), the video decode status (62) and the
// text-subtitle title time (68), on the stand-in's decoders and display
// layers.
#include <directfb.h>

#include "config_fixture.h"
#include "pe/pe_consumer/pe_types.h"
#include "textst/textst.h"
#include "textst/textst_info.h"

namespace ctrl2_test {
namespace {

using standin::graphics::Layer;

constexpr auto kSubpicture = bdvd_dfb_ext_layer_subpicture;
constexpr auto kPg = bdvd_dfb_ext_layer_pg;
constexpr auto kIg = bdvd_dfb_ext_layer_ig;

using EnginePresent = StrmFixture;

// PAL on a DVD has to arrive in four places: the layer, the engine's primary source size, the
// platform's source format and the graphics side's frame rate.
TEST_F(EnginePresent, SourceFormatOnDvdResizesTheSubPictureLayerOnce) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    ASSERT_EQ(Send(3, 0), PE_SUCCESS);  // with the decoder that draws on the layer
    const auto before = Layer(kSubpicture);
    // Pins the starting width, so that the 720 below can only come from the command.
    ASSERT_EQ(before.width, 1920u);

    EXPECT_EQ(Send(49, PE_ICONFIGURE_VIDEO_FORMAT_PAL, 0), PE_SUCCESS);
    const auto resized = Layer(kSubpicture);
    EXPECT_EQ(resized.width, 720u);
    EXPECT_EQ(resized.height, 576u);
    // Exactly one more configuration: a change made in several steps would fail here, even if the
    // final size were right.
    EXPECT_EQ(resized.configurations, before.configurations + 1);
    EXPECT_EQ(resized.level, before.level) << "the level hidden for the change comes back";
    EXPECT_GT(resized.flips, before.flips) << "refreshed after the change";
    EXPECT_EQ(h->PrimarySrcWidth.load(), 720u);
    EXPECT_EQ(h->PrimarySrcHeight.load(), 576u);
    const auto platform = standin::decode::Global();
    // Slot 0 is the primary video and slot 1 the secondary. The flag is asserted before the fields
    // are read, since they mean nothing until a format has been set.
    ASSERT_TRUE(platform.source_format_set[0]);
    EXPECT_EQ(platform.source_format[0].width, 720u);
    EXPECT_EQ(platform.source_format[0].height, 576u);
    EXPECT_EQ(platform.source_format[0].progressive, 0u);
    EXPECT_EQ(platform.source_format[0].frame_rate_code, 3u);
    EXPECT_EQ(standin::graphics::Video().rate, 3u);

    // The same size again touches the layer not at all.
    EXPECT_EQ(Send(49, PE_ICONFIGURE_VIDEO_FORMAT_PAL, 0), PE_SUCCESS);
    // Compared with the state after the first command, not with the one before it: configurations,
    // flips and level must all stand still.
    const auto again = Layer(kSubpicture);
    EXPECT_EQ(again.configurations, resized.configurations);
    EXPECT_EQ(again.flips, resized.flips);
    EXPECT_EQ(again.level, resized.level);
}

// Each row sends the PAL format that resizes the layer in the test above, but changes one
// condition, the selector or the stream type, and the layer must keep its width of 1920.
TEST_F(EnginePresent, SourceFormatsThatLeaveTheGraphicsLayersAlone) {
    const struct {
        const char* name;
        i32 type;
        u32 format;
        u32 selector;
    } rows[] = {
        {"secondary video", PE_ISTREAMCTRL_STREAM_TYPE_DVD, PE_ICONFIGURE_VIDEO_FORMAT_PAL, 1},
        {"repackaged media", PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS, PE_ICONFIGURE_VIDEO_FORMAT_PAL, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(Configure(r.type), PE_SUCCESS);
        // Read after Configure, so that only configurations made by command 49 count.
        const u32 configurations = Layer(kSubpicture).configurations;
        EXPECT_EQ(Send(49, r.format, r.selector), PE_SUCCESS);
        EXPECT_EQ(Layer(kSubpicture).configurations, configurations);
        EXPECT_EQ(Layer(kSubpicture).width, 1920u);
        // A selector of 1 still has an effect: the size goes to the secondary fields and to slot 1
        // of the platform's source formats.
        if (r.selector) {
            EXPECT_EQ(h->SecondarySrcWidth.load(), 720u);
            EXPECT_EQ(h->SecondarySrcHeight.load(), 576u);
            EXPECT_EQ(standin::decode::Global().source_format[1].height, 576u);
        }
        // Ends the round, so that the next row can configure another stream type on the same
        // engine.
        ASSERT_EQ(Send(2), PE_SUCCESS);
    }
}

// Follows the PG and IG layers through three formats, first in graphics mode 10 and then in mode
// 1.
TEST_F(EnginePresent, SourceFormatOnBdRomResizesThePgLayerAndTheIgLayerInModeOne) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    EXPECT_EQ(Send(49, PE_ICONFIGURE_VIDEO_FORMAT_720P_50, 0), PE_SUCCESS);
    EXPECT_EQ(Layer(kPg).width, 1280u);
    EXPECT_EQ(Layer(kPg).height, 720u);
    EXPECT_EQ(Layer(kIg).width, 1920u) << "graphics mode 10: no IG plane";
    EXPECT_EQ(standin::graphics::Video().rate, 5u);
    EXPECT_EQ(Layer(kSubpicture).width, 1920u);

    // Written directly into the handle, so that the same configured stream can be tried in a
    // second mode.
    h->GraphicsMode = 1;
    // Brings PG back from 1280 to 1920. IG was still 1920 from the start, so the proof that it
    // follows in mode 1 is the NTSC step, where both heights must become 480.
    EXPECT_EQ(Send(49, PE_ICONFIGURE_VIDEO_FORMAT_1080I, 0), PE_SUCCESS);
    EXPECT_EQ(Layer(kPg).width, 1920u);
    EXPECT_EQ(Layer(kIg).width, 1920u);
    EXPECT_EQ(Send(49, PE_ICONFIGURE_VIDEO_FORMAT_NTSC, 0), PE_SUCCESS);
    EXPECT_EQ(Layer(kIg).height, 480u);
    EXPECT_EQ(Layer(kPg).height, 480u);
    h->GraphicsMode = 10;
}

// The override depends on the environment variable and on the ratio sent. "12" with ratio 3 forces
// 3 and "19" with 2 forces 2, while "39" forces 2 even though the stream says 0. "13" and an unset
// variable leave the decoder alone.
TEST_F(EnginePresent, AspectOfAMisauthoredDvdOverridesTheStreamsAspect) {
    const struct {
        const char* misauthored;  // null: unset
        u32 ratio;
        bool overridden;
        u32 overrideRatio;
    } rows[] = {
        {"12", 3, true, 3},  {"19", 2, true, 2},     {"39", 0, true, 2},
        {"13", 3, false, 0}, {nullptr, 3, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.misauthored ? r.misauthored : "unset");
        ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
        // The variable belongs to the process and would carry over from row to row, so each row
        // sets or unsets it. The unset row comes last, which leaves the environment without it
        // after the loop.
        if (r.misauthored)
            ASSERT_EQ(EnvSet("MISAUTHORED", r.misauthored), 0);
        else
            ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
        const u32 flips = Layer(kSubpicture).flips;
        LogCapture log;
        EXPECT_EQ(Send(50, r.ratio, 0), PE_SUCCESS);
        const auto decoder = standin::decode::Decoder(1);
        EXPECT_EQ(decoder.aspect_override, r.overridden);
        // The forced ratio is read only where an override is expected. Code 3 goes with the 16:9
        // message and code 2 with the 4:3 one.
        if (r.overridden) {
            EXPECT_EQ(decoder.aspect_ratio, r.overrideRatio);
            EXPECT_TRUE(log.contains(r.overrideRatio == 3
                                         ? "peiStrmEngine - forcing bdvd aspect ratio to 16:9"
                                         : "peiStrmEngine - forcing bdvd aspect ratio to 4:3"))
                << log.text();
        }
        // Checked in every row, because the rectangles are placed whether or not the aspect is
        // overridden.
        EXPECT_GT(Layer(kSubpicture).flips, flips) << "the sub-picture layer's rectangles were placed";
        ASSERT_EQ(Send(2), PE_SUCCESS);
    }
}

// Uses the flip counts as evidence: a layer that was placed has flipped, and one that was left
// alone shows the same count as before.
TEST_F(EnginePresent, AspectPlacesTheLayersOfTheStreamType) {
    // BD-ROM in mode 1: the IG and PG layers; the sub-picture layer is not theirs.
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    h->GraphicsMode = 1;
    const u32 pg = Layer(kPg).flips, ig = Layer(kIg).flips, sub = Layer(kSubpicture).flips;
    EXPECT_EQ(Send(50, 3, 0), PE_SUCCESS);
    EXPECT_GT(Layer(kPg).flips, pg);
    EXPECT_GT(Layer(kIg).flips, ig);
    EXPECT_EQ(Layer(kSubpicture).flips, sub);
    // The secondary video's aspect stops at the output configuration.
    const u32 pgAfter = Layer(kPg).flips;
    EXPECT_EQ(Send(50, 3, 1), PE_SUCCESS);
    EXPECT_EQ(Layer(kPg).flips, pgAfter);
    // Command 52 places the layer it is given, on BD-ROM only.
    EXPECT_EQ(Send(52, 3, reinterpret_cast<uintptr_t>(&pe_->pIGLayer)), PE_SUCCESS);
    // The count was taken before the first command 50, which already flipped this layer at least
    // once, so the bound is one higher here.
    EXPECT_GT(Layer(kIg).flips, ig + 1);
    // Puts back the mode that was changed by hand before the stream is torn down and the DVD part
    // begins.
    h->GraphicsMode = 10;
    ASSERT_EQ(Send(2), PE_SUCCESS);

    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    const u32 igDvd = Layer(kIg).flips;
    // On DVD the command still reports success; only the unchanged flip count shows that it did
    // nothing to the layer.
    EXPECT_EQ(Send(52, 3, reinterpret_cast<uintptr_t>(&pe_->pIGLayer)), PE_SUCCESS);
    EXPECT_EQ(Layer(kIg).flips, igDvd);
    // Other stream types have no graphics layer to place.
    ASSERT_EQ(Send(2), PE_SUCCESS);
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDAV), PE_SUCCESS);
    // All three counts are taken after Configure, so that flips made while configuring do not
    // count.
    const u32 before[3] = {Layer(kSubpicture).flips, Layer(kPg).flips, Layer(kIg).flips};
    EXPECT_EQ(Send(50, 3, 0), PE_SUCCESS);
    EXPECT_EQ(Layer(kSubpicture).flips, before[0]);
    EXPECT_EQ(Layer(kPg).flips, before[1]);
    EXPECT_EQ(Layer(kIg).flips, before[2]);
}

// The mode and the value are checked before the decoder is called. The pairs (4, 1), (7, 0) and
// (1, 3) are refused, the last one for its value, under the same log message; (3, 2) passes.
TEST_F(EnginePresent, TimeStampModeChecksItsValuesBeforeThePlatform) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    const size_t calls = standin::decode::Decoder(1).tsm_calls.size();
    for (const auto& [mode, value] : {std::pair{4u, 1u}, std::pair{7u, 0u}, std::pair{1u, 3u}}) {
        SCOPED_TRACE(std::to_string(mode) + ", " + std::to_string(value));
        LogCapture log;
        EXPECT_EQ(Send(61, 1, 1, 1, mode, value), PE_FAILURE);
        EXPECT_TRUE(log.contains("peiStrmEngine() -- PE_SET_TSM_MODE: invalid discontinuity mode"));
        // An unchanged number of calls proves that the refusal came from the engine and not from
        // the platform.
        EXPECT_EQ(standin::decode::Decoder(1).tsm_calls.size(), calls);
    }
    // The arguments are selector 1 for the primary decoder, enable 1, flag 0, mode 3 and value 2.
    // They differ enough for the checks below to catch swapped ones.
    EXPECT_EQ(Send(61, 1, 1, 0, 3, 2), PE_SUCCESS);
    const auto primary = standin::decode::Decoder(1);
    ASSERT_EQ(primary.tsm_calls.size(), calls + 1);
    EXPECT_TRUE(primary.tsm_calls.back().enable);
    EXPECT_FALSE(primary.tsm_calls.back().flag);
    EXPECT_EQ(primary.tsm_calls.back().discontinuity_mode, 3u);
    EXPECT_EQ(primary.tsm_calls.back().value, 2u);
    // Selector 0 is the secondary decoder, which is not open.
    LogCapture log;
    // Mode 1 and value 1 pass the check, so this failure comes from the platform call and logs a
    // different message.
    EXPECT_EQ(Send(61, 0, 1, 1, 1, 1), PE_FAILURE);
    EXPECT_TRUE(log.contains("peiStrmEngine() -- bdvd_decode_set_tsm_mode() failed"));
}

TEST_F(EnginePresent, VideoDecodeStatusNeedsAReadyEngine) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    _tagPE_VIDEO_DECODE_STATUS status = 0;
    {
        LogCapture log;
        // The status goes from 0 to 2, so it is written even when the command is refused for the
        // engine's state.
        EXPECT_EQ(Send(62, reinterpret_cast<uintptr_t>(&status), 32, 0), PE_INVALID_STATE);
        EXPECT_TRUE(log.contains("peiStrmGetRate -- PE_INVALID_STATE"));
        EXPECT_EQ(status, 2);
    }
    ASSERT_EQ(Send(2), PE_SUCCESS);
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD);
    // A value that the command is not expected to return, so that the 2 below must be a fresh
    // write and not a leftover of the refused call.
    status = 7;
    EXPECT_EQ(Send(62, reinterpret_cast<uintptr_t>(&status), 32, 0), PE_SUCCESS);
    EXPECT_EQ(status, 2) << "no video selected on the main consumer";
    EXPECT_EQ(Send(62, reinterpret_cast<uintptr_t>(&status), 32, 3), PE_INVALID_STATE) << "no input 3 on DVD";
    // Sent while the engine is ready, so the null pointer is the only reason to refuse.
    EXPECT_EQ(Send(62, 0, 32, 0), PE_NULL_POINTER);
}

// The title time of clock kind 3 reaches the text-subtitle module, which
// keeps it doubled as its current time; other kinds and a missing module
// change nothing, and the command succeeds in every case.
TEST_F(EnginePresent, TitleTimeReachesTheTextSubtitleModule) {
    // The engine holds no text-subtitle handle yet, and the command must cope with that.
    EXPECT_EQ(Send(68, 3, 45000), PE_SUCCESS) << "no module";
    IDirectFBDisplayLayer* layer = nullptr;
    // Takes a reference on the layer, which the Release at the end of the test gives back.
    ASSERT_EQ(pDfb->GetDisplayLayer(pDfb, standin::graphics::kPgLayerId, &layer), DFB_OK);
    layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE);
    void* textst = nullptr;
    ASSERT_EQ(TextSTCreate(&textst, 1920, 1080, pDfb, layer, 0, 0), 0);
    // Hands the module to the engine without giving up ownership: the test still has to delete it.
    h->hTextSTDecoder = textst;
    const auto* module = static_cast<const tag_TextSTInfo*>(textst);
    EXPECT_EQ(Send(68, 2, 1000), PE_SUCCESS);
    // The module keeps its initial mark for no time, so the 1000 sent with kind 2 never reached
    // it.
    EXPECT_EQ(module->currentTime, kTextSTNoTime) << "another clock kind";
    EXPECT_EQ(Send(68, 3, 45000), PE_SUCCESS);
    // 45000 doubled is 90000.
    EXPECT_EQ(module->currentTime, 90000u);
    // Cleared before the delete, so that the engine is not left holding a pointer to a freed
    // module.
    h->hTextSTDecoder = nullptr;
    EXPECT_EQ(TextSTDelete(textst), 0);
    layer->Release(layer);
}

}  // namespace
}  // namespace ctrl2_test
