// While a playlist plays, a host reads the media time again and again; until
// a play's first picture is presented the position is not yet in its clip.
// That state is logged once per play, not once per read.
#include "bdav_nav_rig.h"
#include "recorders/log_capture.h"

namespace {

class BdavPositionLog : public bdavnav::BdavNavRig {
protected:
    LogCapture log_;
};

TEST_F(BdavPositionLog, APositionNotYetInItsClipIsLoggedOncePerPlayWhileTheHostReadsTheTime) {
    const struct {
        unsigned directory;
        const char* playlist;
    } cases[] = {{0, "00002.vpls"}, {0, "00003.rpls"}, {0, "00001.rpls"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playlist);
        log_.clear();
        bdavplays::Clear();
        const int ended = listener_.completed.load();
        ASSERT_EQ(StartPlaylist(c.directory, c.playlist), 0);
        size_t reads = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                (void)MediaTime();
                ++reads;
                return listener_.completed.load() > ended;
            },
            20000))
            << "the listener never heard the end of playback";
        const size_t plays = bdavplays::All().size();
        ASSERT_GT(reads, 4 * plays) << "the host read the time too seldom to show a flood";
        EXPECT_LE(log_.count("PTS outside of this clip"), plays);
    }
}

}  // namespace
