// Playback channels (buffers in flight, "no room", finished in the order
// given, flush, injected refusals and stuck buffers) and packet channels (PID
// and PES-id bindings, whole PES packets without transport headers, ready and
// overflow callbacks, stop and partial give-back).
#include <gtest/gtest.h>

#include <cstring>

#include "decode_harness.h"
#include "decoder/decode_walker.h"
#include "fixtures/media_files.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace harness;
using standin::decode::Playback;

namespace {

void Idle(u32 ms) { OS_TaskDelayMsec(ms); }

struct DoneCounter {
    u32 sem = OS_SemCCreateNamed(0, 0, "test playback done");
    ~DoneCounter() { OS_SemDelete(sem); }
    static void Done(void* c) { OS_SemGive(static_cast<DoneCounter*>(c)->sem); }
    // Buffers reported finished until `want` were counted or a second passed.
    u64 collect(bdvd_playback* p, u64 want) {
        u64 got = 0;
        const u64 until = OS_GetTicks64() + 1000000;
        for (;;) {
            bdvd_buffer_done_info info{};
            EXPECT_EQ(bdvd_playback_check_buffers(p, &info), bdvd_ok);
            got += info.done_count;
            if (got >= want || OS_GetTicks64() >= until) return got;
            OS_SemTakeTrack(sem, 100000, __FILE__, __LINE__);
        }
    }
};

TEST(PlaybackBuffers, AtMostNInFlightFinishedInOrderAndAFlushCountsTheRestOnce) {
    OsLeakCheck leaks;
    {
        Platform platform;
        const std::vector<u8> data = media::ReadFile(media::VobPath());
        const bdvd_playback_open_settings s{{0, 0}, 4, bdvd_playback_stream_type_program};
        bdvd_playback* p = bdvd_playback_open(1, &s);
        ASSERT_NE(p, nullptr);
        const u8* at = data.data();
        auto add = [&] {
            const bdvd_result r = bdvd_playback_add_buffer(p, at, 2048);
            if (r == bdvd_ok) at += 2048;
            return r;
        };
        for (int i = 0; i < 4; ++i) ASSERT_EQ(add(), bdvd_ok);
        EXPECT_EQ(add(), bdvd_err_no_room);
        EXPECT_EQ(Playback(1).in_flight, 4u);
        EXPECT_EQ(Playback(1).refused, 1u);

        // Buffer 3 gets stuck: 1 and 2 are finished, 4 waits behind it.
        standin::decode::HoldBuffer(1, 3);
        DoneCounter done;
        const bdvd_playback_callback cb{&DoneCounter::Done, &done};
        ASSERT_EQ(bdvd_playback_start(p, &cb), bdvd_ok);
        EXPECT_EQ(done.collect(p, 2), 2u);
        Idle(500);
        EXPECT_EQ(done.collect(p, 1), 0u);
        auto r = Playback(1);
        EXPECT_EQ(r.finished, 2u);
        EXPECT_EQ(r.bytes, 2u * 2048);
        ASSERT_EQ(add(), bdvd_ok);
        ASSERT_EQ(add(), bdvd_ok);
        EXPECT_EQ(add(), bdvd_err_no_room);

        // The flush finishes the four unread buffers with one notice, and
        // none of them is reported again.
        const u64 notices = Playback(1).notices;
        ASSERT_EQ(bdvd_playback_flush(p), bdvd_ok);
        EXPECT_EQ(done.collect(p, 4), 4u);
        Idle(500);
        EXPECT_EQ(done.collect(p, 1), 0u);
        r = Playback(1);
        EXPECT_EQ(r.flushed, 4u);
        EXPECT_EQ(r.finished, 2u);
        EXPECT_EQ(r.bytes, 2u * 2048);  // flushed buffers were never read
        EXPECT_EQ(r.notices, notices + 1);
        EXPECT_EQ(r.most_in_flight, 4u);

        // The stuck sequence number has passed: new buffers flow again.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(add(), bdvd_ok);
        EXPECT_EQ(done.collect(p, 3), 3u);
        r = Playback(1);
        EXPECT_EQ(r.submitted, 9u);
        EXPECT_EQ(r.finished + r.flushed, 9u);
        EXPECT_EQ(bdvd_playback_close(p), bdvd_ok);
    }
    leaks.expectNothingLeft();
}

TEST(PlaybackBuffers, RefusalsAndBadCallsFailCleanly) {
    Platform platform;
    LogCapture log;
    const bdvd_playback_open_settings s{{0, 0}, 8, bdvd_playback_stream_type_transport};
    EXPECT_EQ(bdvd_playback_open(0, &s), nullptr);
    EXPECT_EQ(bdvd_playback_open(1, nullptr), nullptr);
    const bdvd_playback_open_settings none{{0, 0}, 8, bdvd_playback_stream_type_none};
    EXPECT_EQ(bdvd_playback_open(1, &none), nullptr);
    bdvd_playback* p = bdvd_playback_open(2, &s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bdvd_playback_open(2, &s), nullptr);
    EXPECT_TRUE(log.contains("bdvd_playback_open: playback 2 is already open"));

    std::vector<u8> packet(188, 0xFF);
    packet[0] = 0x47;
    standin::decode::RefuseBuffers(2, 2, bdvd_err_full);
    EXPECT_EQ(bdvd_playback_add_buffer(p, packet.data(), 188), bdvd_err_full);
    EXPECT_EQ(bdvd_playback_add_buffer(p, packet.data(), 188), bdvd_err_full);
    EXPECT_EQ(bdvd_playback_add_buffer(p, packet.data(), 188), bdvd_ok);
    EXPECT_EQ(Playback(2).refused, 2u);
    EXPECT_NE(bdvd_playback_add_buffer(p, nullptr, 188), bdvd_ok);
    EXPECT_NE(bdvd_playback_check_buffers(p, nullptr), bdvd_ok);
    EXPECT_NE(bdvd_playback_start(p, nullptr), bdvd_ok);
    int local = 0;
    EXPECT_NE(bdvd_playback_flush(reinterpret_cast<bdvd_playback*>(&local)), bdvd_ok);

    void* block = bdvd_playback_alloc_buffer(49152, 11);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(standin::decode::Live().playback_buffers, 1u);
    bdvd_playback_free_buffer(&local);
    EXPECT_TRUE(log.contains("was not allocated here"));
    bdvd_playback_free_buffer(block);
    EXPECT_EQ(standin::decode::Live().playback_buffers, 0u);
    EXPECT_EQ(bdvd_playback_close(p), bdvd_ok);
    EXPECT_NE(bdvd_playback_close(p), bdvd_ok);
}

// ---- packet channels ---------------------------------------------------------

// A consumer as the engine's: the ready callback only signals; the test's
// thread receives and gives back.
// The digest covers every byte read, in order and across buffers; with
// digesting off it stands still while the bytes are still read and counted,
// and a reset turns it on again.
TEST(PlaybackBuffers, DigestFollowsTheBytesReadUnlessTurnedOff) {
    OsLeakCheck leaks;
    namespace sd = standin::decode;
    const std::vector<u8> data = media::ReadFile(media::VobPath());
    ASSERT_GE(data.size(), 4u * 2048);
    const std::span<const u8> all(data);
    for (const bool digesting : {true, false}) {
        SCOPED_TRACE(digesting ? "digesting" : "not digesting");
        Platform platform;
        sd::SetDigesting(digesting);
        const bdvd_playback_open_settings s{{0, 0}, 4, bdvd_playback_stream_type_program};
        bdvd_playback* p = bdvd_playback_open(1, &s);
        ASSERT_NE(p, nullptr);
        // Buffers of unequal sizes: 2048 + 3 bytes, then the rest of four sectors.
        ASSERT_EQ(bdvd_playback_add_buffer(p, data.data(), 2051), bdvd_ok);
        ASSERT_EQ(bdvd_playback_add_buffer(p, data.data() + 2051, 4 * 2048 - 2051), bdvd_ok);
        DoneCounter done;
        const bdvd_playback_callback cb{&DoneCounter::Done, &done};
        ASSERT_EQ(bdvd_playback_start(p, &cb), bdvd_ok);
        EXPECT_EQ(done.collect(p, 2), 2u);
        const auto r = Playback(1);
        EXPECT_EQ(r.bytes, 4u * 2048);
        EXPECT_EQ(r.digest,
                  digesting ? sd::DigestBytes(sd::kDigestStart, all.first(4 * 2048)) : sd::kDigestStart);
        EXPECT_EQ(bdvd_playback_close(p), bdvd_ok);
    }
    Platform platform;  // reset: digesting again
    const bdvd_playback_open_settings s{{0, 0}, 4, bdvd_playback_stream_type_program};
    bdvd_playback* p = bdvd_playback_open(1, &s);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(bdvd_playback_add_buffer(p, data.data(), 2048), bdvd_ok);
    DoneCounter done;
    const bdvd_playback_callback cb{&DoneCounter::Done, &done};
    ASSERT_EQ(bdvd_playback_start(p, &cb), bdvd_ok);
    EXPECT_EQ(done.collect(p, 1), 1u);
    EXPECT_EQ(Playback(1).digest, sd::DigestBytes(sd::kDigestStart, all.first(2048)));
    EXPECT_EQ(bdvd_playback_close(p), bdvd_ok);
}

struct Consumer {
    u32 ready = OS_SemCCreateNamed(0, 0, "test packet ready");
    std::atomic<int> readies{0};
    std::atomic<int> overflows{0};
    ~Consumer() { OS_SemDelete(ready); }
    static int Ready(void* c) {
        auto* self = static_cast<Consumer*>(c);
        ++self->readies;
        return OS_SemGive(self->ready);
    }
    static int Overflow(void* c) {
        ++static_cast<Consumer*>(c)->overflows;
        return 0;
    }
    bdvd_packet_settings settings(u32 size) { return {size, &Ready, &Overflow, this}; }
    // The next batch, after its ready call; empty when none came in time.
    std::vector<u8> next(bdvd_packet* p, bool give_back = true) {
        if (OS_SemTakeTrack(ready, 2000000, __FILE__, __LINE__) != 0) return {};
        u8* data = nullptr;
        u32 length = 0;
        if (bdvd_packet_recv(p, &data, &length) != bdvd_ok) return {};
        std::vector<u8> out(data, data + length);
        if (give_back) {
            EXPECT_EQ(bdvd_packet_done(p, length), bdvd_ok);
        }
        return out;
    }
};

// The PES packets of one PID as a reference: transport payloads joined and cut at each unit start.
std::vector<std::vector<u8>> PesOfPid(const std::vector<u8>& bytes, u16 pid) {
    struct Split : standin::decode::WalkerSink {
        u16 pid;
        std::vector<std::vector<u8>> out;
        void transportPayload(u16 p, bool start, std::span<const u8> payload) override {
            if (p != pid) return;
            if (start) out.emplace_back();
            if (!out.empty()) out.back().insert(out.back().end(), payload.begin(), payload.end());
        }
        void programPes(const standin::decode::PesHeader&, std::span<const u8>) override {}
        void elementary(std::span<const u8>) override {}
    } split;
    split.pid = pid;
    standin::decode::StreamWalker w(standin::decode::Framing::SourcePackets);
    w.feed(bytes, split);
    return split.out;
}

std::vector<std::vector<u8>> PesOfId(const std::vector<u8>& bytes, u8 id) {
    struct Split : standin::decode::WalkerSink {
        u8 id;
        std::vector<std::vector<u8>> out;
        void transportPayload(u16, bool, std::span<const u8>) override {}
        void programPes(const standin::decode::PesHeader& h, std::span<const u8> packet) override {
            if (h.stream_id == id) out.emplace_back(packet.begin(), packet.end());
        }
        void elementary(std::span<const u8>) override {}
    } split;
    split.id = id;
    standin::decode::StreamWalker w(standin::decode::Framing::Program);
    w.feed(bytes, split);
    return split.out;
}

TEST(PacketChannels, PidBindingGivesEachPesOfThePidWholeAndOneAtATime) {
    const std::vector<u8> bytes = media::ReadFile(media::M2tsPath());
    const auto expected = PesOfPid(bytes, 0x1100);  // the audio PID: bounded PES packets
    ASSERT_GT(expected.size(), 5u);
    OsLeakCheck leaks;
    {
        Platform platform;
        Consumer consumer;
        const bdvd_packet_settings s = consumer.settings(512 * 1024);
        bdvd_packet* p = bdvd_packet_open(1, &s);
        ASSERT_NE(p, nullptr);
        const bdvd_packet_pid_channel audio{0x1100, 0, 0};
        ASSERT_EQ(bdvd_packet_add_pid_channel(p, &audio, 2), bdvd_ok);
        ASSERT_EQ(bdvd_packet_start(p), bdvd_ok);
        Feeder feeder(1, bdvd_playback_stream_type_source_packets, 32);
        ASSERT_TRUE(feeder.feed(bytes, 6144));
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto batch = consumer.next(p, false);
            ASSERT_EQ(batch, expected[i]) << "batch " << i;
            ASSERT_GE(batch.size(), 6u);  // a PES header first, no transport header
            ASSERT_EQ(batch[0] | batch[1] << 8 | batch[2] << 16, 0x010000);
            // Held by the consumer: no further ready call meanwhile.
            Idle(20);
            EXPECT_EQ(consumer.readies.load(), static_cast<int>(i + 1));
            EXPECT_EQ(bdvd_packet_done(p, static_cast<u32>(batch.size())), bdvd_ok);
        }
        EXPECT_TRUE(consumer.next(p).empty());
        const auto r = standin::decode::Packets().back();
        EXPECT_EQ(r.batches, expected.size());
        EXPECT_EQ(r.received, expected.size());
        EXPECT_EQ(r.released, r.bytes);
        EXPECT_EQ(r.overflow_calls, 0u);
        EXPECT_EQ(consumer.overflows.load(), 0);
        ASSERT_EQ(r.bindings.size(), 1u);
        EXPECT_EQ(r.bindings[0].pid, 0x1100);
        EXPECT_EQ(bdvd_packet_close(p), bdvd_ok);
    }
    leaks.expectNothingLeft();
}

