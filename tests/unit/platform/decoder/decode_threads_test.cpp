// The decoder core on several threads at once, meaningful on the real clock
// (and under ThreadSanitizer): a feeder thread, the platform's playback,
// decoder and packet tasks calling back, a packet consumer and a thread
// reading the decoder status, all through one stream, then a shutdown with
// everything still busy.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "decode_harness.h"
#include "fixtures/media_files.h"
#include "recorders/os_leak_check.h"

using namespace harness;

namespace {

TEST(DecodeThreads, FeedDecodeFilterAndQueryTogetherThenShutDownBusy) {
    const std::vector<u8> bytes = media::ReadFile(media::M2tsPath());
    ASSERT_GT(bytes.size(), 10000u);
    struct Ready {
        u32 sem = OS_SemCCreateNamed(0, 0, "threads packet ready");
        ~Ready() { OS_SemDelete(sem); }
        static int Call(void* c) { return OS_SemGive(static_cast<Ready*>(c)->sem); }
    };
    OsLeakCheck leaks;
    {
        // Declared first, gone last: the platform's tasks call into them until bdvd_uninit.
        Events events;
        Ready ready;
        std::unique_ptr<Feeder> feeder;
        Platform platform(Pacing::Free);
        bdvd_decode* d = bdvd_decode_open(1, &Events::Callback, &events);
        ASSERT_NE(d, nullptr);
        ArmAll(d);
        bdvd_decode_audio_params a{};
        a.pid = 0x1100;
        a.format = bdvd_audio_format_ac3;
        a.playback_index = 1;
        ASSERT_EQ(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
        ASSERT_EQ(bdvd_decode_start(d, platform.window), bdvd_ok);

        const bdvd_packet_settings ps{512 * 1024, &Ready::Call, &Ready::Call, &ready};
        bdvd_packet* packet = bdvd_packet_open(1, &ps);
        const bdvd_packet_pid_channel video{0x1011, 0, 0};
        ASSERT_EQ(bdvd_packet_add_pid_channel(packet, &video, 2), bdvd_ok);
        ASSERT_EQ(bdvd_packet_start(packet), bdvd_ok);

        std::atomic<bool> stop{false};
        std::atomic<int> running{2};
        std::atomic<u64> batches{0};
        std::atomic<u64> received{0};
        std::thread consumer([&] {
            OS_ThreadAttach("threads consumer");
            while (!stop) {
                if (OS_SemTakeTrack(ready.sem, 20000, __FILE__, __LINE__) != 0) continue;
                u8* data = nullptr;
                u32 length = 0;
                if (bdvd_packet_recv(packet, &data, &length) == bdvd_ok) {
                    ++batches;
                    received += length;
                    bdvd_packet_done(packet, length);
                }
            }
            OS_ThreadDetach();
            --running;
        });
        std::thread status([&] {
            OS_ThreadAttach("threads status");
            while (!stop) {
                bdvd_decode_status s{};
                bdvd_decode_get_status(d, &s);
                standin::decode::Decoder(1);
                OS_TaskDelayMsec(1);
            }
            OS_ThreadDetach();
            --running;
        });

        feeder = std::make_unique<Feeder>(1, bdvd_playback_stream_type_source_packets, 8);
        EXPECT_TRUE(feeder->feed(bytes, 192 * 7));
        const bdvd_clip_info post{bdvd_clip_info_audio_post, 0, 0, 0, nullptr, bdvd_decode_connection_break};
        EXPECT_EQ(bdvd_decode_clip_info(d, &post), bdvd_ok);
        EXPECT_TRUE(events.waitCount(bdvd_decode_event_clip_complete, 1));
        EXPECT_TRUE(feeder->drain());
        // Busy again when the platform goes down; bdvd_uninit takes the channel down.
        EXPECT_TRUE(feeder->feed(std::span<const u8>(bytes).first(bytes.size() / 2), 192 * 7));
        feeder->playback = nullptr;
        stop = true;
        // The threads leave the OS layer before they are joined (virtual clock).
        while (running > 0) OS_TaskDelayMsec(1);
        consumer.join();
        status.join();
        // How many receives that takes depends on the machine's load (a late
        // consumer finds more waiting per wake), so the check is that data
        // kept arriving across several wakes while the other threads ran:
        // the video of the first feed is about 11 KB.
        EXPECT_GT(batches.load(), 1u);
        EXPECT_GT(received.load(), 4096u);
        EXPECT_GT(standin::decode::Decoder(1).audio_feed.presented.size(), 50u);
    }
    leaks.expectNothingLeft();
}

}  // namespace
