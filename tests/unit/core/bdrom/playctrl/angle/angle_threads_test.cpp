// Angle changes while the angle disc plays through the real reader, the
// consumers and the paced stand-in decoders. Seamless (playlist 1): the
// reader drops what it read past the resume point, reads the presented
// angle's clip again up to the next angle change point, and the item goes
// on from that point in the new angle's clip. Not seamless (playlist 2):
// playback is re-entered through a jump to the time presented.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "oracles/ffprobe_key_frames.h"
#include "unit/core/bdrom/playctrl/playlist/engine_calls_log.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"

namespace pbcplay {
namespace {

constexpr u32 kSeamless = 1;
constexpr u32 kNonSeamless = 2;
constexpr u64 kAlignedUnit = 6144;

std::string PlaysText() {
    std::string out;
    for (const DrPlayCall& c : DrPlayCalls())
        out += "DRPlay stream " + std::to_string(c.stream) + " clip " + c.clip + " connection " +
               std::to_string(c.connection) + " in " + std::to_string(c.inTime) + "\n";
    return out;
}

// What the reader read of the clips' stream files, recorded (and paced at
// about the rate the clips play, so that the reader keeps close to the
// presentation) by the file layer's read check.
struct ClipRead {
    std::string clip;
    u64 offset;
    u32 size;
};

std::mutex g_readsMutex;
std::vector<ClipRead> g_reads;

int RecordClipRead(const char* hostPath, u64 offset, u32 size) {
    const std::string path = hostPath ? hostPath : "";
    const size_t at = path.find("/BDMV/STREAM/");
    if (at == std::string::npos || !path.ends_with(".m2ts")) return 0;
    {
        std::lock_guard hold(g_readsMutex);
        g_reads.push_back({path.substr(at + 13, 5), offset, size});
    }
    (void)OS_TaskDelayMsec(size / 64);
    return 0;
}

std::vector<ClipRead> ClipReads() {
    std::lock_guard hold(g_readsMutex);
    return g_reads;
}

class AngleDisc : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("angle"); }
    void SetUp() override {
        PlaylistTest::SetUp();
        {
            std::lock_guard hold(g_readsMutex);
            g_reads.clear();
        }
        // The drive's own check fails reads of bad sectors; no test here has any.
        OS_SetReadFaultCheck(RecordClipRead);
    }
    void TearDown() override {
        OS_SetReadFaultCheck(nullptr);
        PlaylistTest::TearDown();
    }

    std::string StreamFile(const std::string& clip) const {
        return Tree() + "/BDMV/STREAM/" + clip + ".m2ts";
    }
    // The byte position of the clip's key frame whose entry point has this time.
    u64 KeyFramePosition(const std::string& clip, u32 entryTime) const {
        const auto packets = ffprobe::VideoPackets(StreamFile(clip));
        EXPECT_TRUE(packets.has_value()) << "ffprobe (package ffmpeg) must read " << clip;
        if (!packets) return 0;
        for (const ffprobe::Packet& p : *packets)
            if (p.key && ffprobe::EntryTime45(p.pts) == entryTime) return p.pos;
        ADD_FAILURE() << "no key frame of " << clip << " at entry time " << entryTime;
        return 0;
    }
    // Plays the playlist until its item presents.
    void PlayIntoTheItem(u32 playlist) {
        ClearDrPlayCalls();
        ASSERT_EQ(PlayCtrlPlayPLPlayItem(playlist, 0), 0);
        tagPLAYITEM_db* item = nullptr;
        ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
        const u32 in = item->IN_time;
        ASSERT_TRUE(WaitUntil([&] { return !ItemsBegun().empty() && Psr(8) > in; }, 60000)) << Story();
    }
    static std::string ReadsText(size_t from = 0) {
        std::string out;
        const auto reads = ClipReads();
        for (size_t i = from; i < reads.size(); ++i)
            out += reads[i].clip + " " + std::to_string(reads[i].offset) + "+" +
                   std::to_string(reads[i].size) + "\n";
        return out;
    }
};

