// The DVD-family consumers' set-up and take-down: what Configure builds, its
// failures and the Reset that releases a partly built consumer, Reset's
// states, and many configure-run-flush-reset cycles.
#include <atomic>
#include <cstring>
#include <string>

#include "dvd_consumer_rig.h"
#include "doubles/engine_fault_doubles.h"
#include "doubles/engine_fault_doubles_impl.h"
#include "recorders/log_capture.h"
#include "util/byte_reader.h"

// This binary's definition takes precedence over the OS layer's (the data
// task is spawned through it): it refuses
// the spawns of the task named in gRefusedSpawn.
namespace {
// Null lets every spawn through. The value is shared by the whole process, so a test that stores a
// task name has to put null back before it wants that task to start.
std::atomic<const char*> gRefusedSpawn{nullptr};
}  // namespace

// A refused spawn returns before the real function is reached, so no task exists that would need
// joining or deleting. Names are compared by content, so the caller's string need not be the same
// pointer, and a null name goes straight to the real function.
extern "C" u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry,
                                 void* argument, u32 options) {
    // Looked up once, on the first call. NextSymbol finds the definition behind this one; a plain
    // call by name would come back here and recurse.
    static const auto real =
        NextSymbol<u32 (*)(const char*, u32, u32, OS_TASK_ENTRY, void*, u32)>("OS_TaskSpawnParam");
    const char* refused = gRefusedSpawn.load();
    if (name && refused && std::strcmp(name, refused) == 0) return OS_INVALID_HANDLE;
    return real(name, priority, stack, entry, argument, options);
}

namespace dvdrig {
namespace {

// The row holds a copy of the consumer's pointer, so it goes stale when the consumer changes its
// own. After a Reset, Streams has to be called again to see the nulls.
struct StreamRow {
    cStream* stream;
    const char* name;  // as stored: cut to 15 characters
    i32 depth;
    u32 messageSize;
};

// Reads the stream members at the moment of the call, from whichever consumer the rig holds: the
// DVD one if it is set, otherwise the DVD-VR one, which must then exist. The demultiplexer's input
// is the one stream in each list with messages of kStreamMessageSize; the others carry
// demultiplexer output.
std::vector<StreamRow> Streams(const DvdConsumerRig& r) {
    if (r.dvd)
        return {{r.dvd->m_pSubpicStream, "SPUStream", 100, kDemuxOutputMessageSize},
                {r.dvd->m_pNavPackStream, "NvPckStream", 2, kDemuxOutputMessageSize},
                {r.dvd->m_pBypassStream, "BypassStream", 1, kDemuxOutputMessageSize},
                {r.dvd->m_pDemuxStream, "DemuxStream", 1, kStreamMessageSize}};
    return {{r.vrm->m_pSubpicStream, "SPUStreamVr", 215, kDemuxOutputMessageSize},
            {r.vrm->m_pRdiPackStream, "RdiPckStreamVr", 8, kDemuxOutputMessageSize},
            {r.vrm->m_pBypassStream, "BypassStreamVr", 1, kDemuxOutputMessageSize},
            {r.vrm->m_pVideoCaptureStream, "VideoCaptureStr", 1, kDemuxOutputMessageSize},
            {r.vrm->m_pDemuxStream, "DemuxStreamVr", 1, kStreamMessageSize}};
}

// A take that succeeds is given back at once, so the probe leaves the semaphore as it found it,
// and an empty one is only tried without waiting. The answer holds only while no other task takes
// or gives it in between.
bool SemIsFull(u32 sem) {
    if (OS_SemTakeTrack(sem, OS_NO_WAIT, __FILE__, __LINE__) != 0) return false;
    OS_SemGive(sem);
    return true;
}

using DvdSetup = DvdConsumerTest;

TEST_F(DvdSetup, ConfigureBuildsTheTablesAndResetTakesThemDown) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(family == Family::Dvd ? "DVD" : "DVD-VR");
        // Declared before the rig is made and asked after the rig is gone, so each family's cycle
        // is checked by itself and a leak shows under the right trace.
        OsLeakCheck cycle;
        Make({.family = family, .selectStreams = false});
        for (const StreamRow& row : Streams(*rig)) {
            SCOPED_TRACE(row.name);
            ASSERT_NE(row.stream, nullptr);
            EXPECT_STREQ(row.stream->name_, row.name);
            EXPECT_EQ(row.stream->depth_, row.depth);
            EXPECT_EQ(row.stream->msgSize_, row.messageSize);
            EXPECT_EQ(row.stream->NumFull(), 0u);
        }
        if (rig->dvd) {
            cPEConsumer_DVD& c = *rig->dvd;
            EXPECT_NE(c.m_pDemux, nullptr);
            EXPECT_NE(c.m_hNavPackTask, 0u);
            EXPECT_NE(c.m_hPlaybackTask, 0u);
            EXPECT_FALSE(SemIsFull(c.m_semDmxMsg)) << "semDmxMsg starts empty";
            EXPECT_TRUE(SemIsFull(c.m_semNavPackState)) << "semNVpckState starts full";
            EXPECT_EQ(c.m_bNewSegment.load(), 1u);
        } else {
            cPEConsumer_VRM& c = *rig->vrm;
            EXPECT_NE(c.m_pDemux, nullptr);
            EXPECT_NE(c.m_hRdiPackTask, 0u);
            EXPECT_NE(c.m_hPlaybackTask, 0u);
            EXPECT_NE(c.m_hVideoCaptureTask, 0u);
            EXPECT_NE(c.m_pVideoCaptureBuffer, nullptr);
            EXPECT_FALSE(SemIsFull(c.m_semDmxMsg));
            EXPECT_TRUE(SemIsFull(c.m_semRdiPackState));
        }
        // The consumer's state as these tests see it: 2 after a complete Configure, 1 after one
        // that failed part-way, 0 after Reset. Reset is accepted from 2 and 1 and refused from 0.
        EXPECT_EQ(rig->consumer->m_ConsumerState.load(), 2);

