// The DivX and ASF consumers on the stand-in platform, fed as the reader
// feeds them: the DivX consumer's subtitle records and commands with the
// DivX subtitle decoder's calls recorded, the ASF consumer's payloads and
// its playback task.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "doubles/next_symbol.h"
#include "dst_calls.h"
#include "pe/pe_consumer_asf/cPEConsumer_ASF.h"
#include "pe/pe_consumer_divx/cPEConsumer_DIVX.h"
#include "recorders/log_capture.h"
#include "rigs/media_consumer_rig.h"

namespace {

using mediatest::ConsumerRigOf;
using mediatest::Info_;
using mediatest::InfoRecord;
using DivxRig = ConsumerRigOf<cPEConsumer_DIVX>;
using AsfRig = ConsumerRigOf<cPEConsumer_ASF>;

// An address that is compared but not dereferenced here: the bdvd_decode_get_status at the end of
// this file recognises it and answers from gVideoPts and gStatusResult, which each row of the sync
// clock test sets before its call.
bdvd_decode* const kFakeVideo = reinterpret_cast<bdvd_decode*>(0xF1DE0);
u32 gVideoPts = 0;
bdvd_result gStatusResult = bdvd_ok;

// Reads the system's current task count, so a test can compare the counts before and after a
// consumer starts.
u32 Tasks() {
    OS_ACCOUNTING a{};
    OS_GetAccounting(&a);
    return a.tasks;
}

// A type-7 record: three words, the stream byte, the packet.
std::vector<u8> SubtitleRecord(u8 stream, const std::vector<u8>& packet, u32 count) {
    // `count` goes into word 1 as given and is not derived from `packet`, so a caller can claim
    // fewer or more bytes than really follow the stream byte.
    std::vector<u8> record = InfoRecord(7, count);
    record.push_back(stream);
    record.insert(record.end(), packet.begin(), packet.end());
    return record;
}

class DivxConsumerTest : public ::testing::Test {
protected:
    // Clear also puts the answer back to 0, so the -1 set by one test cannot reach the next.
    void SetUp() override { dstcalls::Clear(); }
    LogCapture log_;
};

// Which packets reach the decoder: only the selected stream's (its low
// byte), only whole records, only with a decoder open.
TEST_F(DivxConsumerTest, SubtitleRecordsOfTheSelectedStreamReachTheDecoder) {
    const std::vector<u8> packet = {'[', '0', '0', 1, 2, 3, 4, 5};
    struct Row {
        const char* name;
        u32 selected;
        u8 stream;
        u32 count;  // word 1
        bool open;
        bool reaches;
    };
    // Selection compares low bytes: 259 is 0x103, whose low byte is 3, so it picks the same stream
    // as 3. The packet has 8 bytes, so counts of 5 and 9 lie on either side of its real length.
    const Row rows[] = {
        {"stream 3 selected takes stream 3", 3, 3, 8, true, true},
        {"stream 4 selected drops stream 3", 4, 3, 8, true, false},
        {"259 selects stream 3 by its low byte", 259, 3, 8, true, true},
        {"a count short of the payload hands over that many bytes", 3, 3, 5, true, true},
        {"a count past the payload is dropped", 3, 3, 9, true, false},
        {"without a decoder the packet goes nowhere", 3, 3, 8, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The recorder outlives each row's rig, so without this the "add" calls of earlier rows
        // would be counted again.
        dstcalls::Clear();
        DivxRig rig;
        rig.Start();
        if (row.open) {
            divx_subtitle_open_settings settings{};
            ASSERT_EQ(rig.consumer->OpenSubtitleDecoder(dstcalls::kFakeDst, &settings), PE_SUCCESS);
        }
        if (row.open) {
            ASSERT_EQ(rig.consumer->SetDivxSubtitleCntl(row.selected, 1), PE_SUCCESS);
        }
        rig.Send(Info_(0), SubtitleRecord(row.stream, packet, row.count));
        const std::vector<dstcalls::Call> added = dstcalls::Of("add");
        if (row.reaches) {
            ASSERT_EQ(added.size(), 1u);
            EXPECT_EQ(added[0].handle, dstcalls::kFakeDst);
            // With a count of 5 the decoder gets '[', '0', '0', 1, 2. The range stays inside
            // `packet` because the row with a count of 9 expects no call and takes the other
            // branch.
            EXPECT_EQ(added[0].bytes, std::vector<u8>(packet.begin(), packet.begin() + row.count));
        } else {
            EXPECT_TRUE(added.empty());
        }
        if (row.count > packet.size()) {
            // The 21 bytes are three 4-byte words, the stream byte and the 8 packet bytes; the 9
            // is the count claimed in word 1.
            EXPECT_TRUE(log_.contains("subtitle packet of 9 bytes in a record of 21 dropped"));
        }
    }
}

TEST_F(DivxConsumerTest, TheOpenSettingsAreTheCallersWordsAroundTheSyncCallback) {
    DivxRig rig;
    rig.Start();
    divx_subtitle_open_settings settings{99, 720, 576, 1, 1};
    ASSERT_EQ(rig.consumer->OpenSubtitleDecoder(dstcalls::kFakeDst, &settings), PE_SUCCESS);
    const std::vector<dstcalls::Call> opens = dstcalls::Of("open");
    ASSERT_EQ(opens.size(), 1u);
    const DST_OPEN_SETTINGS& s = opens[0].settings;
    EXPECT_EQ(s.immediateMode, 1u);
    EXPECT_EQ(s.initialShow, 1u);
    EXPECT_NE(s.pSTCFuncCB, nullptr);
    // The context handed over with the callback is the consumer itself, which ties the decoder's
    // clock requests to this object.
    EXPECT_EQ(s.pSTCContext, rig.consumer);
    EXPECT_EQ(s.alphaForm, 1u);
    EXPECT_EQ(s.videoWidth, 720u);
    EXPECT_EQ(s.videoHeight, 576u);

    // The answers of the decoder become the consumer's.
    dstcalls::Answer(-1);
    // Opening again while a decoder is held reaches DSTOpen, whose -1 comes back as PE_FAILURE.
    // The handle survives that failure: the next command still gets as far as DSTShow, as its log
    // line shows.
    EXPECT_EQ(rig.consumer->OpenSubtitleDecoder(dstcalls::kFakeDst, &settings), PE_FAILURE);
    EXPECT_EQ(rig.consumer->SetDivxSubtitleCntl(2, 1), PE_FAILURE);
    EXPECT_TRUE(log_.contains("SetDivxSubtitleCntl:DSTShow Returned Failure"));
    EXPECT_EQ(rig.consumer->CloseSubtitleDecoder(), PE_FAILURE);
    dstcalls::Answer(0);
    // Success here, not PE_NULL_POINTER, shows that the failed close before it kept the handle, so
    // a close can be tried again.
    EXPECT_EQ(rig.consumer->CloseSubtitleDecoder(), PE_SUCCESS);
    // A null decoder is kept as the decoder: closing then finds none.
    EXPECT_EQ(rig.consumer->OpenSubtitleDecoder(nullptr, &settings), PE_NULL_POINTER);
    EXPECT_EQ(rig.consumer->CloseSubtitleDecoder(), PE_NULL_POINTER);
}

// The table is read through the class, not through an object. Slots fill in order of arrival, so
// ids 10 to 80 land in slots 0 to 7, and the checks by slot number need a table that starts empty.
TEST_F(DivxConsumerTest, TheDescriptionTableHoldsEightIdsAndCloseEmptiesIt) {
    DivxRig rig;
    rig.Start();
    divx_subtitle_open_settings settings{};
    ASSERT_EQ(rig.consumer->OpenSubtitleDecoder(dstcalls::kFakeDst, &settings), PE_SUCCESS);
    divx_vids_bitmapinfo info{};
    for (u32 id = 1; id <= 8; ++id) {
        info.width = static_cast<i32>(id);
        EXPECT_EQ(rig.consumer->SetDivxSubtitle(id * 10, &info), PE_SUCCESS) << id;
    }
    EXPECT_EQ(rig.consumer->SetDivxSubtitle(90, &info), PE_FAILURE) << "a ninth id";
    info.width = 500;
    // A known id is looked up before a free slot is needed: id 30 keeps slot 2 and only its width
    // changes, from 3 to 500, although the table has just refused id 90.
    EXPECT_EQ(rig.consumer->SetDivxSubtitle(30, &info), PE_SUCCESS) << "a known id, table full";
    EXPECT_EQ(cPEConsumer_DIVX::DescriptionAt(2).id, 30u);
    EXPECT_EQ(cPEConsumer_DIVX::DescriptionAt(2).info.width, 500);
    EXPECT_EQ(cPEConsumer_DIVX::DescriptionAt(7).id, 80u);
    // A null description is refused even for an id the table already holds.
    EXPECT_EQ(rig.consumer->SetDivxSubtitle(30, nullptr), PE_FAILURE);
    EXPECT_EQ(rig.consumer->CloseSubtitleDecoder(), PE_SUCCESS);
    // An id of 0 marks a slot as empty.
    for (u32 i = 0; i < kDivxSubtitleDescriptions; ++i) EXPECT_EQ(cPEConsumer_DIVX::DescriptionAt(i).id, 0u);
}

TEST_F(DivxConsumerTest, TheSyncClockIsTwiceAValidVideoTimeStamp) {
    DivxRig rig;
    struct Row {
        const char* name;
        bdvd_decode* video;
        u32 pts;
        bdvd_result status;
        u32 result;
        u32 clock;
    };
    // The clock is the time stamp doubled, 90000 giving 180000. The value 0xFFFFFFFF means no time
    // stamp yet and gives a clock of 0 with success, whereas a failed status or a missing decoder
    // gives 0 with failure.
    const Row rows[] = {
        {"a PTS of 90000", kFakeVideo, 90000, bdvd_ok, PE_SUCCESS, 180000},
        {"no valid time stamp yet", kFakeVideo, 0xFFFFFFFF, bdvd_ok, PE_SUCCESS, 0},
        {"a status that fails", kFakeVideo, 90000, -1, PE_FAILURE, 0},
        {"no video decoder", nullptr, 90000, bdvd_ok, PE_FAILURE, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rig.consumer->m_hVideoDecoder = row.video;
        gVideoPts = row.pts;
        gStatusResult = row.status;
        // Starts at a value no row expects, so a clock of 0 proves that the callback wrote it, on
        // the failing paths too.
        unsigned int clock = 7;
        EXPECT_EQ(rig.consumer->SubtitleSyncCallback(&clock), row.result);
        EXPECT_EQ(clock, row.clock);
    }
    // Takes the made-up address away before the rig is destroyed, since only
    // bdvd_decode_get_status knows how to answer for it here.
    rig.consumer->m_hVideoDecoder = nullptr;
}

// Reset posts the termination message and takes the private stream down;
// a second Reset finds the consumer unconfigured.
TEST(PrivateStreamConsumers, ResetTakesThePrivateStreamAndTaskDown) {
    LogCapture log;
    {
        SCOPED_TRACE("ASF");
        AsfRig rig;
        // Taken once the rig exists but before Start, so the rise checked below comes from
        // starting the consumer and not from building the rig.
        const u32 before = Tasks();
        EXPECT_EQ(rig.consumer->Reset(), PE_INVALID_STATE) << "not configured";
        rig.Start();
        ASSERT_NE(rig.consumer->PrivateStream(), nullptr);
        EXPECT_EQ(rig.consumer->PrivateStream()->MessageSize(), kPrivateStreamMessageSize);
        ASSERT_NE(rig.consumer->PlaybackTaskHandle(), 0u);
        EXPECT_GT(Tasks(), before);
        EXPECT_EQ(rig.consumer->Reset(), PE_SUCCESS);
        EXPECT_TRUE(log.contains(">>>> PlaybackTask TERMINATION MESSAGE <<<<"));
        EXPECT_EQ(rig.consumer->PrivateStream(), nullptr);
        EXPECT_EQ(rig.consumer->PlaybackTaskHandle(), 0u);
        EXPECT_EQ(rig.consumer->Reset(), PE_INVALID_STATE);
    }
    {
        SCOPED_TRACE("DivX");
        DivxRig rig;
        rig.Start();
        ASSERT_NE(rig.consumer->PrivateStream(), nullptr);
        EXPECT_EQ(rig.consumer->Reset(), PE_SUCCESS);
        EXPECT_TRUE(log.contains("cPEConsumer_DIVX::DeleteStreams() Start "));
        EXPECT_EQ(rig.consumer->PrivateStream(), nullptr);
        EXPECT_EQ(rig.consumer->Reset(), PE_INVALID_STATE);
    }
}

// Every ASF payload goes to the playback, info records included; a data
// message that carries the info flag is refused.
TEST(AsfConsumer, EveryInfoPayloadGoesToThePlaybackAndDataMustBeData) {
    LogCapture log;
    AsfRig rig;
    rig.Start();
    // The playback's counter runs on across tests, so the check uses the difference: two info
    // records, one submission each.
    const u64 before = standin::decode::Playback(1).submitted;
    rig.Send(Info_(0), InfoRecord(5, 0));
    const u32 stop = 900;
    rig.Send(Info_(0), InfoRecord(2, 0, &stop, 4));
    EXPECT_EQ(standin::decode::Playback(1).submitted, before + 2);
    // Handed straight to processData, past the queue, because the refusal is read from its return
    // value.
    cPEStreamMessage info{};
    info.infoFlag = 1;
    EXPECT_EQ(rig.consumer->processData(&info), PE_FAILURE);
    EXPECT_TRUE(log.contains("cPEConsumer_ASF::processData(0) - ERROR - Not a data payload!"));
    EXPECT_EQ(rig.consumer->processData(nullptr), PE_FAILURE);
}

}  // namespace

// Defined outside the unnamed namespace so that it takes the place of the library's function for
// the whole test binary; decoders other than kFakeVideo are passed on to the real one.
bdvd_result bdvd_decode_get_status(bdvd_decode* decoder, bdvd_decode_status* status) {
    if (decoder == kFakeVideo) {
        *status = bdvd_decode_status{};
        // Filled in even when the result is a failure, so the failing row proves that the consumer
        // goes by the result and not by the 90000 it finds here.
        status->video_pts = gVideoPts;
        return gStatusResult;
    }
    static const auto real =
        NextSymbol<bdvd_result (*)(bdvd_decode*, bdvd_decode_status*)>("bdvd_decode_get_status");
    return real(decoder, status);
}
