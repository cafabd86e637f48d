// Creation that fails at the task: nothing that Create made is left behind.
// The test double refuses the spawn of tasks with one name only, so the other
// tests of this binary spawn as usual.
#include <gtest/gtest.h>

#include <cstring>

#include "demux/demux.h"
#include "recorders/log_capture.h"
#include "doubles/next_symbol.h"
#include "recorders/os_leak_check.h"

namespace {
constexpr char kRefusedName[] = "DemuxRefused";
}

extern "C" u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry,
                                 void* argument, u32 options) {
    static const auto real =
        NextSymbol<u32 (*)(const char*, u32, u32, OS_TASK_ENTRY, void*, u32)>("OS_TaskSpawnParam");
    if (name && std::strcmp(name, kRefusedName) == 0) return OS_INVALID_HANDLE;
    return real(name, priority, stack, entry, argument, options);
}

namespace {

TEST(DemuxCreate, FailedSpawnDeletesEverySemaphore) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        cDemux demux;
        char name[sizeof kRefusedName];
        std::memcpy(name, kRefusedName, sizeof name);
        EXPECT_EQ(demux.Create(name, DEMUX_STREAM_MPEG2), 1u);
        EXPECT_TRUE(log.contains("ERROR: Could not create Demux thread!"));
        EXPECT_EQ(demux.DemuxGetStatus(), 0u) << "no task";
        char other[] = "PSDemux";
        EXPECT_EQ(demux.Create(other, DEMUX_STREAM_MPEG1), 0u) << "a later creation starts afresh";
        EXPECT_EQ(demux.DemuxGetType(), DEMUX_STREAM_MPEG1);
        EXPECT_EQ(demux.Delete(), 0u);
    }
    leaks.expectNothingLeft();
}

}  // namespace
