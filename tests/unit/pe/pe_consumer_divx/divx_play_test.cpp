// The host's own DivX road, whole: the engine configured for DivX, the
// reader's DivX prefetcher playing the XSUB AVI with its track twice through
// the stand-in repackager's by-name road, and the subtitle commands choosing
// one track. What reaches the DivX subtitle decoder is recorded on its way
// (dst_calls.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dr/dr_base/dr.h"
#include "dst_calls.h"
#include "recorders/log_capture.h"
#include "rigs/media_play_rig.h"
#include "rigs/pe_play_harness.h"

namespace {

void* const kPlayContext = reinterpret_cast<void*>(0xD1);

std::string Subtitles(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/subtitles/" + name;
}

// The time text each of the fixture's eight packets starts with.
const std::vector<std::string> kTimes = {
    "[00:00:00.500-00:00:01.501]", "[00:00:02.000-00:00:03.001]", "[00:00:03.500-00:00:04.501]",
    "[00:00:05.000-00:00:06.001]", "[00:00:06.500-00:00:07.501]", "[00:00:08.000-00:00:09.001]",
    "[00:00:09.500-00:00:10.501]", "[00:00:11.000-00:00:11.796]",
};

class DivxPlay : public ::testing::Test {
protected:
    void SetUp() override {
        dstcalls::Clear();
        ASSERT_TRUE(standin::decode::ResetForTests());
        standin::decode::SetPacing(standin::decode::Pacing::Free);
        engine_.withConfiguration = true;
        ASSERT_TRUE(engine_.Create() && engine_.MakeInput(8));
        pe_ = engine_.pe_;
        ASSERT_EQ(DRDIInitialize(3, &mediarig::Source::Config()), 0);
        ASSERT_EQ(DRCreate(&dr_), 0);
        ASSERT_EQ(DRAttachEventHandler(dr_, &drtest::EventLog::Handler, &events_), 0);
        ASSERT_EQ(DRAttach(dr_, nullptr), 0);
    }
    void TearDown() override {
        if (dr_) {
            (void)DRStop(dr_);
            (void)DRDetachStream(dr_, DR_STREAM_0);
        }
        if (pe_) {
            (void)PEiStreamCtrlStop(pe_, 0);
            (void)PEiStreamCtrlReset(pe_);
        }
        if (dr_) {
            EXPECT_EQ(DRDelete(dr_), 0);
        }
        (void)DRDIUninitialize();
        engine_.DropInput();
        engine_.Destroy();
        EXPECT_TRUE(standin::decode::ResetForTests());
    }

