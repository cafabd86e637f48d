// The BD-ROM chunk reader on synthetic clip files: what reaches the stream for
// ranges that start and end anywhere, the context ring beside it, the drive
// reads in whole sectors, each read outcome, and the pacing by fill level and
// burst.
#include "bdrom_chunk_rig.h"

namespace {

using bdchunk::ChunkRig;
using bdchunk::Drain;
using bdchunk::Joined;
using bdchunk::kPacket;
using bdchunk::Packets;
using bdchunk::Slice;

constexpr const char* kClip = "/mnt/cdrom/BDMV/STREAM/00001.m2ts";
constexpr u32 kClipNumber = 1;
constexpr u64 kUnit = kAlignedUnitBytes;

class ChunkReader : public ChunkRig {
protected:
    void SetUp() override {
        ChunkRig::SetUp();
        Bind(true, kClipNumber, bdchunk::ClipWithExtents({}, 4096));
    }
};

struct RangeCase {
    const char* name;
    u32 filePackets;
    u64 start;
    u64 end;
};

// The data handed on is exactly [start, end): the drive read starts at the
// aligned unit, and the first message's data at the requested byte. Every
// message points at a ring entry naming where its chunk began, and the entry
// taken after the last message names the end of the range. The file was read
// up to the range's end rounded up to whole sectors.
TEST_F(ChunkReader, DeliversTheRangeFromItsAlignedUnit) {
    const RangeCase cases[] = {
        {"aligned, one chunk", 1100, 0, 100 * kPacket},
        {"mid-unit start, three chunks", 1100, 40 * kPacket, 700 * kPacket},
        {"ends inside a sector", 1100, 33 * kPacket, 45 * kPacket},
        {"runs to a file end that is no whole sector", 1100, 1000 * kPacket, 1100 * kPacket},
        {"exactly one chunk", 1100, 0, kBdromChunkBytes},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<u8> file = Packets(0, c.filePackets);
        const u32 handle = Open(kClip, file);
        const u64 aligned = c.start / kUnit * kUnit;

        const i32 sent = p_->drGetAndSend(handle, c.start, c.end, true, true, out_.get(),
                                          static_cast<u32>(c.start / kPacket), kContext);
        const auto taken = Drain(out_.get());
        ASSERT_GT(sent, 0);
        ASSERT_EQ(taken.size(), static_cast<size_t>(sent));
        EXPECT_EQ(Joined(taken), Slice(file, c.start, c.end));
        EXPECT_EQ(sent, static_cast<i32>((c.end - aligned + kBdromChunkBytes - 1) / kBdromChunkBytes));
        for (size_t i = 0; i < taken.size(); ++i) {
            const auto& m = taken[i].message;
            EXPECT_EQ(m.flushFlag, i == 0 ? 1u : 0u) << i;
            EXPECT_EQ(m.pictureKind, i + 1 == taken.size() ? 1u : 0u) << i;
            EXPECT_EQ(m.context, kContext);
            ASSERT_TRUE(taken[i].hasEntry);
            EXPECT_EQ(taken[i].entry.spn, (aligned + i * kBdromChunkBytes) / kPacket) << i;
            EXPECT_EQ(taken[i].entry.clipNumber, kClipNumber);
            EXPECT_EQ(taken[i].entry.context, kContext);
        }
        ASSERT_NE(p_->CurrentRingEntry(), nullptr);
        EXPECT_EQ(p_->CurrentRingEntry()->spn, c.end / kPacket) << "the position after the last data sent";
        u64 at = 0;
        ASSERT_EQ(OS_FileTell(handle, &at), 0);
        const u64 sectors = (c.end - aligned + kDriveSectorBytes - 1) / kDriveSectorBytes * kDriveSectorBytes;
        EXPECT_EQ(at, std::min<u64>(file.size(), aligned + sectors));
        EXPECT_TRUE(events_.all().empty());
        EXPECT_FALSE(log_.contains("ERROR"));
    }
}

// On a stream other than the output the ring carries the SPN it was given,
// not that of the aligned unit, and does not count the packets sent.
TEST_F(ChunkReader, ForeignStreamRingKeepsTheGivenSpn) {
    const std::vector<u8> file = Packets(0, 1100);
    const u32 handle = Open(kClip, file);
    const i32 sent =
        p_->drGetAndSend(handle, 40 * kPacket, 600 * kPacket, false, false, second_.get(), 77, kContext);
    const auto taken = Drain(second_.get());
    ASSERT_EQ(sent, 3);
    EXPECT_EQ(Joined(taken), Slice(file, 40 * kPacket, 600 * kPacket));
    for (const auto& t : taken) {
        EXPECT_EQ(t.entry.spn, 77u);
        EXPECT_EQ(t.message.flushFlag, 0u);
        EXPECT_EQ(t.message.pictureKind, 0u);
    }
    EXPECT_EQ(p_->CurrentRingEntry()->spn, 77u);
    EXPECT_TRUE(Drain(out_.get()).empty());
}

struct OutcomeCase {
    const char* name;
    enum { kShortFile, kBadSync, kDirectory, kNullStream, kClosedHandle, kEmptyRange, kPastEnd } kind;
    i32 result;
    u32 dataPackets;  // delivered from the range's start
    u32 errorEvents;
    const char* logged;
};

// Each way a read can end: what was sent, the count returned (negated after
// an error), the DR_EVENT_ERROR events and the log line.
TEST_F(ChunkReader, ReadOutcomes) {
    const OutcomeCase cases[] = {
        {"file ends before the range", OutcomeCase::kShortFile, 3, 600, 1, "EOF reached unexpectedly"},
        {"second chunk without sync byte", OutcomeCase::kBadSync, -1, 256, 1, "bad data read from disk"},
        {"unreadable file", OutcomeCase::kDirectory, 0, 0, 1, "Loader file read error"},
        {"no stream", OutcomeCase::kNullStream, 0, 0, 0, "drGetAndSend Error: NULL cStream"},
        {"seek fails", OutcomeCase::kClosedHandle, 0, 0, 0, "Error Seeking in File"},
        {"empty range", OutcomeCase::kEmptyRange, 0, 0, 0, ""},
        {"range starts past the file's end", OutcomeCase::kPastEnd, 0, 0, 1, "EOF reached unexpectedly"},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        events_.clear();
        std::vector<u8> file = Packets(0, 600);
        if (c.kind == OutcomeCase::kBadSync) file[256 * kPacket + 4] = 0x00;
        u32 handle = 0;
        if (c.kind == OutcomeCase::kDirectory) {
            std::filesystem::create_directories(root_.host("/mnt/cdrom/BDMV/STREAM/00002.m2ts"));
            // The file calls open no directory; the warming open does, and
            // its handle reads as a file that cannot be read.
            ASSERT_EQ(OS_Open("/mnt/cdrom/BDMV/STREAM/00002.m2ts", 0, &handle), 0);
            handles_.push_back(handle);
        } else if (c.kind != OutcomeCase::kClosedHandle) {
            handle = Open(kClip, file);
        } else {
            handle = 0xDEAD;
        }
        const u64 start = c.kind == OutcomeCase::kPastEnd ? 601 * kPacket : 0;
        const u64 end = c.kind == OutcomeCase::kShortFile    ? 900 * kPacket
                        : c.kind == OutcomeCase::kEmptyRange ? 0
                        : c.kind == OutcomeCase::kPastEnd    ? 700 * kPacket
                                                             : 600 * kPacket;
        cStream* stream = c.kind == OutcomeCase::kNullStream ? nullptr : out_.get();
        EXPECT_EQ(p_->drGetAndSend(handle, start, end, true, false, stream, static_cast<u32>(start / kPacket),
                                   kContext),
                  c.result);
        const auto taken = Drain(out_.get());
        EXPECT_EQ(Joined(taken), Slice(file, 0, static_cast<u64>(c.dataPackets) * kPacket));
        EXPECT_EQ(events_.of(DR_EVENT_ERROR), std::vector<intptr_t>(c.errorEvents, 0));
        EXPECT_EQ(events_.all().size(), c.errorEvents);
        if (*c.logged) {
            EXPECT_TRUE(log_.contains(c.logged)) << log_.text();
        }
    }
}

// An abort pending on entry ends the read before anything is sent.
TEST_F(ChunkReader, AbortPendingSendsNothing) {
    const u32 handle = Open(kClip, Packets(0, 600));
    p_->abort_ = 1;
    EXPECT_EQ(p_->drGetAndSend(handle, 0, 600 * kPacket, true, false, out_.get(), 0, kContext), 0);
    p_->abort_ = 0;
    EXPECT_TRUE(Drain(out_.get()).empty());
}

struct BurstCase {
    u32 recordingRate;
    u32 naps;  // of 20 ms, for eleven chunks
};

// One second of the clip's data plus five buffers, then a 20 ms pause: the
// limit rounds the way the formula truncates.
TEST_F(ChunkReader, BurstLimitPausesTheRead) {
    const BurstCase cases[] = {
        {0, 2},         // limit 5
        {47649, 2},     // just below one buffer a second: still 5
        {47651, 1},     // just above: 6
        {48000000, 0},  // far above eleven
    };
    const std::vector<u8> file = Packets(0, 11 * 256);
    const u32 handle = Open(kClip, file);
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.recordingRate);
        p_->recordingRate_ = c.recordingRate;
        const u64 before = OS_GetTicks64();
        ASSERT_EQ(p_->drGetAndSend(handle, 0, file.size(), false, false, out_.get(), 0, kContext), 11);
        const u64 waited = OS_GetTicks64() - before;
        EXPECT_GE(waited, c.naps * 20000ull);
        EXPECT_LT(waited, c.naps * 20000ull + 20000ull);
        EXPECT_EQ(Joined(Drain(out_.get())), file);
    }
}

