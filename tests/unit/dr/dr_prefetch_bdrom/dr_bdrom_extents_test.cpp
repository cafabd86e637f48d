// The stereoscopic extent reader on a synthetic interleaved file: each view's
// stream carries exactly its clip's range, extent by extent; force 2D skips
// the dependent extents; extent tables that do not fit are refused unread.
#include "bdrom_chunk_rig.h"

namespace {

using bdchunk::ChunkRig;
using bdchunk::ClipWithExtents;
using bdchunk::Drain;
using bdchunk::Joined;
using bdchunk::kPacket;
using bdchunk::Packets;
using bdchunk::Slice;
using bdchunk::Taken;

// These marks are expected in byte 0 of a view's packets, so a packet that lands on the wrong
// stream shows at once.
constexpr u32 kBaseView = 0xB0;
constexpr u32 kDependentView = 0xD0;

// Reads the packet's number from bytes 1 to 3, high byte first: 00 01 2C gives 300.
u32 SpnOf(const u8* packet) { return static_cast<u32>(packet[1]) << 16 | packet[2] << 8 | packet[3]; }

// D0 B0 D1 B1 … as the start points cut the two clips.
std::vector<u8> Interleave(const std::vector<u8>& base, const std::vector<u32>& baseStarts,
                           const std::vector<u8>& dependent, const std::vector<u32>& dependentStarts) {
    std::vector<u8> out;
    // Extent i runs up to the next start point, the last one to the end of its file: with starts
    // 0, 100, 250 and 400 packets, extent 2 is packets 250 to 399.
    const auto cut = [](const std::vector<u8>& file, const std::vector<u32>& starts, size_t i) {
        const u64 from = static_cast<u64>(starts[i]) * kPacket;
        const u64 to = i + 1 < starts.size() ? static_cast<u64>(starts[i + 1]) * kPacket : file.size();
        return Slice(file, from, to);
    };
    // One index serves both tables, so dependentStarts needs at least as many entries as
    // baseStarts.
    for (size_t i = 0; i < baseStarts.size(); ++i) {
        const auto d = cut(dependent, dependentStarts, i);
        const auto b = cut(base, baseStarts, i);
        out.insert(out.end(), d.begin(), d.end());
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

class ExtentReader : public ChunkRig {
protected:
    // The interleaved file these tables give, in file packets: D0 0-59, B0 60-159, D1 160-229, B1
    // 230-379, D2 380-449, B2 450-599. Most extents start inside an aligned unit, so their reads
    // begin in the extent before.
    const std::vector<u32> baseStarts_{0, 100, 250};
    const std::vector<u32> dependentStarts_{0, 60, 130};
    const std::vector<u8> base_ = Packets(kBaseView, 400);
    const std::vector<u8> dependent_ = Packets(kDependentView, 200);
    // Each Prepare takes two numbers in a row, base first; the tests rely on this when they name
    // the dependent clip as ssif.clipNumber + 1.
    u32 nextClip_ = 1;

    // Binds both cursors to fresh clips with these tables and opens the
    // interleaved file of the fixture's two clips.
    tagDR_FILE_INFO Prepare(const std::vector<u32>& baseStarts, const std::vector<u32>& dependentStarts) {
        const u32 baseClip = nextClip_++;
        const u32 dependentClip = nextClip_++;
        Bind(true, baseClip, ClipWithExtents(baseStarts, 400));
        Bind(false, dependentClip, ClipWithExtents(dependentStarts, 200));
        p_->dependentStream_ = second_.get();
        tagDR_FILE_INFO ssif{};
        ssif.clipNumber = baseClip;
        // The file is cut by the fixture's own tables, not by the ones passed in: a bad table
        // reaches only the bound clip, and Interleave is not run on tables of unequal length.
        ssif.handle = Open("/mnt/cdrom/BDMV/STREAM/SSIF/00001.ssif",
                           Interleave(base_, baseStarts_, dependent_, dependentStarts_));
        return ssif;
    }
    // The size is stored in bytes, the range in packet numbers. The range is half-open: first 0
    // and last 400 cover a whole clip of 400 packets.
    static tagDR_FILE_INFO Record(u32 clip, u64 packets, u32 first, u32 last) {
        tagDR_FILE_INFO r{};
        r.clipNumber = clip;
        r.fileSize = packets * kPacket;
        r.firstSpn = first;
        r.lastSpn = last;
        return r;
    }
    // Every message holds packets of one extent of its view only.
    static void ExpectWithinExtents(const std::vector<Taken>& taken, const std::vector<u32>& starts,
                                    u32 view) {
        for (const Taken& t : taken) {
            // The first and last packets are read below, so an empty message must stop the check
            // here: its size less one packet would wrap around.
            ASSERT_FALSE(t.bytes.empty());
            ASSERT_EQ(t.bytes.size() % kPacket, 0u);
            const u32 first = SpnOf(t.bytes.data());
            const u32 last = SpnOf(t.bytes.data() + t.bytes.size() - kPacket);
            EXPECT_EQ(t.bytes[0], view);
            // Counts the start points at or below the number, which is the same for all packets of
            // one extent: with starts 0, 100, 250, packet 99 gives 1, and 100 and 249 both give 2.
            const auto extentOf = [&](u32 spn) {
                return std::upper_bound(starts.begin(), starts.end(), spn) - starts.begin();
            };
            EXPECT_EQ(extentOf(first), extentOf(last)) << "message spans two extents";
        }
    }
};

struct ExtentCase {
    const char* name;
    u32 baseFirst, baseLast, dependentFirst, dependentLast;
    bool force2D;
};

TEST_F(ExtentReader, EachViewGetsExactlyItsRange) {
    // In the second case the base range starts in B1 and ends in B2, the dependent one starts in
    // D1 and ends in D2, so the first pair supplies no data. In the third the dependent view is
    // finished within D0 while the base view goes on through B2.
    const ExtentCase cases[] = {
        {"whole clips", 0, 400, 0, 200, false},
        {"ranges inside extents", 120, 300, 70, 160, false},
        {"dependent range ends in the first extent", 0, 400, 0, 50, false},
        {"force 2D", 120, 300, 70, 160, true},
    };
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(c.name);
        tagDR_FILE_INFO ssif = Prepare(baseStarts_, dependentStarts_);
        tagDR_FILE_INFO base = Record(ssif.clipNumber, 400, c.baseFirst, c.baseLast);
        tagDR_FILE_INFO dependent = Record(ssif.clipNumber + 1, 200, c.dependentFirst, c.dependentLast);
        // Set in each case, since the same reader object serves the whole loop.
        p_->force2D_ = c.force2D ? 1 : 0;

        const i32 total = p_->drReadExtents(&ssif, &base, &dependent, true, false, kContext);
        const auto onOutput = Drain(out_.get());
        const auto onDependent = Drain(second_.get());
        // The result counts messages over both streams together, not bytes or extents.
        EXPECT_EQ(total, static_cast<i32>(onOutput.size() + onDependent.size()));
        // Comparing the joined bytes also shows that the packets read ahead of an extent, from its
        // aligned unit on, do not reach the stream.
        EXPECT_EQ(Joined(onOutput), Slice(base_, c.baseFirst * kPacket, c.baseLast * kPacket));
        ExpectWithinExtents(onOutput, baseStarts_, kBaseView);
        if (c.force2D) {
            EXPECT_TRUE(onDependent.empty());
        } else {
            EXPECT_EQ(Joined(onDependent),
                      Slice(dependent_, c.dependentFirst * kPacket, c.dependentLast * kPacket));
            ExpectWithinExtents(onDependent, dependentStarts_, kDependentView);
        }
        // The flush goes with the first extent pair only.
        for (const auto* view : {&onOutput, &onDependent})
            for (size_t i = 0; i < view->size(); ++i)
                EXPECT_EQ((*view)[i].message.flushFlag, i == 0 ? 1u : 0u);
        EXPECT_TRUE(events_.all().empty());
    }
}

struct BadTableCase {
    const char* name;
    std::vector<u32> baseStarts;
    std::vector<u32> dependentStarts;
};

TEST_F(ExtentReader, RefusesExtentTablesThatDoNotFit) {
    // The last case is one past the limit: the dependent clip holds 200 packets, and a start point
    // of 201 lies beyond them. The records below ask for whole clips, so the ranges themselves
    // give no cause for refusal.
    const BadTableCase cases[] = {
        {"counts differ", {0, 100, 250}, {0, 60}},
        {"no dependent table", {0, 100, 250}, {}},
        {"base start points decrease", {0, 250, 100}, {0, 60, 130}},
        {"dependent start point beyond its file", {0, 100, 250}, {0, 60, 201}},
    };
    for (const BadTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a line logged for an earlier case would satisfy the log check of a later
        // one.
        log_.clear();
        tagDR_FILE_INFO ssif = Prepare(c.baseStarts, c.dependentStarts);
        tagDR_FILE_INFO base = Record(ssif.clipNumber, 400, 0, 400);
        tagDR_FILE_INFO dependent = Record(ssif.clipNumber + 1, 200, 0, 200);
        // The value -1 could also stand for a read error after one message; the two empty streams
        // tell a refusal from that.
        EXPECT_EQ(p_->drReadExtents(&ssif, &base, &dependent, true, false, kContext), -1);
        EXPECT_TRUE(Drain(out_.get()).empty());
        EXPECT_TRUE(Drain(second_.get()).empty());
        EXPECT_TRUE(log_.contains("drReadExtents: ")) << log_.text();
    }
}

// A read error in an extent ends the walk with the count of every message
// sent before it, negated. The chunk reader checks the sync byte at the
// aligned unit a read starts from: D2's read starts in B1, at base packet 222.
TEST_F(ExtentReader, ReadErrorEndsTheWalkNegated) {
    tagDR_FILE_INFO ssif = Prepare(baseStarts_, dependentStarts_);
    tagDR_FILE_INFO base = Record(ssif.clipNumber, 400, 0, 400);
    tagDR_FILE_INFO dependent = Record(ssif.clipNumber + 1, 200, 0, 200);
    std::vector<u8> brokenBase = base_;
    // Base packet 222 is the 122nd after B1's start, so it lies at file packet 230 + 122 = 352,
    // which is 11 units of 32. D2 starts at 380, and rounding down gives the same 352. B1's own
    // read starts at 224, so it passes over the spoilt byte unchecked.
    brokenBase[222 * kPacket + 4] = 0;
    ssif.handle = Open("/mnt/cdrom/BDMV/STREAM/SSIF/00002.ssif",
                       Interleave(brokenBase, baseStarts_, dependent_, dependentStarts_));
    const i32 total = p_->drReadExtents(&ssif, &base, &dependent, true, false, kContext);
    const auto onOutput = Drain(out_.get());
    const auto onDependent = Drain(second_.get());
    EXPECT_EQ(total, -4) << "D0 B0 D1 B1 sent, D2 failed";
    // The expected bytes come from the broken copy, because B1 is delivered with its spoilt byte
    // in it.
    EXPECT_EQ(Joined(onOutput), Slice(brokenBase, 0, 250 * kPacket)) << "B0 and B1";
    EXPECT_EQ(Joined(onDependent), Slice(dependent_, 0, 130 * kPacket)) << "D0 and D1";
    // A single error event, for D2; B2 is not sent after it, as the base data above ends at packet
    // 250.
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), std::vector<intptr_t>{0});
}

}  // namespace
