// The DivX prefetcher's subtitle assembly on its own, on the test thread:
// what the play tests cannot make happen, a slot's memory refused and a
// send that fails because the command was aborted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/os_faults.h"
#include "doubles/os_faults_impl.h"
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_divx.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

struct Sent {
    u32 stream;
    size_t length;
};

struct Sink {
    std::vector<Sent> sent;
    i32 answer = 0;  // -1: the send fails
    static i32 Send(void* self, const u8*, u32 length, u32 stream) {
        auto* s = static_cast<Sink*>(self);
        s->sent.push_back({stream, length});
        return s->answer < 0 ? -1 : static_cast<i32>(length);
    }
};

TEST(DivxSubtitleAssembly, ASlotWithoutMemoryDropsThePieceAndTheNextPieceTriesAgain) {
    OsLeakCheck leaks;
    LogCapture log;
    const std::vector<u8> piece(100, 'S');
    Sink sink;
    {
        DivxSubtitleAssembly assembly;
        os_faults::Arm({.call = os_faults::Call::MemAlloc, .size = kDivxMultipartBytes});
        EXPECT_EQ(assembly.Receive(piece.data(), 100, 4, bdvd_repackage_st_first, &Sink::Send, &sink), 100);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_TRUE(log.contains("ReceiveSubtitleData: Malloc Failed for multipart subtitle (stream=4)"));
        EXPECT_EQ(assembly.Open(), 0u) << "the slot stays free";
        EXPECT_EQ(assembly.Receive(piece.data(), 100, 4, bdvd_repackage_st_middle, &Sink::Send, &sink), 100);
        EXPECT_EQ(assembly.Receive(piece.data(), 100, 4, bdvd_repackage_st_last, &Sink::Send, &sink), 100);
        ASSERT_EQ(sink.sent.size(), 1u);
        EXPECT_EQ(sink.sent[0].length, 200u) << "the pieces after the refusal";
        // A subtitle left open when the assembly goes is freed with it.
        EXPECT_EQ(assembly.Receive(piece.data(), 100, 5, bdvd_repackage_st_first, &Sink::Send, &sink), 100);
        EXPECT_EQ(assembly.Open(), 1u);
    }
    leaks.expectNothingLeft();
}

TEST(DivxSubtitleAssembly, AFailedSendIsTheCallersAndFreesTheSlot) {
    OsLeakCheck leaks;
    const std::vector<u8> piece(10, 'S');
    Sink sink;
    sink.answer = -1;
    {
        DivxSubtitleAssembly assembly;
        EXPECT_EQ(assembly.Receive(piece.data(), 10, 2, bdvd_repackage_st_whole, &Sink::Send, &sink), -1);
        EXPECT_EQ(assembly.Receive(piece.data(), 10, 2, bdvd_repackage_st_first, &Sink::Send, &sink), 10);
        EXPECT_EQ(assembly.Receive(piece.data(), 10, 2, bdvd_repackage_st_last, &Sink::Send, &sink), -1);
        EXPECT_EQ(assembly.Open(), 0u);
    }
    leaks.expectNothingLeft();
}

}  // namespace
