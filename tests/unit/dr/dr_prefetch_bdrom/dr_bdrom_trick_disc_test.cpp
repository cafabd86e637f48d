// The trick-play walk over an ffmpeg-made clip of a generated disc, held
// against ffprobe's list of the clip's key frames: application type 2 reads
// the whole range, key frame by key frame, and key frames before the in time
// are not read. (The speeds and directions are played through the reader in
// dr_bdrom_trick_play_test.cpp.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "dr/dr_prefetch_bdrom/dr_bdrom_ep_walk.h"
#include "drive/drive_control.h"
#include "oracles/ffprobe_key_frames.h"
#include "oracles/outside_programs.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"
#include "sys/sys.h"

namespace {

constexpr u64 kPacket = 192;
constexpr u32 kClip = 1;  // hdmv/: 4 s, a key frame every 0.5005 s

class TrickDisc : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffprobe"}) ASSERT_EQ(outside::Missing(tool), "");
        ASSERT_EQ(DriveInsertDisc((std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv").c_str()), DRIVE_OK);
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
        created_ = true;
        ASSERT_EQ(ClpInfoMgrLoad(kClip, "/mnt/cdrom/BDMV/CLIPINF/", "/mnt/cdrom/BDMV/BACKUP/CLIPINF/"), 0);
        ASSERT_EQ(clip_.ClpInfoLoad(kClip, 0), 0);
        bound_ = true;
        const auto keys = ffprobe::KeyFrames(SysMappedPath("/mnt/cdrom/BDMV/STREAM/00001.m2ts"));
        ASSERT_TRUE(keys && keys->size() >= 6) << "ffprobe found too few key frames";
        keys_ = *keys;

        // The whole clip: its STC sequence's presentation.
        tagSEQUENCEINFO_db* seq = nullptr;
        ASSERT_EQ(clip_.ClpInfoGet_SequenceInfo(&seq), 0);
        const ClpiAtcSequence& atc = seq->ATC_sequences[0];
        const ClpiStcSequence& stc = atc.STC_sequences[atc.offset_STC_id];
        ASSERT_EQ(
            clip_.ClpInfoSet_InOut(atc.offset_STC_id, stc.presentation_start_time, stc.presentation_end_time),
            0);
        inTime_ = stc.presentation_start_time;

        tagCOARSEINFO* coarse = nullptr;
        tagFINEINFO* fine = nullptr;
        unsigned int nc = 0, nf = 0;
        ASSERT_EQ(clip_.ClpInfoGet_EPMapCoarse(nullptr, &coarse, &nc), 0);
        ASSERT_EQ(clip_.ClpInfoGet_EPMapFine(nullptr, &fine, &nf), 0);
        tables_ = {coarse,
                   nc,
                   fine,
                   nf,
                   clip_.ClpInfoGet_ciStart(),
                   clip_.ClpInfoGet_ciEnd(),
                   clip_.ClpInfoGet_fiStart(),
                   clip_.ClpInfoGet_fiEnd()};
        firstByte_ = u64{clip_.ClpInfoGet_spnFirst()} * kPacket;
        lastByte_ = u64{clip_.ClpInfoGet_spnLast()} * kPacket;
    }

    void TearDown() override {
        if (bound_) clip_.ClpInfoUnload();
        if (created_) {
            EXPECT_EQ(ClpInfoMgrDelete(), 0);
        }
        EXPECT_EQ(DriveEject(), DRIVE_OK);
    }

    std::vector<BdromTrickRead> Walk(bool backward, u8 speed, u8 appType, u32 inTime) {
        std::vector<BdromTrickRead> reads;
        const BdromTrickPlay play{firstByte_, lastByte_, inTime, backward, speed, appType};
        EXPECT_EQ(BdromWalkEntryPoints(tables_, play,
                                       [&](const BdromTrickRead& r) {
                                           reads.push_back(r);
                                           return true;
                                       }),
                  0);
        return reads;
    }

    // Where key frame k's interval ends: the next key frame, or the range's end.
    u64 IntervalEnd(std::size_t k) const {
        return k + 1 < keys_.size() ? u64{keys_[k + 1].spn} * kPacket : lastByte_;
    }

    TempRoot root_{"bdrom_trick"};
    ClpInfo clip_{};
    bool created_ = false, bound_ = false;
    std::vector<ffprobe::KeyFrame> keys_;
    BdromEpTables tables_{};
    u64 firstByte_ = 0, lastByte_ = 0;
    u32 inTime_ = 0;
};

TEST_F(TrickDisc, ApplicationType2ReadsTheWholeRangeKeyFrameByKeyFrame) {
    // Every key frame starts a read; one whose I-picture ends before the next
    // entry is read in two, the picture marked; the reads join up into the
    // whole range. (This clip's intervals are shorter than its I-pictures'
    // coded spans, so it reads each in one; the small tables of
    // dr_bdrom_ep_walk_test.cpp show the two parts.)
    const std::vector<BdromTrickRead> reads = Walk(false, 0, 2, 0);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front().start, firstByte_);
    EXPECT_EQ(reads.back().end, lastByte_);
    std::size_t r = 0;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        SCOPED_TRACE("key frame " + std::to_string(k));
        ASSERT_LT(r, reads.size());
        EXPECT_EQ(reads[r].start, k == 0 ? firstByte_ : u64{keys_[k].spn} * kPacket);
        if (reads[r].pictureMark) {
            EXPECT_GE(reads[r].end, keys_[k].nextPos);
            ASSERT_LT(r + 1, reads.size());
            EXPECT_EQ(reads[r + 1].start, reads[r].end);
            EXPECT_FALSE(reads[r + 1].pictureMark);
            ++r;
        }
        EXPECT_EQ(reads[r].end, IntervalEnd(k));
        ++r;
    }
    EXPECT_EQ(r, reads.size());
}

TEST_F(TrickDisc, KeyFramesBeforeTheInTimeAreNotRead) {
    // The clip's presentation starts at its first picture's PTS, which the EP
    // map keeps only to 256 ticks: the first key frame's entry lies before
    // the in time, and a walk from the clip's start skips it.
    ASSERT_LT(keys_[0].time45, inTime_);
    LogCapture log;
    const std::vector<BdromTrickRead> reads = Walk(false, 1, 1, inTime_);
    ASSERT_EQ(reads.size(), keys_.size() - 1);
    EXPECT_EQ(reads[0].start, u64{keys_[1].spn} * kPacket);
    EXPECT_TRUE(log.contains("tIn:             " + std::to_string(inTime_)));
}

}  // namespace
