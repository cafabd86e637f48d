// Audio and sub-picture streams of a playing movie, chosen through the whole
// navigator: audio stream 1 of a movie with two LPCM streams is LPCM
// sub-stream 0xA1, dual-mono channel choices reach the decoder's audio
// settings, and the sub-picture on and off show and remove the spumux
// subtitle on the sub-picture plane.
#include <gtest/gtest.h>

#include <algorithm>

#include "decoder/standin_graphics.h"
#include "fixtures/png_file.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "vrm_nav_rig.h"

namespace {

using vrmnav::HostEvent;
namespace sd = standin::decode;

class StreamPlays : public vrmnav::VrmNavRig {
protected:
    // Plays program `program` until `seconds` of it have been shown.
    void PlayInto(u8 program, double seconds) {
        Send(VRM_MSG_PG_PLAY, program);
        ASSERT_TRUE(WaitForHostEvent({USR_EVENT_PLAYING, 0}));
        ASSERT_TRUE(WaitFor([&] {
            tagVRM_PLAY_INFO info{};
            return VRM_SMM_GetCurPlayInfo(&info) == 0 && info.ullTime >= static_cast<u64>(seconds * 90000);
        }));
    }
    static std::vector<u64> LastAudioAdded() {
        const auto added = navcalls::Named("PEiStreamCtrlDemuxAddAudioPS");
        return added.empty() ? std::vector<u64>{} : added.back().args;
    }
};

class LpcmPlays : public StreamPlays {
protected:
    LpcmPlays() { disc_ = "ntsc_lpcm"; }
};

TEST_F(LpcmPlays, AudioStreamOneIsLpcmSubStreamA1) {
    PlayInto(1, 1);
    // The play starts with stream 0, LPCM 0xA0.
    ASSERT_FALSE(LastAudioAdded().empty());
    EXPECT_EQ(LastAudioAdded()[1], 0xA0u);
    const size_t from = HostEvents().size();
    Send(VRM_MSG_AUDIO_SELECT, 1, 4);
    ASSERT_TRUE(WaitFor([&] { return !NavigatorEvents(from).empty(); }));
    // Private stream 1, sub-stream 0xA1, on the main input, as LPCM (type 2).
    const std::vector<u64> added = LastAudioAdded();
    ASSERT_GE(added.size(), 4u);
    EXPECT_EQ(added[0], 0xBDu);
    EXPECT_EQ(added[1], 0xA1u);
    EXPECT_EQ(added[2], 0u);
    EXPECT_EQ(added[3], 2u);
    EXPECT_EQ(VRM_SPM_GetParam(14), 1u);
    // The decoder takes the new stream and plays it.
    ASSERT_TRUE(WaitFor([] { return sd::Decoder(1).audio.sub_stream_id == 0xA1; }));
    const size_t frames = sd::Decoder(1).audio_feed.presented.size();
    ASSERT_TRUE(WaitFor([&] { return sd::Decoder(1).audio_feed.presented.size() > frames; }));
}

// Program 2 plays VOB 2, whose audio stream 0 is MPEG audio marked dual mono.
TEST_F(StreamPlays, DualMonoChoicesReachTheDecodersAudioSettings) {
    PlayInto(2, 1);
    for (u32 mode : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("channel mode " + std::to_string(mode));
        const size_t from = HostEvents().size();
        Send(VRM_MSG_AUDIO_SELECT, 0, mode);
        ASSERT_TRUE(WaitFor([&] { return !NavigatorEvents(from).empty(); }));
        u32 set = 99;
        ASSERT_EQ(PEiConfigureAMGetDualMonoMode(pe_, &set), 0u);
        // Both channels (4) play as mode 0.
        EXPECT_EQ(set, mode == 4 ? 0u : mode);
    }
}

// The pixels of the sub-picture plane that are not transparent: how many,
// and their bounding box {x0, y0, x1, y1} in thousandths of the plane.
struct Opaque {
    size_t count = 0;
    u32 box[4] = {1000, 1000, 0, 0};
};
Opaque OpaquePixels(const std::string& path) {
    Opaque o;
    if (!standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_subpicture, 1, path)) {
        ADD_FAILURE() << "no PNG of the sub-picture plane";
        return o;
    }
    const pngfile::Rgba png = pngfile::Read(path);
    for (u32 y = 0; y < png.height; ++y)
        for (u32 x = 0; x < png.width; ++x) {
            if ((png.pixels[static_cast<size_t>(y) * png.width + x] & 0xFFu) == 0) continue;
            ++o.count;
            const u32 fx = x * 1000 / png.width, fy = y * 1000 / png.height;
            o.box[0] = std::min(o.box[0], fx), o.box[1] = std::min(o.box[1], fy);
            o.box[2] = std::max(o.box[2], fx), o.box[3] = std::max(o.box[3], fy);
        }
    return o;
}

// Program 2's subtitle shows from 1 to 3 s.
TEST_F(StreamPlays, SubPictureOnShowsTheSubtitleAndOffRemovesIt) {
    const std::string png = Scratch() + "/subpicture.png";
    size_t from = HostEvents().size();
    Send(VRM_MSG_SUBPIC_ON);
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_SUBPICTURE_ON, 0}, from));
    PlayInto(2, 1.5);
    ASSERT_TRUE(WaitFor([&] { return OpaquePixels(png).count > 0; }, 3000));
    // spumux's white bar, 400 x 40 at (160, 380) of the 720 x 480 picture:
    // in thousandths 222..777 across, 791..875 down (a pixel's rounding aside).
    const Opaque shown = OpaquePixels(png);
    EXPECT_NEAR(shown.box[0], 222, 5);
    EXPECT_NEAR(shown.box[1], 791, 5);
    EXPECT_NEAR(shown.box[2], 777, 5);
    EXPECT_NEAR(shown.box[3], 875, 5);
    from = HostEvents().size();
    Send(VRM_MSG_SUBPIC_OFF);
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_SUBPICTURE_OFF, 0}, from));
    ASSERT_TRUE(WaitFor([&] { return OpaquePixels(png).count == 0; }, 1000));
}

}  // namespace
