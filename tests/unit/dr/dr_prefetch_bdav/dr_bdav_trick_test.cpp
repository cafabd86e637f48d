// BDAV trick play through DRPlay, held against ffprobe: the key frames that
// the 22,500-tick targeting picks are read, each one run of flush-flagged
// data cut at its I-end limit and marked as the picture's last piece; where
// the walk enters another EP-map stream DR_EVENT_CLIP_READ carries the
// entry's time and the direction.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bdav_clpi_file.h"
#include "bdmv/clpinfodb/clpi_ep_words.h"
#include "oracles/ffprobe_key_frames.h"
#include "oracles/outside_programs.h"
#include "rigs/bdav_reader_rig.h"

namespace {

using namespace bdavtest;

struct Key {
    u32 time;
    u32 spn;
    u32 iEnd;
};

// The key frames of a clip file by ffprobe, with the I-end codes the
// writer's listing gives its EP map.
std::vector<Key> KeysOf(const std::string& file, u32 clip) {
    const auto frames = ffprobe::KeyFrames(file);
    EXPECT_TRUE(frames) << "ffprobe on " << file;
    std::vector<Key> keys;
    if (!frames) return keys;
    const auto eps = Listing("rec").All("ep", {"0", bdromtest::ClipName(clip)});
    EXPECT_EQ(eps.size(), frames->size()) << "the EP map holds every key frame";
    for (std::size_t i = 0; i < frames->size() && i < eps.size(); ++i)
        keys.push_back({(*frames)[i].time45, (*frames)[i].spn, static_cast<u32>(eps[i].U("iend"))});
    return keys;
}

// The key frames the targeting picks, in the order read: the first one,
// then after each picture p the one nearest p +- speed x 22,500 among the
// first that reaches it and the one before (ties and a previous one already
// read going to the one reached); in reverse the target stays rather than
// go below 0.
std::vector<std::size_t> Picks(const std::vector<Key>& keys, bool reverse, u8 speed) {
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) order[i] = reverse ? keys.size() - 1 - i : i;
    std::vector<std::size_t> picks;
    const i64 step = i64{speed} * 22500;
    i64 target = 0;
    auto read = [&](std::size_t k) {
        picks.push_back(k);
        const i64 t = keys[k].time;
        if (!reverse)
            target = t + step;
        else if (t >= step)
            target = t - step;
    };
    read(order[0]);
    std::size_t previous = order[0];
    for (std::size_t n = 1; n < order.size();) {
        const std::size_t k = order[n];
        const i64 t = keys[k].time, before = keys[previous].time;
        if (reverse ? t > target : t < target) {
            previous = k;
            ++n;
            continue;
        }
        if (previous != picks.back() && std::llabs(target - before) < std::llabs(t - target)) {
            read(previous);  // and weigh this key frame again
            continue;
        }
        read(k);
        previous = k;
        ++n;
    }
    return picks;
}

// The reads of a trick play: runs of data messages, each begun by a flush.
struct Read {
    std::vector<u8> bytes;
    bool marked;  // its last message carries the last-piece byte
};
std::vector<Read> Reads(const std::vector<Message>& all) {
    std::vector<Read> reads;
    for (const Message& m : all) {
        if (!m.data()) continue;
        if (m.m.flushFlag || reads.empty()) reads.push_back({});
        reads.back().bytes.insert(reads.back().bytes.end(), m.bytes.begin(), m.bytes.end());
        reads.back().marked = (m.m.pictureKind & 0xFF) == 1;
    }
    return reads;
}

class BdavTrick : public BdavReaderTest {};

