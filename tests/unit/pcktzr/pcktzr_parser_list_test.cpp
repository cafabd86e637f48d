// The parser's reads over the list of sent buffers: the bytes in push order,
// never past the parse limit or the end mark, seeks and bounds, and every
// reference given back.
#include "pcktzr/pcktzr_parser_list.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "cPayload.h"
#include "os/os.h"
#include "recorders/log_capture.h"

namespace {

// Supplies the pool the lists draw on and a running byte count. Link and Counting both cut the
// count to eight bits, so contents still compare equal past 255: byte 300 is 44 in both. Each test
// calls ReleaseAll on a list it has linked to before the fixture deletes the pool.
class ParserListTest : public testing::Test {
public:
    static constexpr u32 kBuffers = 16;
    static constexpr u32 kSize = 1024;

    // The pool is built over memory_, so the vector must keep its size and outlive the pool. The
    // destructor body deletes the pool before the members go.
    ParserListTest() : memory_(kBuffers * kSize) {
        pool_ = CreatePayloadMgr(memory_.data(), kBuffers, kSize);
    }
    ~ParserListTest() override { DeletePayloadMgr(pool_); }

    // A sent buffer of n bytes counting on from `next_`, linked; the
    // sender's handle goes back as a send gives it back.
    void Link(PcktzrParserList& list, u32 n) {
        // The pool calls run under the task lock, the list's own Link outside it.
        OS_TaskLock();
        cPayload* p = pool_->GetPayload();
        OS_TaskUnlock();
        ASSERT_NE(p, nullptr);
        // The copy itself checks no bound, so n must not exceed kSize.
        for (u32 i = 0; i < n; ++i) p->wr_ptr()[i] = static_cast<u8>(next_++);
        ASSERT_EQ(p->advance_wr_ptr(n), 0);
        list.Link(p);
        OS_TaskLock();
        // With the sender's reference gone, a buffer stays in use only if the list took a
        // reference of its own.
        pool_->ReleasePayload(p);
        OS_TaskUnlock();
    }
    static std::vector<u8> Counting(u32 from, u32 n) {
        std::vector<u8> v(n);
        for (u32 i = 0; i < n; ++i) v[i] = static_cast<u8>(from + i);
        return v;
    }
    u32 InUse() const {
        u32 n = 0;
        for (u32 i = 0; i < kBuffers; ++i) n += pool_->bases[i].refCount.load() != 0;
        return n;
    }
    // A wait that refuses at once: a read that runs out of entries returns what it has instead of
    // blocking.
    static bool Stop(void*) { return false; }

