// Trick-play commands over the reader on the virtual drive, held against
// ffprobe's key frames of the ffmpeg-made clip: at each speed and direction
// the stream carries, between begin and end of stream, one flush-flagged run
// of messages per key frame the nearest-entry rule picks, each run the file's
// bytes from that key frame's first byte through its whole picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oracles/ffprobe_key_frames.h"
#include "oracles/outside_programs.h"
#include "rigs/bdrom_reader_rig.h"

namespace {

using bdromtest::Command;
using bdromtest::Message;

// From the first (or last) key frame, each next target lies `speed` half
// seconds on (backward: a target within reach of time 0 becomes 0); the pick
// is the nearer of the first key frame at or past the target and the one
// before it (ties to the one at or past it), never one picked already; the
// walk ends when no key frame reaches the target.
std::vector<std::size_t> Picks(const std::vector<ffprobe::KeyFrame>& keys, bool backward, u8 speed) {
    const i64 step = backward ? -1 : 1, timeStep = i64{speed} * 22500;
    const i64 n = static_cast<i64>(keys.size());
    auto t = [&](i64 i) { return static_cast<i64>(keys[static_cast<std::size_t>(i)].time45); };
    std::vector<std::size_t> picks;
    i64 last = backward ? n - 1 : 0;
    for (;;) {
        picks.push_back(static_cast<std::size_t>(last));
        const i64 target = backward && t(last) <= timeStep ? 0 : t(last) + step * timeStep;
        i64 reach = last + step;
        while (reach >= 0 && reach < n && (backward ? t(reach) > target : t(reach) < target)) reach += step;
        if (reach < 0 || reach >= n) return picks;
        const i64 before = reach - step;
        const bool nearer =
            backward ? t(before) - target < target - t(reach) : target - t(before) < t(reach) - target;
        last = before != last && nearer ? before : reach;
    }
}

// The rates walked: forward and backward, normal speed backward among them.
struct Rate {
    bool backward;
    u8 speed;
};
const std::vector<Rate> kRates{{false, 1}, {false, 2}, {false, 3}, {false, 5},
                               {true, 0},  {true, 1},  {true, 2},  {true, 4}};

class TrickPlay : public bdromtest::BdromReaderTest {
protected:
    std::string Tree() const override { return bdromtest::TreePath("hdmv"); }

    void SetUp() override {
        bdromtest::BdromReaderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(outside::Missing("ffprobe"), "");
        const auto keys = ffprobe::KeyFrames(ClipFile(1));
        ASSERT_TRUE(keys && keys->size() >= 6) << "ffprobe found too few key frames";
        keys_ = *keys;
        ClpInfo cursor{};
        ASSERT_EQ(cursor.ClpInfoLoad(1, -1), 0);
        tagSEQUENCEINFO_db* seq = nullptr;
        ASSERT_EQ(cursor.ClpInfoGet_SequenceInfo(&seq), 0);
        const ClpiAtcSequence& atc = seq->ATC_sequences[0];
        out_ = atc.STC_sequences[atc.offset_STC_id].presentation_end_time;
        // From the first key frame's entry, so that the in time skips none.
        ASSERT_EQ(cursor.ClpInfoSet_InOut(0, keys_[0].time45, out_), 0);
        lastByte_ = u64{cursor.ClpInfoGet_spnLast()} * 192;
        cursor.ClpInfoUnload();
    }

    // The data messages cut into runs, each opened by a flush-flagged message.
    static std::vector<std::vector<Message>> Runs(const std::vector<Message>& all) {
        std::vector<std::vector<Message>> runs;
        for (const Message& m : bdromtest::DataOf(all)) {
            if (m.m.flushFlag || runs.empty()) runs.emplace_back();
            runs.back().push_back(m);
        }
        return runs;
    }

    std::vector<ffprobe::KeyFrame> keys_;
    u32 out_ = 0;
    u64 lastByte_ = 0;
};

TEST_F(TrickPlay, EachRateSendsThePickedKeyFramesOnePictureARun) {
    for (const Rate rate : kRates) {
        SCOPED_TRACE((rate.backward ? "backward speed " : "forward speed ") + std::to_string(rate.speed));
        const Command c{.clip = 1,
                        .in = keys_[0].time45,
                        .out = out_,
                        .backward = rate.backward ? 1u : 0u,
                        .speed = rate.speed};
        const std::vector<Message> all = PlayToEnd(c);
        const std::string shape = bdromtest::Shape(all);
        ASSERT_FALSE(shape.empty());
        EXPECT_EQ(shape.front(), 'B');
        EXPECT_EQ(shape.back(), 'E');
        EXPECT_EQ(shape.find('R'), std::string::npos);

        const std::vector<std::size_t> picks = Picks(keys_, rate.backward, rate.speed);
        const std::vector<std::vector<Message>> runs = Runs(all);
        ASSERT_EQ(runs.size(), picks.size());
        for (std::size_t i = 0; i < picks.size(); ++i) {
            const ffprobe::KeyFrame& key = keys_[picks[i]];
            SCOPED_TRACE("key frame " + std::to_string(picks[i]));
            const u64 start = u64{key.spn} * 192;
            const u64 interval = picks[i] + 1 < keys_.size() ? u64{keys_[picks[i] + 1].spn} * 192 : lastByte_;
            std::vector<u8> bytes;
            for (const Message& m : runs[i]) bytes.insert(bytes.end(), m.bytes.begin(), m.bytes.end());
            // The whole key frame, and nothing past its interval.
            ASSERT_GE(start + bytes.size(), key.nextPos);
            ASSERT_LE(start + bytes.size(), interval);
            EXPECT_EQ(bytes, bdromtest::FileBytes(ClipFile(1), start, start + bytes.size()));
            ASSERT_TRUE(runs[i].front().ring.has_value());
            EXPECT_EQ(runs[i].front().ring->spn, key.spn / 32 * 32) << "the aligned unit of the picture";
            // Normal speed backward reads whole intervals; otherwise a run that
            // stops at its picture's end says so on its last message.
            if (rate.speed != 0) {
                EXPECT_EQ(runs[i].back().m.pictureKind & 0xFF, start + bytes.size() < interval ? 1u : 0u);
            }
        }
        EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), std::vector<intptr_t>{});
    }
}

}  // namespace
