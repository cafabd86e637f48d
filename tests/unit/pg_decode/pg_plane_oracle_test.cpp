// The writer's display sets as ffmpeg draws them onto black and as our
// decoder draws them on its plane, fed the same sets as PES: every pixel
// within 2 of ffmpeg's in each colour (ffmpeg maps the video range its own
// way), and our ink exactly where the description puts each object.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pg_segments.h"
#include "oracles/pgs_oracle.h"
#include "fixtures/png_file.h"

namespace {

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // x1, y1 exclusive
};

bool Inked(u32 rgba) { return (rgba & 0xFFFFFF00) != 0; }

int Channel(u32 rgba, int c) { return static_cast<int>(rgba >> (24 - 8 * c) & 0xFF); }

using PgPlaneAgainstFfmpeg = PgParse;

TEST_F(PgPlaneAgainstFfmpeg, EverySetOfBothSeriesShowsAsFfmpegDrawsIt) {
    const std::string folder = pgs_oracle::Folder(METANAV_FIXTURES_DIR);
    for (const char* name : {"display_sets", "display_sets_sd"}) {
        SCOPED_TRACE(name);
        const pgs_oracle::Series series = pgs_oracle::ReadDescription(folder + "/" + name + ".txt");
        const std::string dir = testing::TempDir() + "/pg_plane_" + name;
        std::filesystem::create_directories(dir);
        std::string error;
        const std::vector<std::string> theirs =
            pgs_oracle::RenderSets(folder + "/" + name + ".sup", series, dir, &error);
        ASSERT_EQ(theirs.size(), series.sets.size()) << error;

        start(0, false);
        ASSERT_EQ(PGSetColorSpace(pg_, series.matrix == "bt709" ? 1 : 0), PG_STATUS_OK);
        feedRaw(ReadFile(folder + "/" + name + ".pes"));
        for (std::size_t i = 0; i < series.sets.size(); ++i) {
            const pgs_oracle::Set& set = series.sets[i];
            SCOPED_TRACE("set " + std::to_string(set.index) + " at PTS " + std::to_string(set.pts));
            at(set.pts / 2);
            OS_TaskDelayMsec(5);  // the flip timer's tick
            const std::string ours = dir + "/ours_" + std::to_string(i) + ".png";
            ASSERT_TRUE(standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_pg, 1, ours));
            const pngfile::Rgba a = pngfile::Read(ours), b = pngfile::Read(theirs[i]);
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);

            // Our palette is premultiplied: on black a pixel shows its R, G, B.
            int colourDiffers = 0;
            std::vector<Box> boxes(set.shown.size());
            for (u32 y = 0; y < a.height; ++y)
                for (u32 x = 0; x < a.width; ++x) {
                    const u32 p = a.pixels[y * a.width + x], q = b.pixels[y * b.width + x];
                    for (int c = 0; c < 3; ++c) colourDiffers += std::abs(Channel(p, c) - Channel(q, c)) > 2;
                    if (!Inked(p)) continue;
                    for (std::size_t r = 0; r < set.shown.size(); ++r) {
                        const pgs_oracle::Shown& s = set.shown[r];
                        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
                        if (ix < s.x || iy < s.y || ix >= s.x + s.width || iy >= s.y + s.height) continue;
                        Box& k = boxes[r];
                        k = {std::min(k.x0, ix), std::min(k.y0, iy), std::max(k.x1, ix + 1),
                             std::max(k.y1, iy + 1)};
                    }
                }
            EXPECT_EQ(colourDiffers, 0) << "colour channels more than 2 apart, over the whole picture";
            for (std::size_t r = 0; r < set.shown.size(); ++r) {
                const pgs_oracle::Shown& s = set.shown[r];
                SCOPED_TRACE("object " + std::to_string(s.object));
                EXPECT_EQ((std::array{boxes[r].x0, boxes[r].y0, boxes[r].x1, boxes[r].y1}),
                          (std::array{s.x, s.y, s.x + s.width, s.y + s.height}));
            }
        }
        EXPECT_FALSE(log_.contains("ERROR")) << log_.text();
        TearDown();
        pg_ = nullptr;
        log_.clear();
    }
}

}  // namespace
