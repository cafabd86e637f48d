// The repackaged-media prefetcher on the real clock: the time-stamp
// hand-shake of format 9 with callers on other tasks, and stops under load
// that give every payload back and leave no task.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "decoder/repackage_control_script.h"
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_repackaged_pes.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/media_play_rig.h"
#include "runtime/attached_thread.h"

namespace {

using mediarig::MediaPlayRig;

constexpr u64 kMedia = 4 * 1024 * 1024;
// Reads the file to its end, then keeps asking: the command runs until a stop.
const std::string kEndless = "media 8\nstream 2 224\ntimestamp-add 1000\nrequest + 65536\noutput fed\nrepeat";

bool Fed() {
    for (const std::string& line : standin::RepackageScriptJournal())
        if (line.rfind("feed", 0) == 0) return true;
    return false;
}

class RepackagedThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { standin::RepackageScriptJournalClear(); }
    void TearDown() override {
        EXPECT_EQ(standin::RepackageScriptLiveEngines(), 0);
        leaks_.expectNothingLeft();
    }
    OsLeakCheck leaks_;
    LogCapture log_;
    mediarig::MediaDir dir_;
};

// While the data loop runs, a caller's time stamp goes to the repackager's
// conversion on the prefetch task; callers that race the end of the command
// are answered all the same.
TEST_F(RepackagedThreadsTest, FormatNineTimeStampsAreConvertedOnThePrefetchTask) {
    const std::string path = dir_.ScriptFile("clip.mpg", kEndless, kMedia);
    MediaPlayRig rig;
    ASSERT_EQ(rig.Play(MediaPlayRig::Params(path, 9)), 0);
    ASSERT_TRUE(WaitUntil(Fed));

    for (u32 i = 1; i <= 200; ++i) {
        const u32 t = i * 90;
        ASSERT_EQ(DRGetTimestamp(rig.dr(), t, 1), t + 1000) << i;
    }
    const std::vector<std::string> journal = standin::RepackageScriptJournal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "convert 18000"), journal.end());
    // Without a direction the answer is extrapolated from the last conversion.
    EXPECT_EQ(DRGetTimestamp(rig.dr(), 18090, 0), 19090u);

    std::atomic<bool> quit{false};
    std::atomic<u32> answered{0};
    {
        std::vector<std::unique_ptr<AttachedThread>> callers;
        for (u32 n = 0; n < 3; ++n)
            callers.push_back(std::make_unique<AttachedThread>("ts caller", [&, n] {
                for (u32 t = 20000 + n; !quit; t += 90) {
                    (void)DRGetTimestamp(rig.dr(), t, 1);
                    ++answered;
                    (void)OS_TaskDelayMsec(1);
                }
            }));
        ASSERT_TRUE(WaitUntil([&] { return answered.load() > 100; }));
        ASSERT_EQ(DRStop(rig.dr()), 0);
        const u32 atStop = answered.load();
        EXPECT_TRUE(WaitUntil([&] { return answered.load() > atStop + 100; })) << "a caller waits for ever";
        quit = true;
    }
    EXPECT_TRUE(rig.Idle());
}

TEST_F(RepackagedThreadsTest, OtherFormatsAnswerTheirTimeStampUnchanged) {
    const std::string path = dir_.ScriptFile("clip.mkv", kEndless, kMedia);
    MediaPlayRig rig;
    ASSERT_EQ(rig.Play(MediaPlayRig::Params(path, 5)), 0);
    ASSERT_TRUE(WaitUntil(Fed));
    for (u32 t : {0u, 90u, 5u, 0xFFFFFFFFu}) EXPECT_EQ(DRGetTimestamp(rig.dr(), t, 1), t);
    for (const std::string& line : standin::RepackageScriptJournal()) EXPECT_NE(line.rfind("convert", 0), 0u);
}

// A stop while the prefetcher waits for a pool buffer, for the consumer or
// inside the repackager's calls ends the command; once the consumer has
// taken what was queued, the pool is whole again and the repackager closed.
TEST_F(RepackagedThreadsTest, StopsUnderLoadGiveEveryPayloadBack) {
    const std::string path = dir_.ScriptFile("clip.avi", kEndless, kMedia);
    enum class How { Stop, StopStream, Detach };
    struct Row {
        const char* name;
        How how;
        bool stalled;  // the consumer takes nothing: the pool and the stream fill up
    };
    const Row rows[] = {
        {"DRStop with the consumer stalled", How::Stop, true},
        {"DRStop while data flows", How::Stop, false},
        {"DRStopStream with the consumer stalled", How::StopStream, true},
        {"DRDetachStream while data flows", How::Detach, false},
        {"DRDetachStream with the consumer stalled", How::Detach, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        standin::RepackageScriptJournalClear();
        {
            MediaPlayRig rig(4, 8);
            rig.collector().stall(row.stalled);
            ASSERT_EQ(rig.Play(MediaPlayRig::Params(path, 1, 16384)), 0);
            ASSERT_TRUE(WaitUntil(Fed));
            if (row.stalled) {
                ASSERT_TRUE(WaitUntil([&] { return log_.contains("SYSTEM OUT OF PAYLOADS!!"); }));
            } else {
                ASSERT_TRUE(WaitUntil([&] { return rig.messages().size() > 20; }));
            }
            switch (row.how) {
                case How::Stop:
                    ASSERT_EQ(DRStop(rig.dr()), 0);
                    break;
                case How::StopStream:
                    ASSERT_EQ(DRStopStream(rig.dr(), DR_STREAM_0), 0);
                    break;
                case How::Detach:
                    ASSERT_EQ(DRDetachStream(rig.dr(), DR_STREAM_0), 0);
                    break;
            }
            EXPECT_EQ(standin::RepackageScriptLiveEngines(), 0);
            const std::vector<std::string> journal = standin::RepackageScriptJournal();
            ASSERT_GE(journal.size(), 2u);
            EXPECT_EQ(journal[journal.size() - 2], "stop");
            EXPECT_EQ(journal.back(), "close");
            rig.collector().stall(false);
            ASSERT_TRUE(WaitUntil([&] { return rig.poolBusyPercent() == 0; }));
        }
        log_.clear();
    }
}

}  // namespace
