// The information records a DVD-family consumer reads: each only once the
// bytes its kind needs are present, from the buffer's start whatever the read
// pointer says.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cPayload.h"
#include "os/os.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_path.h"

namespace {

class DvdInfoRecordTest : public ::testing::Test {
protected:
    DvdInfoRecordTest() : memory_(2 * 64), pool_(CreatePayloadMgr(memory_.data(), 2, 64)) {}
    ~DvdInfoRecordTest() override { DeletePayloadMgr(pool_); }

    // A payload whose buffer holds the first `written` bytes of `record`.
    cPayload* Payload(const std::vector<u8>& record, size_t written) {
        OS_TaskLock();
        cPayload* p = pool_->GetPayload();
        OS_TaskUnlock();
        std::memcpy(p->buffer()->data, record.data(), record.size());
        EXPECT_EQ(p->advance_wr_ptr(static_cast<u32>(written)), 0);
        return p;
    }
    void Release(cPayload* p) {
        OS_TaskLock();
        pool_->ReleasePayload(p);
        OS_TaskUnlock();
    }

    static std::vector<u8> Words(std::initializer_list<u32> words) {
        std::vector<u8> out(words.size() * 4);
        size_t at = 0;
        for (u32 w : words) std::memcpy(&out[at++ * 4], &w, 4);
        return out;
    }

    std::vector<u8> memory_;
    cPayloadManager* pool_;
};

TEST_F(DvdInfoRecordTest, EachKindNeedsItsWholeRecord) {
    // kind 2: type, byte 4 disc marker 0xFE, byte 5 5, start, end
    const std::vector<u8> clip = Words({2, 0x05FE, 0x1000, 0x2000});
    const std::vector<u8> step = Words({3, 77, 1});
    const std::vector<u8> other = Words({9, 0, 0, 0});
    struct Case {
        const char* what;
        const std::vector<u8>& bytes;
        size_t written;
        bool whole;
    };
    const Case cases[] = {
        {"clip record whole", clip, 16, true},
        {"clip record one byte short", clip, 15, false},
        {"clip record with the kind word only", clip, 4, false},
        {"step boundary whole", step, 12, true},
        {"step boundary without its re-arm word", step, 8, false},
        {"another kind, kind word only", other, 4, true},
        {"kind word cut", other, 3, false},
        {"nothing written", other, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cPayload* p = Payload(c.bytes, c.written);
        DvdInfoRecord record{};
        record.kind = 0xAA;
        EXPECT_EQ(DvdReadInfoRecord(p, record), c.whole);
        if (!c.whole) {
            EXPECT_EQ(record.kind, 0xAAu) << "a short record leaves the output alone";
        }
        Release(p);
    }
}

TEST_F(DvdInfoRecordTest, FieldsComeFromTheBufferStartNotTheReadPointer) {
    cPayload* p = Payload(Words({2, 0x05FE, 0x1000, 0x2000}), 16);
    ASSERT_EQ(p->set_rd_ptr(p->buffer()->data + 8), 0);
    DvdInfoRecord record{};
    ASSERT_TRUE(DvdReadInfoRecord(p, record));
    EXPECT_EQ(record.kind, 2u);
    EXPECT_EQ(record.clip.firstCode, 0xFE);
    EXPECT_EQ(record.clip.secondCode, 5);
    EXPECT_EQ(record.clip.start, 0x1000u);
    EXPECT_EQ(record.clip.end, 0x2000u);
    Release(p);

    p = Payload(Words({3, 77, 1}), 12);
    ASSERT_TRUE(DvdReadInfoRecord(p, record));
    EXPECT_EQ(record.step.vobuNumber, 77u);
    EXPECT_EQ(record.step.cellFlag, 1u);
    Release(p);

    EXPECT_FALSE(DvdReadInfoRecord(nullptr, record));
}

// What the short-record log line reports: the bytes from the buffer's start,
// and 0 for a handle that has no buffer or no data to measure.
TEST_F(DvdInfoRecordTest, WrittenBytesAreMeasuredFromTheBufferStart) {
    cPayload* p = Payload(Words({3, 77, 1}), 10);
    ASSERT_EQ(p->set_rd_ptr(p->buffer()->data + 6), 0);
    EXPECT_EQ(DvdInfoRecordWritten(p), 10u);
    u8* const data = p->buffer()->data;
    p->buffer()->data = nullptr;
    DvdInfoRecord record{};
    EXPECT_EQ(DvdInfoRecordWritten(p), 0u) << "a buffer without data";
    EXPECT_FALSE(DvdReadInfoRecord(p, record));
    p->buffer()->data = data;
    Release(p);

    const cPayload bare{};  // a handle on no buffer
    EXPECT_EQ(DvdInfoRecordWritten(&bare), 0u);
    EXPECT_FALSE(DvdReadInfoRecord(&bare, record));
    EXPECT_EQ(DvdInfoRecordWritten(nullptr), 0u);
}

}  // namespace