    // The engine configured for `type` and running, with the DivX subtitle
    // decoder's graphics mode.
    void Configure(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
        ASSERT_EQ(PEiStreamCtrlConfigure(pe_, type, 1), 0);
        ASSERT_EQ(PEiStreamCtrlSetGraphicsMode(pe_, 5), 0);
        ASSERT_EQ(PEiStreamCtrlAttachInputStream(pe_, engine_.input_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        ASSERT_EQ(PEiStreamCtrlSetVideoFrameRate(pe_, PE_VIDEO_FRAME_RATE_25), 0);
        ASSERT_EQ(PEiStreamCtrlRun(pe_), 0);
    }

    // Plays the file through the DivX (or the ASF) prefetcher until the
    // command is done and the consumer has taken every message.
    void Play(const std::string& path, _tagDR_DISK_TYPE type = DR_DISK_TYPE_DIVX) {
        if (!identified_) {
            ASSERT_EQ(DRIdentifyType(dr_, type), 0);
            identified_ = true;
        }
        ASSERT_EQ(DRAttachStream(dr_, engine_.input_, DR_STREAM_0), 0);
        ASSERT_EQ(DRQueueControl(dr_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
        if (type == DR_DISK_TYPE_DIVX) {
            _tagDR_PARAMS_DIVX params{};
            params.fileName = path.c_str();
            ASSERT_EQ(DRPlay(dr_, &params, kPlayContext), 0);
        } else {
            _tagDR_PARAMS_ASF params{};
            params.fileName = path.c_str();
            ASSERT_EQ(DRPlay(dr_, &params, kPlayContext), 0);
        }
        ASSERT_TRUE(WaitUntil([&] { return Idle() && engine_.input_->NumFull() == 0; }, 60000));
        (void)OS_TaskDelayMsec(200);  // the last message's handling after it left the queue
    }

    // The prefetcher has taken its command and finished it.
    bool Idle() const {
        uintptr_t busy = 1, queues = 0;
        if (DRGetStatus(dr_, DR_STREAM_0, DR_STAT_BUSY, &busy) != 0) return false;
        if (DRGetStatus(dr_, DR_STREAM_0, DR_STAT_QUEUES, &queues) != 0) return false;
        return busy == 0 && (queues & 2) == 0;
    }

    std::vector<std::string> AddedTimes() const {
        std::vector<std::string> out;
        for (const dstcalls::Call& c : dstcalls::Of("add"))
            out.emplace_back(c.bytes.begin(), c.bytes.begin() + std::min<size_t>(c.bytes.size(), 27));
        return out;
    }

    play::Engine engine_{PE_ISTREAMCTRL_STREAM_TYPE_DIVX, nullptr};
    void* pe_ = nullptr;
    void* dr_ = nullptr;
    drtest::EventLog events_;
    LogCapture log_;
    bool identified_ = false;
};

// Each subtitle of the chosen track reaches the decoder once, whole, in
// order; the other track's do not.
TEST_F(DivxPlay, TheChosenTracksSubtitlesReachTheDecoder) {
    struct Row {
        const char* name;
        const char* file;
        u32 selected;
        std::vector<std::string> times;
    };
    const Row rows[] = {
        {"one track, stream 2", "xsub.avi", 2, kTimes},
        {"the second of two tracks, chosen as 259", "xsub_twice.avi", 259, kTimes},
        {"stream 4 is neither track", "xsub_twice.avi", 4, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dstcalls::Clear();
        Configure(PE_ISTREAMCTRL_STREAM_TYPE_DIVX);
        divx_subtitle_open_settings settings{0, 720, 576, 0, 0};
        ASSERT_EQ(PEiStreamCtrlOpenDivXSubtitle(pe_, &settings), 0);
        divx_vids_bitmapinfo info{};
        info.width = 720;
        info.height = 576;
        EXPECT_EQ(PEiStreamCtrlConfigDivXSubtitle(pe_, row.selected, &info), 0);
        ASSERT_EQ(PEiStreamCtrlConfigDivXSubtitleCntl(pe_, row.selected, 1), 0);
        Play(Subtitles(row.file));
        EXPECT_EQ(AddedTimes(), row.times);
        EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty());
        EXPECT_GT(standin::decode::Playback(1).bytes, 0u) << "the video went to the playback";
        // The commands reached the DivX consumer with the engine's decoder.
        const std::vector<dstcalls::Call> opens = dstcalls::Of("open");
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].handle, engine_.Control()->hDSTDecoder);
        ASSERT_EQ(dstcalls::Of("show").size(), 1u);
        EXPECT_EQ(dstcalls::Of("show")[0].show, 1);
        EXPECT_EQ(PEiStreamCtrlCloseDivXSubtitle(pe_), 0);
        EXPECT_EQ(dstcalls::Of("close").size(), 1u);
        (void)DRStop(dr_);
        (void)DRDetachStream(dr_, DR_STREAM_0);
        ASSERT_EQ(PEiStreamCtrlStop(pe_, 0), 0);
        ASSERT_EQ(PEiStreamCtrlReset(pe_), 0);
    }
}

// The ASF road: the WMV fixture through the ASF prefetcher (the
// repackager reading through its I/O callbacks) into the ASF consumer and
// the playback.
TEST_F(DivxPlay, AnAsfFilePlaysThroughTheAsfConsumer) {
    Configure(PE_ISTREAMCTRL_STREAM_TYPE_ASF);
    Play(std::string(METANAV_FIXTURES_DIR) + "/media/video/clip.wmv", DR_DISK_TYPE_ASF);
    EXPECT_GT(standin::decode::Playback(1).bytes, 0u);
    EXPECT_TRUE(log_.contains("DR_ASF_PLAY -- file="));
    EXPECT_TRUE(log_.contains("cPEConsumer_ASF::processInfo()")) << "the timing block";
    // The repackager asks for nothing past the end: the play ends without
    // an error.
    EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty());
    EXPECT_FALSE(log_.contains("EOF reached unexpectedly"));
}

// On any other stream type 54 and 55 are not supported and never reach a
// consumer.
TEST_F(DivxPlay, TheSubtitleCommandsNeedTheDivxStreamType) {
    Configure(PE_ISTREAMCTRL_STREAM_TYPE_ASF);
    divx_vids_bitmapinfo info{};
    EXPECT_EQ(static_cast<u32>(PEiStreamCtrlConfigDivXSubtitle(pe_, 3, &info)), PE_NOT_SUPPORTED);
    EXPECT_EQ(static_cast<u32>(PEiStreamCtrlConfigDivXSubtitleCntl(pe_, 3, 1)), PE_NOT_SUPPORTED);
    EXPECT_TRUE(log_.contains("peiStrmDivxSubtitle-- PE_NOT_SUPPORTED"));
    EXPECT_TRUE(log_.contains("peiStrmDivxSubtitleCntl-- PE_NOT_SUPPORTED"));
    EXPECT_TRUE(dstcalls::All().empty());
}

}  // namespace
