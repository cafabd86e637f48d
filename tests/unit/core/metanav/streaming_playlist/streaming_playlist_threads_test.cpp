/*
 * Runs a task that walks a playlist while the test's own thread appends 300 items to it, then
 * checks that they came out once each and in order. The shared structure adds only atomics for
 * signalling and counting, so access to the list rests on the playlist's own locking.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "os/os.h"

namespace {

constexpr int kItems = 300;

struct Shared {
    StreamingPlaylist list;
    std::atomic<bool> filled{false};
    std::atomic<int> outOfOrder{0};
    std::atomic<int> handedOut{0};
};

// The navigator's side: walks the list while the host is still filling it.
u32 Navigator(void* arg) {
    auto* s = static_cast<Shared*>(arg);
    int last = -1;
    while (true) {
        // Read before asking for an item. Read afterwards, the flag could be set together with a
        // last item added just after a failed call, and that item would be missed.
        const bool done = s->filled.load();
        std::string uri;
        StreamingMediaType type{};
        if (s->list.getNextItem(&uri, &type) == 0) {
            const int n = std::stoi(uri.substr(uri.rfind('/') + 1));
            if (n != last + 1) s->outOfOrder.fetch_add(1);
            last = n;
            s->handedOut.fetch_add(1);
        } else if (done) {
            break;
        } else {
            // At the end the next index went back to 0: carry on where we were.
            s->list.jumpToItem(last + 1);
        }
        OS_TaskYield();
    }
    return 0;
}

}  // namespace

TEST(StreamingPlaylistThreads, NavigatorWalksWhileTheHostAddsItems) {
    Shared s;
    const u32 task = OS_TaskSpawnParam("MusicNavTask", 100, 65536, Navigator, &s, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    for (int i = 0; i < kItems; ++i) {
        s.list.addItem("file:///m/" + std::to_string(i), STREAMING_MEDIA_MP3);
        if (i % 16 == 0) OS_TaskYield();
    }
    s.filled.store(true);
    // The task uses s on this stack, so it must have ended before the counters are read and s goes
    // away.
    EXPECT_EQ(OS_TaskJoin(task), 0);
    OS_TaskDelete(task);
    EXPECT_EQ(s.list.numItems(), kItems);
    EXPECT_EQ(s.handedOut.load(), kItems);
    EXPECT_EQ(s.outOfOrder.load(), 0);
}