TEST(PacketChannels, PesIdBindingGivesWholePesPacketsOfTheIdFromAProgramStream) {
    const std::vector<u8> bytes = media::ReadFile(media::VobPath());
    const auto expected = PesOfId(bytes, 0xBD);
    ASSERT_GT(expected.size(), 10u);
    Platform platform;
    Consumer consumer;
    const bdvd_packet_settings s = consumer.settings(512000);
    bdvd_packet* p = bdvd_packet_open_divx(1, &s);
    ASSERT_NE(p, nullptr);
    const bdvd_packet_pid_channel id{0, 0xBD, 0};
    ASSERT_EQ(bdvd_packet_add_pid_channel_divx(p, &id, 2), bdvd_ok);
    ASSERT_EQ(bdvd_packet_start(p), bdvd_ok);
    Feeder feeder(1, bdvd_playback_stream_type_program, 16);
    ASSERT_TRUE(feeder.feed(bytes, 2048 * 8));
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(consumer.next(p), expected[i]) << "batch " << i;
    EXPECT_TRUE(consumer.next(p).empty());
    EXPECT_EQ(bdvd_packet_close(p), bdvd_ok);
}

// The media subtitle manager keeps a batch's bytes until its frames end and
// gives them back in pieces, oldest first: the subtitle channel hands each
// batch out once and offers the next as soon as the last is out, so a frame
// kept by one track never holds back the next packet of another. A ring the
// size of three batches holds only those.
TEST(PacketChannels, ASubtitleChannelHandsEachBatchOutOnceWithoutWaitingForTheLastToComeBack) {
    const std::vector<u8> bytes = media::ReadFile(media::VobPath());
    const auto expected = PesOfId(bytes, 0xBD);
    ASSERT_GT(expected.size(), 3u);
    Platform platform;
    Consumer consumer;
    const u32 ring = static_cast<u32>(expected[0].size() + expected[1].size() + expected[2].size());
    const bdvd_packet_settings s = consumer.settings(ring);
    bdvd_packet* p = bdvd_packet_open_divx(1, &s);
    ASSERT_NE(p, nullptr);
    const bdvd_packet_pid_channel id{0, 0xBD, 0};
    ASSERT_EQ(bdvd_packet_add_pid_channel_divx(p, &id, 2), bdvd_ok);
    u8* data = nullptr;
    u32 length = 0;
    EXPECT_NE(bdvd_packet_done(p, 1), bdvd_ok) << "nothing handed out yet";
    ASSERT_EQ(bdvd_packet_start(p), bdvd_ok);
    Feeder feeder(1, bdvd_playback_stream_type_program, 16);
    ASSERT_TRUE(feeder.feed(bytes, 2048 * 8));
    ASSERT_TRUE(feeder.drain());

    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(consumer.next(p, false), expected[i]) << "batch " << i;
    Idle(50);
    EXPECT_NE(bdvd_packet_recv(p, &data, &length), bdvd_ok) << "every batch is out: none is handed out again";
    EXPECT_EQ(standin::decode::Packets().back().ready_calls, 3u);
    EXPECT_EQ(bdvd_packet_done(p, 0), bdvd_ok);  // a zero-length give-back changes nothing

    // Oldest first, in pieces; more than is left of the oldest is cut to it.
    const u32 piece = static_cast<u32>(expected[0].size() / 3);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(bdvd_packet_done(p, piece), bdvd_ok);
    EXPECT_EQ(standin::decode::Packets().back().released, 2u * piece);
    ASSERT_EQ(bdvd_packet_done(p, static_cast<u32>(expected[0].size() - 2 * piece + 100)), bdvd_ok);
    EXPECT_EQ(standin::decode::Packets().back().released, expected[0].size());
    ASSERT_EQ(bdvd_packet_done(p, static_cast<u32>(expected[1].size())), bdvd_ok);
    ASSERT_EQ(bdvd_packet_done(p, static_cast<u32>(expected[2].size())), bdvd_ok);
    EXPECT_EQ(standin::decode::Packets().back().released, static_cast<u64>(ring));
    EXPECT_NE(bdvd_packet_done(p, 1), bdvd_ok) << "all back: nothing is out";
    EXPECT_GT(standin::decode::Packets().back().dropped_batches, 0u) << "the full ring took no fourth";
    EXPECT_EQ(bdvd_packet_close(p), bdvd_ok);
}

