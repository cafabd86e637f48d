// The PG display-set fixtures as an independent reader sees them: ffmpeg
// draws each set where its description says, in the colours our conversion
// gives, and ffprobe finds the sets on PID 0x1200 of the muxed clip.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "oracles/outside_programs.h"
#include "pg_decode/pg_rle.h"
#include "oracles/pgs_oracle.h"
#include "fixtures/png_file.h"

namespace {

// The description text of a series is the reference for all the tests here. The parameterised test
// has each .sup rendered to one PNG per set, then measures where the ink lies and samples colours
// at the described probes. The other two render nothing: one checks that the main series is varied
// enough and searches its PES bytes, the other compares packet times in the clip with the
// described ones.
const std::string kFolder = pgs_oracle::Folder(METANAV_FIXTURES_DIR);

// Half-open, so x1 - x0 is the width and rectangles that touch share no pixel.
struct Rect {
    int x0, y0, x1, y1;  // x1, y1 exclusive
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The low byte is alpha and is ignored: 0x000000FF, opaque black, does not count as ink.
bool Inked(u32 rgba) { return (rgba & 0xFFFFFF00) != 0; }

// The premultiplied R, G, B of a palette entry: on black, what the screen shows.
std::array<int, 3> OnBlack(const std::string& matrix, const pgs_oracle::Probe& p) {
    // Any name but bt601 falls to BT.709, so the caller checks the matrix name first.
    const u32 argb = matrix == "bt601" ? MakeARGBfromYCrCb601(p.luma, p.cr, p.cb, p.t)
                                       : MakeARGBfromYCrCb709(p.luma, p.cr, p.cb, p.t);
    // The word is read as it lies in memory: byte 0 is dropped and bytes 1 to 3 are taken as R, G
    // and B.
    u8 b[4];
    std::memcpy(b, &argb, 4);
    return {b[1], b[2], b[3]};
}

class PgsFixture : public testing::TestWithParam<const char*> {};

TEST_P(PgsFixture, FfmpegDrawsEverySetWhereAndInTheColoursItsDescriptionSays) {
    const pgs_oracle::Series series = pgs_oracle::ReadDescription(kFolder + "/" + GetParam() + ".txt");
    ASSERT_TRUE(series.matrix == "bt709" || series.matrix == "bt601") << series.matrix;
    const std::string dir = testing::TempDir() + "/pgs_fixture_" + GetParam();
    std::filesystem::create_directories(dir);
    std::string error;
    const std::vector<std::string> pngs =
        pgs_oracle::RenderSets(kFolder + "/" + GetParam() + ".sup", series, dir, &error);
    // Pictures and sets are paired by index below, so the counts must agree before the loop.
    ASSERT_EQ(pngs.size(), series.sets.size()) << error;

    for (std::size_t i = 0; i < pngs.size(); ++i) {
        const pgs_oracle::Set& set = series.sets[i];
        SCOPED_TRACE("set " + std::to_string(set.index) + " at PTS " + std::to_string(set.pts));
        const pngfile::Rgba picture = pngfile::Read(pngs[i]);
        // The pixel loops run over a fixed 1920 by 1080, so another size has to stop the test
        // here.
        ASSERT_EQ(picture.width, 1920u);
        ASSERT_EQ(picture.height, 1080u);
        const auto at = [&](int x, int y) { return picture.pixels[std::size_t(y) * picture.width + x]; };

        // Ink only inside the shown objects, and each object's ink reaches
        // all four of its edges: its position and size exactly.
        std::vector<Rect> rects;
        for (const auto& s : set.shown) rects.push_back({s.x, s.y, s.x + s.width, s.y + s.height});
        // The boxes start inside out, so the first inked pixel sets all four sides: (100, 50)
        // gives {100, 50, 101, 51}. An object without ink keeps the start values and fails the
        // edge checks.
        std::vector<Rect> inkBox(rects.size(), Rect{1 << 20, 1 << 20, -1, -1});
        int stray = 0;
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) {
                if (!Inked(at(x, y))) continue;
                bool inside = false;
                // The search goes on after a hit, so a pixel where objects overlap extends the box
                // of each.
                for (std::size_t r = 0; r < rects.size(); ++r) {
                    if (!rects[r].contains(x, y)) continue;
                    inside = true;
                    Rect& b = inkBox[r];
                    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
                }
                // With no object shown, every inked pixel is stray, so a clearing set must render
                // blank.
                stray += inside ? 0 : 1;
            }
        EXPECT_EQ(stray, 0) << "inked pixels outside every shown object";
        // An object at x 100 with width 200 needs ink in column 100 and in column 299, which makes
        // x1 300.
        for (std::size_t r = 0; r < rects.size(); ++r) {
            SCOPED_TRACE("object " + std::to_string(set.shown[r].object));
            EXPECT_EQ(inkBox[r].x0, rects[r].x0);
            EXPECT_EQ(inkBox[r].y0, rects[r].y0);
            EXPECT_EQ(inkBox[r].x1, rects[r].x1);
            EXPECT_EQ(inkBox[r].y1, rects[r].y1);
        }

        for (const auto& p : set.probes) {
            SCOPED_TRACE("probe " + std::to_string(p.x) + "," + std::to_string(p.y) + " entry " +
                         std::to_string(p.entry));
            const u32 got = at(p.x, p.y);
            const std::array<int, 3> want = OnBlack(series.matrix, p);
            // R is the top byte of the picture's word: 0x102030FF gives 16, 32, 48.
            const std::array<int, 3> seen{int(got >> 24), int(got >> 16 & 0xFF), int(got >> 8 & 0xFF)};
            // Each channel may be off by 2, which leaves room for the two conversions to round
            // differently.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(seen[c], want[c], 2) << "channel "
                                                 << "RGB"[c];
        }
    }
}

// Each name must have both a .txt and a .sup in the fixture folder.
INSTANTIATE_TEST_SUITE_P(Series, PgsFixture, testing::Values("display_sets", "display_sets_sd"));

TEST(PgsFixture, TheSeriesCoverWhatTheDecoderMustHandle) {
    const pgs_oracle::Series series = pgs_oracle::ReadDescription(kFolder + "/display_sets.txt");
    std::set<std::string> states;
    bool paletteOnly = false, forced = false, twoWindows = false, cleared = false, newPalette = false;
    for (const auto& s : series.sets) {
        states.insert(s.state);
        paletteOnly |= s.paletteOnly;
        // Judged by the number of objects shown at once, not by window ids.
        twoWindows |= s.shown.size() >= 2;
        cleared |= s.shown.empty();
        newPalette |= s.palette != 0;
        for (const auto& o : s.shown) forced |= o.forced;
    }
    // Equality also fails on a state outside these three.
    EXPECT_EQ(states, (std::set<std::string>{"epoch-start", "acquisition-point", "normal"}));
    EXPECT_TRUE(paletteOnly && forced && twoWindows && cleared && newPalette);
    // The busy object needs more than one PES packet: the PES file holds a
    // full packet (length 0xFFFF), after which the object goes on.
    const std::string pes = outside::Run("od -An -tx1 -v '" + kFolder + "/display_sets.pes' | tr -d ' \\n'");
    // The bytes are start code 000001, stream bd and length ffff. The -v keeps od from folding
    // repeated lines into an asterisk, and tr joins the lines so that a match may span two.
    EXPECT_NE(pes.find("000001bdffff"), std::string::npos);
}

TEST(PgsFixture, FfprobeFindsTheSetsOnPid0x1200OfTheClip) {
    ASSERT_EQ(outside::Missing("ffprobe"), "");
    const std::string clip = kFolder + "/display_sets.m2ts";
    const std::string streams = outside::Run(
        "ffprobe -v error -show_entries stream=id,codec_name,start_pts -of csv=p=0 '" + clip + "'");
    // ffprobe writes the fields in its own order, so the codec name precedes the id although the
    // id is asked for first.
    EXPECT_NE(streams.find("hdmv_pgs_subtitle,0x1200"), std::string::npos) << streams;
    // The muxer moves the video's start (the series' time 0) and every set
    // by one offset.
    const std::string video = outside::Run(
        "ffprobe -v error -select_streams v -show_entries packet=pts -of csv=p=0 '" + clip + "'");
    ASSERT_FALSE(video.empty());
    // The first video packet stands for time 0: with an offset of 900, a set at 90000 is expected
    // at 90900.
    const long offset = std::stol(outside::Lines(video).front());
    // A set merges packets that share a PTS and ignores their order.
    std::set<long> seen;
    for (const std::string& line : outside::Lines(outside::Run(
             "ffprobe -v error -select_streams s -show_entries packet=pts -of csv=p=0 '" + clip + "'")))
        if (!line.empty()) seen.insert(std::stol(line));
    std::set<long> want;
    for (const auto& s : pgs_oracle::ReadDescription(kFolder + "/display_sets.txt").sets)
        want.insert(offset + s.pts);
    EXPECT_EQ(seen, want);
}

}  // namespace
