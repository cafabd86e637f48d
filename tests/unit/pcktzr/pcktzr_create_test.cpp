// Each creation step of the packetizer failing in turn: its line, -1, a null
// handle and nothing left behind.
#include <gtest/gtest.h>

#include "doubles/os_faults.h"
#include "doubles/os_faults_impl.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/pcktzr_rig.h"

namespace {

TEST(PcktzrCreate, EveryFailedStepUndoesTheOthers) {
    struct Row {
        os_faults::Rule rule;
        const char* line;  // null: none
    };
    // Each row makes one creation call fail. The named semaphore and the task are picked out by
    // name, the mutex by its initial count of 1.
    const Row rows[] = {
        {{.call = os_faults::Call::MemAlloc}, nullptr},
        {{.call = os_faults::Call::SemB, .initial = 1},
         "src/pcktzr/pcktzr_app::PCKTZRCreate() Unable to create Packetizer mutex semaphore!"},
        {{.call = os_faults::Call::SemBNamed, .name = "PCKTZR::NotifyFull"},
         "src/pcktzr/pcktzr_app::PCKTZRCreate() Unable to create Packetizer notify semaphore!"},
        {{.call = os_faults::Call::MsgQ},
         "src/pcktzr/pcktzr_app::PCKTZRCreate() Failure creating remote cmd msg queue!"},
        {{.call = os_faults::Call::Spawn, .name = "PCKTZR::HeaderParsingTask", .failWith = 0xFFFFFFFFu},
         "src/pcktzr/pcktzr_app::PCKTZRCreate() Task creation failed"},
    };
    // One rig serves all the rows, so a stream left changed by a failed create would also show in
    // later rows and in the last create.
    PcktzrRig rig;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line ? r.line : "the handle's memory");
        LogCapture log;
        OsLeakCheck leaks;
        _tagPCKTZR_PARAMS p = rig.Params();
        // Starting from a non-null value means the null seen afterwards can only have been written
        // by the create itself.
        PCKTZR_HANDLE h = reinterpret_cast<PCKTZR_HANDLE>(1);
        os_faults::Arm(r.rule);
        EXPECT_EQ(PCKTZRCreate(&h, &p), -1);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_EQ(h, nullptr);
        if (r.line) {
            EXPECT_TRUE(log.contains(r.line)) << log.text();
        } else {
            // The search is for the function's name alone, so a line with any wording that names
            // the create fails this row.
            EXPECT_FALSE(log.contains("PCKTZRCreate")) << "no line for the memory";
        }
        leaks.expectNothingLeft();
    }
    ASSERT_EQ(rig.Create(), 0) << "the same stream serves a packetizer afterwards";
}

}  // namespace