TEST(PacketChannels, AFullRingOverflowsAndAStoppedChannelKeepsWhatItHas) {
    const std::vector<u8> bytes = media::ReadFile(media::VobPath());
    const auto video = PesOfId(bytes, 0xE0);
    Platform platform;
    Consumer consumer;
    // Room for a few video packets only, and the consumer keeps the first.
    const bdvd_packet_settings s = consumer.settings(4 * 2048);
    bdvd_packet* p = bdvd_packet_open(1, &s);
    ASSERT_NE(p, nullptr);
    const bdvd_packet_pid_channel id{0, 0xE0, 0};
    ASSERT_EQ(bdvd_packet_add_pid_channel(p, &id, 2), bdvd_ok);
    ASSERT_EQ(bdvd_packet_start(p), bdvd_ok);
    Feeder feeder(1, bdvd_playback_stream_type_program, 16);
    ASSERT_TRUE(feeder.feed(std::span<const u8>(bytes).first(2048 * 40), 2048 * 8));
    ASSERT_TRUE(feeder.drain());
    const auto first = consumer.next(p, false);
    EXPECT_EQ(first, video[0]);
    Idle(50);
    auto r = standin::decode::Packets().back();
    EXPECT_GT(r.dropped_batches, 0u);
    EXPECT_GE(consumer.overflows.load(), 1);
    EXPECT_EQ(r.ready_calls, 1u);

    // Given back in two parts: the rest is still the oldest batch.
    const u32 half = static_cast<u32>(first.size() / 2);
    ASSERT_EQ(bdvd_packet_done(p, half), bdvd_ok);
    const auto rest = consumer.next(p, false);
    EXPECT_EQ(rest, std::vector<u8>(first.begin() + half, first.end()));
    ASSERT_EQ(bdvd_packet_done(p, static_cast<u32>(rest.size())), bdvd_ok);
    EXPECT_EQ(consumer.next(p), video[1]);

    // Stopped: bindings and queued batches stay, nothing new is taken.
    ASSERT_EQ(bdvd_packet_stop(p), bdvd_ok);
    const u64 batches = standin::decode::Packets().back().batches;
    ASSERT_TRUE(feeder.feed(std::span<const u8>(bytes).subspan(2048 * 40, 2048 * 40), 2048 * 8));
    ASSERT_TRUE(feeder.drain());
    r = standin::decode::Packets().back();
    EXPECT_EQ(r.batches, batches);
    EXPECT_EQ(r.bindings.size(), 1u);
    ASSERT_EQ(bdvd_packet_start(p), bdvd_ok);
    EXPECT_EQ(consumer.next(p), video[2]);
    EXPECT_EQ(bdvd_packet_close(p), bdvd_ok);
}

