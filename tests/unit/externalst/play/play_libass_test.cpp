// libass as a time reference for the side subtitle engine: ffmpeg's
// `subtitles` filter over a blank picture draws the SubRip and SSA/ASS
// fixtures, and at each entry's middle both it and the engine's sub-picture
// plane have ink, while between entries neither has. Where the ink lies is
// not compared: the two lay text out differently on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoder/standin_graphics.h"
#include "doubles/externalst_doubles.h"
#include "oracles/libass_reference.h"
#include "side_play.h"

namespace {

int g_pe;

bool PlaneHasInk() {
    standin::graphics::LayerPixels p;
    if (!standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &p)) return false;
    for (u32 argb : p.argb)
        if (argb >> 24) return true;
    return false;
}

class SideFixtureAgainstLibass : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { externalst_test::VideoTimeOff(); }
    sideplay::World world_;
};

TEST_P(SideFixtureAgainstLibass, HasInkAtEachEntrysMiddleAndNoneBetween) {
    const sidesubs::Kind* kind = nullptr;
    for (const sidesubs::Kind& k : sidesubs::kKinds)
        if (std::string(k.file) == GetParam()) kind = &k;
    ASSERT_NE(kind, nullptr);
    const std::string path = sidesubs::Path("utf8", kind->file);
    const std::vector<sideplay::Cue> cues = sideplay::ExpectedCues(*kind, sidesubs::kRates[2]);
    ASSERT_EQ(cues.size(), 8u);

    // Each middle, and the middle of each gap between two entries. The
    // engine's first step that can draw comes a second after its start,
    // after the first entry's middle: that one is looked at a step later.
    struct Probe {
        u32 ms;
        bool inside;
    };
    std::vector<Probe> probes;
    for (size_t i = 0; i < cues.size(); ++i) {
        const u32 middle = (cues[i].start + cues[i].end) / 2 / 45;
        probes.push_back({std::max(middle, (sideplay::kFirstDraw + sideplay::kStep) / 45 + 5), true});
        if (i + 1 < cues.size() && cues[i + 1].start > cues[i].end)
            probes.push_back({(cues[i].end + cues[i + 1].start) / 2 / 45, false});
    }
    std::vector<u64> times;
    for (const Probe& p : probes) times.push_back(p.ms);
    const libassref::Answer libass = libassref::InkAt(path, 0, times);
    ASSERT_TRUE(libass.ran) << libass.said;
    ASSERT_EQ(libass.ink.size(), probes.size());

    const std::vector<u8> image = media::ReadFile(path);
    tagEXTERNALST_INFO* h = nullptr;
    ASSERT_EQ(ExternalSTCreate(&h, &g_pe), 0);
    ASSERT_EQ(ExternalSTAddData(h, image.data(), static_cast<u32>(image.size()), 3, kind->type), 0);
    ASSERT_EQ(gpfnExtSTParseInit(h), 0);
    ASSERT_EQ(ExternalSTShow(h, 1), 0);
    externalst_test::VideoTimeRunsFrom(0);
    ASSERT_EQ(ExternalSTParserStart(h), 0);
    u32 now = 0;
    for (size_t i = 0; i < probes.size(); ++i) {
        (void)OS_TaskDelayMsec(probes[i].ms - now);
        now = probes[i].ms;
        const bool plane = PlaneHasInk();
        EXPECT_EQ(libass.ink[i], probes[i].inside) << "libass at " << probes[i].ms << " ms";
        EXPECT_EQ(plane, probes[i].inside) << "the plane at " << probes[i].ms << " ms";
    }
    EXPECT_EQ(ExternalSTDelete(h), 0);
}

INSTANTIATE_TEST_SUITE_P(SubRipAndScripts, SideFixtureAgainstLibass,
                         ::testing::Values("cues.srt", "cues.ass", "cues.ssa"), [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });

}  // namespace
