// Deleting the handle while callers still wait for their commands, on the
// real clock: the callers wake and leave while the deletion runs, and none of
// them may touch the handle after it is released.
#include <gtest/gtest.h>

#include "handle_fixture.h"

namespace {

class DeleteThreads : public strm_test::LiveHandleFixture {};

TEST_F(DeleteThreads, EveryWaitingCallerIsAnsweredBeforeTheHandleGoes) {
    for (u32 round = 0; round < 20 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        DeleteWithEightWaiters();
    }
}

}  // namespace
