/*
 * Drives the MPLS playlist database through its public calls and checks return codes, log lines
 * and decoded fields. Playlists are described as File values, turned into bytes by the fixture,
 * sometimes damaged at a known offset, then loaded from memory or from a written disc tree and
 * read back through the getters. The database is one shared object: it has to be created before a
 * load or a getter works, and a load replaces its content only when it succeeds. Later tests pass
 * a second copy of the file, the twin, and check section by section which copy the result came
 * from. The last groups set environment switches that alter a load and compare the stand-alone
 * PlayItem count with what a load gives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "recorders/log_capture.h"
#include "fixtures/mpls_fixture.h"
#include "recorders/os_leak_check.h"
#include "util/env.h"

namespace {

using namespace mplsfix;

using MplsDb = MplsDbTest;

// ---- life cycle and the getters' refusals ----

// The reading guard nests on one thread (a holder calls the getters and even
// loads, which take it again), holds nothing without a database, and leaves
// nothing behind over create and delete cycles.
TEST(MplsLifeCycle, ReadingGuardNestsAndHoldsNothingWithoutDatabase) {
    OsLeakCheck leaks;
    LogCapture cap;
    // No database exists yet, so these calls must neither fail nor leave a lock that blocks the
    // MPLSCreate below. They are balanced two and two, as the guard counts its nesting.
    MPLSReadBegin();
    MPLSReadBegin();
    MPLSReadEnd();
    MPLSReadEnd();
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_EQ(MPLSCreate(), 0);
        {
            // The guards go out of scope in reverse order, inner first, and both are gone at the
            // closing brace. That has to happen before the second load and MPLSDelete, which the
            // test runs with no guard held.
            const MplsReading outer;
            const MplsReading inner;
            ASSERT_EQ(MPLSLoadFromBytes(5, mplsFile({}), {}), 0);
            u32 number = 0;
            ASSERT_EQ(MPLSGetLoadedPlaylistNumber(&number), 0);
            EXPECT_EQ(number, 5u);
        }
        // Given back whole: the load of another thread's turn is not kept out.
        ASSERT_EQ(MPLSLoadFromBytes(6, mplsFile({}), {}), 0);
        EXPECT_EQ(MPLSDelete(), 0);
    }
    leaks.expectNothingLeft();
}

TEST(MplsLifeCycle, CreateTwiceKeepsTheFirstAndDeleteNeedsADatabase) {
    OsLeakCheck leaks;
    LogCapture cap;
    ASSERT_EQ(MPLSCreate(), 0);
    u32 number = 0;
    ASSERT_EQ(MPLSGetLoadedPlaylistNumber(&number), 0);
    // A database without a playlist is a valid state: the getter returns 0 and hands out
    // MPLS_NO_PLAYLIST, so a caller must compare the number and not rely on the return code alone.
    EXPECT_EQ(number, MPLS_NO_PLAYLIST);
    ASSERT_EQ(MPLSLoadFromBytes(3, mplsFile({}), {}), 0);

    EXPECT_EQ(MPLSCreate(), -1);
    EXPECT_TRUE(cap.contains("MPLSCreate: Database already created!"));
    // Playlist 3 is still reported after the refused create, which shows that the second
    // MPLSCreate neither replaced nor emptied the existing database.
    ASSERT_EQ(MPLSGetLoadedPlaylistNumber(&number), 0);
    EXPECT_EQ(number, 3u);

    EXPECT_EQ(MPLSDelete(), 0);
    // The first delete removed the database, so a repeated delete is an error with its own log
    // line. Callers have to pair one delete with one successful create.
    EXPECT_EQ(MPLSDelete(), -1);
    EXPECT_TRUE(cap.contains("MPLSDelete: Database doesn't exist!"));
    leaks.expectNothingLeft();
}

// One row of the refusal table. The getters have different output types, so each is wrapped in a
// call that takes only a flag; the two strings are the log text expected without a database and
// with a null output pointer.
struct GetterCase {
    const char* name;
    std::function<int(bool null)> call;  // null: pass a null output pointer
    const char* missingLine;
    const char* nullLine;
};

// Adapts a getter with a single output pointer to the common shape. T is deduced from the getter's
// signature, and the output lives inside the wrapper for one call only, because the refusal tests
// look at the return code and the log and not at the value.
template <class T>
std::function<int(bool)> getter(int (*fn)(T*)) {
    return [fn](bool null) {
        T out{};
        return fn(null ? nullptr : &out);
    };
}

const std::vector<GetterCase>& getterCases() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Getters that also take an index or a playlist number can't go through getter()
    // and have their own lambdas.
    static const std::vector<GetterCase> cases = {
        {"AppInfo", getter(MPLSGetAppInfo), "MPLSGetAppInfo: Database not created!",
         "MPLSGetAppInfo: NULL pointer!"},
        {"PlayItems", getter(MPLSGetNumberOfPlayItems), "MPLSGetNumberOfPlayItems: Database not created!",
         "MPLSGetNumberOfPlayItems: NULL pointer!"},
        {"PlayItem",
         [](bool null) {
             tagPLAYITEM_db* p = nullptr;
             return MPLSGetPlayItem(0, null ? nullptr : &p);
         },
         "MPLSGetPlayItem: Database not created!", "MPLSGetPlayItem: NULL pointer!"},
        {"SubPaths", getter(MPLSGetNumberOfSubPaths), "MPLSGetNumberOfSubPaths: Database not created!",
         "MPLSGetNumberOfSubPaths: NULL pointer!"},
        {"SubPath",
         [](bool null) {
             tagSUBPATH_db* p = nullptr;
             return MPLSGetSubPath(0, null ? nullptr : &p);
         },
         "MPLSGetSubPath: Database not created!", "MPLSGetSubPath: NULL pointer!"},
        {"PlayMark", getter(MPLSGetPlayMark), "MPLSGetPlayMark: Database not created!",
         "MPLSGetPlayMark: NULL pointer!"},
        {"Version", getter(MPLSGetVersion), "MPLSGetVersion: Database not created!",
         "MPLSGetVersion: NULL pointer!"},
        {"Loaded", getter(MPLSGetLoadedPlaylistNumber), "MPLSGetLoadedPlaylistNumber: Database not created!",
         "MPLSGetLoadedPlaylistNumber: NULL pointer!"},
        {"CountInFile",
         [](bool null) {
             u16 n = 0;
             return MPLSGetNumberOfPlayItemsInPL(1, null ? nullptr : &n);
         },
         "MPLSGetNumberOfPlayItemsInPL: Database not created!",
         "MPLSGetNumberOfPlayItemsInPL: NULL pointer!"},
        {"PipMetadata", getter(MPLSGetPipMetadata), "MPLSGetPipMetadata: Database not created!",
         "MPLSGetPipMetadata: NULL pointer!"},
        {"StnTableSS", getter(MPLSGetStnTableSS), "MPLSGetStnTableSS():", "MPLSGetStnTableSS():"},
        {"ActiveVideoWindow", getter(MPLSGetActiveVideoWindow),
         "MPLSGetActiveVideoWindow():", "MPLSGetActiveVideoWindow():"},
    };
    return cases;
}

// Runs each row twice: first with no database, expecting -1, then with a fresh database and a null
// pointer, expecting -2. The database is created and deleted inside the loop so that the next row
// starts without one again.
TEST(MplsLifeCycle, EveryGetterRefusesWithoutDatabaseAndWithNullOutput) {
    for (const GetterCase& c : getterCases()) {
        SCOPED_TRACE(c.name);
        {
            LogCapture cap;
            EXPECT_EQ(c.call(false), -1);
            EXPECT_TRUE(cap.contains(c.missingLine)) << cap.text();
            // Checked apart from the row's own line because two rows, StnTableSS and
            // ActiveVideoWindow, hold only the function name. Without this second look their two
            // refusals could not be told apart in the log.
            EXPECT_TRUE(cap.contains("Database not created!")) << cap.text();
        }
        ASSERT_EQ(MPLSCreate(), 0);
        {
            LogCapture cap;
            EXPECT_EQ(c.call(true), -2);
            EXPECT_TRUE(cap.contains(c.nullLine)) << cap.text();
            EXPECT_TRUE(cap.contains("NULL pointer!")) << cap.text();
        }
        ASSERT_EQ(MPLSDelete(), 0);
    }
    LogCapture cap;
    EXPECT_EQ(MPLSLoad(1, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), -1);
    EXPECT_TRUE(cap.contains("MPLSLoad: Database not created!"));
}

// ---- what a load gives ----

File richPlaylist() {
    // Fills each section with values that mostly differ from their neighbours, so a field read
    // from the wrong offset shows up as a wrong value. The times also expose byte order:
    // 0x01020304 read the wrong way round would come back as 0x04030201.
    File f;
    f.app = {.playbackType = 3, .playbackCount = 7, .uo = 0x8000000000000001ull, .flags = 0xD0};
    PlayItem a;
    a.clip = "00010";
    a.connection = 5;
    a.stc = 2;
    a.in = 0x01020304;
    a.out = 0x0A0B0C0D;
    a.uo = 0x4000000000000002ull;
    a.randomAccess = 1;
    a.stillMode = 1;
    a.stillTime = 30;
    a.multiAngle = true;
    a.angleFlags = 0x03;
    a.angles = {{"00011", 4}, {"00012", 5}};
    a.stn.pv = {video(0x1011, 6, 3, 2)};
    a.stn.pa = {audio(0x1100, 0x83, 6, 1, "eng"), audio(0x1101, 0x81, 3, 4, "fra")};
    a.stn.pg = {graphics(0x1200, 0x90, "deu")};
    a.stn.pip = {text(0x1800, 1, "jpn")};
    a.stn.ig = {graphics(0x1400, 0x91, "spa")};
    // The numbers given to onSubPath are the entry type, the SubPath and, for type 2, the
    // sub-clip: here 2, 1 and 3. The list after the entry holds the primary audio streams it
    // refers to, so the loaded count must be 3.
    a.stn.sa = {{onSubPath(audio(0x1A00, 0xA1, 1, 1, "ita"), 2, 1, 3), {0, 1, 2}}};
    // Secondary video carries two reference lists: first one secondary audio stream, then two PiP
    // subtitle streams. Different lengths make a mix-up of the two counts visible.
    a.stn.sv = {{onSubPath(video(0x1B00, 4, 6), 3, 2), {0}, {1, 0}}};
    PlayItem b;
    b.clip = "00020";
    f.items = {a, b};
    SubPlayItem multi;
    multi.clip = "00030";
    multi.connection = 6;
    multi.stc = 1;
    multi.in = 100;
    multi.out = 200;
    multi.syncItem = 1;
    multi.syncPts = 300;
    multi.multiClip = true;
    multi.clips = {{"00031", 7}};
    f.paths = {{.type = 5, .repeat = true, .items = {multi, SubPlayItem{}}},
               {.type = 2, .items = {SubPlayItem{}}}};
    f.markList = {{.type = 1, .item = 0, .time = 0x11223344, .pid = 0x1011, .duration = 5},
                  {.type = 2, .item = 1, .time = 900, .pid = 0xFFFF, .duration = 0}};
    return f;
}

TEST_F(MplsDb, LoadDecodesEverySectionOfThePlaylist) {
    ASSERT_EQ(load(mplsFile(richPlaylist()), {}, 42), 0);
    EXPECT_EQ(loaded(), 42u);
    u32 version = 0;
    ASSERT_EQ(MPLSGetVersion(&version), 0);
    EXPECT_EQ(version, 200u);

    const tagAPPINFOPLAYLIST_db* a = app();
    EXPECT_EQ(a->PlayList_playback_type, 3);
    EXPECT_EQ(a->playback_count, 7);
    EXPECT_EQ(a->UO_mask_table, 0x8000000000000001ull);
    // The flag byte 0xD0 is 1101 0000 in binary. Its four upper bits, from the top down, give
    // random access 1, audio mix 1, lossless bypass 0 and right eye 1; the single 0 among them
    // catches a shift by one bit.
    EXPECT_EQ(a->PlayList_random_access_flag, 1);
    EXPECT_EQ(a->audio_mix_app_flag, 1);
    EXPECT_EQ(a->lossless_may_bypass_mixer_flag, 0);
    EXPECT_EQ(a->right_eye_base_view_flag, 1);

    ASSERT_EQ(playItems(), 2);
    const tagPLAYITEM_db* p = item(0);
    EXPECT_EQ(name5(p->Clip_Information_file_name), "00010");
    EXPECT_EQ(p->is_multi_angle, 1);
    EXPECT_EQ(p->connection_condition, 5);
    EXPECT_EQ(p->ref_to_STC_id, 2);
    EXPECT_EQ(p->IN_time, 0x01020304u);
    EXPECT_EQ(p->OUT_time, 0x0A0B0C0Du);
    EXPECT_EQ(p->UO_mask_table, 0x4000000000000002ull);
    EXPECT_EQ(p->PlayItem_random_access_flag, 1);
    EXPECT_EQ(p->still_mode, 1);
    EXPECT_EQ(p->still_time, 30);
    // The count includes the PlayItem's own clip: two angles were added, so it is 3. The angle
    // array holds only the added ones, so angle[0] is \"00011\" and the last valid index is
    // number_of_angles - 2.
    EXPECT_EQ(p->number_of_angles, 3);
    // angleFlags was 0x03, so both flags are set.
    EXPECT_EQ(p->is_different_audios, 1);
    EXPECT_EQ(p->is_seamless_angle_change, 1);
    EXPECT_EQ(name5(p->angle[0].Clip_Information_file_name), "00011");
    EXPECT_EQ(p->angle[1].ref_to_STC_id, 5);

    const tagSTN_TABLE_db& stn = p->STN_table;
    EXPECT_EQ(stn.number_of_primary_video_stream_entries, 1);
    EXPECT_EQ(stn.number_of_primary_audio_stream_entries, 2);
    EXPECT_EQ(stn.number_of_PG_textST_stream_entries, 1);
    EXPECT_EQ(stn.number_of_PiP_PG_textST_stream_entries, 1);
    EXPECT_EQ(stn.number_of_IG_stream_entries, 1);
    EXPECT_EQ(stn.number_of_secondary_audio_stream_entries, 1);
    EXPECT_EQ(stn.number_of_secondary_video_stream_entries, 1);
    const tagSTREAM_ATTRIBUTES_db& v = stn.primary_video[0].stream_attributes;
    EXPECT_EQ(stn.primary_video[0].stream_entry.stream_PID, 0x1011);
    EXPECT_EQ(v.stream_coding_type, 0x1B);
    EXPECT_EQ(v.attr.video.video_format, 6);
    EXPECT_EQ(v.attr.video.frame_rate, 3);
    EXPECT_EQ(v.attr.video.video_flags, 2);
    const tagSTREAM_ATTRIBUTES_db& au = stn.primary_audio[1].stream_attributes;
    EXPECT_EQ(stn.primary_audio[1].stream_entry.stream_PID, 0x1101);
    EXPECT_EQ(au.stream_coding_type, 0x81);
    EXPECT_EQ(au.attr.audio.audio_presentation_type, 3);
    EXPECT_EQ(au.attr.audio.sampling_frequency, 4);
    EXPECT_EQ(lang3(au.attr.audio.language_code), "fra");
    EXPECT_EQ(lang3(stn.PG_textST[0].stream_attributes.attr.graphics.language_code), "deu");
    // The PiP subtitle follows the main ones in the same array.
    EXPECT_EQ(stn.PG_textST[1].stream_entry.stream_PID, 0x1800);
    EXPECT_EQ(stn.PG_textST[1].stream_attributes.attr.text.character_code, 1);
    EXPECT_EQ(lang3(stn.PG_textST[1].stream_attributes.attr.text.language_code), "jpn");
    EXPECT_EQ(lang3(stn.IG[0].stream_attributes.attr.graphics.language_code), "spa");

    const tagSEC_AUDIO_ENTRY_db& sa = stn.secondary_audio[0];
    EXPECT_EQ(sa.stream_entry.stream_type, 2);
    EXPECT_EQ(sa.stream_entry.ref_to_SubPath_id, 1);
    EXPECT_EQ(sa.stream_entry.ref_to_subClip_entry_id, 3);
    EXPECT_EQ(sa.stream_entry.stream_PID, 0x1A00);
    ASSERT_EQ(sa.number_of_primary_audio_ref_entries, 3);
    EXPECT_EQ(sa.primary_audio_stream_id_ref[2], 2);
    const tagSEC_VIDEO_ENTRY_db& sv = stn.secondary_video[0];
    EXPECT_EQ(sv.stream_entry.stream_type, 3);
    EXPECT_EQ(sv.stream_entry.ref_to_SubPath_id, 2);
    EXPECT_EQ(sv.stream_entry.stream_PID, 0x1B00);
    EXPECT_EQ(sv.number_of_secondary_audio_ref_entries, 1);
    ASSERT_EQ(sv.number_of_PiP_PG_textST_ref_entries, 2);
    EXPECT_EQ(sv.PiP_PG_textST_stream_id_ref[0], 1);

    // The second PlayItem is read where the first one's STN table ended.
    EXPECT_EQ(name5(item(1)->Clip_Information_file_name), "00020");
    EXPECT_EQ(item(1)->is_multi_angle, 0);

    u16 paths = 0;
    ASSERT_EQ(MPLSGetNumberOfSubPaths(&paths), 0);
    ASSERT_EQ(paths, 2);
    const tagSUBPATH_db* s = subPath(0);
    EXPECT_EQ(s->SubPath_type, 5);
    EXPECT_EQ(s->is_repeat_SubPath, 1);
    ASSERT_EQ(s->number_of_SubPlayItems, 2);
    const tagSUBPLAYITEM_db& spi = s->SubPlayItem[0];
    EXPECT_EQ(name5(spi.Clip_Information_file_name), "00030");
    EXPECT_EQ(spi.connection_condition, 6);
    EXPECT_EQ(spi.is_multi_Clip_entries, 1);
    EXPECT_EQ(spi.ref_to_STC_id, 1);
    EXPECT_EQ(spi.SubPlayItem_IN_time, 100u);
    EXPECT_EQ(spi.SubPlayItem_OUT_time, 200u);
    EXPECT_EQ(spi.sync_PlayItem_id, 1);
    EXPECT_EQ(spi.sync_start_PTS_of_PlayItem, 300u);
    // Clip entries are counted like angles: the SubPlayItem's own clip plus the one added make 2,
    // while clip_entry[0] is already the added clip \"00031\".
    ASSERT_EQ(spi.number_of_Clip_entries, 2);
    EXPECT_EQ(name5(spi.clip_entry[0].Clip_Information_file_name), "00031");
    EXPECT_EQ(spi.clip_entry[0].ref_to_STC_id, 7);
    // This SubPlayItem was left at the fixture's defaults. Finding its clip name here shows that
    // reading went on at the right byte after the extra clip entry of the first SubPlayItem.
    EXPECT_EQ(name5(s->SubPlayItem[1].Clip_Information_file_name), "00002");
    EXPECT_EQ(subPath(1)->SubPath_type, 2);

    const tagPLAYLISTMARK_db* m = marks();
    ASSERT_EQ(m->number_of_PlayList_marks, 2);
    EXPECT_EQ(m->mark[0].mark_type, 1);
    EXPECT_EQ(m->mark[0].mark_time_stamp, 0x11223344u);
    EXPECT_EQ(m->mark[0].entry_ES_PID, 0x1011);
    EXPECT_EQ(m->mark[0].duration, 5u);
    EXPECT_EQ(m->mark[1].ref_to_PlayItem_id, 1);
}

TEST_F(MplsDb, GettersRefuseIndexesBeyondTheLoadedCounts) {
    ASSERT_EQ(load(mplsFile(richPlaylist())), 0);
    LogCapture cap;
    tagPLAYITEM_db* p = nullptr;
    // Two PlayItems are loaded, so 0 and 1 are valid and 2 is the first index refused. The pointer
    // has to stay null as well: a refused getter leaves the caller's variable as it was.
    EXPECT_EQ(MPLSGetPlayItem(2, &p), -1);
    EXPECT_TRUE(cap.contains("MPLSGetPlayItem: play item 2 doesn't exist!"));
    EXPECT_EQ(p, nullptr);
    tagSUBPATH_db* s = nullptr;
    EXPECT_EQ(MPLSGetSubPath(2, &s), -1);
    EXPECT_TRUE(cap.contains("MPLSGetSubPath: subpath 2 doesn't exist!"));
    EXPECT_EQ(s, nullptr);
}

TEST_F(MplsDb, StreamEntriesOfEachTypeKeepTheirOwnFields) {
    File f;
    // Three entry types side by side. Type 2 keeps SubPath, sub-clip and PID (4, 5, 0x1100); type
    // 3 has no sub-clip, so that field must read 0 beside SubPath 6 and PID 0x1101. Type 7 is not
    // a known type: it is logged and its PID stays 0, but the load still succeeds.
    f.items[0].stn.pa = {onSubPath(audio(0x1100, 0x80, 1, 1, "eng"), 2, 4, 5),
                         onSubPath(audio(0x1101, 0x80, 1, 1, "eng"), 3, 6),
                         onSubPath(audio(0, 0x80, 1, 1, "eng"), 7, 0)};
    LogCapture cap;
    ASSERT_EQ(load(mplsFile(f)), 0);
    const tagSTN_ENTRY_db* pa = item(0)->STN_table.primary_audio;
    EXPECT_EQ(pa[0].stream_entry.ref_to_SubPath_id, 4);
    EXPECT_EQ(pa[0].stream_entry.ref_to_subClip_entry_id, 5);
    EXPECT_EQ(pa[0].stream_entry.stream_PID, 0x1100);
    EXPECT_EQ(pa[1].stream_entry.ref_to_SubPath_id, 6);
    EXPECT_EQ(pa[1].stream_entry.ref_to_subClip_entry_id, 0);
    EXPECT_EQ(pa[1].stream_entry.stream_PID, 0x1101);
    EXPECT_EQ(pa[2].stream_entry.stream_type, 7);
    EXPECT_EQ(pa[2].stream_entry.stream_PID, 0);
    EXPECT_TRUE(cap.contains("entrytype: 7"));
}

// ---- the version rule and the STN layouts by version ----

TEST_F(MplsDb, HeaderVersionRule) {
    // A null line means that the load must succeed. Otherwise the row's own line and the general
    // \"Failed to load indicator!\" line are both expected, as the reason is logged first by the
    // inner step and then by MPLSLoad.
    struct Case {
        const char* type;
        const char* version;
        int rc;
        const char* line;
    };
    // The lowest version accepted is 89: \"0088\" is refused and \"0089\" loads. \"0240\" loads
    // too, so a version above the usual 0200 is no reason to refuse. A wrong type fails with -4
    // even when the version is fine.
    const Case cases[] = {
        {"MPLS", "0088", -4, "mplsLoadIndicator: Version Number Invalid!"},
        {"MPLS", "0089", 0, nullptr},
        {"MPLS", "0100", 0, nullptr},
        {"MPLS", "0240", 0, nullptr},
        {"MPLX", "0200", -4, "mplsLoadIndicator: Invalid type indicator!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        File f;
        f.type = c.type;
        f.version = c.version;
        LogCapture cap;
        EXPECT_EQ(load(mplsFile(f)), c.rc);
        if (c.line) {
            EXPECT_TRUE(cap.contains(c.line)) << cap.text();
            EXPECT_TRUE(cap.contains("MPLSLoad: Failed to load indicator!"));
        }
    }
    LogCapture cap;
    // Type and version take eight bytes and only seven are given. A header that can't be read
    // whole gives -3, unlike a header that reads but holds a bad value, which gives -4.
    EXPECT_EQ(load(Bytes{'M', 'P', 'L', 'S', '0', '2', '0'}), -3);
    EXPECT_TRUE(cap.contains("mplsLoadIndicator: Failed to read type indicator!"));
}

TEST_F(MplsDb, StnCountsAndLayoutFollowThePlaylistVersion) {
    // The three numbers are the stream counts expected after the load, which can be lower than the
    // count bytes in the file.
    struct Case {
        const char* version;
        u8 secondaryAudio, secondaryVideo, pip;
    };
    const Case cases[] = {
        {"0089", 0, 0, 0}, {"0094", 1, 0, 0}, {"0095", 1, 0, 0}, {"0096", 1, 1, 1}, {"0200", 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        File f;
        f.version = c.version;
        PlayItem& p = f.items[0];
        p.stn.pv = {video(0x1011, 6, 6)};
        p.stn.pa = {audio(0x1100, 0x81, 6, 1, "eng")};
        const int v = versionNumber(c.version);
        // Entries are written only where the version's layout has them: secondary audio from 90,
        // secondary video and PiP subtitles from 96. For \"0094\" the file therefore has one
        // secondary audio entry, while the counts for the other two kinds say 1 with no entry
        // behind them, and the loader must report 0 for those.
        if (v >= 90)
            p.stn.sa = {{audio(0x1A00, 0xA1, 1, 1, "eng"), {0}}};
        else
            p.stn.saCount = 1;  // present in the count byte but not read
        if (v >= 96) {
            p.stn.sv = {{video(0x1B00, 4, 6), {0}, {}}};
            p.stn.pip = {graphics(0x1800, 0x90, "eng")};
        } else {
            p.stn.svCount = 1;
            p.stn.pipCount = 1;
        }
        p.stn.ig = {graphics(0x1400, 0x91, "eng")};
        // A second PlayItem with a name of its own acts as a marker. If the loader took too many
        // or too few bytes for the first STN table, \"00099\" would not be found.
        f.items.push_back(PlayItem{.clip = "00099"});
        ASSERT_EQ(load(mplsFile(f)), 0);
        const tagSTN_TABLE_db& stn = item(0)->STN_table;
        EXPECT_EQ(stn.number_of_secondary_audio_stream_entries, c.secondaryAudio);
        EXPECT_EQ(stn.number_of_secondary_video_stream_entries, c.secondaryVideo);
        EXPECT_EQ(stn.number_of_PiP_PG_textST_stream_entries, c.pip);
        // The entries after the primary video are found also in the older
        // layout, and the next PlayItem starts where this table ended.
        EXPECT_EQ(stn.primary_audio[0].stream_entry.stream_PID, 0x1100);
        EXPECT_EQ(lang3(stn.primary_audio[0].stream_attributes.attr.audio.language_code), "eng");
        EXPECT_EQ(stn.IG[0].stream_entry.stream_PID, 0x1400);
        EXPECT_EQ(name5(item(1)->Clip_Information_file_name), "00099");
    }
}

// ---- failures: the code, the line, and the previous playlist untouched ----

// A playlist with extension data whose every part tests can recognise.
Bytes previousPlaylist() {
    File f;
    f.items[0].clip = "77777";
    f.markList = {Mark{.time = 7}, Mark{.time = 8}, Mark{.time = 9}};
    // Entry 2, 3 is the one MPLSGetActiveVideoWindow hands out, as the check of bytes[3] against 4
    // in expectPreviousPlaylist shows.
    f.ext = std::vector<ExtEntry>{{2, 3, {1, 2, 3, 4}}};
    return mplsFile(f);
}

// Compares the database with previousPlaylist() loaded as number 7. An ASSERT in here leaves only
// this function, so after a mismatch the calling loop still goes on to its next damage.
void expectPreviousPlaylist(tagPLAYITEM_db* itemBefore) {
    u32 number = 0;
    ASSERT_EQ(MPLSGetLoadedPlaylistNumber(&number), 0);
    EXPECT_EQ(number, 7u);
    u16 n = 0;
    ASSERT_EQ(MPLSGetNumberOfPlayItems(&n), 0);
    ASSERT_EQ(n, 1);
    tagPLAYITEM_db* p = nullptr;
    ASSERT_EQ(MPLSGetPlayItem(0, &p), 0);
    // The address is compared as well as the content. A failed load must not free and rebuild the
    // PlayItems, since a pointer a caller got earlier has to stay usable.
    EXPECT_EQ(p, itemBefore);
    EXPECT_EQ(name5(p->Clip_Information_file_name), "77777");
    tagPLAYLISTMARK_db* m = nullptr;
    ASSERT_EQ(MPLSGetPlayMark(&m), 0);
    ASSERT_EQ(m->number_of_PlayList_marks, 3);
    EXPECT_EQ(m->mark[2].mark_time_stamp, 9u);
    tagACTIVE_VIDEO_WINDOW_db* w = nullptr;
    ASSERT_EQ(MPLSGetActiveVideoWindow(&w), 0);
    EXPECT_EQ(w->bytes[3], 4);
    u32 version = 0;
    ASSERT_EQ(MPLSGetVersion(&version), 0);
    EXPECT_EQ(version, 200u);
}

// One way to spoil a file, with the return code and the log lines it must cause. The bytes are
// made on demand, so each row builds its own file and can't affect another.
struct Damage {
    const char* name;
    std::function<Bytes()> file;
    int rc;
    std::vector<const char*> lines;
};

// Starts from the default playlist, changes its first PlayItem and returns the whole description,
// which keeps the rows below down to the one field they spoil.
File withItem(const std::function<void(PlayItem&)>& change) {
    File f;
    change(f.items[0]);
    return f;
}

const std::vector<Damage>& damages() {
    // As a rule -3 stands for bytes that can't be read or reached and -4 for a value that reads
    // but is out of range. The AppInfo length is an exception: 15 is a bad value and still gives
    // -3. No row has a twin, so each damage must end the load.
    static const std::vector<Damage> cases = {
        {"old version",
         [] { return mplsFile({.version = "0088"}); },
         -4,
         {"mplsLoadIndicator: Version Number Invalid!"}},
        {"addresses cut off",
         [] {
             // The start addresses are four bytes each: PlayList at 8, marks at 12, extension data
             // at 16. With 15 bytes the first one is whole and the second lacks its last byte.
             Bytes b = mplsFile({});
             b.resize(15);
             return b;
         },
         -3,
         {"MPLSLoad: Failed to read type indicator!"}},
        {"AppInfo length 15",
         [] { return mplsFile({.app = {.length = 15}}); },
         -3,
         {"MPLSLoad: INVALID AppInfoPlayList Length!", "MPLSLoad: mplsLoadAppInfoPlayList Failed!"}},
        {"AppInfo one byte short",
         [] {
             // AppInfo starts at byte 40 and takes 18 bytes, four for its length and 14 behind it.
             // Keeping 57 bytes leaves out just the last one.
             Bytes b = mplsFile({});
             b.resize(40 + 17);
             return b;
         },
         -3,
         {"mplsLoadAppInfoPlayList", "MPLSLoad: mplsLoadAppInfoPlayList Failed!"}},
        {"PlayList start past the end",
         [] {
             // An address one beyond the file size, so already the seek is refused and no read is
             // tried. The mark and extension rows further down do the same at offsets 12 and 16.
             Bytes b = mplsFile({});
             setBe32(b, 8, static_cast<u32>(b.size() + 1));
             return b;
         },
         -3,
         {"Failed to seek in file!", "MPLSLoad: mplsLoadPlayList Failed!"}},
        {"PlayList one byte short",
         [] {
             const Built b = build({});
             Bytes bytes = b.bytes;
             bytes.resize(b.marks - 1);
             return bytes;
         },
         -3,
         {"Read Failed!", "MPLSLoad: mplsLoadPlayList Failed!"}},
        {"PlayItem count beyond the bytes",
         [] {
             const Built b = build({});
             Bytes bytes = b.bytes;
             // The PlayItem count is a two-byte big-endian number at bytes 6 and 7 of the
             // PlayList. Raising its upper byte turns 1 into 0x0301, or 769 PlayItems, far more
             // than the file holds.
             bytes[b.playList + 6] = 0x03;  // 0x03xx PlayItems
             return bytes;
         },
         -3,
         {"mplsLoadPlayList", "MPLSLoad: mplsLoadPlayList Failed!"}},
        {"no angles in a multi-angle PlayItem",
         [] { return mplsFile(withItem([](PlayItem& p) { p.multiAngle = true, p.angleCount = 0; })); },
         -4,
         {"0 angles", "MPLSLoad: mplsLoadPlayList Failed!"}},
        {"ten angles",
         [] {
             return mplsFile(withItem([](PlayItem& p) {
                 p.multiAngle = true;
                 // The PlayItem's own clip counts too, so nine added angles make ten. One fewer is
                 // the limit, which TablesFilledToTheirLimitsLoad loads.
                 p.angles.assign(9, Angle{"00005", 0});
             }));
         },
         -4,
         {"10 angles", "MPLSLoad: mplsLoadPlayList Failed!"}},
        {"no clip entries in a multi-clip SubPlayItem",
         [] {
             File f;
             f.paths = {{.items = {{.multiClip = true, .clipCount = 0}}}};
             return mplsFile(f);
         },
         -4,
         {"0 clip entries", "MPLSLoad: mplsLoadPlayList Failed!"}},
        {"33 primary audio references",
         [] {
             return mplsFile(withItem([](PlayItem& p) {
                 p.stn.sa = {{audio(0x1A00, 0xA1, 1, 1, "eng"), std::vector<u8>(33, 0)}};
             }));
         },
         -4,
         {"33 stream references", "MPLSLoad: mplsLoadPlayList Failed!"}},
        {"33 PiP subtitle references",
         [] {
             return mplsFile(withItem([](PlayItem& p) {
                 p.stn.sv = {{video(0x1B00, 4, 6), {}, std::vector<u8>(33, 0)}};
             }));
         },
         -4,
         {"33 stream references"}},
        {"STN table entries beyond the bytes",
         [] {
             const Built b = build({});
             Bytes bytes = b.bytes;
             // The offset adds up from the layout: 10 bytes of PlayList before the first PlayItem,
             // 34 bytes of PlayItem before its STN table, and byte 5 within that table.
             bytes[b.playList + 10 + 34 + 5] = 200;  // primary audio count of the only PlayItem
             return bytes;
         },
         -3,
         {"mplsLoadPlayList_STN_table", "MPLSLoad: mplsLoadPlayList Failed!"}},
        {"SubPlayItems beyond the bytes",
         [] {
             File f;
             f.paths = {{.items = {SubPlayItem{}}}};
             const Built b = build(f);
             Bytes bytes = b.bytes;
             // The only SubPlayItem is 30 bytes long and ends where the marks begin, so the count
             // sits one byte ahead of it. Nine are announced and one is there.
             bytes[b.marks - 30 - 1] = 9;  // the SubPath's SubPlayItem count
             return bytes;
         },
         -3,
         {"mplsLoadPlayList_SubPlayItem", "MPLSLoad: mplsLoadPlayList Failed!"}},
        {"mark start past the end",
         [] {
             Bytes b = mplsFile({});
             setBe32(b, 12, static_cast<u32>(b.size() + 1));
             return b;
         },
         -3,
         {"mplsLoadPlayListMark", "Failed to seek in file!", "MPLSLoad: mplsLoadPlayListMark Failed!"}},
        {"1000 marks",
         [] {
             File f;
             f.markList.assign(1000, Mark{});
             return mplsFile(f);
         },
         -4,
         {"1000 marks", "MPLSLoad: mplsLoadPlayListMark Failed!"}},
        {"more marks than bytes",
         [] {
             const Built b = build({});
             Bytes bytes = b.bytes;
             // The mark count takes bytes 4 and 5 of its section, after the four-byte length; this
             // is the lower byte.
             bytes[b.marks + 5] = 2;  // two marks, one present
             return bytes;
         },
         -3,
         {"mplsLoadPlayListMark", "MPLSLoad: mplsLoadPlayListMark Failed!"}},
        {"extension start past the end",
         [] {
             Bytes b = mplsFile({});
             setBe32(b, 16, static_cast<u32>(b.size() + 1));
             return b;
         },
         -3,
         {"MPLSLoad: no backup - mplsLoadExtensionData Failed!"}},
        {"extension entry table cut short",
         [] {
             File f;
             f.ext = std::vector<ExtEntry>{{2, 3, {1, 2, 3, 4}}};
             Bytes b = mplsFile(f);
             // Drops the entry's four data bytes and then six more, so the cut falls within the
             // table that says where the data lies and not merely in the data.
             b.resize(b.size() - 4 - 6);  // into the entry table
             return b;
         },
         -3,
         {"mplsLoadExtensionData", "MPLSLoad: no backup - mplsLoadExtensionData Failed!"}},
    };
    return cases;
}

TEST_F(MplsDb, AFailedLoadLeavesThePreviousPlaylistUntouched) {
    // Loaded once, outside the loop: the same playlist has to survive the whole row of failures,
    // so traces left by one failed load would show in a later row.
    ASSERT_EQ(load(previousPlaylist(), {}, 7), 0);
    tagPLAYITEM_db* before = item(0);
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        LogCapture cap;
        // The damaged file is offered as number 9 while 7 is loaded, so a load that set its number
        // before it had succeeded would be noticed.
        EXPECT_EQ(load(d.file(), {}, 9), d.rc);
        for (const char* line : d.lines) EXPECT_TRUE(cap.contains(line)) << line << "\n" << cap.text();
        expectPreviousPlaylist(before);
    }
}

// The counterpart of the -4 rows in damages(): 9 angles, 32 references and 999 marks load, while
// 10, 33 and 1000 are refused. The last element of each table is read back, as an array one too
// short would fail there first.
TEST_F(MplsDb, TablesFilledToTheirLimitsLoad) {
    File f;
    f.items[0].multiAngle = true;
    f.items[0].angles.assign(8, Angle{"00005", 1});
    f.items[0].stn.sa = {{audio(0x1A00, 0xA1, 1, 1, "eng"), std::vector<u8>(32, 3)}};
    f.items[0].stn.sv = {{video(0x1B00, 4, 6), std::vector<u8>(32, 4), std::vector<u8>(32, 5)}};
    f.markList.assign(999, Mark{.time = 12});
    f.paths = {{.items = {{.multiClip = true, .clipCount = 1}}}};
    // Nothing behind the last section: the file ends exactly where the marks do.
    ASSERT_EQ(load(mplsFile(f)), 0);
    const tagPLAYITEM_db* p = item(0);
    EXPECT_EQ(p->number_of_angles, 9);
    EXPECT_EQ(name5(p->angle[7].Clip_Information_file_name), "00005");
    EXPECT_EQ(p->STN_table.secondary_audio[0].number_of_primary_audio_ref_entries, 32);
    EXPECT_EQ(p->STN_table.secondary_audio[0].primary_audio_stream_id_ref[31], 3);
    EXPECT_EQ(p->STN_table.secondary_video[0].PiP_PG_textST_stream_id_ref[31], 5);
    EXPECT_EQ(marks()->number_of_PlayList_marks, 999);
    EXPECT_EQ(marks()->mark[998].mark_time_stamp, 12u);
    const tagSUBPLAYITEM_db& spi = subPath(0)->SubPlayItem[0];
    EXPECT_EQ(spi.number_of_Clip_entries, 1);
    // A count of 1 stands for the SubPlayItem's own clip alone. No array is made for added clips,
    // so code that walks clip_entry must run to the count minus one and not touch the pointer
    // here.
    EXPECT_EQ(spi.clip_entry, nullptr);
}

TEST_F(MplsDb, PlaylistWithoutPlayItemsOrMarksLoadsEmpty) {
    File f;
    f.items.clear();
    f.markList.clear();
    ASSERT_EQ(load(mplsFile(f)), 0);
    EXPECT_EQ(playItems(), 0);
    EXPECT_EQ(marks()->number_of_PlayList_marks, 0);
    tagPLAYITEM_db* p = nullptr;
    // With no PlayItems even index 0 is out of range. The load itself returned 0, so an empty
    // playlist is a success and callers have to look at the count.
    EXPECT_EQ(MPLSGetPlayItem(0, &p), -1);
}

// ---- the retry from the BACKUP copy ----

// The same file with `n` bytes put in front of its PlayList, so that its
// start addresses differ from the main file's.
Bytes shifted(const Built& b, u32 n) {
    // The header and AppInfo lie ahead of the insertion point and keep their places, so the
    // addresses can be rewritten at their fixed offsets afterwards. An extension address of 0
    // means there is none and must stay 0: adding n would turn it into an address.
    Bytes out = b.bytes;
    out.insert(out.begin() + b.playList, n, 0);
    setBe32(out, 8, b.playList + n);
    setBe32(out, 12, b.marks + n);
    if (b.ext) setBe32(out, 16, b.ext + n);
    return out;
}

// Puts one recognisable value into each of three sections: the playback type into AppInfo, the
// clip name into the PlayList and the time into the marks. A test can then tell for each section
// which copy it was read from.
File distinct(const char* clip, u32 markTime, u8 playbackType) {
    File f;
    f.app.playbackType = playbackType;
    f.items[0].clip = clip;
    f.markList = {Mark{.time = markTime}};
    return f;
}

TEST_F(MplsDb, OneDamagedSectionIsReadFromTheTwinAndTheRestFromTheMainFile) {
    struct Case {
        const char* name;
        std::function<void(Bytes& main, const Built& built)> damage;
        const char* usingBackup;
        const char* clip;  // expected PlayItem clip: "11111" main, "22222" twin
        u32 markTime;      // 1 main, 2 twin
        u8 playbackType;   // 1 main, 2 twin
    };
    // Byte 43 is the last byte of the AppInfo length, and 15 is not accepted there. The other two
    // rows raise the upper byte of a count, giving 0x4001: more PlayItems than the file has bytes
    // for, and more marks than the 999 allowed. In each row just one of the three expected values
    // is the twin's.
    const Case cases[] = {
        {"AppInfo", [](Bytes& b, const Built&) { b[43] = 15; },
         "MPLSLoad: mplsLoadAppInfoPlayList Using Backup!", "11111", 1, 2},
        {"PlayList", [](Bytes& b, const Built& m) { b[m.playList + 6] = 0x40; },
         "MPLSLoad: mplsLoadPlayList Using Backup!", "22222", 1, 1},
        {"PlayListMark", [](Bytes& b, const Built& m) { b[m.marks + 4] = 0x40; },
         "MPLSLoad: mplsLoadPlayListMark Using Backup!", "11111", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built main = build(distinct("11111", 1, 1));
        Bytes mainBytes = main.bytes;
        c.damage(mainBytes, main);
        // The twin's sections sit elsewhere: its own start addresses are used.
        const Bytes twin = shifted(build(distinct("22222", 2, 2)), 16);
        LogCapture cap;
        ASSERT_EQ(load(mainBytes, twin), 0);
        EXPECT_TRUE(cap.contains(c.usingBackup)) << cap.text();
        EXPECT_EQ(name5(item(0)->Clip_Information_file_name), c.clip);
        EXPECT_EQ(marks()->mark[0].mark_time_stamp, c.markTime);
        EXPECT_EQ(app()->PlayList_playback_type, c.playbackType);
    }
}

TEST_F(MplsDb, HeaderAndAddressesFallBackToTheTwin) {
    const Bytes twin = shifted(build(distinct("22222", 2, 2)), 16);
    {
        Bytes main = mplsFile(distinct("11111", 1, 1));
        main[3] = 'X';  // "MPLX"
        LogCapture cap;
        ASSERT_EQ(load(main, twin), 0);
        // The reason from the main file is logged although the load succeeds. The closing \"Failed
        // to load indicator!\" line is kept for the case where the twin is no help either, so its
        // absence marks a successful retry.
        EXPECT_TRUE(cap.contains("mplsLoadIndicator: Invalid type indicator!"));
        EXPECT_FALSE(cap.contains("MPLSLoad: Failed to load indicator!"));
        u32 version = 0;
        ASSERT_EQ(MPLSGetVersion(&version), 0);
        EXPECT_EQ(version, 200u);  // the twin's header is the one kept
        // ... and the main file, being no playlist, gives no section either.
        EXPECT_EQ(name5(item(0)->Clip_Information_file_name), "22222");
        EXPECT_EQ(marks()->mark[0].mark_time_stamp, 2u);
    }
    {
        // A main file cut inside its start addresses takes them from the twin.
        Bytes main = mplsFile(distinct("11111", 1, 1));
        // Bytes 12 to 15 hold the address of the marks, so 14 bytes cut it in half. The header
        // before it is whole, which makes this a failure of the addresses alone.
        main.resize(14);
        ASSERT_EQ(load(main, twin), 0);
        EXPECT_EQ(name5(item(0)->Clip_Information_file_name), "22222");
    }
    {
        LogCapture cap;
        Bytes bad = mplsFile({});
        // Turns the version into \"0001\", below the lowest one accepted. Both copies are the same
        // bytes, so the retry fails too and the code is the one for a bad value, -4.
        bad[4] = '0', bad[5] = '0', bad[6] = '0', bad[7] = '1';
        EXPECT_EQ(load(bad, bad), -4);
        EXPECT_TRUE(cap.contains("MPLSLoad: Failed to load indicator!"));
    }
}

TEST_F(MplsDb, ASectionDamagedInBothCopiesFailsTheLoad) {
    const Built built = build({});
    Bytes bad = built.bytes;
    bad[built.marks + 4] = 0x40;  // 0x4001 marks
    LogCapture cap;
    EXPECT_EQ(load(bad, bad), -4);
    EXPECT_TRUE(cap.contains("MPLSLoad: mplsLoadPlayListMark Using Backup!"));
    EXPECT_TRUE(cap.contains("MPLSLoad: mplsLoadPlayListMark Failed!"));
    // This test loaded nothing before, so the state to preserve is the empty one.
    EXPECT_EQ(loaded(), MPLS_NO_PLAYLIST);

    Bytes badList = built.bytes;
    badList[built.playList + 6] = 0x40;
    cap.clear();
    // The two sections fail with different codes: 0x4001 marks break the limit and give -4, while
    // 0x4001 PlayItems run out of bytes and give -3. The code of the failed retry reaches the
    // caller.
    EXPECT_EQ(load(badList, badList), -3);
    EXPECT_TRUE(cap.contains("MPLSLoad: mplsLoadPlayList backup Failed!"));
}

TEST_F(MplsDb, ExtensionDataFallsBackToTheTwinUnlessTheTwinHasNone) {
    File withExt = distinct("11111", 1, 1);
    withExt.ext = std::vector<ExtEntry>{{2, 3, {1, 2, 3, 4}}};
    Bytes main = mplsFile(withExt);
    // Moves the extension address 100 bytes past the end, so the main file's data can't be
    // reached. The rest of the file stays readable, and the three blocks differ only in what the
    // twin offers.
    setBe32(main, 16, static_cast<u32>(main.size() + 100));

    File twinFile = distinct("22222", 2, 2);
    twinFile.ext = std::vector<ExtEntry>{{2, 3, {5, 6, 7, 8}}};
    {
        LogCapture cap;
        ASSERT_EQ(load(main, shifted(build(twinFile), 8)), 0);
        EXPECT_TRUE(cap.contains("MPLSLoad: mplsLoadExtensionData Using Backup!"));
        tagACTIVE_VIDEO_WINDOW_db* w = nullptr;
        ASSERT_EQ(MPLSGetActiveVideoWindow(&w), 0);
        EXPECT_EQ(w->bytes[0], 5);
    }
    {
        LogCapture cap;
        // The twin's extension address is 0, so there is nothing to retry with. The load then
        // succeeds without extension data, whereas the same damage with no twin at all gives -3,
        // as the last rows of damages() show.
        ASSERT_EQ(load(main, mplsFile(distinct("22222", 2, 2))), 0);
        EXPECT_FALSE(cap.contains("MPLSLoad: mplsLoadExtensionData Using Backup!"));
        tagACTIVE_VIDEO_WINDOW_db* w = nullptr;
        // The -1 here means that the loaded playlist has no such data. The database exists, so
        // callers can't take this code as a sign of a missing database.
        EXPECT_EQ(MPLSGetActiveVideoWindow(&w), -1);
    }
    {
        Bytes badTwin = mplsFile(twinFile);
        setBe32(badTwin, 16, static_cast<u32>(badTwin.size() + 100));
        LogCapture cap;
        EXPECT_EQ(load(main, badTwin), -3);
        EXPECT_TRUE(cap.contains("MPLSLoad: mplsLoadExtensionData backup Failed!"));
    }
}

// ---- disc workarounds and spoofing ----

TEST_F(MplsDb, MisauthoredDiscWorkaroundsChangeOnlyTheirPlaylist) {
    // make builds the playlist, and check runs after it was loaded under the given number with
    // MISAUTHORED set to the given value. A workaround applies only when both match, so some rows
    // change one of the two and expect the fields as they were in the file.
    struct Case {
        const char* misauthored;
        unsigned long playlist;
        std::function<void(File&)> make;
        std::function<void()> check;
    };
    const auto twoRandomAccessItems = [](File& f) {
        f.items = {PlayItem{.randomAccess = 1}, PlayItem{.randomAccess = 1}};
    };
    // The list is captured by value, as the returned lambda is stored in the table and runs long
    // after this call has ended.
    const auto audioTypes = [](std::vector<u8> types) {
        return [types](File& f) {
            for (u8 t : types) f.items[0].stn.pa.push_back(audio(0x1100, t, 6, 1, "eng"));
        };
    };
    const auto expectAudioTypes = [](std::vector<u8> types) {
        return [types] {
            const tagSTN_TABLE_db& stn = item(0)->STN_table;
            ASSERT_EQ(stn.number_of_primary_audio_stream_entries, types.size());
            for (std::size_t k = 0; k < types.size(); ++k)
                EXPECT_EQ(stn.primary_audio[k].stream_attributes.stream_coding_type, types[k]) << k;
        };
    };
    // Rows for 4, 32 and 13 clear or replace values at fixed positions. For 37, entries 1 and 2 go
    // from 0x85 to 0x82 when they have that type: a 0x84 at position 2 stays, and so does the 0x85
    // at position 3. The list of four entries is left alone entirely.
    const Case cases[] = {
        {"4", 2, twoRandomAccessItems,
         [] {
             EXPECT_EQ(item(0)->PlayItem_random_access_flag, 0);
             EXPECT_EQ(item(1)->PlayItem_random_access_flag, 1);
         }},
        {"4", 3, twoRandomAccessItems, [] { EXPECT_EQ(item(0)->PlayItem_random_access_flag, 1); }},
        {"5", 2, twoRandomAccessItems, [] { EXPECT_EQ(item(0)->PlayItem_random_access_flag, 1); }},
        {"32", 705, [](File& f) { f.items.assign(498, PlayItem{.randomAccess = 1}); },
         [] {
             for (u16 n : {0, 402, 410, 497}) EXPECT_EQ(item(n)->PlayItem_random_access_flag, 0) << n;
             for (u16 n : {1, 401, 403, 495}) EXPECT_EQ(item(n)->PlayItem_random_access_flag, 1) << n;
         }},
        {"32", 705, [](File& f) { f.items.assign(3, PlayItem{.randomAccess = 1}); },
         [] { EXPECT_EQ(item(0)->PlayItem_random_access_flag, 0); }},
        {"13", 1, audioTypes({0x83, 0x81}), expectAudioTypes({0x86, 0x81})},
        {"13", 1, [](File&) {}, expectAudioTypes({})},
        {"37", 8, audioTypes({0x81, 0x85, 0x85, 0x85, 0x83}),
         expectAudioTypes({0x81, 0x82, 0x82, 0x85, 0x83})},
        {"37", 8, audioTypes({0x81, 0x85, 0x84, 0x85, 0x83}),
         expectAudioTypes({0x81, 0x82, 0x84, 0x85, 0x83})},
        {"37", 8, audioTypes({0x81, 0x85, 0x85, 0x85}), expectAudioTypes({0x81, 0x85, 0x85, 0x85})},
        {"37", 9, audioTypes({0x81, 0x85, 0x85, 0x85, 0x83}),
         expectAudioTypes({0x81, 0x85, 0x85, 0x85, 0x83})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.misauthored) + "/" + std::to_string(c.playlist));
        // Has to be set before the load, because the workaround acts while the playlist is being
        // read. Each pass overwrites the value, so nothing carries over from the row before.
        ASSERT_EQ(EnvSet("MISAUTHORED", c.misauthored), 0);
        File f;
        c.make(f);
        ASSERT_EQ(load(mplsFile(f), {}, c.playlist), 0);
        c.check();
    }
}

// The same bytes are loaded under four settings, so differences come from the switches alone.
// Either switch turns SubPath type 7 into its own number and the secondary video entry from type 3
// into type 2. With both set, 6 wins.
TEST_F(MplsDb, SpoofingSwitchesRetypeSubPathsAndSecondaryVideo) {
    struct Case {
        bool spoof5, spoof6;
        u8 subPathType, streamType;
        const char* line;
    };
    const Case cases[] = {
        {false, false, 7, 3, nullptr},
        {true, false, 5, 2, "!!! SPOOFING SUBPATH TYPE 5 !!!"},
        {false, true, 6, 2, "!!! SPOOFING SUBPATH TYPE 6 !!!"},
        {true, true, 6, 2, "!!! SPOOFING SECONDARY VIDEO STREAM ENTRY TYPE 2 !!!"},
    };
    File f;
    f.paths = {{.type = 7, .items = {SubPlayItem{}}}, {.type = 3, .items = {SubPlayItem{}}}};
    f.items[0].stn.sv = {{onSubPath(video(0x1B00, 4, 6), 3, 0), {}, {}}};
    const Bytes file = mplsFile(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spoof5 << c.spoof6);
        // A switch that is off is removed, not merely skipped, since the row before may have set
        // it. Both have to be settled before the load reads them.
        ASSERT_EQ(c.spoof5 ? EnvSet("SPOOF_SUBPATH_5", "1") : EnvUnset("SPOOF_SUBPATH_5"), 0);
        ASSERT_EQ(c.spoof6 ? EnvSet("SPOOF_SUBPATH_6", "1") : EnvUnset("SPOOF_SUBPATH_6"), 0);
        LogCapture cap;
        ASSERT_EQ(load(file), 0);
        EXPECT_EQ(subPath(0)->SubPath_type, c.subPathType);
        EXPECT_EQ(subPath(1)->SubPath_type, 3);  // only type 7 is spoofed
        EXPECT_EQ(item(0)->STN_table.secondary_video[0].stream_entry.stream_type, c.streamType);
        if (c.line) {
            EXPECT_TRUE(cap.contains(c.line)) << cap.text();
        }
    }
}

// ---- loading from the disc ----

constexpr const char* kDir = "/mnt/cdrom/BDMV/PLAYLIST/";
constexpr const char* kBackup = "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/";

TEST_F(MplsDb, LoadReadsTheNumberedFileOrItsTwin) {
    DiscRoot disc;
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00012.mpls", mplsFile(distinct("11111", 1, 1)));
    disc.write("/mnt/cdrom/BDMV/BACKUP/PLAYLIST/00012.mpls", mplsFile(distinct("22222", 2, 2)));
    disc.write("/mnt/cdrom/BDMV/BACKUP/PLAYLIST/00013.mpls", mplsFile(distinct("33333", 3, 3)));

    ASSERT_EQ(MPLSLoad(12, kDir, kBackup), 0);
    EXPECT_EQ(loaded(), 12u);
    EXPECT_EQ(name5(item(0)->Clip_Information_file_name), "11111");
    {
        LogCapture cap;
        ASSERT_EQ(MPLSLoad(13, kDir, kBackup), 0);
        EXPECT_EQ(loaded(), 13u);
        EXPECT_EQ(name5(item(0)->Clip_Information_file_name), "33333");
        // With no main file the twin is opened in its place and read as an ordinary file. \"Using
        // Backup\" belongs to a retry after a damaged section, so it must not appear here.
        EXPECT_FALSE(cap.contains("Using Backup"));
    }
    {
        LogCapture cap;
        EXPECT_EQ(MPLSLoad(14, kDir, kBackup), -1);
        EXPECT_TRUE(cap.contains("MPLSLoad: Could not open movie playlist file!"));
        // The failed load keeps playlist 13, as failures on damaged bytes do.
        EXPECT_EQ(loaded(), 13u);
    }
    {
        // A directory too long for the 64-byte path is never read past.
        const std::string longDir = "/mnt/cdrom/" + std::string(43, 'd') + "/";
        LogCapture cap;
        EXPECT_EQ(MPLSLoad(12, longDir.c_str(), longDir.c_str()), -1);
        EXPECT_EQ(MPLSLoad(123456, kDir, kBackup), -1);
        EXPECT_EQ(loaded(), 13u);
    }
}

TEST_F(MplsDb, PlayItemCountOfAFileWithoutLoadingIt) {
    DiscRoot disc;
    File three;
    three.type = "XXXX";  // not looked at while no twin passes
    three.items.assign(3, PlayItem{});
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00001.mpls", mplsFile(three));
    File two;
    two.items.assign(2, PlayItem{});
    disc.write("/mnt/cdrom/BDMV/BACKUP/PLAYLIST/00002.mpls", mplsFile(two));
    // Main files cut inside the PlayList's first bytes, or pointing past their end.
    const Built full = build(two);
    // The PlayItem count begins at byte 6 of the PlayList, so keeping four bytes of it leaves the
    // address valid and the count unreadable.
    Bytes cut = full.bytes;
    cut.resize(full.playList + 4);
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00003.mpls", cut);
    disc.write("/mnt/cdrom/BDMV/BACKUP/PLAYLIST/00003.mpls", full.bytes);
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00004.mpls", cut);
    Bytes pastEnd = full.bytes;
    setBe32(pastEnd, 8, static_cast<u32>(pastEnd.size() + 1));
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00005.mpls", pastEnd);
    // The PlayList address ends with byte 11, so a file of 11 bytes is one short of having it.
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00006.mpls", Bytes(11, 0));
    // Main files a load takes nothing from (another type; PlayItems that do
    // not read behind an intact count; an address past the end), with twins
    // whose sections lie elsewhere: the count is the twin's, as a load's is.
    const Bytes twin = shifted(full, 16);
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00010.mpls", mplsFile(three));
    disc.write("/mnt/cdrom/BDMV/BACKUP/PLAYLIST/00010.mpls", twin);
    Bytes items = full.bytes;
    // Sets the lower byte of the count to 9 while two PlayItems follow. The number itself reads
    // without trouble, so only reading the PlayItems reveals the damage and sends the call to the
    // twin.
    items[full.playList + 7] = 9;
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00011.mpls", items);
    disc.write("/mnt/cdrom/BDMV/BACKUP/PLAYLIST/00011.mpls", twin);
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00012.mpls", pastEnd);
    disc.write("/mnt/cdrom/BDMV/BACKUP/PLAYLIST/00012.mpls", twin);

    ASSERT_EQ(MPLSLoadFromBytes(9, mplsFile({}), {}), 0);
    struct Case {
        unsigned long playlist;
        int rc;
        u16 count;
        const char* line;
    };
    // Playlist 1 has the wrong type but no twin, so its own count of 3 is given; playlist 10 is
    // the same file with a twin, and the twin's 2 wins. Playlists 4, 5 and 6 have nothing to fall
    // back on and fail with -3, and 7 has no file in either place, which gives -1.
    const Case cases[] = {
        {1, 0, 3, nullptr},
        {2, 0, 2, nullptr},
        {3, 0, 2, nullptr},
        {4, -3, 0, "MPLSGetNumberOfPlayItemsInPL: Failed to read type indicator!"},
        {5, -3, 0, "MPLSGetNumberOfPlayItemsInPL: Failed to seek to playlist()!"},
        {6, -3, 0, "MPLSGetNumberOfPlayItemsInPL: Failed to read type indicator!"},
        {7, -1, 0, "MPLSGetNumberOfPlayItemsInPL: Could not open movie playlist file!"},
        {10, 0, 2, nullptr},
        {11, 0, 2, nullptr},
        {12, 0, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playlist);
        LogCapture cap;
        u16 count = 0;
        EXPECT_EQ(MPLSGetNumberOfPlayItemsInPL(c.playlist, &count), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(count, c.count);
        }
        if (c.line) {
            EXPECT_TRUE(cap.contains(c.line)) << cap.text();
        }
    }
    // The loaded playlist is not touched.
    EXPECT_EQ(loaded(), 9u);
    EXPECT_EQ(playItems(), 1);
    // Where a load succeeds, it keeps the count given.
    for (const unsigned long n : {2ul, 3ul, 10ul, 11ul, 12ul}) {
        u16 count = 0;
        EXPECT_EQ(MPLSGetNumberOfPlayItemsInPL(n, &count), 0) << n;
        ASSERT_EQ(MPLSLoad(n, kDir, kBackup), 0) << n;
        EXPECT_EQ(playItems(), count) << n;
    }
}

}  // namespace