TEST(PacketChannels, BadArgumentsFailCleanly) {
    Platform platform;
    Consumer consumer;
    const bdvd_packet_settings s = consumer.settings(4096);
    EXPECT_EQ(bdvd_packet_open(0, &s), nullptr);
    EXPECT_EQ(bdvd_packet_open(1, nullptr), nullptr);
    const bdvd_packet_settings empty = consumer.settings(0);
    EXPECT_EQ(bdvd_packet_open(1, &empty), nullptr);
    bdvd_packet* p = bdvd_packet_open(1, &s);
    ASSERT_NE(p, nullptr);
    const bdvd_packet_pid_channel nothing{0, 0, 0};
    EXPECT_NE(bdvd_packet_add_pid_channel(p, &nothing, 2), bdvd_ok);
    EXPECT_NE(bdvd_packet_add_pid_channel(p, nullptr, 2), bdvd_ok);
    u8* data = nullptr;
    u32 length = 0;
    EXPECT_NE(bdvd_packet_recv(p, &data, &length), bdvd_ok);  // nothing there
    EXPECT_NE(bdvd_packet_recv(p, nullptr, &length), bdvd_ok);
    EXPECT_EQ(bdvd_packet_done(p, 0), bdvd_ok);
    EXPECT_NE(bdvd_packet_done(p, 10), bdvd_ok);
    EXPECT_EQ(bdvd_packet_close(p), bdvd_ok);
    // The media subtitle manager gives bytes back late, possibly after close.
    EXPECT_NE(bdvd_packet_done(p, 10), bdvd_ok);
}

}  // namespace