struct LevelCase {
    u8 applicationType;
    i32 depth;
    u32 plateau;  // messages queued while the consumer takes none
};

// With the consumer stalled the reader stops at two below the buffering
// level, or with three free slots left, whichever comes first; it finishes
// once the consumer goes on.
TEST(ChunkReaderPacing, HoldsBackAtTheFillLevel) {
    const LevelCase cases[] = {
        {4, 16, 7},   // level 8
        {7, 40, 25},  // level 26
        {0, 10, 8},   // level 1000: three free slots
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.applicationType));
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
        {
            TempRoot root{"bdpacing"};
            drtest::Pool pool{64, kBdromChunkBytes};
            drtest::Stream out{c.depth, "output"};
            drtest::EventLog events;
            bdchunk::Probe p;
            ASSERT_EQ(p.Configure(drtest::AsContext(0x10), out.get(), &drtest::EventLog::Handler, &events),
                      0);
            p.applicationType_ = c.applicationType;
            p.recordingRate_ = 48000000;
            const std::vector<u8> file = Packets(0, 40 * 256);
            TempRoot::Write(root.host(kClip), file);
            u32 handle = 0;
            ASSERT_EQ(OS_FileOpenAV(kClip, &handle), 0);

            struct Run {
                bdchunk::Probe* p;
                u32 handle;
                u64 size;
                cStream* out;
                std::atomic<i32> result{-100};
            } run{&p, handle, file.size(), out.get()};
            const u32 task = OS_TaskSpawnParam(
                "chunk reader", 150, 65536,
                +[](void* self) -> u32 {
                    auto* r = static_cast<Run*>(self);
                    r->result = r->p->drGetAndSend(r->handle, 0, r->size, false, false, r->out, 0, nullptr);
                    return 0;
                },
                &run, 0);
            ASSERT_NE(task, OS_INVALID_HANDLE);
            OS_TaskDelayMsec(500);
            EXPECT_EQ(out.get()->NumFull(), c.plateau);
            EXPECT_EQ(run.result.load(), -100) << "still reading";

            std::vector<u8> got;
            while (run.result.load() == -100 || out.get()->NumFull() > 0) {
                const std::vector<u8> part = Joined(Drain(out.get()));
                got.insert(got.end(), part.begin(), part.end());
                OS_TaskDelayMsec(5);
            }
            OS_TaskJoin(task);
            OS_TaskDelete(task);
            EXPECT_EQ(run.result.load(), 40);
            EXPECT_EQ(got, file);
            (void)OS_FileClose(handle);
        }
        ASSERT_EQ(ClpInfoMgrDelete(), 0);
    }
}

}  // namespace
