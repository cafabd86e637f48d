// The update with the host's state query on a thread of its own while the
// task downloads and flashes, and an exit that comes in the middle of a
// download; on either clock (the real one under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>

#include "core/metanav/engine/metanav_types.h"
#include "decoder/bdvd_graphics.h"
#include "http_servers.h"
#include "runtime/attached_thread.h"
#include "update_rig.h"

namespace update_test {
namespace {

// Asks for the play state as the host's query thread does, until told to
// stop; it waits through the OS layer, so it runs on either clock.
class StateQueries {
public:
    explicit StateQueries(void* handle)
        : thread_("host-query", [this, handle] {
              while (!stop_.load()) {
                  const u32 state = UpdateAppGetNavState(handle);
                  {
                      std::lock_guard<std::mutex> hold(m_);
                      seen_.insert(state);
                  }
                  (void)OS_TaskDelayMsec(1);
              }
          }) {}
    // The thread ends before its members go.
    ~StateQueries() { stop_.store(true); }
    // Waits until `state` was read, through the OS layer as the queries do: a
    // loaded machine may hold the query thread back past the change.
    bool Saw(u32 state) {
        for (int waited = 0; waited < 30000; waited += 5) {
            {
                std::lock_guard<std::mutex> hold(m_);
                if (seen_.count(state)) return true;
            }
            (void)OS_TaskDelayMsec(5);
        }
        return false;
    }
    std::set<u32> Stop() {
        stop_.store(true);
        std::lock_guard<std::mutex> hold(m_);
        return seen_;
    }

private:
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::set<u32> seen_;
    AttachedThread thread_;
};

class UpdateThreads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(bdvd_dfb_ext_open(256), nullptr); }
    void TearDown() override { bdvd_dfb_ext_close(); }
    UpdateRig rig_;
};

TEST_F(UpdateThreads, TheStateIsReadWhileTheTaskDownloadsAndFlashes) {
    http_test::LighttpdServer::Options slow;
    slow.kbytesPerSecond = 1000;
    http_test::LighttpdServer server(slow);
    ASSERT_TRUE(server.up());
    std::filesystem::copy_file(update_files::Path("update.tar"), server.root() + "/update.tar");
    const std::string url = server.Url("update.tar");
    void* h = rig_.Make(Medium(kUpdateMediumNetwork, ""), url.c_str());
    ASSERT_NE(h, nullptr);
    StateQueries queries(h);
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(0, 0, kUpdateVersion, kUpdateMediumNetwork), 60000));
    EXPECT_TRUE(queries.Saw(4));
    const std::set<u32> seen = queries.Stop();
    EXPECT_TRUE(seen.count(2)) << "neither the download nor the flash was seen";
    EXPECT_EQ(UpdateAppStopNav(h), 0);
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
    EXPECT_EQ(UpdateRig::BootVersion(), kUpdateVersion);
}

TEST_F(UpdateThreads, TheStateIsReadWhileAUsbUpdateFlashes) {
    rig_.Lay("usb", kUsbPath);
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    StateQueries queries(h);
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
    EXPECT_TRUE(queries.Saw(1));
    EXPECT_EQ(UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(0, 0, kUpdateVersion, MEDIUM_USB_A)));
    EXPECT_TRUE(queries.Saw(4));
    (void)queries.Stop();
    EXPECT_EQ(UpdateAppStopNav(h), 0);
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
}

// The host's stop command with parameter 2 in the middle of a download: the
// transfer is aborted, the task ends and the exit returns.
TEST_F(UpdateThreads, AnExitDuringADownloadAbortsItAndReturns) {
    http_test::LighttpdServer::Options slow;
    slow.kbytesPerSecond = 20;
    http_test::LighttpdServer server(slow);
    ASSERT_TRUE(server.up());
    std::filesystem::copy_file(update_files::Path("update.tar"), server.root() + "/update.tar");
    const std::string url = server.Url("update.tar");
    void* h = rig_.Make(Medium(kUpdateMediumNetwork, ""), url.c_str());
    StateQueries queries(h);
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    // The download step has begun (its first progress, sent before the
    // transfer's pause of a second); at 20 KB a second it is far from done
    // when the exit comes. (On the virtual clock a transfer keeps the turn
    // until it ends: the exit comes in the pause, and the first piece takes it.)
    ASSERT_TRUE(rig_.WaitFor("65/3 0 0", 30000));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(UpdateAppCommandHandler(h, ZEBU_COMMAND_STOP, 2), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    EXPECT_EQ(static_cast<UpdateAppHandle*>(h)->state.load(), UPDATE_STATE_IDLE);
    EXPECT_TRUE(rig_.Saw("3 1"));
    EXPECT_FALSE(rig_.Saw(UpdateRig::ResultLine(0, 0, kUpdateVersion, kUpdateMediumNetwork)));
    (void)queries.Stop();
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
    EXPECT_EQ(UpdateRig::BootVersion(), kFactoryVersion);
}

}  // namespace
}  // namespace update_test
