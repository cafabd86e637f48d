// The host's query threads and the audio polling task call the interface
// while the host's command thread starts, replaces and stops playlists of
// both directories (one loaded, one not): every answer stays in its range,
// nothing is read after it was freed, and nothing is left at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "bdav_app_fixture.h"
#include "os/os.h"
#include "runtime/attached_thread.h"

namespace {

using namespace bdavapptest;

constexpr int kRounds = 60;
// Readers are preferred by the model's guard: a reader that never pauses
// would keep the messenger's loads out, which no host thread does.
void Pause() { (void)OS_TaskDelayMsec(1); }
// The polling task's own period.
constexpr u32 kPollMsec = 333;

class AppThreads : public AppTest {};

TEST_F(AppThreads, QueriesAndThePollingTaskWhilePlaylistsStartAndStop) {
    ASSERT_EQ(BDAVAppLoadDirectory(0), 0);
    ASSERT_EQ(BDAVAppEnableProtected(1, 1), 0);
    std::atomic<bool> done{false};
    std::atomic<int> badAnswers{0};
    const u32 playlists = PlaylistsIn(0);

    std::vector<std::unique_ptr<AttachedThread>> readers;
    readers.push_back(std::make_unique<AttachedThread>("status", [&] {  // the host's status queries
        while (!done) {
            const u32 state = BDAVAppGetPlayState();
            if (state != 1 && state != 2 && state != 3 && state != 6 && state != 7 && state != 8 && state != 9)
                ++badAnswers;
            if (BDAVAppGetCurrentPlaylist() == 0 || BDAVAppGetCurrentPlaylist() > playlists) ++badAnswers;
            if (BDAVAppGetCurrentChapter() > BDAVAppGetNumberOfChapters() + 1) ++badAnswers;
            for (unsigned char mode = 0; mode < 7; ++mode)
                if (BDAVAppGetPlayTime(mode) > 10) ++badAnswers;
            (void)BDAVAppGetPlayRate();
            (void)BDAVAppGetCurrentAudio();
            (void)BDAVAppGetCurrentSubtitle();
            (void)BDAVAppGetNumberOfSubtitle();
            tagZEBU_AUDIO_ATTR attr{};
            (void)BDAVAppGetPrimaryAudioAttributes(0, &attr);
            Pause();
        }
    }));
    readers.push_back(std::make_unique<AttachedThread>("menus", [&] {  // the host's menus
        while (!done) {
            char* name = nullptr;
            u32 marks = 0, seconds = 0;
            if (BDAVAppGetPlaylistName(0, 1, &name) != 0 || name == nullptr) ++badAnswers;
            if (BDAVAppGetNumberOfMarks(0, 0, &marks) != 0 || marks != 2) ++badAnswers;
            if (BDAVAppGetMarkTime(0, 0, 1, &seconds) != 0 || seconds != 2) ++badAnswers;
            if (BDAVAppGetDirectoryName(1, &name) != 0) ++badAnswers;
            Pause();
        }
    }));
    readers.push_back(std::make_unique<AttachedThread>("polling", [&] {  // the audio polling task
        while (!done) {
            (void)BDAVAppSetPrimaryAudioAttributes(2);
            (void)OS_TaskDelayMsec(kPollMsec);
        }
    }));

    const u32 selects[] = {0x00000001, 0x00000002, 0x00010001, 0x00000004, 0x00000007};
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(Command(kSelectPlaylist, selects[round % 5]), 0) << round;
        if (round % 3 == 2) {
            EXPECT_EQ(Command(ZEBU_COMMAND_STOP), 0) << round;
        }
        if (round % 7 == 6) {
            EXPECT_EQ(Command(ZEBU_COMMAND_PLAY), 0) << round;
        }
    }
    EXPECT_EQ(Command(ZEBU_COMMAND_STOP), 0);
    done = true;
    readers.clear();
    Drain();
    EXPECT_EQ(badAnswers.load(), 0);
}

}  // namespace
