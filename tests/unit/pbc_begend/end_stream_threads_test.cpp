// End of stream through the real engine task: the last item's end is
// re-posted once and then completes the playlist, and the end of a stopped
// playlist that arrives before the stop's abort-complete message is dropped
// for good, not re-posted behind that message.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/pbc_engine.h"
#include "core/bdrom/playctrl/pbc_plcontrol.h"
#include "core/bdrom/playctrl/pbc_registers.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "support/log_capture.h"
#include "support/wait_until.h"

namespace {

std::mutex gLock;
std::vector<u32> gCompletions;  // reasons

std::vector<u32> Completions() {
    std::lock_guard hold(gLock);
    return gCompletions;
}

}  // namespace

// Stand-ins for the neighbours the end of stream calls, and for the
// presentation engine's registration (the engine here has none).
int PbcPLCtrlPlaylistComplete(tagPBC_HANDLE*, u32 reason, u16, u32) {
    std::lock_guard hold(gLock);
    gCompletions.push_back(reason);
    return 0;
}
u16 PbcPLCtrlGetNextPlayitem(tagPBC_HANDLE*, u16 playItem, u32) {
    return playItem + 1 < 3 ? static_cast<u16>(playItem + 1) : kPbcNoPlayItem;
}
void PbcPLCtrlSetLastNotifiedRate(u32) {}
extern "C" u32 PERegisterForEvents(void*, PE_EVENT_CALLBACK, u64, void*) { return PE_SUCCESS; }
extern "C" u32 PEDetachEvent(void*, PE_EVENT_CALLBACK) { return PE_SUCCESS; }

namespace {

constexpr u32 kPlaylist = 1;

class EndStreamThreads : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard hold(gLock);
            gCompletions.clear();
        }
        ASSERT_EQ(MPLSCreate(), 0);
        // The generated disc's feature: three items, none a still.
        std::ifstream in(std::string(METANAV_FIXTURES_DIR) + "/bdmv/bdrom_play/BDMV/PLAYLIST/00001.mpls",
                         std::ios::binary);
        const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty()) << "the bdrom_play fixture disc is missing";
        ASSERT_EQ(MPLSLoadFromBytes(kPlaylist, bytes, {}), 0);
        ASSERT_EQ(DRCreate(&dr_), 0);
        handle_ = new (OS_MemAlloc(sizeof(tagPBC_HANDLE))) tagPBC_HANDLE{};
        handle_->drHandle = dr_;
        handle_->peHandle = &pe_;
        handle_->registerLock = OS_SemBCreate(0, 1);
        handle_->abortSafe = OS_SemBCreate(0, 1);
        handle_->currentPlayItem = kPbcNoPlayItem;
        handle_->buttonSoundHandle = -1;
        handle_->playRate = 1000;
        handle_->engineState = PBC_STATE_PLAYING;
        PbcSetHandle(handle_);
        PbcRegInitialize();
        ASSERT_EQ(PlayCtrlSetPSR(6, kPlaylist), 0);
        ASSERT_EQ(PbcEngineCreate(handle_), 0);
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
        EXPECT_EQ(PbcEngineDelete(handle_), 0);
        PbcSetHandle(nullptr);
        (void)OS_SemDelete(handle_->abortSafe);
        (void)OS_SemDelete(handle_->registerLock);
        handle_->~tagPBC_HANDLE();
        OS_MemFree(handle_);
        EXPECT_EQ(DRDelete(dr_), 0);
        EXPECT_EQ(MPLSDelete(), 0);
    }

    void PostEnd(u16 item) {
        ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_END_STREAM, handle_,
                                       reinterpret_cast<uintptr_t>(&handle_->streamContexts[0][item]), 0, 0, 0),
                  0);
    }
    // Returns once the engine task has run every message posted before.
    void Drain() { (void)PbcEngineProcessCmd(handle_, PBC_CMD_NONE, 0, 0, 0, true); }

    LogCapture log_;
    void* dr_ = nullptr;
    int pe_ = 0;  // only its address is used
    tagPBC_HANDLE* handle_ = nullptr;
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