TEST_F(AngleDisc, SeamlessChangeReadsTheOldAngleToTheChangePointThenTheNewOne) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTheItem(kSeamless));
    const size_t playsBefore = DrPlayCalls().size();
    const size_t readsBefore = ClipReads().size();
    const u32 presented = Psr(8);

    ASSERT_EQ(PlayCtrlAngleChange(2), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_ANGLE_CHANGE)) << Story();
    EXPECT_EQ(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_ANGLE_CHANGE).back().value, 2u);
    EXPECT_EQ(Psr(3), 2u);

    const std::vector<DrPlayCall> plays = DrPlayCalls();
    ASSERT_EQ(plays.size(), playsBefore + 1) << PlaysText() << ReadsText() << "presented " << presented;
    const DrPlayCall& restart = plays.back();
    EXPECT_EQ(restart.stream, 0u);
    EXPECT_EQ(restart.clip, "00012");
    EXPECT_EQ(restart.connection, 7u) << "entered as a seamless angle change";
    EXPECT_EQ(restart.playItem, 0u);
    EXPECT_GT(restart.inTime, presented) << "the change point lies ahead of the picture presented";

    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto reads = ClipReads();
            return std::any_of(reads.begin() + readsBefore, reads.end(),
                               [](const ClipRead& r) { return r.clip == "00012"; });
        },
        60000))
        << ReadsText(readsBefore) << Story();
    // Reading of the old angle ends with the aligned unit that holds the
    // change point, and was taken up again behind what it had read before
    // (the data read past the resume point was dropped); the new angle is
    // read from the aligned unit of its own change point on.
    const u64 oldPoint = KeyFramePosition("00011", restart.inTime);
    const u64 newPoint = KeyFramePosition("00012", restart.inTime);
    const std::vector<ClipRead> reads = ClipReads();
    u64 readBefore = 0;
    for (size_t i = 0; i < readsBefore; ++i)
        readBefore = std::max(readBefore, reads[i].offset + reads[i].size);
    std::vector<ClipRead> oldAngle, newAngle;
    for (size_t i = readsBefore; i < reads.size(); ++i) {
        if (reads[i].clip == "00012") {
            newAngle.push_back(reads[i]);
        } else if (reads[i].clip == "00011") {
            EXPECT_TRUE(newAngle.empty()) << "angle 1 read after angle 2 began\n" << ReadsText(readsBefore);
            oldAngle.push_back(reads[i]);
        }
    }
    ASSERT_FALSE(oldAngle.empty()) << ReadsText();
    EXPECT_LT(oldAngle.front().offset, readBefore) << "read again\n" << ReadsText();
    const ClipRead& last = oldAngle.back();
    EXPECT_LE(last.offset, oldPoint) << ReadsText();
    EXPECT_GT(last.offset + last.size, oldPoint) << ReadsText();
    EXPECT_LE(last.offset + last.size, oldPoint + kAlignedUnit) << "not beyond the change point\n"
                                                                << ReadsText();
    ASSERT_FALSE(newAngle.empty());
    EXPECT_LE(newAngle.front().offset, newPoint) << ReadsText();
    EXPECT_LT(newPoint - newAngle.front().offset, kAlignedUnit) << ReadsText();

    // The presentation goes on past the change point.
    ASSERT_TRUE(WaitUntil([&] { return Psr(8) > restart.inTime; }, 60000)) << Story();
    EXPECT_EQ(DrPlayCalls().size(), playsBefore + 1) << PlaysText();
}

// The jump goes to the playlist time of the picture presented, in the new
// angle's clip, and playback goes on from there.
TEST_F(AngleDisc, NonSeamlessChangeJumpsToThePresentedTimeInTheNewAngle) {
    ASSERT_NO_FATAL_FAILURE(PlayIntoTheItem(kNonSeamless));
    tagPLAYITEM_db* item = nullptr;
    ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
    ASSERT_EQ(item->is_seamless_angle_change, 0u);
    const size_t playsBefore = DrPlayCalls().size();
    const u32 presented = Psr(8);

    ASSERT_EQ(PlayCtrlAngleChange(3), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_ANGLE_CHANGE)) << Story();
    EXPECT_EQ(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_ANGLE_CHANGE).back().value, 3u);
    const std::vector<DrPlayCall> plays = DrPlayCalls();
    ASSERT_EQ(plays.size(), playsBefore + 1) << PlaysText();
    const DrPlayCall& jump = plays.back();
    EXPECT_EQ(jump.stream, 0u);
    EXPECT_EQ(jump.clip, "00013");
    EXPECT_EQ(jump.connection, 0u) << "entered as the target of a jump";
    EXPECT_GE(jump.inTime + 45000, presented) << "about the time presented";
    EXPECT_LE(jump.inTime, presented + 45000);

    // The item begins again at the jump's target and plays on from there:
    // the pause the change made does not outlast it.
    ASSERT_TRUE(WaitUntil([&] { return ItemsBegun().size() == 2 && Psr(8) > jump.inTime + 22500; }, 60000))
        << Story();
}

}  // namespace
}  // namespace pbcplay
