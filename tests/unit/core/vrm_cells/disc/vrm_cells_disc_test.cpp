// The movie plays over the fixture discs with the real reader and searches:
// each cell of each program, started as the program handlers start it, asks
// the reader for a range that lies inside its VOB and inside VR_MOVIE.VRO,
// timed as the description's cell, with a trick table that is the VOB's VOBU
// map; the look-ahead names the next cell's stream information. Only the
// reader request, the posts and the host events are doubles.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "dr/dr_base/dr.h"
#include "fixtures/dvdvr_drive.h"
#include "fixtures/dvdvr_layout.h"
#include "os/os.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "recorders/os_leak_check.h"

namespace {

// The layout description of a fixture disc supplies the expected values, and the playback code,
// fed from the management information of the same disc, supplies the actual ones. For each cell a
// test sets the parameters, calls VRM_IFO_UpdateCellInfo and VRM_SMM_CellPbInit in that order, and
// then starts the reader. The functions below stand in for the reader, the message queue and the
// host events and append to these lists, which the tests clear between cells so that a count
// covers one cell only.
std::vector<_tagDR_PARAMS_VRM> gPlays;
std::vector<VRM_TRICK_TABLE> gTables;  // copies of the table each request pointed at
std::vector<std::vector<VRM_TRICK_ENTRY>> gEntries;
std::vector<u32> gStatus;

}  // namespace

// Copies the trick entries as well as the request, because the request holds just a pointer to a
// table that the playback code owns and may change later.
i32 DRPlay(void*, _tagDR_PARAMS_VRM* params, void*) {
    gPlays.push_back(*params);
    std::vector<VRM_TRICK_ENTRY> entries;
    if (params->trickTable)
        entries.assign(params->trickTable->psEntry,
                       params->trickTable->psEntry + params->trickTable->usCount);
    // Pushed even when the request has no table, so gEntries[i] belongs to gPlays[i].
    gEntries.push_back(entries);
    return 0;
}
std::vector<u32> gPosted;
u32 VRM_SMM_PostMsg(const tagVRM_MSG* msg) {
    gPosted.push_back(msg->id);
    return 0;
}
u32 VrmUsrSendVRMEvent(ZEBU_STATUS_EVENT* record) {
    gStatus.push_back(static_cast<u32>(record->type));
    return 0;
}
bool smmTakeData(void) { return true; }
bool smmGiveData(void) { return true; }
// Returns 1 and leaves the attributes unwritten, so no channel count comes from the decoder in
// these tests.
u32 PEiStreamCtrlGetAudioAttributes(void*, u32, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*) { return 1; }
u32 PEiConfigureAMSetDualMonoMode(void*, u32) { return 0; }

namespace {

using dvdvr_layout::Layout;

class VrmCellDiscs : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_NO_THROW(layout_ = dvdvr_layout::Read(GetParam()));
        disc_.emplace(GetParam());
        (void)VRM_SPM_Init();
        // Set after VRM_SPM_Init and before VRM_IFO_Init, so the preference is in place when the
        // management information is read.
        VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
        ASSERT_EQ(VRM_IFO_Init(), 0u);
        gPlays.clear(), gEntries.clear(), gStatus.clear();
    }
    void TearDown() override {
        // The playback code leaves its entry point and trick tables allocated in the contexts.
        // They are freed before the memsets, which would lose the pointers; the memsets then keep
        // the next test from finding or freeing them again.
        for (auto& c : gsSmmHandle.asCtx) {
            OS_MemFree(c.sMovie.psEp);
            OS_MemFree(c.sStill.psEp);
        }
        for (auto& t : gsSmmHandle.asTrick) OS_MemFree(t.psEntry);
        std::memset(static_cast<void*>(gsSmmHandle.asCtx), 0, sizeof gsSmmHandle.asCtx);
        std::memset(static_cast<void*>(gsSmmHandle.asTrick), 0, sizeof gsSmmHandle.asTrick);
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        // The disc goes before the leak check, which must come last to see everything released.
        disc_.reset();
        leaks_.expectNothingLeft();
    }
    // Declared first, so it is constructed before the other members and before SetUp allocates
    // anything.
    OsLeakCheck leaks_;
    std::optional<DiscInDrive> disc_;
    Layout layout_;
};

