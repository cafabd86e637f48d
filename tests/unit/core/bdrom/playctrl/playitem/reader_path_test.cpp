// Play items of bdrom_play/'s playlist 1 started through the real BD-ROM
// reader: the reader takes the parameters as given (clip, read range, STC,
// connection), and every message it sends for an item points back at the
// item's stream context, on the main stream and on the text-subtitle one.
#include <gtest/gtest.h>

#include <optional>

#include "core/bdrom/playctrl/playlist/pbc_stream_ring.h"
#include "playitem_fixture.h"
#include "rigs/bdrom_reader_rig.h"

namespace {

constexpr u32 kPlaylist = 1;
constexpr u32 kTextSubtitle = 2;  // PG/TextST 2 of every item: the text-subtitle sub path

class ReaderPath : public bdromtest::BdromReaderTest {
protected:
    std::string Tree() const override { return bdromtest::TreePath("bdrom_play"); }
    void SetUp() override {
        pidoubles::Reset();
        pidoubles::script().realReader = true;
        ASSERT_NO_FATAL_FAILURE(BdromReaderTest::SetUp());
        handle_.emplace();
        (*handle_)->drHandle = h_;
        (*handle_)->peHandle = &engine_;
        (*handle_)->activeSubtitleStream = kPbcNoSubtitleStream;
        ASSERT_NO_FATAL_FAILURE(pifix::SetPlayerRegisters());
        ASSERT_EQ(PbcRegSetPSR(6, kPlaylist), 0);
        ASSERT_EQ(PbcRegSetPSR(2, kTextSubtitle), 0);
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(MPLSLoad(kPlaylist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0);
    }
    void TearDown() override {
        EXPECT_EQ(MPLSDelete(), 0);
        handle_.reset();
        BdromReaderTest::TearDown();
        pidoubles::Reset();
    }
    tagPBC_HANDLE* handle() { return &**handle_; }
    static tagPLAYITEM_db* Item(u16 n) {
        tagPLAYITEM_db* item = nullptr;
        EXPECT_EQ(MPLSGetPlayItem(n, &item), 0);
        return item;
    }
    // Every message of the stream that carries a ring entry names the
    // context and the clip.
    void ExpectMessagesOf(u32 stream, const tagPBC_STREAM_CONTEXT* context, u32 clip) {
        const auto all = Messages(stream);
        u32 entries = 0;
        for (const auto& m : all)
            if (m.ring) {
                ++entries;
                EXPECT_EQ(m.ring->context, context);
                EXPECT_EQ(m.ring->clipNumber, clip);
            }
        EXPECT_GT(entries, 0u) << "stream " << stream << ": " << bdromtest::Shape(all);
    }

    std::optional<PlayCtrlHandle> handle_;
    int engine_ = 0;
};

TEST_F(ReaderPath, EachItemIsReadWithItsContext) {
    // The first item as playlist start gives it: registers written, the
    // text subtitles loaded on stream 3 and prefilled before the item.
    ASSERT_EQ(
        PbcPLCtrlPlayPlayitem(handle(), kPbcNoPlayItem, 0, Item(0)->IN_time, 0, 1000, 255, 1, 1, 0, 1, 0), 0);
    const tagPBC_STREAM_CONTEXT* first = PbcRingCurrent(handle(), 0);
    const tagPBC_STREAM_CONTEXT* text = PbcRingCurrent(handle(), 3);
    ASSERT_TRUE(WaitUntil([&] { return Idle(0) && Idle(3); }, 60000));
    ExpectMessagesOf(0, first, 31);
    ExpectMessagesOf(3, text, 34);
    EXPECT_EQ(text->subtitleStream, kTextSubtitle);
    EXPECT_TRUE(log_.text().find("FAILED") == std::string::npos) << log_.text();

    // The following items as begin of stream queues them.
    struct Next {
        u16 item;
        u32 clip;
        u32 connection;
    };
    for (const Next& n : {Next{1, 32, 5}, Next{2, 33, 1}}) {
        SCOPED_TRACE(n.item);
        for (auto& c : collectors_)
            if (c) c->clear();
        ASSERT_EQ(PbcPLCtrlPlayPlayitem(handle(), static_cast<u16>(n.item - 1), n.item, Item(n.item)->IN_time,
                                        0, 1000, 255, 0, 1, 9, 0, 0),
                  0);
        const tagPBC_STREAM_CONTEXT* context = PbcRingCurrent(handle(), 0);
        EXPECT_EQ(context->connection, n.connection);
        ASSERT_TRUE(WaitUntil([&] { return Idle(0); }, 60000));
        ExpectMessagesOf(0, context, n.clip);
    }
    EXPECT_EQ(first->next->next, PbcRingCurrent(handle(), 0));
}

}  // namespace
