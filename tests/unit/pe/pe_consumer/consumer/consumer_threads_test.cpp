// The consumer's tasks against the platform's and a command task's on the
// real clock: a title played to decode done, and flushes that race the data
// path while the reader keeps feeding.
#include <gtest/gtest.h>

#include "consumer_fixture.h"

namespace pectest {
namespace {

TEST_F(PeConsumerTest, TitlePlaysToDecodeDoneWithEveryTaskRunning) {
    Make({.payloads = 24});
    f->Attach();
    bdvd_decode* decoder = f->OpenDecoder(bdvd_decode_primary);
    const size_t payloads = PlayVob(*f, decoder);
    ASSERT_GT(payloads, 300u) << VobPath();
    // The predicate does work as well as checking: each poll relays the decoder's events from this
    // thread, so the wait itself moves the title towards decode done.
    ASSERT_TRUE(WaitFor(
        [&] {
            RelayToSorter(*f->consumer, f->decoderEvents);
            return !f->events.Of(PE_EVENT_DECODE_DONE).empty();
        },
        60000));
    EXPECT_EQ(f->events.Of(PE_EVENT_DECODE_DONE).size(), 1u);
    EXPECT_EQ(f->PlaybackRecord().finished, payloads);
    EXPECT_LE(f->PlaybackRecord().most_in_flight, 4u);
    // Polled rather than checked once, because the last payloads and slots may still be on their
    // way back when the event is seen.
    ASSERT_TRUE(WaitFor([&] { return f->PayloadsInUse() == 0 && f->FreeSlots() == 4; }));
}

// Stream control's command task, flushing the running consumer now and then.
struct Flusher {
    cPEConsumer* consumer = nullptr;
    std::atomic<u32> flushes{0};
    std::atomic<bool> done{false};
    static u32 Run(void* self) {
        auto* me = static_cast<Flusher*>(self);
        // Five rounds, each with a delay before its flush, spread the flushes over at least about
        // 150 ms of feeding.
        for (int i = 0; i < 5; ++i) {
            OS_TaskDelayMsec(30);
            me->consumer->Flush(1);
            me->flushes.fetch_add(1);
        }
        // Set only after the last flush; the feeding loop reads it to stop early.
        me->done = true;
        OS_TaskExit();
        return 0;
    }
};

TEST_F(PeConsumerTest, FlushesRacingTheDataPathLoseNothing) {
    Make({.pacing = standin::decode::Pacing::Paced, .payloads = 24});
    f->Attach();
    bdvd_decode* decoder = f->OpenDecoder(bdvd_decode_primary);
    const std::vector<u8> vob = ReadFileBytes(VobPath());
    ASSERT_GT(vob.size(), 300u * 2048);
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    ASSERT_EQ(f->consumer->DemuxAddVideoPS(0xE0, 0, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder, 0, 0, &video),
              PE_SUCCESS);
    ASSERT_EQ(bdvd_decode_start(decoder, f->window), bdvd_ok);
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);

    Flusher flusher;
    flusher.consumer = f->consumer;
    const u32 task = OS_TaskSpawnParam("test flusher", 120, 32768, &Flusher::Run, &flusher);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    // Only whole 2048-byte blocks are sent: with 5000 bytes, those at 0 and 2048 go out, and 4096
    // + 2048 > 5000 ends the loop.
    for (size_t at = 0; at + 2048 <= vob.size() && !flusher.done.load(); at += 2048) {
        cPEStreamMessage m{};
        m.payload = f->MakePayload(std::span<const u8>(vob).subspan(at, 2048));
        f->Send(m);
    }
    // The task works on the flusher in this stack frame, so it must end before the frame does.
    // Joining also makes the count below final, even when the data ran out first.
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(flusher.flushes.load(), 5u);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 4);
    // Blocks queued after the last flush still have to drain before the reset.
    ASSERT_TRUE(WaitFor([&] { return f->input->NumFull() == 0 && f->PayloadsInUse() == 0; }, 60000));
    EXPECT_LE(f->PlaybackRecord().most_in_flight, 4u);
    EXPECT_EQ(f->consumer->Reset(), PE_SUCCESS);
    EXPECT_EQ(f->FreeSlots(), 4u);
}

}  // namespace
}  // namespace pectest
