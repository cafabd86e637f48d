// The push playback device's data path on the virtual clock: pushes and their
// refusals, the start in each mode, speeds, events and their thinning, the
// presentation time, flushes, the end of content, a close while the channel
// holds its buffers, and a start the repackager refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_rig.h"
#include "fixtures/media_files.h"
#include "recorders/log_capture.h"

namespace {

using device_rig::Chunks;
using device_rig::DeviceTest;
using device_rig::Releases;
using standin::decode::Decoder;
using standin::decode::InjectEvent;
using standin::decode::Playback;

using DataPathTest = DeviceTest;

std::string MediaFile(const char* name) { return std::string(METANAV_FIXTURES_DIR) + "/media/" + name; }

// A refused push leaves the chunk with the caller: it is neither queued nor given to the release
// callback.
TEST_F(DataPathTest, PushesRefusedWithTheirResultsQueueNothing) {
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    Chunks chunks;
    // Used for the refused pushes only, so its release count has to stay 0 to the end of them.
    u8* c = chunks.make(188);
    EXPECT_EQ(d.feedData(c, 188), MORV_NOT_OPEN) << "not open";
    EXPECT_TRUE(log.contains("feedData:") && log.contains("constructor failed!!"));
    ASSERT_EQ(OpenTs(d), MORV_OK);
    EXPECT_EQ(d.feedData(nullptr, 188), MORV_INVALID);
    EXPECT_EQ(d.feedData(c, 0), MORV_INVALID);
    EXPECT_EQ(d.getBuffersInUse(), 0u);
    // Paused after the first chunk: the worker hands nothing on, so the ring
    // fills up.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK) << i;
    EXPECT_EQ(d.state(), MORV_PlaybackPaused);
    EXPECT_EQ(d.getBuffersInUse(), 256u);
    EXPECT_EQ(d.feedData(c, 188), MORV_RING_FULL) << "the 257th chunk";
    EXPECT_EQ(d.getBuffersInUse(), 256u);
    EXPECT_EQ(Releases::Of().count(c), 0);
    d.close();
    // The 256 queued chunks and nothing more: the refused ones are not among them.
    EXPECT_EQ(Releases::Of().total(), 256u) << "close gives every queued chunk back";
    EXPECT_EQ(d.feedData(c, 188), MORV_NOT_OPEN);
}

// Parse mode starts once 65,536 bytes are there: 65,535 do not.
TEST_F(DataPathTest, ParseModeStartsAtTheSixtyFiveThousandFiveHundredAndThirtySixthByte) {
    const std::vector<u8> ts = media::ReadFile(MediaFile("video/clip.ts"));
    ASSERT_GT(ts.size(), 70000u);
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(d.open(0, Releases::Callback), MORV_OK);
    Chunks chunks;
    size_t at = 0;
    // 40,000 and 25,535 bytes make 65,535, one short of the start. The offset moves along, so the
    // chunks together are one unbroken piece of the stream.
    for (const size_t n : {40000u, 25535u}) {
        ASSERT_EQ(d.feedData(chunks.make(ts.data() + at, n), static_cast<unsigned>(n)), MORV_OK);
        at += n;
    }
    EXPECT_FALSE(log.contains("startPlayback bytes="));
    EXPECT_FALSE(Decoder(1).open);
    // Data has been pushed here, so the refusal names the missing repackager and not the missing
    // data.
    EXPECT_EQ(d.setSpeed(1000), MORV_NOT_NOW) << "no repackager before the start";
    EXPECT_TRUE(log.contains("setSpeed NORMAL Failed - repackager not created!!!"));
    // The start happens inside this call, so the log and the state can be checked straight after
    // it, without waiting.
    ASSERT_EQ(d.feedData(chunks.make(ts.data() + at, 1), 1), MORV_OK);
    EXPECT_TRUE(log.contains("feedData: startPlayback bytes=65536"));
    EXPECT_TRUE(log.contains("parseStream: stream_type=2 media_type=8!!!!"));
    EXPECT_EQ(d.state(), MORV_PlaybackPaused);
    const auto dec = Decoder(1);
    EXPECT_TRUE(dec.video_selected && dec.audio_selected);
    EXPECT_EQ(Playback(1).settings.stream_type, bdvd_playback_stream_type_transport);
    d.close();
    EXPECT_TRUE(chunks.eachReleasedOnce());
}

// Before the first chunk, normal speed is refused, pause is accepted without effect and any other
// speed is invalid. The first chunk then starts the device paused, and only setSpeed(1000) lets
// the decoder run.
TEST_F(DataPathTest, SpeedsBeforeAndAfterTheStart) {
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    EXPECT_EQ(d.setSpeed(1000), MORV_NOT_OPEN);
    ASSERT_EQ(OpenTs(d), MORV_OK);
    struct Row {
        long speed;
        unsigned result;
        const char* line;
    };
    for (const Row& r : {Row{1000, MORV_NOT_NOW, "setSpeed NORMAL Failed - NoData"},
                         Row{0, MORV_OK, "setSpeed PAUSE harmless prior to feeding data"},
                         Row{500, MORV_INVALID, "Error unsupported speed 500!"}}) {
        SCOPED_TRACE(r.speed);
        EXPECT_EQ(d.setSpeed(r.speed), r.result);
        EXPECT_TRUE(log.contains(r.line));
    }
    EXPECT_EQ(d.endOfStream(), MORV_OK) << "nothing to end before the start";
    Chunks chunks;
    ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
    EXPECT_EQ(d.state(), MORV_PlaybackPaused);
    EXPECT_EQ(Decoder(1).video_state.run, 0u);
    ASSERT_EQ(d.setSpeed(1000), MORV_OK);
    EXPECT_EQ(d.state(), MORV_PlaybackPlaying);
    EXPECT_EQ(Decoder(1).video_state.run, 1u);
    // Cleared so that the decoder call logged by the first setSpeed(1000) is not taken for one
    // made by the second.
    log.clear();
    EXPECT_EQ(d.setSpeed(1000), MORV_OK) << "the speed it has";
    EXPECT_FALSE(log.contains("Calling bdvd_decode_set_video_state"));
    ASSERT_EQ(d.setSpeed(0), MORV_OK);
    EXPECT_EQ(d.state(), MORV_PlaybackPaused);
    d.close();
}

// Injects more events than the queue holds, then checks which position reports get through to
// getEvent().
TEST_F(DataPathTest, EventQueueKeepsSixtyThreeAndThinsPositions) {
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(OpenTs(d), MORV_OK);
    MORV_PlaybackEventID id{};
    unsigned long long value = 0;
    EXPECT_EQ(d.getEvent(id, value), MORV_NO_EVENT);
    Chunks chunks;
    ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
    // One more than the queue keeps: the 64th overwrites the oldest, and 63 are left to take.
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(InjectEvent(1, bdvd_decode_event_decode_done, 0, 0));
    // Waits for all 64 before taking any; draining while they still came in would make room, and
    // more than 63 could be taken.
    ASSERT_TRUE(WaitUntil([&] { return log.count("VideoDecodeDone (3)") == 64; }));
    EXPECT_TRUE(log.contains("Overwrote an old Event!"));
    int taken = 0;
    while (d.getEvent(id, value) == MORV_OK) {
        EXPECT_EQ(id, MORV_PlaybackEventEndOfContent);
        ++taken;
    }
    EXPECT_EQ(taken, 63);

    // Positions in 45 kHz ticks; one per 500 ms of advance, any step back.
    struct Row {
        u32 ms;
        bool event;
    };
    // Each row is measured from the last position reported. 400 is under 500 from the start, and
    // 1000 is reported; 1499 is 499 on and is held back, 1500 is 500 on and is reported; 900 is a
    // step back and is reported; 1300 is only 400 past it.
    const Row rows[] = {{400, false}, {1000, true}, {1499, false}, {1500, true}, {900, true}, {1300, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ms);
        const size_t before = log.count("Unsupported");
        // 45 ticks make a millisecond: 1000 ms goes in as 45,000 and comes out of getEvent() as
        // 1000.
        ASSERT_TRUE(InjectEvent(1, bdvd_decode_event_pts, r.ms * 45, 0));
        ASSERT_TRUE(
            WaitUntil([&] { return Decoder(1).events.size() > 0 && log.count("Unsupported") == before; }));
        (void)OS_TaskDelayMsec(20);
        // A position that is held back leaves nothing to wait for, so the short delay above gives
        // a wrong event time to reach the queue.
        const unsigned rc = d.getEvent(id, value);
        if (r.event) {
            ASSERT_EQ(rc, MORV_OK);
            EXPECT_EQ(id, MORV_PlaybackEventPosition);
            EXPECT_EQ(value, r.ms);
        } else {
            EXPECT_EQ(rc, MORV_NO_EVENT);
        }
    }
    d.close();
}

// No underrun is reported before 601 positions were counted; then one per
// position report at most, while playing.
TEST_F(DataPathTest, NoUnderrunBeforeSixHundredAndOnePositionReports) {
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(OpenTs(d), MORV_OK);
    Chunks chunks;
    ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
    // Underruns are reported only while playing, so the paused start is left first.
    ASSERT_EQ(d.setSpeed(1000), MORV_OK);
    // Empties the whole queue and counts just the underruns; the position events taken on the way
    // are lost, which this test can afford.
    auto noData = [&] {
        int n = 0;
        MORV_PlaybackEventID id{};
        unsigned long long value = 0;
        while (d.getEvent(id, value) == MORV_OK) n += id == MORV_PlaybackEventNoData;
        return n;
    };
    // Steps of 10 ms take the 601 reports from 1000 to 7000, and the one after the loop carries
    // 7010.
    u32 ms = 1000;
    for (int i = 0; i < 601; ++i, ms += 10) {
        ASSERT_TRUE(InjectEvent(1, bdvd_decode_event_pts, ms * 45, 0));
        // A short pause after every fiftieth report lets the device's side keep up with the
        // injection.
        if (i % 50 == 0) (void)OS_TaskDelayMsec(5);
    }
    (void)OS_TaskDelayMsec(300);
    EXPECT_EQ(noData(), 0) << "601 reports arm nothing yet";
    // The 602nd report is the first that may bring an underrun.
    ASSERT_TRUE(InjectEvent(1, bdvd_decode_event_pts, ms * 45, 0));
    // The poll that returns 1 has also taken the event out, so the 0 expected below means that no
    // second one followed.
    EXPECT_TRUE(WaitUntil([&] { return noData() == 1; }, 2000));
    (void)OS_TaskDelayMsec(500);
    EXPECT_EQ(noData(), 0) << "one underrun per report";
    d.close();
}

TEST_F(DataPathTest, PresentationTimePrefersVideo) {
    MORV_PlaybackDevice d(nullptr);
    // Starts at 7 so that the 0 below shows that a refused call still writes its result.
    unsigned long pts = 7;
    EXPECT_EQ(d.getPts(pts), MORV_NOT_NOW);
    EXPECT_EQ(pts, 0u);
    ASSERT_EQ(OpenTs(d), MORV_OK);
    Chunks chunks;
    ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
    EXPECT_EQ(d.getPts(pts), MORV_OK);
    EXPECT_EQ(pts, 0u) << "nothing presented yet";
    ASSERT_TRUE(standin::decode::SetPresentedPts(1, 90000));
    EXPECT_EQ(d.getPts(pts), MORV_OK);
    EXPECT_EQ(pts, 90000u);
    d.close();

    // The same device is opened again after its close, this time with an audio stream and no
    // video, so the time can come only from the audio.
    std::vector<MORV_PlaybackVideoParams> none;
    auto a = Audio(0x101, 0, 0, 44100, 2, 3);
    ASSERT_EQ(d.open(1, none, a, 0, Releases::Callback), MORV_OK);
    ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
    ASSERT_TRUE(standin::decode::SetPresentedPts(1, 4500));
    EXPECT_EQ(d.getPts(pts), MORV_OK);
    EXPECT_EQ(pts, 4500u) << "audio alone";
    d.close();
}

// flush(true) stops playback and returns the chunks but leaves the decode window open, so the
// restart must neither open a second one nor mute the picture that is still showing.
TEST_F(DataPathTest, FlushHoldingThePictureReopensWithoutANewWindow) {
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(OpenTs(d), MORV_OK);
    Chunks chunks;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
    // Taken before the flush and compared after the restart: an unchanged count means the picture
    // was not muted in between.
    const u32 picturesMuted = Decoder(1).picture_mutes;
    ASSERT_EQ(d.flush(true), MORV_OK);
    EXPECT_TRUE(chunks.eachReleasedOnce()) << "the flush gives every chunk back";
    EXPECT_EQ(d.getBuffersInUse(), 0u);
    EXPECT_NE(WexaDecodeWindow.load(), nullptr);
    // The lines expected below must come from the restart, not from the first start.
    log.clear();
    ASSERT_EQ(d.feedData(chunks.make(188), 188), MORV_OK);
    EXPECT_TRUE(log.contains("play: skipping bdvd_decode_window_open"));
    EXPECT_TRUE(log.contains("play: skipping bdvd_decode_force_picture_mute"));
    EXPECT_EQ(Decoder(1).picture_mutes, picturesMuted);
    // Exactly one: the held window was neither closed nor doubled.
    EXPECT_EQ(standin::decode::Live().windows, 1u);
    EXPECT_TRUE(Decoder(1).video_selected) << "the streams played before";
    d.close();
}

// After a flush the streams are known: the next chunk starts at once, with
// no header parse, and with the streams the parser had found.
TEST_F(DataPathTest, FlushInParseModeStartsAtTheNextChunk) {
    const std::vector<u8> ts = media::ReadFile(MediaFile("video/clip.ts"));
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(d.open(0, Releases::Callback), MORV_OK);
    Chunks chunks;
    // A single chunk of 65,536 bytes reaches the parse threshold at once.
    ASSERT_EQ(d.feedData(chunks.make(ts.data(), 65536), 65536), MORV_OK);
    // A copy, so the streams the parser found can still be compared after the flush and the
    // restart.
    const auto first = Decoder(1);
    ASSERT_TRUE(first.video_selected);
    ASSERT_EQ(d.flush(), MORV_OK);
    log.clear();
    // 188 bytes are far below the 65,536 that a first start needs, so starting here shows that the
    // threshold no longer applies.
    ASSERT_EQ(d.feedData(chunks.make(ts.data(), 188), 188), MORV_OK);
    EXPECT_TRUE(log.contains("startPlayback bytes=188"));
    EXPECT_FALSE(log.contains("parseStream"));
    const auto again = Decoder(1);
    EXPECT_EQ(again.video.pid, first.video.pid);
    EXPECT_EQ(again.audio.pid, first.audio.pid);
    EXPECT_EQ(again.video.codec, first.video.codec);
    d.close();
    EXPECT_TRUE(chunks.eachReleasedOnce());
}

// The channel keeps its first buffer: the output path waits with the device
// lock held, and the close still ends within 100 ms of OS time.
TEST_F(DataPathTest, CloseWhileTheChannelHoldsItsBuffersEndsInTime) {
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(OpenTs(d, 49152), MORV_OK);
    Chunks chunks;
    // 200 transport packets, 37,600 bytes in one chunk; this first push starts the device and the
    // hold is set after it.
    ASSERT_EQ(d.feedData(chunks.make(188 * 200), 188 * 200), MORV_OK);
    standin::decode::HoldBuffer(1, 1);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(d.feedData(chunks.make(188 * 200), 188 * 200), MORV_OK);
    ASSERT_EQ(d.setSpeed(1000), MORV_OK);
    // The channel must have been given a buffer before the hold can matter; the delay that follows
    // gives the output path time to run into its wait.
    ASSERT_TRUE(WaitUntil([&] { return Playback(1).submitted >= 1; }));
    (void)OS_TaskDelayMsec(300);
    const u64 before = OS_GetTicks64();
    d.close();
    const u64 took = OS_GetTicks64() - before;
    // The ticks are microseconds: 100 ms for the close and 10 ms of margin.
    EXPECT_LT(took, 110000u) << "close took " << took << " us";
    EXPECT_TRUE(log.contains("deviced stopped or failed... bailing"));
    // The forced end must not lose chunks or return one twice, even those caught behind the held
    // buffer.
    EXPECT_TRUE(chunks.eachReleasedOnce());
    standin::decode::HoldBuffer(1, 0);
}

// A stream the repackager cannot play from pushed bytes fails the start:
// without a repackager nothing would hand the chunks on.
TEST_F(DataPathTest, RefusedRepackagerFailsTheStart) {
    const std::vector<u8> avi = media::ReadFile(MediaFile("video/clip.avi"));
    // The push below reads 65,536 bytes from this buffer, so a shorter file would be read past its
    // end.
    ASSERT_GT(avi.size(), 65536u);
    LogCapture log;
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(d.open(0, Releases::Callback), MORV_OK);
    Chunks chunks;
    // The push that reaches the threshold reports the failed start itself.
    EXPECT_EQ(d.feedData(chunks.make(avi.data(), 65536), 65536), MORV_FAILED);
    EXPECT_EQ(d.state(), MORV_PlaybackFailed);
    EXPECT_TRUE(log.contains("openRepackager: bdvd_repackage_open failed"));
    EXPECT_TRUE(log.contains("feedData: startPlayback FAILED!!!"));
    // The list is evaluated from left to right, and each call finds the device already failed.
    // None of them leaves that state; the flush below does.
    for (const unsigned rc : {d.feedData(chunks.make(188), 188), d.setSpeed(1000), d.endOfStream()})
        EXPECT_EQ(rc, MORV_FAILED);
    EXPECT_FALSE(Decoder(1).open) << "no decoder was opened for it";
    ASSERT_EQ(d.flush(), MORV_OK);
    EXPECT_EQ(d.state(), MORV_PlaybackStopped);
    d.close();
    // Its push returned MORV_FAILED, yet the device had taken the chunk and hands it back exactly
    // once. Unlike a chunk refused by a full ring, it is not left to the caller.
    EXPECT_EQ(Releases::Of().count(chunks.all()[0].get()), 1);
}

TEST_F(DataPathTest, EndOfStreamBringsEndOfContentAndEveryChunkBack) {
    const std::vector<u8> ts = media::ReadFile(MediaFile("video/clip.ts"));
    MORV_PlaybackDevice d(nullptr);
    ASSERT_EQ(OpenTs(d), MORV_OK);
    Chunks chunks;
    // Chunks of 100 packets, 18,800 bytes; the last one takes whatever remains.
    for (size_t at = 0; at < ts.size(); at += 18800) {
        const size_t n = std::min<size_t>(18800, ts.size() - at);
        ASSERT_EQ(d.feedData(chunks.make(ts.data() + at, n), static_cast<unsigned>(n)), MORV_OK);
        // Normal speed is refused before any data, so it is set right after the first push, and
        // the rest is fed while playing.
        if (at == 0) {
            ASSERT_EQ(d.setSpeed(1000), MORV_OK);
        }
    }
    ASSERT_EQ(d.endOfStream(), MORV_OK);
    // Content counts as ended only once what was queued has been played, so the event is waited
    // for and the chunks are checked after it.
    EXPECT_TRUE(WaitForEvent(d, MORV_PlaybackEventEndOfContent));
    EXPECT_EQ(d.state(), MORV_PlaybackMarker);
    EXPECT_TRUE(chunks.eachReleasedOnce());
    // Kept apart from the other chunks, since a refused push is not expected to be released.
    Chunks late;
    EXPECT_EQ(d.feedData(late.make(188), 188), MORV_NOT_NOW) << "a push after the end of content";
    d.close();
}

}  // namespace