TEST_P(VrmCellDiscs, EveryProgramCellRequestsItsVobsRangeAtItsTimes) {
    const u64 movieSectors = layout_.files.at("VR_MOVIE.VRO") / dvdvr_layout::kSectorBytes;
    u32 checked = 0;
    for (const auto& w : layout_.cells) {
        // P N CELL movie VOB START END EPS
        if (w.size() < 7 || w[0] != "P" || w[3] != "movie") continue;
        const u32 program = std::stoul(w[1]), cell = std::stoul(w[2]), vob = std::stoul(w[4]);
        const u64 start = std::stoull(w[5]), end = std::stoull(w[6]);
        SCOPED_TRACE(std::string(GetParam()) + " program " + w[1] + " cell " + w[2]);
        VRM_SPM_SetParam(0, 0);
        VRM_SPM_SetParam(1, program);
        VRM_SPM_SetParam(2, 0);
        VRM_SPM_SetParam(3, cell);
        VRM_SPM_SetParam(31, 1000);
        VRM_SPM_SetParam(32, 1);
        ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, static_cast<u8>(program), static_cast<u16>(cell)), 0u);
        ASSERT_EQ(VRM_SMM_CellPbInit(), 0u);
        // Cleared after the preparation, so that the single request expected below is the one
        // smmMVobDrPlay makes.
        gPlays.clear(), gEntries.clear();
        ASSERT_EQ(smmMVobDrPlay(), 0u);
        ASSERT_EQ(gPlays.size(), 1u);
        const _tagDR_PARAMS_VRM& r = gPlays[0];
        const dvdvr_layout::Vob* v = nullptr;
        for (const auto& x : layout_.vobs)
            if (x.number == vob) v = &x;
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(r.stream, 0u);
        EXPECT_EQ(r.playType, 0u);
        EXPECT_GE(r.startSector, v->first);
        EXPECT_LE(r.startSector, r.sectorExtent);
        // For a movie, sectorExtent is the last sector itself, not a length: a VOB of 50 sectors
        // starting at 100 allows values up to 149. The still test below reads the same field as a
        // count.
        EXPECT_LT(r.sectorExtent, v->first + v->sectors);
        EXPECT_LT(r.sectorExtent, movieSectors);
        // With a seamless gap the request may start at another time than the cell, so the start is
        // compared only without one. The end time is compared in both cases.
        if (r.seamlessGap == 0) {
            EXPECT_EQ(r.startTime, start);
        }
        EXPECT_EQ(r.endTime, end);
        // The range starts on a VOBU of the VOB.
        const auto vobus = layout_.vobusOf(vob);
        bool onVobu = false;
        for (const auto& u : vobus) onVobu |= u.sector == r.startSector;
        EXPECT_TRUE(onVobu) << r.startSector;
        // The table covers the whole VOB, one entry per VOBU, even when the cell uses only part of
        // it. The assertion also keeps the loop below inside both lists.
        ASSERT_EQ(gEntries[0].size(), vobus.size());
        for (size_t i = 0; i < vobus.size(); ++i) {
            EXPECT_EQ(gEntries[0][i].ulAddr, vobus[i].sector) << i;
            EXPECT_EQ(gEntries[0][i].ucFirstRef, vobus[i].firstRef) << i;
        }
        ++checked;
    }
    // Without this the test would pass on a description in which no line matches.
    EXPECT_GT(checked, 0u);
    // gStatus is cleared only in SetUp, so this covers all the cells of the disc.
    EXPECT_TRUE(gStatus.empty());
}

