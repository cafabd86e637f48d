// The begin of stream of an item and the decode done of the item before it
// come on two of the presentation engine's tasks in either order: whichever
// is later moves the play location, exactly once, and the transition
// bookkeeping is left clear for the next item. Under ThreadSanitizer this
// also shows that the item the decode done moves the location to was
// written before the begin of stream let it through.
#include <atomic>

#include "pecb_doubles_impl.h"
#include "pecb_fixture.h"
#include "runtime/attached_thread.h"

namespace pecb {
namespace {

using ItemTransition = PeCallbackTest;

TEST_F(ItemTransition, BeginAndDecodeDoneRacingMoveTheLocationOnce) {
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Reset();
        handle_->itemTransitionFlags = 0;
        tagPBC_STREAM_CONTEXT& ending = Item(0, 0);
        tagPBC_STREAM_CONTEXT& next = Item(1, 5);
        // Both sides set off together; the wait yields, so that on the
        // virtual clock the other side gets its turn.
        std::atomic<int> arrived{0};
        auto meet = [&] {
            arrived.fetch_add(1);
            while (arrived.load() < 2) OS_TaskYield();
        };
        u32 begun = 0;
        u32 done = 0;
        {
            AttachedThread decoder("decoder", [&] {
                meet();
                done = DecodeDone(ending, 0);
            });
            meet();
            begun = Begin(next, 0);
        }
        EXPECT_EQ(begun, 0x8u);
        EXPECT_EQ(done, 0u);
        u32 moves = 0;
        for (const std::string& call : Calls()) moves += call == "UpdateLocation 94096 0 1" ? 1 : 0;
        ASSERT_EQ(moves, 1u);
        ASSERT_EQ(handle_->itemTransitionFlags, 0u);
        ASSERT_EQ(Posted().size(), 1u);
    }
}

}  // namespace
}  // namespace pecb