        ASSERT_EQ(rig->consumer->Reset(), PE_SUCCESS);
        EXPECT_EQ(rig->consumer->m_ConsumerState.load(), 0);
        // The rows are built anew here; those from before the Reset would still hold the old
        // addresses.
        for (const StreamRow& row : Streams(*rig)) EXPECT_EQ(row.stream, nullptr) << row.name;
        if (rig->dvd) {
            EXPECT_EQ(rig->dvd->m_pDemux, nullptr);
            // The OR is 0 only if every handle in it is 0, so one comparison covers both tasks and
            // both semaphores.
            EXPECT_EQ(rig->dvd->m_hNavPackTask | rig->dvd->m_hPlaybackTask | rig->dvd->m_semDmxMsg |
                          rig->dvd->m_semNavPackState,
                      0u);
            EXPECT_EQ(rig->dvd->m_pNavPackStreamMemory, nullptr);
        } else {
            EXPECT_EQ(rig->vrm->m_pDemux, nullptr);
            EXPECT_EQ(rig->vrm->m_hRdiPackTask | rig->vrm->m_hPlaybackTask | rig->vrm->m_hVideoCaptureTask,
                      0u);
            EXPECT_EQ(rig->vrm->m_pVideoCaptureBuffer, nullptr);
            EXPECT_EQ(rig->vrm->m_pVideoCaptureStreamMemory, nullptr);
        }
        {
            // The capture opens after the first Reset, so the line looked for can only come from
            // the refused one.
            LogCapture log;
            EXPECT_EQ(rig->consumer->Reset(), PE_INVALID_STATE) << "a second reset";
            EXPECT_TRUE(log.contains(rig->dvd
                                         ? "cPEConsumer_DVD::Reset() - PE_INVALID_STATE (0)"
                                         : "cPEConsumer_VR::Reset() - PE_INVALID_STATE (0) expected (0)"));
        }
        // The rig holds resources of its own, so it has to go before the leak check counts what is
        // left.
        rig.reset();
        cycle.expectNothingLeft();
    }
}