// Each still of each still cell, from the cell's start through the PLAY cell
// handler to the cell's end: its picture is the description's sectors in
// VR_STILL.VRO, its original audio follows the picture there, additional
// audio is one of the description's units in VR_AUDIO.VRO.
TEST_P(VrmCellDiscs, EveryStillRequestsItsOwnSectorsInsideItsFile) {
    const u64 stillSectors = layout_.files.at("VR_STILL.VRO") / dvdvr_layout::kSectorBytes;
    const u64 audioSectors = layout_.files.at("VR_AUDIO.VRO") / dvdvr_layout::kSectorBytes;
    u32 checked = 0, withAudio = 0;
    for (const auto& w : layout_.cells) {
        // P N CELL still GROUP FIRST LAST EPS
        if (w.size() < 7 || w[0] != "P" || w[3] != "still") continue;
        const u32 program = std::stoul(w[1]), cell = std::stoul(w[2]), group = std::stoul(w[4]);
        const u32 first = std::stoul(w[5]), last = std::stoul(w[6]);
        SCOPED_TRACE(std::string(GetParam()) + " program " + w[1] + " cell " + w[2]);
        VRM_SPM_SetParam(0, 0);
        VRM_SPM_SetParam(1, program);
        VRM_SPM_SetParam(2, 0);
        VRM_SPM_SetParam(3, cell);
        VRM_SPM_SetParam(24, 0);
        VRM_SPM_SetParam(31, 1000);
        VRM_SPM_SetParam(32, 1);
        ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, static_cast<u8>(program), static_cast<u16>(cell)), 0u);
        ASSERT_EQ(VRM_SMM_CellPbInit(), 0u);
        // gPosted must be empty here, because the loop below takes any post as the end of the
        // cell.
        gPlays.clear(), gPosted.clear();
        ASSERT_EQ(smmSVobDrPlay(), 0u);
        // Parameter 9 holds the number of the still being shown; smmSVobDrPlay has just requested
        // the first.
        std::vector<u32> shown{VRM_SPM_GetParam(9)};
        // Each STREAM_BEGIN moves on to the next still until the handler posts. The size limit
        // ends the loop if it never does: for stills 3 to 5 it stops at four entries, and the
        // comparison with the three wanted ones fails.
        while (gPosted.empty() && shown.size() <= last - first + 1) {
            ASSERT_EQ(smmCellPlayState(VRM_MSG_STREAM_BEGIN), 0u);
            if (gPosted.empty()) shown.push_back(VRM_SPM_GetParam(9));
        }
        std::vector<u32> want;
        for (u32 s = first; s <= last; ++s) want.push_back(s);
        EXPECT_EQ(shown, want);
        EXPECT_EQ(gPosted, (std::vector<u32>{VRM_MSG_CELL_END}));
        // Walks through the requests in order: one for the picture of each still, followed by one
        // for its audio if it has any.
        size_t at = 0;
        for (u32 s : shown) {
            const dvdvr_layout::Still* still = nullptr;
            for (const auto& x : layout_.stills)
                if (x.group == group && x.number == s) still = &x;
            ASSERT_NE(still, nullptr) << s;
            ASSERT_LT(at, gPlays.size()) << s;
            const _tagDR_PARAMS_VRM& v = gPlays[at++];
            EXPECT_EQ(v.stream, 0u) << s;
            EXPECT_EQ(v.startSector, still->videoSector) << s;
            EXPECT_EQ(v.sectorExtent, still->videoSectors) << s;
            // Here sectorExtent is a number of sectors, so start plus extent may equal the file's
            // size. The sum is taken in 64 bits so that it cannot wrap.
            EXPECT_LE(u64{v.startSector} + v.sectorExtent, stillSectors) << s;
            // Play type 1 is a picture without an audio request, so the next entry belongs to the
            // next still.
            if (v.playType == 1) continue;
            ASSERT_LT(at, gPlays.size()) << s;
            const _tagDR_PARAMS_VRM& a = gPlays[at++];
            EXPECT_EQ(a.stream, 1u) << s;
            EXPECT_EQ(a.playType, v.playType) << s;
            EXPECT_EQ(a.startTime, 93600u) << s;  // only the 625/50 disc has stills
            ++withAudio;
            // Type 2 is original audio, which lies directly behind the picture in VR_STILL.VRO.
            // Other types are additional audio and are checked against VR_AUDIO.VRO.
            if (a.playType == 2) {
                EXPECT_EQ(a.startSector, still->videoSector + still->videoSectors) << s;
                EXPECT_EQ(a.sectorExtent, still->audioSectors) << s;
                EXPECT_LE(u64{a.startSector} + a.sectorExtent, stillSectors) << s;
            } else {
                // Start and length must both match the same unit; a range that merely lies inside
                // one does not count.
                bool isUnit = false;
                for (const auto& u : layout_.units)
                    isUnit |= u.sector == a.startSector && u.sectors == a.sectorExtent;
                EXPECT_TRUE(isUnit) << s << ": " << a.startSector << "+" << a.sectorExtent;
                EXPECT_LE(u64{a.startSector} + a.sectorExtent, audioSectors) << s;
            }
        }
        // No request may be left over beyond those matched to a still.
        EXPECT_EQ(at, gPlays.size());
        ++checked;
    }
    // The ntsc disc has no still cells, so its loop checks nothing and only pal must have found
    // some, with audio among them.
    if (std::string(GetParam()) == "pal") {
        EXPECT_GT(checked, 0u);
        EXPECT_GT(withAudio, 0u);
    }
}

// The name selects both the disc and its layout description in SetUp, so a new disc needs both
// under one name.
INSTANTIATE_TEST_SUITE_P(Discs, VrmCellDiscs, ::testing::Values("ntsc", "pal"));

}  // namespace
