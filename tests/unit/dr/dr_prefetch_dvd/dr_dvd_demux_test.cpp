// The DVD prefetcher with the program-stream demultiplexer as its consumer,
// as the DVD consumer chains them: for every cell of dvd.iso's titles the
// NAV packs at the navigation output are the VOBU start sectors of the
// address map, and the bypass carries the cell's sectors as the image holds
// them.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <utility>

#include "demux/demux.h"
#include "demux/demux_output_message.h"
#include "dr_dvd_test_support.h"

namespace {

using dvdtest::DvdIso;
using dvdtest::Image;
using dvdtest::PlayedCell;

// A consumer task per demultiplexer output: keeps each message with its bytes
// and finishes it at once, as the DVD consumer's tasks do.
class OutputDrain {
public:
    // The task starts inside the constructor body, when the default initialisers of quit_, m_ and
    // got_ have already run, so Entry finds them ready.
    explicit OutputDrain(cStream* stream) : stream_(stream) {
        task_ = OS_TaskSpawnParam("demux drain", 100, 65536, &Entry, this, 0);
        EXPECT_NE(task_, OS_INVALID_HANDLE);
    }
    // Joining waits for Entry to see quit_, which it tests once per receive, so an idle drain ends
    // after at most one receive timeout. The stream must outlive the drain.
    ~OutputDrain() {
        quit_ = 1;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
    }
    OutputDrain(const OutputDrain&) = delete;
    OutputDrain& operator=(const OutputDrain&) = delete;

    struct Got {
        tDemuxOutputMessage message;
        std::vector<u8> bytes;
    };
    // Hands over what has arrived and leaves the list empty, so each call returns only messages
    // recorded since the one before.
    std::vector<Got> take() {
        std::lock_guard<std::mutex> hold(m_);
        return std::exchange(got_, {});
    }

private:
    static u32 Entry(void* self) {
        auto* d = static_cast<OutputDrain*>(self);
        while (!d->quit_) {
            // The wait is bounded so that quit_ is tested again even when no message comes.
            u8* slot = d->stream_->ReceiveMsg(static_cast<i32>(OS_GetTickRate() / 20));
            if (!slot) continue;
            Got got;
            // Copied out before ReleaseMsg, since the slot may be filled again once it is
            // released.
            std::memcpy(&got.message, slot, sizeof got.message);
            d->stream_->ReleaseMsg(slot);
            if (cPayload* p = got.message.stream.payload) {
                // The bytes are taken before the payload goes back to its owner. The pointer kept
                // in got.message is stale afterwards, so tests must read got.bytes instead.
                got.bytes.assign(p->rd_ptr(), p->wr_ptr());
                OS_TaskLock();
                p->buffer()->owner->ReleasePayload(p);
                OS_TaskUnlock();
            }
            if (got.message.stream.releaseSemaphore) OS_SemGive(got.message.stream.releaseSemaphore);
            std::lock_guard<std::mutex> hold(d->m_);
            d->got_.push_back(std::move(got));
        }
        return 0;
    }

