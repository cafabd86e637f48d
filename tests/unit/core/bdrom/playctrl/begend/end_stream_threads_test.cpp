// End of stream through the real engine task: the last item's end is
// re-posted once and then completes the playlist, and the end of a stopped
// playlist that arrives before the stop's abort-complete message is dropped
// for good, not re-posted behind that message.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "unit/core/bdrom/playctrl/engine/engine_doubles_impl.h"
#include "unit/core/bdrom/playctrl/engine/engine_rig.h"
#include "runtime/wait_until.h"

namespace {

constexpr u32 kPlaylist = 1;

std::vector<u32> Completions() {
    std::vector<u32> reasons;
    for (const auto& c : engine_doubles::Completions()) reasons.push_back(c.reason);
    return reasons;
}

class EndStreamThreads : public EngineRig {
protected:
    void SetUp() override {
        EngineRig::SetUp();
        ASSERT_EQ(MPLSCreate(), 0);
        // The generated disc's feature: three items, none a still.
        std::ifstream in(std::string(METANAV_FIXTURES_DIR) + "/bdmv/bdrom_play/BDMV/PLAYLIST/00001.mpls",
                         std::ios::binary);
        const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty()) << "the bdrom_play fixture disc is missing";
        ASSERT_EQ(MPLSLoadFromBytes(kPlaylist, bytes, {}), 0);
        handle_->engineState = PBC_STATE_PLAYING;
        ASSERT_EQ(PlayCtrlSetPSR(6, kPlaylist), 0);
        Create();
        for (u16 i = 0; i < 3; ++i) {
            tagPBC_STREAM_CONTEXT& c = handle_->streamContexts[0][i];
            c.playlist = kPlaylist;
            c.playItem = i;
            c.connection = 1;
            c.playRateParams.rate = 1000;
            c.shuffleIndex = 255;
        }
    }
    void TearDown() override {
        if (created_) {
            EXPECT_EQ(PbcEngineDelete(handle_), 0);
        }
        created_ = false;
        EXPECT_EQ(MPLSDelete(), 0);
        EngineRig::TearDown();
    }

    void PostEnd(u16 item) {
        ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_END_STREAM, handle_,
                                       reinterpret_cast<uintptr_t>(&handle_->streamContexts[0][item]), 0, 0, 0),
                  0);
    }
    // Returns once the engine task has run every message posted before.
    void Drain() { (void)PbcEngineProcessCmd(handle_, PBC_CMD_NONE, 0, 0, 0, true); }

};

TEST_F(EndStreamThreads, LastItemCompletesOnTheSecondDelivery) {
    PostEnd(0);
    PostEnd(1);
    Drain();
    EXPECT_TRUE(Completions().empty());
    PostEnd(2);
    ASSERT_TRUE(WaitUntil([] { return !Completions().empty(); }));
    Drain();
    EXPECT_EQ(Completions(), std::vector<u32>{0});
    // The engine is free again: abortSafe was given back.
    EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_WAIT_FOR_SOUND, 255, 0, 0, true), 0);
}

TEST_F(EndStreamThreads, StaleEndBeforeTheAbortCompleteIsDropped) {
    handle_->abortPending = 1;
    PostEnd(2);
    ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_ABORT_COMPLETE, handle_, 0, 0, 0, 0), 0);
    ASSERT_TRUE(WaitUntil([this] { return handle_->abortPending.load() == 0; }));
    Drain();
    (void)OS_TaskDelayMsec(100);  // past the pause of a re-post
    Drain();
    EXPECT_TRUE(Completions().empty());
}

}  // namespace
