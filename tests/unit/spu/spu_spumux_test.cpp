// spumux's streams end to end: the real demultiplexer's sub-picture output
// fed to the real decoder on a scripted sync clock, the plane read back from
// the stand-in's layer, and spuunmux's reading of the same stream saying what
// each unit should look like and when it should come and go (see
// support/spuunmux_oracle.h for what the comparison allows for).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/media_files.h"
#include "oracles/mpegdemux_oracle.h"
#include "oracles/spuunmux_oracle.h"
#include "recorders/os_leak_check.h"
#include "rigs/spu_graphics_rig.h"
#include "runtime/wait_until.h"
#include "spu/spu.h"
#include "spu/spu_render/spu_render.h"
#include "unit/spu/spu_fixture_stream.h"
#include "unit/spu/spu_stream_rig.h"
#include "unit/spu/spu_sync_stepper.h"

namespace {

using spufixture::Fixture;
using spufixture::Hex;
using spufixture::Plane;
using spufixture::Shown;
using spufixture::Transparent;

// 16 entries whose full-range colours all differ: greys, whose colour is their
// Y, and colours on both sides of the chroma midpoint.
constexpr u8 kPalette[48] = {
    235, 128, 128, 16,  128, 128, 81,  90, 240, 145, 54,  34,  41,  240, 110, 170,
    166, 16,  106, 202, 222, 210, 146, 16, 128, 128, 128, 60,  128, 128, 200, 128,
    128, 100, 180, 60,  150, 60,  200, 50, 150, 150, 180, 100, 100, 120, 200, 200,
};

// The colour of a pixel value as the plane should show it: the palette entry
// the unit's set colour names, its alpha from the contrast.
u32 Expected(const spuunmux::Unit& u, u32 pixelValue) {
    const u8* e = kPalette + 3 * u.PaletteIndex(pixelValue);
    const u32 k = u.Contrast(pixelValue);
    const u32 alpha = k == 0 ? 0 : std::min<u32>((k + 1) * 16, 255);
    return alpha << 24 | SPURenderYCrCbToRGBFull(e[0], e[1], e[2]);
}

// The PTS of the stream's first video picture, from which spuunmux counts its times.
double FirstVideoSeconds(const std::string& path) {
    const std::vector<mpegdemux::Item> video = mpegdemux::List(path).Packets(0xE0);
    EXPECT_FALSE(video.empty());
    return video.empty() ? 0 : static_cast<double>(video.front().pts) / 90000;
}

// The plane shows the unit's picture at its place, every other pixel
// transparent: each of spuunmux's areas in one colour, that of a pixel value
// its alpha allows, and different opaque areas in different pixel values.
testing::AssertionResult ShowsPicture(const Plane& plane, const spuunmux::Unit& u) {
    if (u.xOffset != u.x || u.yOffset != u.y || u.pictureWidth != u.width || u.pictureHeight != u.height)
        return testing::AssertionFailure() << "spuunmux's script and listing disagree on the area";
    std::vector<int> valueOfArea(u.choices.size(), -1);
    for (u32 row = 0; row < plane.height; ++row)
        for (u32 col = 0; col < plane.width; ++col) {
            const u32 got = plane.at(col, row);
            const bool inside = col >= u.x && col < u.x + u.width && row >= u.y && row < u.y + u.height;
            if (!inside) {
                if (got >> 24 != 0)
                    return testing::AssertionFailure()
                           << "pixel (" << col << "," << row << ") outside the unit's "
                           << "area is not transparent: " << Hex(got);
                continue;
            }
            const u8 area = u.areas[(row - u.y) * u.width + (col - u.x)];
            int& value = valueOfArea[area];
            if (value < 0) {
                for (u32 p = 0; p < 4 && value < 0; ++p)
                    if (u.choices[area] >> p & 1 &&
                        (u.Contrast(p) == 0 ? got >> 24 == 0 : got == Expected(u, p)))
                        value = static_cast<int>(p);
                if (value < 0)
                    return testing::AssertionFailure()
                           << "pixel (" << col << "," << row << ") shows " << Hex(got)
                           << ", no colour of the pixel values " << static_cast<u32>(u.choices[area]);
                for (size_t other = 0; other < valueOfArea.size(); ++other)
                    if (other != area && valueOfArea[other] == value &&
                        u.Contrast(static_cast<u32>(value)) != 0)
                        return testing::AssertionFailure()
                               << "two of spuunmux's areas show pixel value " << value;
            }
            const u32 want = Expected(u, static_cast<u32>(value));
            if (u.Contrast(static_cast<u32>(value)) == 0 ? got >> 24 != 0 : got != want)
                return testing::AssertionFailure() << "pixel (" << col << "," << row << ") shows " << Hex(got)
                                                   << ", its area " << Hex(want);
        }
    return testing::AssertionSuccess();
}

// The decoder on the stream: graphics up, a decoder with the test's palette,
// shown, bound to the rig's stream and the stepping clock, started.
class Playback {
public:
    explicit Playback(const std::string& path) {
        EXPECT_EQ(SPUCreate(&decoder, SPU_MODE_0), 0);
        EXPECT_EQ(SPUSetPalette(decoder, kPalette, sizeof kPalette), 0);
        EXPECT_EQ(SPUShow(decoder), 0);
        clock.decoder = decoder;
        EXPECT_EQ(SPUAttachSyncCallback(decoder, &SyncStepper::Callback, &clock), 0);
        EXPECT_EQ(SPUAttachInputStream(decoder, rig.stream), 0);
        EXPECT_EQ(SPUStart(decoder), 0);
        for (const SpuStreamRig::Packet& p : spufixture::SubPicturePackets(path)) rig.Post(p);
    }
    ~Playback() {
        clock.Open();
        EXPECT_EQ(SPUStop(decoder), 0);
        EXPECT_EQ(SPUDetachInputStream(decoder), 0);
        EXPECT_EQ(SPUDelete(decoder), 0);
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Waits for the sequence due at `due`; the clock holds it there.
    testing::AssertionResult ReachSequence(long long due) {
        if (!clock.WaitArrival())
            return testing::AssertionFailure() << "no sequence came due (" << due << " next)";
        if (clock.LastDue() != due)
            return testing::AssertionFailure()
                   << "sequence due at " << clock.LastDue() << ", spuunmux says " << due;
        return testing::AssertionSuccess();
    }
    // Lets the sequence held run and waits for the flip it makes.
    testing::AssertionResult RunSequence() {
        const u32 before = planes.Flips();
        clock.Release();
        if (!WaitUntil([&] { return planes.Flips() > before; }))
            return testing::AssertionFailure() << "the sequence flipped nothing";
        return testing::AssertionSuccess();
    }

    SpuGraphicsRig planes;  // first: the decoder needs the layer
    SpuStreamRig rig;
    SyncStepper clock;
    void* decoder = nullptr;
};

long long Due(const spuunmux::Unit& u, const char* command) {
    const long delay = u.DelayOf(command);
    EXPECT_GE(delay, 0) << "no sequence with " << command;
    return static_cast<long long>(u.pts) + static_cast<long long>(delay) * 1024;
}

const char* StartCommand(const spuunmux::Unit& u) {
    return u.forced ? "force start display" : "start display";
}

struct StreamCase {
    const char* name;
    const char* file;
    u32 units;
    // Every visible colour of its pictures has a contrast of its own, so each
    // of spuunmux's opaque areas names exactly one pixel value: the map of
    // pixel values is then checked whole, not up to values sharing a contrast.
    bool namesEveryValue;
};

// No visible area of the picture could be more than one pixel value.
testing::AssertionResult NamesEveryValue(const spuunmux::Unit& u) {
    for (size_t area = 0; area < u.choices.size(); ++area) {
        u32 visible = 0, values = 0;
        for (u32 p = 0; p < 4; ++p)
            if (u.choices[area] >> p & 1) {
                ++values;
                if (u.Contrast(p) != 0) ++visible;
            }
        if (visible > 0 && values != 1)
            return testing::AssertionFailure() << "spuunmux's area " << area << " could be pixel values "
                                               << static_cast<u32>(u.choices[area]);
    }
    return testing::AssertionSuccess();
}

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class SpumuxStream : public testing::TestWithParam<StreamCase> {};

// Every unit appears at PTS + start delay x 1024 and goes at PTS + stop delay
// x 1024, as spuunmux's listing gives them and its script counts them from the
// first picture; while shown, the plane holds spuunmux's picture.
TEST_P(SpumuxStream, EveryUnitAsSpuunmuxSeesIt) {
    const std::string path = Fixture(GetParam().file);
    const std::vector<spuunmux::Unit> units = spuunmux::Read(path, media::Scratch().path());
    ASSERT_EQ(units.size(), GetParam().units);
    const double firstPicture = FirstVideoSeconds(path);

    OsLeakCheck leaks;
    auto play = std::make_unique<Playback>(path);
    for (const spuunmux::Unit& u : units) {
        SCOPED_TRACE("unit at PTS " + std::to_string(u.pts));
        if (GetParam().namesEveryValue) {
            EXPECT_TRUE(NamesEveryValue(u));
        }
        const long long start = Due(u, StartCommand(u)), stop = Due(u, "end display");
        // spuunmux writes hundredths and drops the rest.
        EXPECT_NEAR(static_cast<double>(start) / 90000 - firstPicture, u.start, 0.011);
        EXPECT_NEAR(static_cast<double>(stop) / 90000 - firstPicture, u.end, 0.011);

        ASSERT_TRUE(play->ReachSequence(start));
        EXPECT_TRUE(Transparent(Shown())) << "drawn before its time";
        ASSERT_TRUE(play->RunSequence());
        EXPECT_TRUE(ShowsPicture(Shown(), u));

        ASSERT_TRUE(play->ReachSequence(stop));
        EXPECT_TRUE(ShowsPicture(Shown(), u)) << "gone before its time";
        ASSERT_TRUE(play->RunSequence());
        EXPECT_TRUE(Transparent(Shown()));
    }
    play.reset();
    leaks.expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SpumuxStream,
                         testing::Values(StreamCase{"Images", "spu_images.mpg", 4, true},
                                         StreamCase{"Text", "spu_text.mpg", 2, false}),
                         [](const testing::TestParamInfo<StreamCase>& i) { return i.param.name; });

// The forced unit of spu_images.mpg stays through SPUHide; forbidding forced
// units redraws nothing; the next SPUHide takes it off. A palette loaded
// while a start is due and the start's draw end in one flip.
TEST(SpumuxForced, StaysThroughHideUntilForcedIsOff) {
    const std::string path = Fixture("spu_images.mpg");
    const std::vector<spuunmux::Unit> units = spuunmux::Read(path, media::Scratch().path());
    ASSERT_EQ(units.size(), 4u);
    ASSERT_TRUE(units[2].forced);
    ASSERT_FALSE(units[1].forced);

    Playback play(path);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(play.ReachSequence(Due(units[i], StartCommand(units[i]))));
        ASSERT_TRUE(play.RunSequence());
        ASSERT_TRUE(play.ReachSequence(Due(units[i], "end display")));
        ASSERT_TRUE(play.RunSequence());
    }
    // The flips once whatever the last call armed has had its tick.
    const auto settled = [&] {
        (void)WaitUntil([] { return false; }, 50);
        return play.planes.Flips();
    };
    const spuunmux::Unit& forced = units[2];
    ASSERT_TRUE(play.ReachSequence(Due(forced, "force start display")));
    // The palette's erase and the unit's draw come within one tick.
    const u32 flips = play.planes.Flips();
    ASSERT_EQ(SPUSetPalette(play.decoder, kPalette, sizeof kPalette), 0);
    ASSERT_TRUE(play.RunSequence());
    EXPECT_EQ(settled(), flips + 1) << "one flip for the erase and the draw";
    EXPECT_TRUE(ShowsPicture(Shown(), forced));

    u32 status = 0;
    const u32 before = settled();
    ASSERT_EQ(SPUHide(play.decoder), 0);
    EXPECT_EQ(settled(), before) << "SPUHide took the forced unit off";
    EXPECT_TRUE(ShowsPicture(Shown(), forced));
    ASSERT_EQ(SPUGetStatus(play.decoder, &status), 0);
    EXPECT_EQ(status & (SPU_STATUS_SHOWN | SPU_STATUS_DISPLAY_NOT_IDLE), SPU_STATUS_DISPLAY_NOT_IDLE);

    ASSERT_EQ(SPUDisableForced(play.decoder), 0);
    EXPECT_EQ(settled(), before) << "forbidding forced units redrew";
    EXPECT_TRUE(ShowsPicture(Shown(), forced));
    ASSERT_EQ(SPUGetStatus(play.decoder, &status), 0);
    EXPECT_TRUE(status & SPU_STATUS_FORCED_OFF);

    ASSERT_EQ(SPUHide(play.decoder), 0);
    EXPECT_TRUE(WaitUntil([&] { return play.planes.Flips() > before; }));
    EXPECT_TRUE(Transparent(Shown()));
}

}  // namespace