    std::vector<u8> memory_;
    cPayloadManager* pool_ = nullptr;
    u32 next_ = 0;
};

TEST_F(ParserListTest, ReadsRunAcrossEntriesInPushOrder) {
    PcktzrParserList list(10000);
    Link(list, 300);
    Link(list, 0);
    Link(list, 500);
    std::vector<u8> out(700);
    EXPECT_EQ(list.Read(out.data(), 250, &Stop, nullptr), 250u);
    // Takes the 50 bytes left of the first entry, nothing from the empty one and 400 of the last
    // 500, so an empty entry must not end a read.
    EXPECT_EQ(list.Read(out.data() + 250, 450, &Stop, nullptr), 450u);
    EXPECT_EQ(out, Counting(0, 700));
    EXPECT_EQ(list.position(), 700);
    list.ReleaseAll();
    EXPECT_EQ(InUse(), 0u);
}

TEST_F(ParserListTest, EveryReadStopsAtTheLimitOrTheEndMark) {
    struct Row {
        const char* name;
        u64 limit;
        std::vector<u32> pushes;
        bool end;
        u32 ask;
        u32 got;
        u32 buffersHeld;
    };
    // With a limit of 400, the second push of 300 starts at byte 300 and is held although only 100
    // of its bytes can be read. A third would start at 600, so no reference to it is kept.
    const Row rows[] = {
        {"cut at the limit", 400, {300, 300}, false, 600, 400, 2},
        {"bytes past the limit are not kept", 400, {300, 300, 300}, false, 1000, 400, 2},
        {"the end mark", 10000, {300}, true, 600, 300, 1},
        {"ended while empty", 10000, {}, true, 10, 0, 0},
        {"the wait says stop", 10000, {100}, false, 200, 100, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LogCapture log;
        // The rows share the fixture, so the count restarts to match Counting(0, ...).
        next_ = 0;
        PcktzrParserList list(r.limit);
        for (u32 n : r.pushes) Link(list, n);
        if (r.end) list.End();
        EXPECT_EQ(InUse(), r.buffersHeld);
        std::vector<u8> out(r.ask);
        ASSERT_EQ(list.Read(out.data(), r.ask, &Stop, nullptr), r.got);
        out.resize(r.got);
        EXPECT_EQ(out, Counting(0, r.got));
        // Once stopped, the position is the limit and not the count of bytes read: the end mark
        // row reads 300 and reports 10000.
        EXPECT_EQ(list.position(), static_cast<i64>(r.limit)) << "reading has stopped";
        EXPECT_EQ(list.Read(out.data(), 1, &Stop, nullptr), 0u);
        EXPECT_TRUE(log.contains("pcktzrParserRead: parsing already cancelled"));
        EXPECT_EQ(list.Seek(0, 0), -1) << "no seek once stopped";
        i64 first = -1, last = -1;
        EXPECT_EQ(list.Bounds(&first, &last), 0);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 0);
        list.ReleaseAll();
        EXPECT_EQ(InUse(), 0u);
    }
}

// A read that runs out of entries waits; what the pusher links meanwhile is
// read on, as if it had been there.
TEST_F(ParserListTest, AWaitingReadTakesWhatIsLinkedMeanwhile) {
    PcktzrParserList list(10000);
    Link(list, 100);
    struct Feeder {
        ParserListTest* test;
        PcktzrParserList* list;
        int waits = 0;
    } feeder{this, &list};
    // Read calls this on its own thread, so Link runs in the middle of a read. The first two calls
    // add 150 bytes each, and 100 + 150 + 150 just meets the 400 asked for. A third call would
    // refuse, which keeps a faulty read from waiting forever.
    const auto wait = [](void* a) {
        auto* f = static_cast<Feeder*>(a);
        if (++f->waits > 2) return false;
        f->test->Link(*f->list, 150);
        return true;
    };
    std::vector<u8> out(400);
    EXPECT_EQ(list.Read(out.data(), 400, wait, &feeder), 400u);
    EXPECT_EQ(feeder.waits, 2);
    EXPECT_EQ(out, Counting(0, 400));
    list.ReleaseAll();
}

TEST_F(ParserListTest, LinksAfterTheEndAreRefused) {
    LogCapture log;
    PcktzrParserList list(10000);
    Link(list, 100);
    list.End();
    Link(list, 100);
    EXPECT_TRUE(log.contains("pcktzrLinkPayload: Parser linked list is already terminated!"));
    // The refused buffer went back to the pool with the sender's handle, so only the first is
    // still held.
    EXPECT_EQ(InUse(), 1u);
    list.ReleaseAll();
    EXPECT_EQ(InUse(), 0u);
}

TEST_F(ParserListTest, Seeks) {
    struct Row {
        i64 at;  // the position before
        i64 offset;
        int origin;
        i64 result;
        i64 after;
    };
    // Origin 0 counts from the start, 1 from the position and 2 from the limit, so -40 from 2
    // gives 1000 - 40 = 960. The limit itself can be reached. Below zero, past the limit, an
    // unknown origin and a sum that would overflow are all refused, and the position stays at 100.
    const Row rows[] = {
        {100, 40, 0, 40, 40},    {100, 40, 1, 140, 140},       {100, -40, 2, 960, 960},
        {100, 0, 2, 1000, 1000}, {100, -101, 1, -1, 100},      {100, 1, 2, -1, 100},
        {100, 5, 3, -1, 100},    {100, INT64_MAX, 1, -1, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.offset) + " from " + std::to_string(r.origin));
        PcktzrParserList list(1000);
        ASSERT_EQ(list.Seek(r.at, 0), r.at);
        EXPECT_EQ(list.Seek(r.offset, r.origin), r.result);
        EXPECT_EQ(list.position(), r.after);
    }
}

}  // namespace