// The outputs Configure attaches: the bypass carries every byte to the
// platform playback, the pack output the packs, in stream order, to the
// task and the listener.
TEST_F(DvdSetup, ConfiguredOutputsCarryTheStreamAndThePacksInOrder) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(family == Family::Dvd ? "DVD" : "DVD-VR");
        Make({.family = family});
        ASSERT_EQ(rig->consumer->Run(), PE_SUCCESS);
        // Steps of 45045 ticks, about half a second at 90 kHz: 90000 + 45045 = 135045, and + 45045
        // = 180090. Three different values make a lost, repeated or swapped pack visible.
        const std::vector<u32> times{90000, 135045, 180090};
        for (u32 t : times) rig->SendData(PackSector(family, t));
        // Packs are delivered on the consumer's own task, so the test waits for all three before
        // it reads the log; the assertion stops it from comparing a partial list.
        ASSERT_TRUE(DvdConsumerRig::WaitFor([&] { return rig->packs.Count() == times.size(); }));
        std::vector<u32> delivered;
        for (const Pack& p : rig->packs.All()) {
            EXPECT_EQ(p.event, family == Family::Dvd ? PE_EVENT_NAV_PACK : PE_EVENT_RDI_PACK);
            const std::vector<u8>& packet = family == Family::Dvd ? p.pci : p.rdi;
            ByteReader in(packet);
            in.skip(family == Family::Dvd ? 19 : 9);  // VOBU_S_PTM, the sync time
            delivered.push_back(in.be32());
        }
        EXPECT_EQ(delivered, times);
        // Three sectors of 2048 bytes make 6144. The bypass has its own path to the playback and
        // may finish after the packs, hence a second wait.
        EXPECT_TRUE(DvdConsumerRig::WaitFor(
            [&] { return rig->fixture->PlaybackRecord().bytes == times.size() * 2048u; }));
        EXPECT_EQ(rig->consumer->Reset(), PE_SUCCESS);
        // Counted after Reset, when messages still queued must have given their payloads back too.
        EXPECT_EQ(rig->PayloadsInUse(), 0u);
        rig.reset();
    }
}

// Asking twice shows that a refusal leaves the state alone: the second call gets the same answer
// as the first.
TEST_F(DvdSetup, ResetOfAnUnconfiguredConsumerIsRefused) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        Make({.family = family, .configure = false});
        EXPECT_EQ(rig->consumer->Reset(), PE_INVALID_STATE);
        EXPECT_EQ(rig->consumer->Reset(), PE_INVALID_STATE);
        rig.reset();
    }
}

// Every set-up failure is logged, answered with 0x80000001 and leaves the
// consumer configured for the Reset that stream control then makes, which
// releases all of it (the fixture's leak check).
struct SetupFailure {
    const char* name;
    Family family;
    u32 size;  // the allocation that fails
    // Counts only allocations of exactly this size, from 1, starting when the failure is armed.
    u32 nth;
    // Both texts must be in the log: first the step that failed, then Configure's own line. Where
    // Configure makes the allocation itself there is one line, and the row gives it twice.
    const char* line1;
    const char* line2;
};

std::vector<SetupFailure> SetupFailures() {
    const u32 out = kDemuxOutputMessageSize;
    // The stream objects share one size, so they are told apart by count. On DVD-VR the
    // subpicture, RDI pack and bypass objects come first, which makes the capture object the
    // fourth, or the fifth if the bypass's single message is as large as an object.
    const u32 cstream = sizeof(cStream);
    // The bypass stream's memory comes between the DVD-VR stream objects
    // when it has an object's size.
    const u32 captureObject = cstream == out ? 5 : 4;
    // A stream's memory is its depth times the message size, which singles it out: 100 messages
    // are the subpicture stream's, 2 the NAV pack stream's, 8 the RDI pack stream's. A change of
    // depth or of creation order in Configure has to be followed here, or a row fails another
    // allocation than the one it names.
    return {
        {"subpic memory", Family::Dvd, 100 * out, 1, "CreateStreams: Could not create subpic cStream",
         "cPEConsumer_DVD::Configure() - Could not create cStreams"},
        {"navpack memory", Family::Dvd, 2 * out, 1, "CreateStreams: Could not create navpack cStream",
         "cPEConsumer_DVD::Configure() - Could not create cStreams"},
        {"bypass object", Family::Dvd, cstream, 3, "CreateStreams: Could not create bypass cStream",
         "cPEConsumer_DVD::Configure() - Could not create cStreams"},
        {"demux input memory", Family::Dvd, kStreamMessageSize, 1,
         "CreateStreams: Could not create PSDemux cStream",
         "cPEConsumer_DVD::Configure() - Could not create cStreams"},
        {"subpic message table", Family::Dvd, 100 * sizeof(u8*), 1,
         "CreateStreams: Could not create subpic cStream",
         "cPEConsumer_DVD::Configure() - Could not create cStreams"},
        {"demultiplexer", Family::Dvd, sizeof(cDemux), 1, "CreatePSDemux: Could not create cDemux",
         "cPEConsumer_DVD::Configure() - Could not create PSDemux"},
        {"rdipack memory", Family::Vrm, 8 * out, 1, "CreateStreams: Could not create rdipack cStream",
         "cPEConsumer_VRM::Configure() - Could not create cStreams"},
        {"capture stream object", Family::Vrm, cstream, captureObject,
         "CreateStreams: Could not create video capture cStream",
         "cPEConsumer_VRM::Configure() - Could not create cStreams"},
        {"demultiplexer", Family::Vrm, sizeof(cDemux), 1, "CreatePSDemux: FAILED",
         "cPEConsumer_VRM::Configure() - Could not create PSDemux"},
        {"capture buffer", Family::Vrm, 0x100000, 1,
         "cPEConsumer_VRM::Configure() - Failed to allocate video capture buffer",
         "cPEConsumer_VRM::Configure() - Failed to allocate video capture buffer"},
    };
}

