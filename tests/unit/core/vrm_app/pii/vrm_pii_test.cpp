// The playback queries on the ntsc fixture disc: counts, durations, texts
// and creation times against the disc's description, and the current-play
// queries in INIT, STOP and PLAY, with outputs cleared when the play
// information cannot be read.
#include <gtest/gtest.h>

#include <cstring>

#include "../vrm_nav_doubles.h"
#include "core/vrm/vrm_app.h"
#include "recorders/log_capture.h"

namespace {

using vrmnav::gInfo;
using vrmnav::gState;

IFO_HMSF Hmsf(u8 h, u8 m, u8 s, u8 f) { return {h, m, s, f}; }
bool Same(const IFO_HMSF& a, const IFO_HMSF& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Pii : public vrmnav::VrmDisc {};

// ntsc.txt: three programs (cells 1-3 of program 1 hold 6 entry-point
// records), two playlists; 60 fields a second.
TEST_F(Pii, CountsAndDurationsFollowTheDisc) {
    EXPECT_EQ(VrmAppGetProgramNumbers(), 3u);
    EXPECT_EQ(VrmAppGetPlaylistNumbers(), 2u);
    u16 n = 99;
    EXPECT_EQ(VrmAppGetProgramEntryPointNumbers(2, &n), 0u);
    EXPECT_EQ(n, gsIfoHandle.asPgInfo[1].usEpNs);
    EXPECT_EQ(VrmAppGetProgramEntryPointNumbers(0, &n), 3u);
    EXPECT_EQ(VrmAppGetProgramEntryPointNumbers(4, &n), 3u);
    EXPECT_EQ(VrmAppGetPlaylistEntryPointNumbers(3, &n), 3u);
    EXPECT_EQ(VrmAppGetProgramEntryPointNumbers(1, nullptr), 3u);
    // Program 2 is VOB 2 from 48003 to 498003: 450000 ticks, 5 s.
    IFO_HMSF t{};
    EXPECT_EQ(VrmAppGetProgramDuration(2, &t), 0u);
    EXPECT_TRUE(Same(t, Hmsf(0, 0, 5, 0)));
    EXPECT_EQ(VrmAppGetProgramDuration(0, &t), 3u);
    EXPECT_EQ(VrmAppGetPlaylistMovieDuration(3, &t), 3u);
    EXPECT_EQ(VrmAppGetTotalDuration(nullptr), 3u);
    // Playlist 2: VOB 2 from 588003 to 1129083, 541080 ticks: 6 s and 1080
    // ticks, a third of a frame at 30.
    EXPECT_EQ(VrmAppGetPlaylistDuration(2, &t), 0u);
    EXPECT_TRUE(Same(t, Hmsf(0, 0, 6, 0)));
}

TEST_F(Pii, BookmarkNumbersOfAnotherKindAreLeftAlone) {
    u16 n = 77;
    EXPECT_EQ(VrmAppGetBookmarkNumbers(2, 1, &n), 0u);
    EXPECT_EQ(n, 77u);
    EXPECT_EQ(VrmAppGetBookmarkNumbers(0, 4, &n), 3u);
    EXPECT_EQ(VrmAppGetBookmarkNumbers(0, 1, nullptr), 3u);
}

TEST_F(Pii, EntryPoint0IsPassedOnAndBookmark0Refused) {
    IFO_HMSF t{};
    EXPECT_EQ(VrmAppGetProgramEntryPointDuration(1, 0, &t), 0u);
    EXPECT_EQ(VrmAppGetProgramEntryPointDuration(1, gsIfoHandle.asPgInfo[0].usEpNs + 1, &t), 3u);
    LogCapture log;
    EXPECT_EQ(VrmAppGetProgramBookmarkDuration(1, 0, &t), 3u);
    EXPECT_TRUE(log.contains("Wrong  Parameters VRM_PII_GetProgramBookmarkDuration line :"));
    EXPECT_EQ(VrmAppGetPlaylistBookmarkDuration(3, 1, &t), 3u);
}

TEST_F(Pii, TextsAndCreationTimes) {
    u8 text[IFO_PRM_TXT_SIZE]{};
    EXPECT_EQ(VrmAppGetProgramPrimaryText(1, 0, text), 0u);
    EXPECT_EQ(VrmAppGetProgramPrimaryText(1, 0, nullptr), 3u);
    EXPECT_EQ(VrmAppGetPlaylistPrimaryText(0, 0, text), 3u);
    EXPECT_EQ(VrmAppGetBookmarkPrimaryText(5, 1, 1, 0, text), 0u);  // another kind
    u8 recorded[8]{}, local[8]{};
    EXPECT_EQ(VrmAppGetPlaylistCreationTime(1, 0, recorded), 0u);
    EXPECT_EQ(VrmAppGetPlaylistCreationTime(1, 1, local), 0u);
    EXPECT_GE(recorded[0] | recorded[1] << 8, 2000);
    EXPECT_EQ(VrmAppGetPlaylistCreationTime(1, 0, nullptr), 3u);
}

TEST_F(Pii, PreferencesAreTheStoredParameters) {
    VRM_SPM_SetParam(15, 1);
    VRM_SPM_SetParam(34, 1);
    EXPECT_EQ(VrmAppGetOriginalAudioPreference(), 1u);
    EXPECT_EQ(VrmAppGetTemporarilyErasedCellPlaybackPreference(), 1u);
    EXPECT_EQ(VrmAppIsSubPictureOn(), 1u);  // on after the parameters' start
    EXPECT_EQ(VrmAppGetCharacterSetCode(), gsIfoHandle.sVmgi[IFO_VMGI_CHAR_SET]);
}

// The current-play queries by main state: the playback information also in
// STOP (the last play), the others only while something plays.
TEST_F(Pii, CurrentPlayQueriesByState) {
    gInfo.ucPlaylist = 2;
    gInfo.usEp = 1;
    gInfo.ulCellKind = 0;
    gInfo.ulSubpicStreams = 1;
    gInfo.ulAspect = 3;
    gInfo.ullTime = 3 * 90000 + 45000;
    struct Case {
        u32 state;
        u32 info, others;
    };
    for (const Case c :
         {Case{VRM_SMM_STATE_INIT, 4, 4}, Case{VRM_SMM_STATE_STOP, 0, 4}, Case{VRM_SMM_STATE_PLAY, 0, 0}}) {
        SCOPED_TRACE(c.state);
        gState = c.state;
        tagVRM_PLAYBACK_INFO info{};
        EXPECT_EQ(VrmAppGetCurrentPlaybackInformation(&info), c.info);
        if (c.info == 0) {
            EXPECT_EQ(info.ulMode, VRM_PII_MODE_PL);
            EXPECT_EQ(info.ucNumber, 2u);
            EXPECT_TRUE(Same(info.sTime, Hmsf(0, 0, 3, 15)));
        }
        IFO_HMSF t{};
        u32 still = 9, sub = 9, aspect = 9, stream = 9, mode = 9;
        u32 video[4]{};
        EXPECT_EQ(VrmAppGetCurrentPlaybackTime(&t), c.others);
        EXPECT_EQ(VrmAppIsStill(&still), c.others);
        EXPECT_EQ(VrmAppIsSubpictureStreamPresent(&sub), c.others);
        EXPECT_EQ(VrmAppGetCurrentAspectRatio(&aspect), c.others);
        EXPECT_EQ(VrmAppGetCurrentAudioStreamInfo(&stream, &mode), c.others);
        EXPECT_EQ(VrmAppGetVideoStreamInformation(video), c.others);
        EXPECT_EQ(VrmAppGetPlayRate(), 0);
        if (c.others == 0) {
            EXPECT_EQ(still, 0u);
            EXPECT_EQ(sub, 1u);
            EXPECT_EQ(aspect, 3u);
        } else {
            EXPECT_EQ(still | sub | aspect | stream | mode, 0u);  // cleared, never stale
        }
    }
    EXPECT_EQ(VrmAppIsStill(nullptr), 3u);
    EXPECT_EQ(VrmAppGetCurrentPlaybackInformation(nullptr), 3u);
}

TEST_F(Pii, OneProgramAndAllProgramsAreToldApart) {
    gInfo.ucProgram = 3;
    tagVRM_PLAYBACK_INFO info{};
    gInfo.ulScope = 1;
    ASSERT_EQ(VrmAppGetCurrentPlaybackInformation(&info), 0u);
    EXPECT_EQ(info.ulMode, VRM_PII_MODE_ONE_PG);
    gInfo.ulScope = 0;
    ASSERT_EQ(VrmAppGetCurrentPlaybackInformation(&info), 0u);
    EXPECT_EQ(info.ulMode, VRM_PII_MODE_ALL_PG);
    EXPECT_EQ(info.ucNumber, 3u);
}

TEST_F(Pii, AFailedPlayInformationReadAnswers1WithOutputsCleared) {
    vrmnav::gInfoResult = 1;
    tagVRM_PLAYBACK_INFO info{};
    info.ucNumber = 5;
    EXPECT_EQ(VrmAppGetCurrentPlaybackInformation(&info), 1u);
    EXPECT_EQ(info.ucNumber, 0u);
    u32 still = 7;
    EXPECT_EQ(VrmAppIsStill(&still), 1u);
    EXPECT_EQ(still, 0u);
    u8 count = 9;
    VRM_AUDIO_RECORDS records;
    std::memset(records, 0xAB, sizeof records);
    EXPECT_EQ(VrmAppGetAudioStreamInformation(&count, records), 1u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(records[1][3], 0u);
}

// The navigator's own count (the application interface adds the choices of
// dual-mono streams).
TEST_F(Pii, AudioStreamsOfAMovieCountByTheVobType) {
    u8 count = 0;
    VRM_AUDIO_RECORDS records{};
    // One stream: 1 whatever the type.
    gInfo.usMVobType = 2u << 11;
    EXPECT_EQ(VRM_PII_GetAudioStreamInformation(&count, records), 0u);
    EXPECT_EQ(count, 1u);
    // Stream information 2 has two streams; type 2 of the second says unused.
    gInfo.ucVideoSti = 2;
    EXPECT_EQ(VRM_PII_GetAudioStreamInformation(&count, records), 0u);
    EXPECT_EQ(count, 1u);
    gInfo.usMVobType = 0;
    EXPECT_EQ(VRM_PII_GetAudioStreamInformation(&count, records), 0u);
    EXPECT_EQ(count, 2u);
    gState = VRM_SMM_STATE_STOP;
    EXPECT_EQ(VRM_PII_GetAudioStreamInformation(&count, records), 4u);
}

// Stream information 2: a dual-mono stream and a stereo one.
TEST_F(Pii, DualMonoStreamsOfferThreeChoicesEach) {
    gInfo.ucVideoSti = 2;
    u8 count = 0;
    VRM_AUDIO_RECORDS records{};
    ASSERT_EQ(VrmAppGetAudioStreamInformation(&count, records), 0u);
    EXPECT_EQ(records[0][1], 1u);
    EXPECT_EQ(records[1][1], 2u);
    EXPECT_EQ(count, 4u);
}

TEST_F(Pii, ThePlayRateIsSignedWhilePlaying) {
    VRM_SPM_SetParam(31, 2000);
    VRM_SPM_SetParam(32, 0);
    gState = VRM_SMM_STATE_TRICK;
    EXPECT_EQ(VrmAppGetPlayRate(), -2000);
    gState = VRM_SMM_STATE_STOP;
    EXPECT_EQ(VrmAppGetPlayRate(), 0);
}

}  // namespace