TEST_F(BdavTrick, EachPickedKeyFrameIsReadAsOneFlushPointCutAtItsIEndLimit) {
    ASSERT_EQ(outside::Missing("ffprobe"), "");
    struct Case {
        u8 speed;
        bool reverse;
    };
    const std::string file = ClipFile(0, 1001);
    const std::vector<Key> keys = KeysOf(file, 1001);
    ASSERT_GE(keys.size(), 6u);
    const ClipRange range = RangeOf(0, 1001, 0, 64501, 244681);
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "speed " << int{c.speed} << (c.reverse ? " backward" : " forward"));
        const auto all = PlayToEnd({.clip = 1001, .reverse = c.reverse ? 1u : 0u, .speed = c.speed});
        const std::vector<Read> reads = Reads(all);
        // A pick before the IN point (the first key frame's time has lost its
        // low 8 bits) is not read, though the targeting goes on from it.
        std::vector<std::size_t> picks;
        for (std::size_t k : Picks(keys, c.reverse, c.speed))
            if (keys[k].time >= 64501) picks.push_back(k);
        ASSERT_EQ(reads.size(), picks.size());
        for (std::size_t n = 0; n < picks.size(); ++n) {
            const Key& k = keys[picks[n]];
            const u64 next = picks[n] + 1 < keys.size() ? u64{keys[picks[n] + 1].spn} : u64{range.last};
            const u64 start = std::max<u64>(u64{k.spn}, range.first) * kPacket;
            const u64 end =
                std::min({next, u64{k.spn} + kClpiIEndPackets[k.iEnd], u64{range.last}}) * kPacket;
            EXPECT_EQ(reads[n].bytes, FileBytes(file, start, end)) << "key frame " << picks[n];
            EXPECT_TRUE(reads[n].marked) << "key frame " << picks[n];
        }
        EXPECT_TRUE(ClipReads().empty()) << "one EP-map stream: no change";
        EXPECT_EQ(Shape(all).substr(0, 2), "BT");
        EXPECT_EQ(Shape(all).back(), 'E');
    }
}

// 01004's clip information as one STC sequence over both its program
// sequences: a window over the whole clip runs through both EP-map streams.
std::vector<u8> OneSequenceOver(const bdav_layout::Layout& rec) {
    bdavclpi::Clip c;
    c.packets = static_cast<u32>(rec.One("clip", {"0", "01004"}).U("packets"));
    c.atcs = {bdavclpi::Atc{0, 0, {bdavclpi::Stc{0x1011, 0, 64501, 243090}}}};
    std::vector<std::vector<bdavclpi::Entry>> records(2);
    for (const auto& e : rec.All("ep", {"0", "01004"}))
        records[std::stoul(e.at[2])].push_back(
            {static_cast<u32>(e.U("time")), static_cast<u32>(e.U("spn")), static_cast<u8>(e.U("iend"))});
    c.programs.clear();
    c.epStreams.clear();
    for (u32 r = 0; r < 2; ++r) {
        const auto pid = static_cast<u16>(rec.One("ep_stream", {"0", "01004", std::to_string(r)}).U("pid"));
        c.programs.push_back({r == 0 ? 0u : records[1].front().spn, 0x100, {{pid, 0x02, {0x31, 0x00}}}, {}});
        c.epStreams.push_back({pid, 1, bdavclpi::Grouped(records[r])});
    }
    return bdavclpi::File(c);
}

TEST_F(BdavTrick, EnteringAnotherEpMapStreamReportsItsEntryAndTheDirection) {
    const bdav_layout::Layout rec = Listing("rec");
    ASSERT_EQ(BDAVClpiDBManagerReset(), 0);
    const std::vector<u8> info = OneSequenceOver(rec);
    ASSERT_EQ(BDAVClpiDBManagerLoadClipFromBytes(0, 1004, std::span<const u8>(info), std::nullopt), 0);
    const auto first = rec.All("ep", {"0", "01004", "0"});
    const auto second = rec.All("ep", {"0", "01004", "1"});
    struct Case {
        u32 reverse;
        u32 time;  // the entry where the walk enters the other stream
    };
    for (const Case& c : {Case{0, static_cast<u32>(second.front().U("time")) & ~0xFFu},
                          Case{1, static_cast<u32>(first.back().U("time")) & ~0xFFu}}) {
        SCOPED_TRACE(c.reverse);
        clipReads_.clear();
        events_.clear();
        const auto all = PlayToEnd({.clip = 1004, .out = 243090, .reverse = c.reverse, .speed = 1});
        ASSERT_FALSE(Reads(all).empty());
        const auto reads = ClipReads();
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].pts, c.time);
        EXPECT_EQ(reads[0].reverse, c.reverse);
        EXPECT_EQ(events_.of(DR_EVENT_CLIP_READ).size(), 1u);
    }
}

}  // namespace