TEST_F(DvdSetup, SetUpFailuresAreReportedAndResetReleasesWhatWasMade) {
    for (const SetupFailure& row : SetupFailures()) {
        SCOPED_TRACE(std::string(row.family == Family::Dvd ? "DVD " : "DVD-VR ") + row.name);
        OsLeakCheck cycle;
        Make({.family = row.family, .configure = false});
        {
            LogCapture log;
            // Armed just before Configure and cleared just after, so neither the rig's own
            // allocations nor those of the Reset are counted or refused.
            faults::FailAllocation(row.size, row.nth);
            EXPECT_EQ(rig->consumer->Configure(&rig->fixture->config), PE_FAILURE);
            faults::ClearAllocationFailure();
            EXPECT_TRUE(log.contains(row.line1));
            EXPECT_TRUE(log.contains(row.line2));
        }
        // State 1, not 0: that is what lets the following Reset run and release the parts already
        // made.
        EXPECT_EQ(rig->consumer->m_ConsumerState.load(), 1);
        EXPECT_EQ(rig->consumer->Reset(), PE_SUCCESS);
        EXPECT_EQ(rig->consumer->Reset(), PE_INVALID_STATE);
        rig.reset();
        cycle.expectNothingLeft();
    }
}

// A data task that could not be spawned leaves the consumer as it was: the
// next attach starts one that plays, and the pack task delivers.
TEST_F(DvdSetup, AFailedAttachLeavesTheNextOneWorking) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(family == Family::Dvd ? "DVD" : "DVD-VR");
        // The rig neither configures nor selects streams, so the test can make each step itself
        // and place the refusal at the attach alone.
        Make({.family = family, .configure = false, .selectStreams = false});
        cPEConsumer& c = *rig->consumer;
        ASSERT_EQ(c.Configure(&rig->fixture->config), PE_SUCCESS);
        ASSERT_EQ(c.AttachEvent(&PackLog::Hook, &rig->packs), PE_SUCCESS);
        gRefusedSpawn = "dataProc_main";
        // The same input is attached again with no Reset or Configure between, so the failed
        // attempt must not leave the consumer believing that it already has one.
        EXPECT_EQ(c.AttachInputStream(rig->fixture->input, PE_ISTREAMCTRL_INPUT_MAIN), PE_FAILURE);
        // Without this the second attach would be refused as well.
        gRefusedSpawn = nullptr;
        ASSERT_EQ(c.AttachInputStream(rig->fixture->input, PE_ISTREAMCTRL_INPUT_MAIN), PE_SUCCESS);
        ASSERT_EQ(c.Run(), PE_SUCCESS);
        rig->SendData(family == Family::Dvd ? NavSector({.startPtm = 90000, .endPtm = 135045, .scr = 85000})
                                            : RdiSector({.sync = 90000, .start = 90000, .end = 135045}));
        // The one sector sent must give exactly one pack, which shows that the second data task
        // reads the input and that the pack task survived the failed attach.
        EXPECT_TRUE(DvdConsumerRig::WaitFor([&] { return rig->packs.Count() == 1; }, 1000));
        rig.reset();
    }
}

}  // namespace
}  // namespace dvdrig
