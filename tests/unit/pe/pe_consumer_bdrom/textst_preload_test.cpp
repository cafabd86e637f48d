// A text-subtitle clip on input 3, the way the reader sends it: begin of
// stream empties the decoder left from the last clip, the font record loads
// the clip's fonts from the disc, the pre-clip record sets the clip's
// window, the source packets fill the preload, and end of stream loads it,
// runs the decoder when the consumer runs, and completes the prefill.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <vector>

#include "runtime/temp_root.h"
#include "textst/textst.h"
#include "textst/textst_info.h"
#include "fixtures/textst_stream.h"
#include "unit/pe/pe_consumer_bdrom/transitions_rig.h"
#include "runtime/wait_until.h"

namespace bdtrans {
namespace {

class BdromTextSTPreloadTest : public BdromTransitionsTest {
protected:
    void SetUp() override {
        Make(PE_ISTREAMCTRL_INPUT_TS);
        std::filesystem::create_directories(root_.host("/mnt"));
        std::filesystem::create_directory_symlink(textst_fixture::AuxdataRoot(), root_.host("/mnt/cdrom"));
        handle_ = rig->TextST();
        ASSERT_NE(handle_, nullptr);
        ASSERT_EQ(TextSTSetEncoding(handle_, 1), 0);
        stream_ = textst_fixture::ReadFile(textst_fixture::Dir() + "/styles.m2ts");
        ASSERT_FALSE(stream_.empty());
    }
    void TearDown() override {
        consumer->m_hTextSTDecoder = nullptr;
        if (handle_ && TextSTGetState(handle_) == TEXTST_STATE_RUNNING) {
            EXPECT_EQ(TextSTStop(handle_), 0);
        }
        BdromTransitionsTest::TearDown();
    }
    tag_TextSTInfo* info() { return static_cast<tag_TextSTInfo*>(handle_); }
    // The stream put into the decoder directly, as the last clip's.
    void Fill() { ASSERT_EQ(TextSTAddDataTS(handle_, stream_.data(), static_cast<u32>(stream_.size())), 0); }

    TempRoot root_{"bdrom_textst"};
    void* handle_ = nullptr;
    std::vector<u8> stream_;
};

TEST_F(BdromTextSTPreloadTest, AClipIsPreloadedLoadedAtItsEndAndRunWhenTheConsumerRuns) {
    struct Case {
        const char* what;
        bool leftRunning;      // the decoder still runs the last clip's subtitles
        bool consumerRunning;  // state 4
    };
    const Case cases[] = {
        {"first clip, consumer stopped", false, false},
        {"next clip while the last one runs, consumer stopped", true, false},
        {"next clip while the last one runs, consumer running", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.leftRunning) {
            Fill();
            ASSERT_EQ(TextSTLoad(handle_), 0);
            ASSERT_EQ(TextSTRun(handle_), 0);
        }
        Events().Clear();
        consumer->m_hTextSTDecoder = handle_;
        consumer->m_ConsumerState = c.consumerRunning ? 4 : 2;
        ASSERT_EQ(consumer->Prefill(0, nullptr), PE_SUCCESS);

        SendMarker(true, false);
        SendInfo(FontRecord(2, {"00000", "00001"}));
        SendInfo(PreClipRecord(1, 5, 90000, 200000));
        ASSERT_TRUE(WaitUntil([&] { return info()->clipInTime == 180000; }));
        EXPECT_EQ(TextSTGetState(handle_), TEXTST_STATE_STOPPED) << "begin of stream stops the decoder";
        EXPECT_EQ(info()->fontCount, 2u);
        EXPECT_EQ(info()->clipOutTime, 400000u);
        EXPECT_EQ(info()->dssLoaded, 0u) << "begin of stream empties the last clip's preload";
        // The clip's source packets, through the consumer's data path.
        const size_t unit = rig->pool->size;
        for (size_t at = 0; at < stream_.size(); at += unit)
            rig->SendData(PE_ISTREAMCTRL_INPUT_TS,
                          std::span<const u8>(stream_).subspan(at, std::min(unit, stream_.size() - at)));
        SendMarker(false, true);
        ASSERT_TRUE(WaitUntil([&] { return !Events().Of(PE_EVENT_END_OF_STREAM).empty(); }));

        EXPECT_NE(info()->dssLoaded, 0u) << "loaded at the end of the preload";
        EXPECT_GT(info()->numberOfDialogs, 0u);
        EXPECT_EQ(TextSTGetState(handle_), c.consumerRunning ? TEXTST_STATE_RUNNING : TEXTST_STATE_STOPPED);
        const auto prefills = Events().Of(PE_EVENT_ASYNC_PREFILL);
        ASSERT_EQ(prefills.size(), 1u);
        EXPECT_EQ(prefills[0].input, 3u);
        consumer->m_ConsumerState = 2;
        if (TextSTGetState(handle_) == TEXTST_STATE_RUNNING) {
            EXPECT_EQ(TextSTStop(handle_), 0);
        }
        EXPECT_EQ(TextSTFlush(handle_), 0);
        EXPECT_EQ(TextSTSetClipTime(handle_, 0, 0), 0);
    }
}

}  // namespace
}  // namespace bdtrans
