// Thumbnail requests from the host's thread, the engine's answers from its
// callback thread, and playlists started and stopped from the host's command
// thread, all at once: every request is still answered exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "bdav_manager_fixture.h"
#include "core/bdav/playback/bdav_thumbnail.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "runtime/attached_thread.h"
#include "unit/core/bdav/database/bdav_tree_expect.h"

namespace {

// Indexes run from 0 to 59. Those divisible by 3 become captures, which gives 20 captures among 40
// stored pictures.
constexpr int kRequests = 60;
constexpr int kRounds = 30;
constexpr u16 kWidth = 160, kHeight = 90;

class BdavThumbnailThreads : public bdavmgrtest::ManagerTest {
protected:
    bdavtree::TreeInDrive disc_{"rec"};
};

TEST_F(BdavThumbnailThreads, EveryRequestIsAnsweredOnceWhilePlaylistsStartAndStop) {
    ASSERT_TRUE(disc_.inserted());
    tagBDAV_PLS_PLAYLIST* record = nullptr;
    ASSERT_EQ(BDAVPlaylistDBGetPlaylist(Playlist(0, "00001.rpls"), &record), 0);
    // Shared by all the requests and declared outside the threads' block, like the picture, header
    // and description, because the queued commands keep pointing at it after that block ends.
    std::vector<u32> pixels(kWidth * kHeight);
    const tag_ZEBU_THUMBNAIL_INFO description{
        ZEBU_THUMBNAIL_PLAYLIST, pixels.data(), static_cast<u32>(pixels.size() * 4), kWidth, 0, kHeight, 0, {}};
    unsigned char picture[16] = {0xFF, 0xD8};
    tagBDAV_THUMB_HEADER header{sizeof picture, 0, 0, 1};

    // Cleared by the host thread after its last request. It ends the engine's loop and cuts the
    // playlist rounds short.
    std::atomic<bool> requesting{true};
    std::atomic<int> commands{0};
    {
        AttachedThread host("BdavThumbHost", [&] {
            for (int i = 0; i < kRequests; ++i) {
                // Index 0 gives 1 << 32 and index 59 gives 60 << 32. The low half is zero in each,
                // so a context cut to 32 bits would turn into 0 and match no request.
                const uintptr_t context = (static_cast<uintptr_t>(i) + 1) << 32;
                MediaCommand* command =
                    i % 3 == 0 ? new BDAVPlayThumbnailCommand(context, record, 0, nullptr, description,
                                                              ZEBU_THUMBNAIL_PLAYLIST, i)
                               : new BDAVPlayThumbnailCommand(context, picture, &header, description,
                                                              ZEBU_THUMBNAIL_MARK, i);
                (void)Process(command, false);
                OS_TaskDelayMsec(1);
            }
            requesting = false;
        });
        // The engine answers whatever it was handed, in any order, some twice.
        AttachedThread engine("BdavThumbEngine", [&] {
            // Holds the clips answered so far, by address. The recorded calls are read afresh on
            // each pass, so earlier clips keep turning up.
            std::set<const void*> answered;
            while (requesting.load()) {
                std::vector<const void*> handed;
                for (const bdavcalls::Call& c : bdavhost::Named("DecodeImage"))
                    handed.push_back(reinterpret_cast<const void*>(c.args.at(5)));
                for (const bdavcalls::Play& p : bdavcalls::Plays()) handed.push_back(p.context);
                for (const void* clip : handed) {
                    // A clip seen before is skipped unless the set's size is a multiple of 5. With
                    // 10 clips known the old ones are answered again, with 11 they are not.
                    if (!answered.insert(clip).second && answered.size() % 5 != 0) continue;
                    tagPE_CONSUMER_EVENT_THUMBNAIL event{const_cast<void*>(clip), 0};
                    // A set size divisible by 4 reports a failure, so both outcomes mix with the
                    // repeated answers.
                    const u64 value = answered.size() % 4 == 0 ? PE_EVENT_THUMBNAIL_FAILED : PE_EVENT_THUMBNAIL_DONE;
                    (void)manager_->GetEventManager()->NotifyPEEvent(value, &event);
                }
                OS_TaskDelayMsec(1);
            }
        });
        AttachedThread playlists("BdavThumbCommands", [&] {
            // A capture's stop may drop a start or stop queued behind it.
            for (int round = 0; round < kRounds && requesting.load(); ++round) {
                (void)StartPlaylist(0, round % 2 == 0 ? "00001.rpls" : "00002.vpls");
                (void)Host(ZEBU_COMMAND_STOP);
                commands++;
            }
        });
    }
    // A capture still queued would drop a cancel posted now: the shutdown
    // answers what is left.
    manager_->DeleteInterfaces();
    // Guards against a run in which no playlist was started or stopped, which would leave that
    // side of the race untested.
    EXPECT_GT(commands.load(), 0);
    std::map<uintptr_t, int> answers;
    for (const bdavmgrtest::ThumbnailAnswer& a : listener_.Thumbnails()) {
        answers[a.context]++;
        // Index 7 has to arrive with context 8 << 32. A mix-up between two requests would break
        // that pairing.
        EXPECT_EQ(a.context, (static_cast<uintptr_t>(a.index) + 1) << 32) << "kind, index and context together";
    }
    // Sixty different contexts with a count of one each, checked below, rule out both a lost
    // answer and a doubled one.
    EXPECT_EQ(answers.size(), static_cast<size_t>(kRequests));
    for (const auto& [context, count] : answers) EXPECT_EQ(count, 1) << std::hex << context;
}

}  // namespace
