/*
 * Exercises the payload pool: a manager laid over a block that the test supplies, buffers counted
 * by reference, and handles that each hold a read and a write pointer into one buffer. Tests that
 * call Build can take handles through helpers that remember them, and leave the release, the 0%
 * check and the deletion to the tear-down. Tests that need several managers or a failed creation
 * handle their own, each under its own leak check. The block has to stay in place while its
 * manager is in use, since the buffers are addresses inside it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

constexpr u32 kBufferSize = 64;

// Owns one manager and the handles taken from it. In a test that never calls Build, mgr_ stays
// null and held_ empty, and the tear-down only passes null to DeletePayloadMgr and checks for
// leaks.
class PayloadTest : public ::testing::Test {
protected:
    void Build(u32 count) {
        // Sized before the manager is created, because the manager records addresses in this
        // block; resizing memory_ later would leave them dangling.
        memory_.assign(static_cast<size_t>(count) * kBufferSize, 0);
        mgr_ = CreatePayloadMgr(memory_.data(), count, kBufferSize);
        ASSERT_NE(mgr_, nullptr);
    }
    void TearDown() override {
        // Handles go back before the status is read, so a share above 0 means a lost reference and
        // not one still held.
        for (cPayload* h : held_) mgr_->ReleasePayload(h);
        if (mgr_) {
            EXPECT_EQ(mgr_->GetPayloadStatus(), 0u) << "every buffer came back";
        }
        DeletePayloadMgr(mgr_);
        leaks_.expectNothingLeft();
    }
    cPayload* Take() {
        cPayload* h = mgr_->GetPayload();
        // A null result is not remembered, so the tear-down releases real handles only.
        if (h) held_.push_back(h);
        return h;
    }
    void Give(cPayload* h) {
        // A handle left in held_ would be released a second time by the tear-down.
        std::erase(held_, h);
        mgr_->ReleasePayload(h);
    }
    u32 IndexOf(const cPayload* h) const {
        // Byte distance over buffer size: a buffer 192 bytes into the block gives 192 / 64 = 3.
        return static_cast<u32>((h->buffer()->data - memory_.data()) / kBufferSize);
    }

    OsLeakCheck leaks_;
    std::vector<u8> memory_;
    cPayloadManager* mgr_ = nullptr;
    std::vector<cPayload*> held_;
};

TEST_F(PayloadTest, BuffersAreRecordedOverTheCallersBlock) {
    Build(3);
    EXPECT_EQ(mgr_->owner, mgr_);
    for (u32 i = 0; i < 3; ++i) {
        const tPayloadBases& r = mgr_->bases[i];
        EXPECT_EQ(r.data, memory_.data() + i * kBufferSize);
        EXPECT_EQ(r.size, kBufferSize);
        EXPECT_EQ(r.owner, mgr_);
        EXPECT_EQ(r.handlePool, mgr_->handlePool);
        EXPECT_EQ(r.refCount.load(), 0u);
    }
    cPayload* h = Take();
    // A fresh handle is an empty view, with both pointers at the start of the lowest buffer.
    EXPECT_EQ(h->rd_ptr(), memory_.data());
    EXPECT_EQ(h->wr_ptr(), memory_.data());
    EXPECT_EQ(h->buffer(), &mgr_->bases[0]);
}

TEST_F(PayloadTest, StatusIsTheBusyPercentage) {
    struct Case {
        u32 count, busy, percent;
    };
    // 55 of 110 is 50, and 1 of 3 is 33 with the fraction dropped; 0 and 110 busy cover both ends
    // of the range.
    for (const Case& c : {Case{110, 0, 0}, Case{110, 55, 50}, Case{110, 110, 100}, Case{3, 1, 33}}) {
        SCOPED_TRACE(testing::Message() << c.busy << " of " << c.count);
        OsLeakCheck leaks;
        std::vector<u8> memory(static_cast<size_t>(c.count) * kBufferSize);
        cPayloadManager* mgr = CreatePayloadMgr(memory.data(), c.count, kBufferSize);
        ASSERT_NE(mgr, nullptr);
        std::vector<cPayload*> held;
        for (u32 i = 0; i < c.busy; ++i) held.push_back(mgr->GetPayload());
        EXPECT_EQ(mgr->GetPayloadStatus(), c.percent);
        if (c.busy == c.count) {
            EXPECT_EQ(mgr->GetPayload(), nullptr) << "every buffer in use";
        }
        for (cPayload* h : held) mgr->ReleasePayload(h);
        EXPECT_EQ(mgr->GetPayloadStatus(), 0u);
        DeletePayloadMgr(mgr);
        leaks.expectNothingLeft();
    }
}

TEST_F(PayloadTest, FirstFitTakesTheLowestFreeBuffer) {
    Build(6);
    std::vector<cPayload*> h;
    // Buffer 5 is never used, so a pool that preferred untouched buffers would return 5 below
    // instead of the released 3.
    for (u32 i = 0; i < 5; ++i) h.push_back(Take());
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(IndexOf(h[i]), i);
    Give(h[3]);
    EXPECT_EQ(IndexOf(Take()), 3u) << "buffer 3, not 5";
    // This leaves 1, 4 and 5 free. Although 4 came back before 1, the lower index is handed out
    // first.
    Give(h[4]);
    Give(h[1]);
    EXPECT_EQ(IndexOf(Take()), 1u);
    EXPECT_EQ(IndexOf(Take()), 4u);
}

// A buffer shared by two handles is free only after both went, in either order.
TEST_F(PayloadTest, SharedBufferIsFreeAfterTheLastHandle) {
    for (bool originalFirst : {true, false}) {
        SCOPED_TRACE(originalFirst ? "original first" : "duplicate first");
        OsLeakCheck leaks;
        std::vector<u8> memory(2 * kBufferSize);
        cPayloadManager* mgr = CreatePayloadMgr(memory.data(), 2, kBufferSize);
        ASSERT_NE(mgr, nullptr);
        cPayload* original = mgr->GetPayload();
        // The view now runs from byte 4 to byte 10, so the checks on the duplicate can tell copied
        // pointers from ones reset to the start.
        ASSERT_EQ(original->advance_wr_ptr(10), 0);
        ASSERT_EQ(original->set_rd_ptr(original->rd_ptr() + 4), 0);
        cPayload* duplicate = REF_PAYLOAD(original);
        ASSERT_NE(duplicate, nullptr);
        EXPECT_NE(duplicate, original);
        EXPECT_EQ(duplicate->buffer(), original->buffer());
        EXPECT_EQ(duplicate->rd_ptr(), memory.data() + 4);
        EXPECT_EQ(duplicate->wr_ptr(), memory.data() + 10);
        EXPECT_EQ(original->buffer()->refCount.load(), 2u);
        // Narrowing one view leaves the other alone.
        ASSERT_EQ(duplicate->set_rd_ptr(memory.data() + 8), 0);
        EXPECT_EQ(original->rd_ptr(), memory.data() + 4);

        mgr->ReleasePayload(originalFirst ? original : duplicate);
        EXPECT_EQ(mgr->GetPayloadStatus(), 50u) << "still referenced";
        // Buffer 0 would be the first fit if it were free, so getting buffer 1 shows that the
        // remaining handle still holds it.
        cPayload* other = mgr->GetPayload();
        EXPECT_EQ(other->buffer(), &mgr->bases[1]);
        mgr->ReleasePayload(originalFirst ? duplicate : original);
        // Buffer 0 is free and buffer 1 is busy, again 1 of 2. The status alone cannot show the
        // change, so the next request has to return buffer 0.
        EXPECT_EQ(mgr->GetPayloadStatus(), 50u);
        cPayload* again = mgr->GetPayload();
        EXPECT_EQ(again->buffer(), &mgr->bases[0]) << "free after the second release";
        mgr->ReleasePayload(other);
        mgr->ReleasePayload(again);
        mgr->ReleasePayload(nullptr);
        DeletePayloadMgr(mgr);
        leaks.expectNothingLeft();
    }
}

// A handle released twice must not free the buffer under its other holder.
TEST_F(PayloadTest, ReleasingAHandleTwiceLeavesTheCountAlone) {
    Build(2);
    cPayload* kept = Take();
    // Kept out of held_, because this test releases it by hand.
    cPayload* dup = REF_PAYLOAD(kept);
    ASSERT_NE(dup, nullptr);
    mgr_->ReleasePayload(dup);
    LogCapture log;
    mgr_->ReleasePayload(dup);
    // The count went from 1 to 2 and back to 1 at the first release. A second decrement would make
    // it 0 and let buffer 0 be handed out while kept still points into it.
    EXPECT_EQ(kept->buffer()->refCount.load(), 1u);
    EXPECT_EQ(IndexOf(Take()), 1u) << "buffer 0 still held";
}

TEST_F(PayloadTest, PointersStayInsideTheBuffer) {
    Build(2);
    cPayload* h = Take();
    u8* data = h->buffer()->data;
    LogCapture log;
    EXPECT_EQ(h->set_wr_ptr(data + kBufferSize), 0) << "the end itself is allowed";
    EXPECT_EQ(h->wr_ptr(), data + kBufferSize);
    EXPECT_EQ(h->set_wr_ptr(data + kBufferSize + 1), -1);
    EXPECT_TRUE(log.contains("cPayload::set_wr_ptr() - Attempt to set an invalid write pointer!"));
    EXPECT_EQ(h->wr_ptr(), data + kBufferSize) << "unchanged";

    EXPECT_EQ(h->set_rd_ptr(data - 1), -1);
    EXPECT_TRUE(log.contains("cPayload::set_rd_ptr() - Attempt to set an invalid read pointer!"));
    EXPECT_EQ(h->rd_ptr(), data);
    // This address lies inside buffer 1 of the same block, so the limit has to be the buffer's end
    // and not the block's.
    EXPECT_EQ(h->set_rd_ptr(data + kBufferSize + 1), -1) << "the next buffer is not this one";
    EXPECT_EQ(h->set_rd_ptr(data + kBufferSize), 0);

    // The read pointer is at 64 and the write pointer goes back to 56: the setters check a pointer
    // against the buffer, not against the other pointer.
    ASSERT_EQ(h->set_wr_ptr(data + kBufferSize - 8), 0);
    log.clear();
    // From 56, a step of 9 would reach 65 and is refused whole, while 8 reaches 64, the last
    // allowed position.
    EXPECT_EQ(h->advance_wr_ptr(9), -1);
    EXPECT_TRUE(log.contains("ATTEMPT TO WRITE PAST END OF BUFFER!!!"));
    EXPECT_TRUE(log.contains("cPayload.h, ")) << "the header's path and line";
    EXPECT_EQ(h->wr_ptr(), data + kBufferSize - 8);
    EXPECT_EQ(h->advance_wr_ptr(8), 0);
    EXPECT_EQ(h->wr_ptr(), data + kBufferSize);
    EXPECT_EQ(h->advance_wr_ptr(0), 0);
}

// 32 handles per buffer: with every handle in use, GetPayload and REF_PAYLOAD
// give null and leave the reference counts as they were.
TEST_F(PayloadTest, HandlePoolExhaustionLeavesBuffersFree) {
    Build(2);
    cPayload* first = Take();
    // Two buffers bring 2 * 32 = 64 handles. The first is in use, so 63 duplicates take the rest.
    for (int i = 0; i < 63; ++i) {
        cPayload* dup = REF_PAYLOAD(first);
        ASSERT_NE(dup, nullptr) << i;
        held_.push_back(dup);
    }
    EXPECT_EQ(REF_PAYLOAD(first), nullptr);
    EXPECT_EQ(first->buffer()->refCount.load(), 64u);
    // Buffer 1 is free, but a payload needs a handle as well as a buffer.
    EXPECT_EQ(mgr_->GetPayload(), nullptr);
    EXPECT_EQ(mgr_->bases[1].refCount.load(), 0u) << "left free";
    EXPECT_EQ(mgr_->GetPayloadStatus(), 50u);
    // One returned handle is enough to take buffer 1, while buffer 0 keeps 63 references.
    Give(held_.back());
    cPayload* second = Take();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->buffer(), &mgr_->bases[1]);
    EXPECT_EQ(REF_PAYLOAD(nullptr), nullptr);
}

TEST_F(PayloadTest, DeletingWithActiveBuffersLogsTheirShare) {
    Build(4);
    Take();
    cPayload* h = Take();
    Take();
    // Three taken and one given back leave 2 of 4 buffers active, the 50% logged below.
    Give(h);
    LogCapture log;
    DeletePayloadMgr(mgr_);
    // With mgr_ null the tear-down skips its status check, but held_ must be emptied too, or it
    // would release handles through a null manager.
    mgr_ = nullptr;
    held_.clear();  // their memory went with the manager
    EXPECT_TRUE(log.contains("DeletePayloadMgr: Payloads active at deletion: 50%")) << log.text();
    DeletePayloadMgr(nullptr);
}

TEST(PayloadCreate, FailuresLogAndLeaveNothing) {
    struct Case {
        u32 count;
        bool withBlock;
        const char* line;
    };
    u8 memory[kBufferSize];
    for (const Case& c : {Case{0, true, "Initialize memPool creation failed"},
                          Case{0x08000000, true, "Initialize tPayloadBases allocation failed"},
                          Case{1, false, "Initialize invalid parameters"}}) {
        SCOPED_TRACE(c.line);
        OsLeakCheck leaks;
        // Made anew for each case, so a line logged by an earlier case cannot satisfy this one.
        LogCapture log;
        // No buffer is ever touched on these paths, so the block may be short.
        EXPECT_EQ(CreatePayloadMgr(c.withBlock ? memory : nullptr, c.count, kBufferSize), nullptr);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        leaks.expectNothingLeft();
    }
}

TEST(PayloadEntryPoints, StreamEntryPointsDoNothing) {
    OsLeakCheck leaks;
    EXPECT_EQ(CreateStream(), 0);
    DeleteStream();
    leaks.expectNothingLeft();
}

// A stream message goes through a stream slot by value with its payload handle.
TEST(StreamMessage, TravelsThroughAStreamByValue) {
    OsLeakCheck leaks;
    std::vector<u8> memory(kBufferSize);
    cPayloadManager* mgr = CreatePayloadMgr(memory.data(), 1, kBufferSize);
    ASSERT_NE(mgr, nullptr);
    u8* block = static_cast<u8*>(OS_MemAlloc(2 * kStreamMessageSize));
    auto* stream = new cStream;
    ASSERT_EQ(stream->Initialize(block, kStreamMessageSize, 2, "messages"), 0);

    int context = 0;
    cPEStreamMessage out{};
    out.infoFlag = 1;
    out.context = &context;
    // The message carries just the handle's address. Copying it into and out of the slot takes no
    // reference, so the buffer is released once, by the receiving side.
    out.payload = mgr->GetPayload();
    out.formatWords[8] = 0xA5A5A5A5u;
    u8* slot = stream->GetMsg(OS_NO_WAIT);
    ASSERT_NE(slot, nullptr);
    std::memcpy(slot, &out, sizeof out);
    ASSERT_EQ(stream->SendMsg(slot, OS_NO_WAIT), 0);

    cPEStreamMessage in{};
    u8* got = stream->ReceiveMsg(OS_NO_WAIT);
    ASSERT_EQ(got, slot);
    std::memcpy(&in, got, sizeof in);
    EXPECT_EQ(in.context, &context);
    EXPECT_EQ(in.payload, out.payload);
    EXPECT_EQ(in.infoFlag, 1u);
    EXPECT_EQ(in.formatWords[8], 0xA5A5A5A5u);
    mgr->ReleasePayload(in.payload);
    stream->ReleaseMsg(got);

    StreamTearDown(stream, block);
    DeletePayloadMgr(mgr);
    leaks.expectNothingLeft();
}

}  // namespace
