// The file source and HTTP cache the navigator sets up for each item of a
// navigation that mixes ranged servers, servers without ranges and local
// files: every item gets the set its own location and byte-seek flag call
// for, and a local item finds no cache of an earlier HTTP item (whose bytes it
// would read, and whose graphics memory its decoder needs).
#include <gtest/gtest.h>

#include <vector>

#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "recorders/log_capture.h"
#include "rigs/pe_config_env.h"
#include "stream_video_probe.h"

namespace {

using Probe = StreamVideoAppProbe;

struct Item {
    const char* what;
    bool http;
    bool byteSeek;
    MediaNavSourceSet set;
};

class StreamVideoSource : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env_.Up()); }
    void TearDown() override {
        env_.Down();
        env_.ExpectNothingLeft();
    }
    // Whether the output's one block of graphics memory is free for the
    // decoder (it is taken back at once).
    bool GraphicsMemoryFree() {
        u32 size = 1048576;
        if (!PEiConfigureAllocateGraphicsMemory(env_.pe(), &size, 1)) return false;
        (void)PEiConfigureReleaseGraphicsMemory(env_.pe());
        return true;
    }
    PeConfigEnv env_;
    LogCapture log_;
};

TEST_F(StreamVideoSource, EachItemOfAMixedNavigationGetsItsOwnSetAndOnlyHttpItemsACache) {
    const std::vector<Item> items = {
        {"ranged server", true, true, MediaNavSourceSet::Direct},
        {"server without ranges", true, false, MediaNavSourceSet::Download},
        {"local file", false, false, MediaNavSourceSet::Direct},
        {"server without ranges again", true, false, MediaNavSourceSet::Download},
        {"ranged server after the download", true, true, MediaNavSourceSet::Direct},
        {"local file after a ranged server", false, true, MediaNavSourceSet::Direct},
    };
    int loader = 0;
    {
        StreamVideoApp app(&loader, nullptr, env_.pe(), nullptr, nullptr);
        for (const Item& item : items) {
            SCOPED_TRACE(item.what);
            // A trick play of the previous item may have left a cache reset asked for.
            mediaNavSetHttpInitCache(true);
            Probe::SetHttp(app, item.http);
            ASSERT_TRUE(Probe::InstallFileSource(app, item.byteSeek));
            EXPECT_EQ(Probe::Installed(app), item.set);
            EXPECT_EQ(mediaNavLoaderHandle, &loader);
            EXPECT_FALSE(mediaNavGetHttpInitCache());
            EXPECT_EQ(mediaNavCacheView().cache != nullptr, item.http);
            EXPECT_EQ(GraphicsMemoryFree(), !item.http);
        }
        Probe::RemoveFileSource(app);
    }
    EXPECT_EQ(mediaNavCacheView().cache, nullptr);
    mediaNavLoaderHandle = nullptr;
}

}  // namespace