    cStream* stream_;
    u32 task_ = 0;
    std::atomic<u32> quit_{0};
    std::mutex m_;
    std::vector<Got> got_;
};

class DvdIntoDemux : public dvdtest::DvdReaderTest {
protected:
    DvdIntoDemux() { collect_ = false; }
    // The base SetUp comes first because the demultiplexer attaches to its streams_[0]. Both
    // drains run before Start, so the outputs are being emptied from the first message on.
    void SetUp() override {
        dvdtest::DvdReaderTest::SetUp();
        bypass_ = MakeOutput();
        nav_ = MakeOutput();
        demux_ = new cDemux;
        ASSERT_NE(demux_, nullptr);
        ASSERT_EQ(demux_->AttachInputStream(streams_[0]->get()), 0u);
        char name[] = "DvdDemux";
        ASSERT_EQ(demux_->Create(name, DEMUX_STREAM_MPEG2), 0u);
        ASSERT_EQ(demux_->AttachOutputStream(0, 0xFF, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_BYPASS, bypass_),
                  0u);
        // 0xBF is the MPEG stream id of private stream 2, which holds the PCI and DSI packets of a
        // NAV pack.
        ASSERT_EQ(
            demux_->AttachOutputStream(0xBF, 0x00, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_NAV_PACK, nav_),
            0u);
        bypassDrain_.emplace(bypass_);
        navDrain_.emplace(nav_);
        ASSERT_EQ(demux_->Start(), 0u);
    }
    // Stops the producer, then the demultiplexer, then the drains, and only then tears down the
    // output streams, which the drain tasks read until they are joined. The null test covers a
    // SetUp that ended early.
    void TearDown() override {
        (void)DRStop(h_);
        if (demux_) {
            demux_->Stop();
            demux_->DetachOutputStream(nav_);
            demux_->DetachOutputStream(bypass_);
            demux_->DetachInputStream();
            demux_->Delete();
            delete demux_;
        }
        bypassDrain_.reset();
        navDrain_.reset();
        for (auto& [stream, block] : outputs_) StreamTearDown(stream, block);
        dvdtest::DvdReaderTest::TearDown();
    }
    // Each output has room for 64 messages. The block is kept beside its stream in outputs_
    // because TearDown needs both.
    cStream* MakeOutput() {
        u8* block = static_cast<u8*>(OS_MemAlloc(kDemuxOutputMessageSize * 64));
        auto* stream = new cStream;
        EXPECT_EQ(stream->Initialize(block, kDemuxOutputMessageSize, 64, "demux out"), 0);
        outputs_.push_back({stream, block});
        return stream;
    }

    cDemux* demux_ = nullptr;
    cStream* bypass_ = nullptr;
    cStream* nav_ = nullptr;
    std::optional<OutputDrain> bypassDrain_;
    std::optional<OutputDrain> navDrain_;
    std::vector<std::pair<cStream*, u8*>> outputs_;
};

TEST_F(DvdIntoDemux, TheNavigationOutputMeetsEveryVobuStartOfTheAddressMap) {
    Image image(DvdIso());
    for (const PlayedCell& p : dvdtest::TitleCells(DvdIso())) {
        // Drops whatever the previous cell left, so the comparisons below see one cell only.
        SCOPED_TRACE(::testing::Message() << "cell " << p.cell.first << ".." << p.cell.last);
        (void)bypassDrain_->take();
        (void)navDrain_->take();
        ASSERT_EQ(Play({p.cell.first, p.cell.last, p.cell.lastVobuStart, 2, 0}), 0);
        ASSERT_TRUE(WaitUntil([&] { return Idle(); }, 30000));

        std::vector<u32> navSectors;
        for (const OutputDrain::Got& got : navDrain_->take()) {
            if (got.bytes.empty()) continue;
            // 2010 is a 2048-byte sector less its first 38 bytes, the pack header (14) and system
            // header (24). Six bytes of packet header and one substream id then put the PCI's
            // big-endian sector number at bytes 7 to 10: 00 00 01 2C gives 300, and with vobSector
            // 1000 the pack is sector 1300.
            ASSERT_EQ(got.bytes.size(), 2010u);
            // The PCI's own sector, counted from the title set's VOBs.
            const u32 lbn =
                static_cast<u32>(got.bytes[7]) << 24 | got.bytes[8] << 16 | got.bytes[9] << 8 | got.bytes[10];
            navSectors.push_back(p.vobSector + lbn);
            const std::vector<u8> sector = image.sector(p.vobSector + lbn);
            EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.end(), sector.begin() + 38));
        }
        // Comparing whole lists also catches a missing, repeated or misplaced NAV pack.
        EXPECT_EQ(navSectors, p.vobuStarts);

        std::vector<u8> bypassed;
        // Info messages are left out because their bytes are not sectors of the cell.
        for (const OutputDrain::Got& got : bypassDrain_->take())
            if (!got.message.stream.infoFlag)
                bypassed.insert(bypassed.end(), got.bytes.begin(), got.bytes.end());
        EXPECT_EQ(bypassed, image.sectors(p.cell.first, p.cell.last));
    }
}

}  // namespace
