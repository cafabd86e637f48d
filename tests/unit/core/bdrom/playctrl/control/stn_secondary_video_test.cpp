// Secondary video selection over STN tables and sub-paths read from playlist
// bytes: the video capability, the asynchronous picture-in-picture rule (254
// at play-item start, the stream itself when it begins) and the player
// profile.
#include "stn_fixture.h"

using namespace stnfix;
using mplsfix::onSubPath;
using mplsfix::video;

namespace {

// Builds playlists with secondary video entries on synchronous and asynchronous sub-paths and
// checks which entry number the selection returns. Each table row becomes its own parsed table and
// register snapshot, so rows do not influence one another. Stream numbers start at 1; 255 stands
// for no stream and 254 for an asynchronous stream that is due but has not begun.
constexpr u8 kSync = 5, kAsync = 6;
constexpr u8 k480p = 3, k720p = 5, k1080p = 6;
constexpr u8 k23976 = 1, k25 = 3, k50 = 6;

// A secondary video entry on sub-path `path` (stream type 2).
SecVideo onPath(u8 path, u8 format = k480p, u8 rate = k23976) {
    // The sub-path number is also added to the PID, so onPath(1) gets 0x1B01, while two entries on
    // the same path share one PID.
    return SecVideo{.s = onSubPath(video(static_cast<u16>(0x1B00 + path), format, rate), 2, path)};
}
// One in the main clip's multiplex (stream type 1).
SecVideo inMux(u8 format = k480p, u8 rate = k23976) { return SecVideo{.s = video(0x1B20, format, rate)}; }

// In psr29, bit 0 admits 720p and 1080p and bit 1 admits 25 and 50 Hz; 480p at 23.976 needs
// neither.
struct VideoCase {
    const char* name;
    std::vector<SecVideo> entries;
    u32 psr29;
    u32 current, anyKind, asyncAllowed;
    u32 expected;
};

class StnSecondaryVideo : public StnTest {};

// Sub-path 0 is synchronous, sub-path 1 asynchronous.
TEST_F(StnSecondaryVideo, CapabilityAndAsynchronousPictureInPicture) {
    // For example, with psr29 at 1 a 480p 50 Hz entry lacks bit 1 and is passed over, so the
    // 23.976 Hz entry behind it gives 2.
    const std::vector<VideoCase> cases = {
        {"play-item start marks an asynchronous first pick as due",
         {onPath(1), onPath(0)},
         3,
         255,
         1,
         0,
         254},
        {"stream begin takes the asynchronous entry itself", {onPath(0), onPath(1)}, 3, 255, 0, 1, 2},
        {"any kind takes the first capable entry", {onPath(0), onPath(1)}, 3, 255, 1, 0, 1},
        {"a multiplexed entry is synchronous", {inMux(), onPath(1)}, 3, 255, 0, 1, 2},
        {"only synchronous entries give nothing at stream begin", {onPath(0), inMux()}, 3, 255, 0, 1, 255},
        {"a current entry is kept", {onPath(0), onPath(0)}, 3, 2, 1, 0, 2},
        {"a current asynchronous entry at play-item start is due", {onPath(0), onPath(1)}, 3, 2, 1, 0, 254},
        {"a due mark is not a stream number", {onPath(0), onPath(1)}, 3, 254, 0, 1, 2},
        {"HD needs bit 0", {onPath(0, k1080p), onPath(0, k480p)}, 2, 255, 1, 0, 2},
        {"720p needs bit 0 too", {onPath(0, k720p)}, 2, 255, 1, 0, 255},
        {"HD with bit 0", {onPath(0, k1080p), onPath(0, k480p)}, 1, 255, 1, 0, 1},
        {"50 Hz needs bit 1", {onPath(0, k480p, k50), onPath(0)}, 1, 255, 1, 0, 2},
        {"25 Hz needs bit 1", {onPath(0, k480p, k25)}, 1, 1, 1, 0, 255},
        {"25 Hz with bit 1", {onPath(0, k480p, k25)}, 2, 255, 1, 0, 1},
        {"an incapable current entry is replaced", {onPath(0), onPath(0, k1080p)}, 0, 2, 1, 0, 1},
        {"no entries keep the current number", {}, 0, 254, 1, 0, 254},
    };
    // The position in this list is the sub-path id the entries refer to, so swapping the two would
    // turn every onPath(0) asynchronous.
    const std::vector<SubPath> paths = {SubPath{.type = kSync, .items = {mplsfix::SubPlayItem{}}},
                                        SubPath{.type = kAsync, .items = {mplsfix::SubPlayItem{}}}};
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stn stn;
        stn.sv = c.entries;
        const tagSTN_TABLE_db* t = table(stn, paths);
        ASSERT_NE(t, nullptr);
        tagPBC_STN_PSRS psrs = player();
        psrs.videoCapability = c.psr29;
        // No row expects 0xDEAD, so a call that returns 0 without writing its result fails the
        // comparison.
        u32 result = 0xDEAD;
        EXPECT_EQ(PbcStnSelectSecondaryVideoFrom(psrs, c.current, t, &result, c.anyKind, c.asyncAllowed), 0);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(StnSecondaryVideo, RefusesWithoutProfileOrSubPath) {
    Stn stn;
    stn.sv = {onPath(3)};  // no sub-path 3 in the playlist
    const tagSTN_TABLE_db* t = table(stn, {SubPath{.type = kAsync, .items = {mplsfix::SubPlayItem{}}}});
    ASSERT_NE(t, nullptr);
    tagPBC_STN_PSRS psrs = player();
    psrs.videoCapability = 3;
    LogCapture log;
    u32 result = 0xDEAD;
    EXPECT_EQ(PbcStnSelectSecondaryVideoFrom(psrs, 255, t, &result, 1, 0), -1);
    EXPECT_TRUE(log.contains("PbcStnSelectSecondaryVideo: Failed to get subpath"));
    // A refused selection leaves the caller's number as it was.
    EXPECT_EQ(result, 0xDEADu);
    for (u32 profile : {0u, 2u}) {
        psrs.profile = profile << 16;
        EXPECT_EQ(PbcStnSelectSecondaryVideoFrom(psrs, 255, t, &result, 1, 0), -1);
        EXPECT_EQ(result, 0xDEADu);
    }
}

}  // namespace
