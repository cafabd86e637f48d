/*
 * Builds BD-ROM playlists in memory with chosen extension data, loads them through the fixture and
 * checks which parts of that data can be read back. Small builders supply a common playlist, two
 * stereoscopic tables and one entry of each known kind, and the tests change single fields of
 * these before turning them into bytes. The loaded playlist is shared state: accessors such as
 * pip(), stnSS(), subPath() and window() look at the result of the latest load, so checks must
 * follow the load they belong to. Log captures are opened before the call whose messages they
 * examine, and environment switches are set before loading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "recorders/log_capture.h"
#include "fixtures/mpls_fixture.h"
#include "util/env.h"

namespace {

using namespace mplsfix;

using MplsExt = MplsDbTest;

// Two PlayItems whose STN tables the stereoscopic table follows: the first
// with one video, two PG and one IG stream, the second with one video stream.
File stereoPlaylist() {
    File f;
    f.items.assign(2, PlayItem{});
    // The stream counts here fix the shape of the stereoscopic table: one video, two PG and one IG
    // record. Changing a count means changing firstStereoTable() to match.
    f.items[0].stn.pv = {video(0x1011, 6, 6)};
    f.items[0].stn.pg = {graphics(0x1200, 0x90, "eng"), graphics(0x1201, 0x90, "fra")};
    f.items[0].stn.pip = {graphics(0x1202, 0x90, "deu")};  // not part of the stereoscopic table
    f.items[0].stn.ig = {graphics(0x1400, 0x91, "eng")};
    f.items[1].clip = "00002";
    f.items[1].stn.pv = {video(0x1011, 6, 6)};
    // This one ordinary SubPath is the baseline for the subPaths() checks: 1 means that no
    // extension SubPath was loaded, and 3 means that two were added behind it.
    f.paths = {{.type = 3, .items = {SubPlayItem{}}}};
    return f;
}

// Table for the first PlayItem, with all optional parts present in its first PG record. The offset
// references run from 3 to 9 without a repeat, so a value read from the wrong field shows up as a
// wrong number instead of matching by chance.
SsTable firstStereoTable() {
    SsTable t;
    t.video = {{onSubPath(video(0x1012, 6, 6), 2, 0, 0), 5}};
    SsPg full;
    full.offsetRef = 3;
    full.flag = 1;
    // The first number after the stream is checked later as stream_type and the last one as
    // ref_to_subClip_entry_id, so the left stream must come back with 2 and 1. Left and right
    // carry different PIDs to reveal a swap.
    full.ss = std::pair{onSubPath(Stream{.pid = 0x1220}, 2, 0, 1), onSubPath(Stream{.pid = 0x1221}, 2, 0, 2)};
    full.ssRef = 4;
    full.top = Stream{.pid = 0x1222};
    full.topRef = 5;
    full.bottom = Stream{.pid = 0x1223};
    full.bottomRef = 6;
    // The second PG record has an offset reference and nothing else, which covers the path where
    // the stereo, top and bottom parts are all absent.
    t.pg = {full, SsPg{.offsetRef = 7}};
    SsIg ig;
    ig.offsetRef = 8;
    ig.direction = 1;
    ig.value = 0x55;
    ig.ss = std::pair{Stream{.pid = 0x1420}, Stream{.pid = 0x1421}};
    ig.ssRef = 9;
    t.ig = {ig};
    return t;
}

// The second PlayItem has only a video stream, so its table holds one video record and no PG or
// IG. Its PID and coding type differ from the first table's, which proves that the reader really
// moved on to it.
SsTable secondStereoTable() {
    SsTable t;
    t.video = {{Stream{.pid = 0x1013, .coding = 0x20}, 1}};
    return t;
}

// One entry for each id pair the loader knows without a switch: (1, 1) PiP metadata, (2, 1)
// stereoscopic tables, (2, 2) SubPaths and (2, 3) the active video window.
std::vector<ExtEntry> everyEntry() {
    PipBlock a{.item = 1, .secondaryVideo = 2, .timeline = 3, .lumaKey = true, .upperLimit = 0xF0};
    a.entries = {{.time = 0x01020304, .x = 0xABC, .y = 0x123, .scale = 4},
                 {.time = 9, .x = 1, .y = 2, .scale = 1}};
    PipBlock b{.item = 0, .timeline = 1, .trickPlaying = true};
    // 0xFFF takes twelve bits and 15 takes four, so these values catch a reader that masks off too
    // much. The distinct digits of 0xABC and 0x123 in the first block catch positions that are
    // mixed up.
    b.entries = {{.time = 77, .x = 0xFFF, .y = 0xFFF, .scale = 15}};
    SubPath dependent{.type = 8, .repeat = true, .items = {SubPlayItem{.clip = "00100"}}};
    SubPath ig{.type = 9, .items = {SubPlayItem{.clip = "00200"}, SubPlayItem{.clip = "00201"}}};
    return {{1, 1, pipMetadata({a, b})},
            {2, 1, stnTablesSS({firstStereoTable(), secondStereoTable()})},
            {2, 2, subPathExtension({dependent, ig})},
            {2, 3, {0x10, 0x20, 0x30, 0x40}}};
}

TEST_F(MplsExt, EveryKnownEntryIsDecoded) {
    File f = stereoPlaylist();
    f.ext = everyEntry();
    // The capture has to exist before the load, since the next check wants the absence of an error
    // message during it.
    LogCapture cap;
    ASSERT_EQ(load(mplsFile(f)), 0);
    EXPECT_FALSE(cap.contains("Error loading extension data!")) << cap.text();

    const tagPIP_METADATA_db* p = pip();
    ASSERT_EQ(p->number_of_metadata_block_entries, 2);
    const tagPIP_METADATA_HEADER_db& h = p->header[0];
    EXPECT_EQ(h.ref_to_PlayItem_id, 1);
    EXPECT_EQ(h.ref_to_secondary_video_stream_id, 2);
    EXPECT_EQ(h.pip_timeline_type, 3);
    EXPECT_EQ(h.is_luma_key, 1u);
    EXPECT_EQ(h.trick_playing_flag, 0u);
    EXPECT_EQ(h.upper_limit_luma_key, 0xF0);
    EXPECT_EQ(p->header[1].trick_playing_flag, 1u);
    ASSERT_EQ(p->block[0].number_of_pip_metadata_entries, 2);
    const tagPIP_METADATA_ENTRY_db& e = p->block[0].entry[0];
    EXPECT_EQ(e.pip_metadata_time_stamp, 0x01020304u);
    EXPECT_EQ(e.pip_horizontal_position, 0xABC);
    EXPECT_EQ(e.pip_vertical_position, 0x123);
    EXPECT_EQ(e.pip_scale, 4);
    ASSERT_EQ(p->block[1].number_of_pip_metadata_entries, 1);
    EXPECT_EQ(p->block[1].entry[0].pip_horizontal_position, 0xFFF);
    EXPECT_EQ(p->block[1].entry[0].pip_vertical_position, 0xFFF);
    EXPECT_EQ(p->block[1].entry[0].pip_scale, 15);

    const tagSTN_TABLE_SS_db* ss = stnSS();
    ASSERT_EQ(ss->number_of_entries, 2);
    const tagSTN_TABLE_SS_ENTRY_db& t = ss->entry[0];
    EXPECT_EQ(t.number_of_primary_video_stream_entries, 1);
    EXPECT_EQ(t.number_of_PG_textST_stream_entries, 2);  // the PiP PG stream has no entry here
    EXPECT_EQ(t.number_of_IG_stream_entries, 1);
    EXPECT_EQ(t.Fixed_offset_during_PopUp_flag, 0);
    EXPECT_EQ(t.dependent_view_video[0].stream_entry.stream_type, 2);
    EXPECT_EQ(t.dependent_view_video[0].stream_entry.stream_PID, 0x1012);
    EXPECT_EQ(t.dependent_view_video[0].stream_attributes.attr.video.video_format, 6);
    EXPECT_EQ(t.dependent_view_video[0].number_of_offset_sequences, 5);
    const tagSS_PG_ENTRY_db& pg = t.PG_textST[0];
    EXPECT_EQ(pg.PG_textST_offset_sequence_id_ref, 3);
    EXPECT_EQ(pg.flag, 1);
    // Both the flag and the pointer are asserted, because the following lines dereference the
    // pointer and a failed EXPECT would carry on into a null access.
    ASSERT_TRUE(pg.is_SS_PG && pg.SS_PG);
    EXPECT_EQ(pg.SS_PG->left.stream_PID, 0x1220);
    EXPECT_EQ(pg.SS_PG->left.ref_to_subClip_entry_id, 1);
    EXPECT_EQ(pg.SS_PG->right.stream_PID, 0x1221);
    EXPECT_EQ(pg.SS_PG->SS_offset_sequence_id_ref, 4);
    ASSERT_TRUE(pg.is_top_AS_PG && pg.top_AS_PG);
    EXPECT_EQ(pg.top_AS_PG->stream_entry.stream_PID, 0x1222);
    EXPECT_EQ(pg.top_AS_PG->offset_sequence_id_ref, 5);
    ASSERT_TRUE(pg.is_bottom_AS_PG && pg.bottom_AS_PG);
    EXPECT_EQ(pg.bottom_AS_PG->stream_entry.stream_PID, 0x1223);
    EXPECT_EQ(pg.bottom_AS_PG->offset_sequence_id_ref, 6);
    const tagSS_PG_ENTRY_db& plain = t.PG_textST[1];
    EXPECT_EQ(plain.PG_textST_offset_sequence_id_ref, 7);
    // For parts that are absent the flags are clear and the pointers null, so code using the table
    // may test either one.
    EXPECT_FALSE(plain.is_SS_PG || plain.is_top_AS_PG || plain.is_bottom_AS_PG);
    EXPECT_EQ(plain.SS_PG, nullptr);
    EXPECT_EQ(plain.top_AS_PG, nullptr);
    const tagSS_IG_ENTRY_db& ig = t.IG[0];
    EXPECT_EQ(ig.IG_offset_sequence_id_ref, 8);
    EXPECT_EQ(ig.IG_Plane_offset_direction_during_BB_video, 1);
    EXPECT_EQ(ig.IG_Plane_offset_value_during_BB_video, 0x55);
    ASSERT_TRUE(ig.is_SS_IG && ig.SS_IG);
    EXPECT_EQ(ig.SS_IG->left.stream_PID, 0x1420);
    EXPECT_EQ(ig.SS_IG->right.stream_PID, 0x1421);
    EXPECT_EQ(ig.SS_IG->SS_offset_sequence_id_ref, 9);
    // The second PlayItem's table starts where the first one's length says.
    const tagSTN_TABLE_SS_ENTRY_db& second = ss->entry[1];
    EXPECT_EQ(second.number_of_PG_textST_stream_entries, 0);
    EXPECT_EQ(second.dependent_view_video[0].stream_entry.stream_PID, 0x1013);
    EXPECT_EQ(second.dependent_view_video[0].stream_attributes.stream_coding_type, 0x20);
    EXPECT_EQ(second.dependent_view_video[0].number_of_offset_sequences, 1);

    // Extension SubPaths are numbered after the PlayList's own.
    ASSERT_EQ(subPaths(), 3);
    EXPECT_EQ(subPath(0)->SubPath_type, 3);
    const tagSUBPATH_db* dependent = subPath(1);
    EXPECT_EQ(dependent->SubPath_type, 8);
    EXPECT_EQ(dependent->is_repeat_SubPath, 1);
    ASSERT_EQ(dependent->number_of_SubPlayItems, 1);
    EXPECT_EQ(name5(dependent->SubPlayItem[0].Clip_Information_file_name), "00100");
    ASSERT_EQ(subPath(2)->number_of_SubPlayItems, 2);
    EXPECT_EQ(name5(subPath(2)->SubPlayItem[1].Clip_Information_file_name), "00201");
    LogCapture refused;
    tagSUBPATH_db* none = nullptr;
    // Three SubPaths have the indexes 0 to 2, so 3 is the first one out of range. The call reports
    // it with -1 and a log line.
    EXPECT_EQ(MPLSGetSubPath(3, &none), -1);
    EXPECT_TRUE(refused.contains("MPLSGetSubPath: subpath 3 doesn't exist!"));

    const tagACTIVE_VIDEO_WINDOW_db* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->bytes[0], 0x10);
    EXPECT_EQ(w->bytes[3], 0x40);
}

// With the fixed offset flag set, the IG references 8 and 9 of the table are expected as 0. The
// plane offset value and the right stream's PID must still be correct, which shows that reading
// stays in step around the omitted fields. PG references are not affected, hence the 4.
TEST_F(MplsExt, FixedOffsetDuringPopUpLeavesTheIgOffsetReferencesOut) {
    File f = stereoPlaylist();
    SsTable t = firstStereoTable();
    t.fixedOffset = true;
    f.ext = std::vector<ExtEntry>{{2, 1, stnTablesSS({t, secondStereoTable()})}};
    ASSERT_EQ(load(mplsFile(f)), 0);
    const tagSTN_TABLE_SS_ENTRY_db& e = stnSS()->entry[0];
    EXPECT_EQ(e.Fixed_offset_during_PopUp_flag, 1);
    EXPECT_EQ(e.IG[0].IG_offset_sequence_id_ref, 0);
    EXPECT_EQ(e.IG[0].SS_IG->SS_offset_sequence_id_ref, 0);
    EXPECT_EQ(e.IG[0].IG_Plane_offset_value_during_BB_video, 0x55);
    EXPECT_EQ(e.IG[0].SS_IG->right.stream_PID, 0x1421);
    EXPECT_EQ(e.PG_textST[0].SS_PG->SS_offset_sequence_id_ref, 4);
}

TEST_F(MplsExt, APlaylistWithoutExtensionDataHasNoneOfItsParts) {
    File with = stereoPlaylist();
    with.ext = everyEntry();
    File emptySection = stereoPlaylist();
    emptySection.ext = std::vector<ExtEntry>{};
    Bytes zeroLength = mplsFile(emptySection);
    // The builder gives the position of the extension section, and zeroing the length stored there
    // makes a section that exists but is empty. The other variant has no section at all, and both
    // must give the same result.
    setBe32(zeroLength, build(emptySection).ext, 0);  // the section's own length
    const Bytes noSection = mplsFile(stereoPlaylist());
    for (const Bytes* without : std::vector<const Bytes*>{&zeroLength, &noSection}) {
        // A playlist with every part is loaded first in each round, so anything the second load
        // failed to clear would still be visible. Without this step the checks could pass on state
        // that was empty from the start.
        ASSERT_EQ(load(mplsFile(with)), 0);
        ASSERT_NE(window(), nullptr);
        ASSERT_EQ(load(*without), 0);
        EXPECT_EQ(pip()->number_of_metadata_block_entries, 0);
        EXPECT_EQ(pip()->header, nullptr);
        EXPECT_EQ(stnSS()->number_of_entries, 0);
        EXPECT_EQ(stnSS()->entry, nullptr);
        // The playlist's own SubPath remains; only the two from the extension are gone.
        EXPECT_EQ(subPaths(), 1);
        LogCapture cap;
        tagACTIVE_VIDEO_WINDOW_db* w = nullptr;
        EXPECT_EQ(MPLSGetActiveVideoWindow(&w), -1);
        EXPECT_TRUE(cap.contains("MPLSGetActiveVideoWindow():"));
        EXPECT_TRUE(cap.contains("No Active Video Window!"));
    }
}

// One entry that fails beside one that loads: the failing part stays empty,
// the other loads, and so does the playlist.
TEST_F(MplsExt, AFailingEntryLeavesOnlyItsOwnPartEmpty) {
    // Names the part that the failing entry was meant to fill. The checks below only distinguish
    // Window from the rest, since that decides which healthy entry is placed beside the bad one.
    enum Part { Pip, StnSS, SubPaths, Window };
    struct Case {
        const char* name;
        ExtEntry bad;
        Part part;
        // Fragments that must all appear in the log, so a case fails if the load breaks for a
        // reason other than the intended one.
        std::vector<const char*> lines;
        bool noPlayItems = false;
    };
    Bytes pipPastEnd = pipMetadata({PipBlock{.entries = {PipEntry{}}}});
    // The block headers begin at byte 6, and the address sits 10 bytes into the first of them.
    // 0x10000 lies far beyond this small file, so the seek fails.
    setBe32(pipPastEnd, 6 + 10, 0x10000);  // block data start address
    Bytes pipTooMany = pipMetadata({PipBlock{}});
    pipTooMany[5] = 9;  // nine block headers, one present
    Bytes ssCut = stnTablesSS({firstStereoTable(), secondStereoTable()});
    // Losing three bytes damages only the end of the second table, yet the first is not kept
    // either: the loop below expects zero entries.
    ssCut.resize(ssCut.size() - 3);
    const Case cases[] = {
        {"subpath of type 7",
         {2, 2, subPathExtension({SubPath{.type = 8, .items = {SubPlayItem{}}}, SubPath{.type = 7}})},
         SubPaths,
         {"mplsLoadSubpathBlockExtension", "ERROR: incorrect subpath type!", "mplsLoadExtensionData",
          "Error loading extension data! msg=Load subpath block extension failed id1=2 id2=2"}},
        {"subpath cut short",
         {2, 2, Bytes{0, 0, 0, 2, 0, 3}},
         SubPaths,
         {"Load subpath block extension failed"}},
        {"unknown ids",
         {3, 1, {1, 2, 3, 4}},
         SubPaths,
         {"msg=Extension Data IDs do not match any known values id1=3 id2=1"}},
        {"PiP block past the end",
         {1, 1, pipPastEnd},
         Pip,
         {"mplsLoadPipMetadata:", "Failed to seek in file!", "msg=Load PiP metadata failed"}},
        {"PiP headers beyond the bytes", {1, 1, pipTooMany}, Pip, {"mplsLoadPipMetadata:", "Read Failed!"}},
        {"stereoscopic table cut short", {2, 1, ssCut}, StnSS, {"msg=Load STN Table SS failed id1=2 id2=1"}},
        {"stereoscopic table without PlayItems",
         {2, 1, stnTablesSS({secondStereoTable()})},
         StnSS,
         {"mplsLoadStnTableSS:", "No Playitems!"},
         true},
        {"window past the end",
         {2, 3, {}},
         Window,
         {"mplsLoadActiveVideoWindow()", "Read failed!", "msg=Load active video window failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File f = stereoPlaylist();
        if (c.noPlayItems) f.items.clear();
        // The healthy entry must be of another kind than the failing one, otherwise its result
        // could not be told from the failure. It is the window in general, and a PiP block with
        // item 4 when the window itself is the bad entry.
        const ExtEntry good = c.part == Window ? ExtEntry{1, 1, pipMetadata({PipBlock{.item = 4}})}
                                               : ExtEntry{2, 3, {1, 2, 3, 4}};
        f.ext = std::vector<ExtEntry>{good, c.bad};  // the bad one last: nothing behind it
        LogCapture cap;
        ASSERT_EQ(load(mplsFile(f)), 0);
        for (const char* line : c.lines) EXPECT_TRUE(cap.contains(line)) << line << "\n" << cap.text();
        // Only the window case carries valid PiP metadata and expects one block. Where PiP loading
        // fails, the count must be 0 even though the header announced one or nine blocks.
        EXPECT_EQ(pip()->number_of_metadata_block_entries, c.part == Window ? 1 : 0);
        EXPECT_EQ(stnSS()->number_of_entries, 0);
        // In the type 7 case a valid SubPath of type 8 comes before the bad one, and it is dropped
        // as well. A SubPath extension is therefore taken whole or not at all.
        EXPECT_EQ(subPaths(), 1);
        if (c.part == Window) {
            EXPECT_EQ(window(), nullptr);
            EXPECT_EQ(pip()->header[0].ref_to_PlayItem_id, 4);
        } else {
            ASSERT_NE(window(), nullptr);
            EXPECT_EQ(window()->bytes[3], 4);
        }
    }
}

// Window, PiP and SubPath entries each occur twice with different contents, and the second one
// must win.
TEST_F(MplsExt, ALaterEntryOfTheSameKindReplacesTheEarlierOne) {
    File f = stereoPlaylist();
    f.ext = std::vector<ExtEntry>{{2, 3, {1, 1, 1, 1}},
                                  {1, 1, pipMetadata({PipBlock{.item = 1, .entries = {PipEntry{}}}})},
                                  {2, 2, subPathExtension({SubPath{.type = 8, .items = {SubPlayItem{}}}})},
                                  {2, 3, {2, 2, 2, 2}},
                                  {1, 1, pipMetadata({PipBlock{.item = 2}, PipBlock{.item = 3}})},
                                  {2, 2, subPathExtension({SubPath{.type = 9}, SubPath{.type = 9}})}};
    ASSERT_EQ(load(mplsFile(f)), 0);
    EXPECT_EQ(window()->bytes[0], 2);
    ASSERT_EQ(pip()->number_of_metadata_block_entries, 2);
    EXPECT_EQ(pip()->header[1].ref_to_PlayItem_id, 3);
    // One SubPath of the playlist plus two from the later entry. Had the later entry been appended
    // instead of replacing the earlier one, the count would be 4.
    ASSERT_EQ(subPaths(), 3);
    EXPECT_EQ(subPath(2)->SubPath_type, 9);
    // The fixture's leak check shows that the replaced parts were freed.
}

TEST_F(MplsExt, OldStereoscopicDiscsUseOtherExtensionIds) {
    // Each case pairs a switch and an id pair with the part that should load from it. All three
    // flags false means that the entry is ignored.
    struct Case {
        const char* switchName;  // null: neither switch
        u16 id1, id2;
        bool subPathsLoaded, windowLoaded, stnLoaded;
    };
    const Case cases[] = {
        {nullptr, 2, 4, false, false, false},
        {"panasonic_3d_workaround", 2, 4, true, false, false},
        {"disney_3d_workaround", 2, 4, true, false, false},
        {"panasonic_3d_workaround", 7, 5, false, true, false},  // only ID2 counts
        {"disney_3d_workaround", 2, 3, false, false, true},
        {"disney_3d_workaround", 2, 2, true, false, false},  // the current numbers stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.switchName ? c.switchName : "none") << " " << c.id1 << "," << c.id2);
        // Both switches are cleared in every round, because a value set for the previous case
        // would otherwise still be in force.
        for (const char* s : {"panasonic_3d_workaround", "disney_3d_workaround"}) ASSERT_EQ(EnvUnset(s), 0);
        if (c.switchName) {
            ASSERT_EQ(EnvSet(c.switchName, "y"), 0);
        }
        File f = stereoPlaylist();
        Bytes data;
        if (c.subPathsLoaded) data = subPathExtension({SubPath{.type = 8}});
        if (c.windowLoaded) data = {1, 2, 3, 4};
        if (c.stnLoaded) data = stnTablesSS({firstStereoTable(), secondStereoTable()});
        // When nothing is expected to load, the entry still gets well-formed SubPath data, so it
        // is the ids and not broken bytes that keep it out.
        if (data.empty()) data = subPathExtension({SubPath{.type = 8}});
        f.ext = std::vector<ExtEntry>{{c.id1, c.id2, data}, {1, 1, pipMetadata({PipBlock{.item = 6}})}};
        LogCapture cap;
        ASSERT_EQ(load(mplsFile(f)), 0);
        // The warning depends on the switch alone: it is expected even for ids (2, 2), which are
        // the current numbers, and must be absent when no switch is set.
        EXPECT_EQ(cap.contains("WARNING: old 3d disc workaround.. using old extension id numbers!"),
                  c.switchName != nullptr);
        EXPECT_EQ(subPaths(), c.subPathsLoaded ? 2 : 1);
        EXPECT_EQ(window() != nullptr, c.windowLoaded);
        EXPECT_EQ(stnSS()->number_of_entries, c.stnLoaded ? 2 : 0);
        // PiP metadata keeps its ids whatever the switches say.
        ASSERT_EQ(pip()->number_of_metadata_block_entries, 1);
        EXPECT_EQ(pip()->header[0].ref_to_PlayItem_id, 6);
    }
}

TEST_F(MplsExt, PanasonicDiscsPadTheirPgRecordsAndDeriveTheWindowsLastByte) {
    ASSERT_EQ(EnvSet("panasonic_3d_workaround", "y"), 0);
    File f = stereoPlaylist();
    SsTable first = firstStereoTable();
    first.panasonicPadding = true;
    // Under the switch the window is entry (2, 5).
    f.ext =
        std::vector<ExtEntry>{{2, 1, stnTablesSS({first, secondStereoTable()})}, {2, 5, {0x30, 0xF0, 7, 9}}};
    ASSERT_EQ(load(mplsFile(f)), 0);
    // The first PG record has all its optional parts, so padding that was not stepped over would
    // spoil the references 5 and 6 behind it, and then the IG reference 9.
    const tagSS_PG_ENTRY_db& pg = stnSS()->entry[0].PG_textST[0];
    EXPECT_EQ(pg.SS_PG->SS_offset_sequence_id_ref, 4);
    EXPECT_EQ(pg.top_AS_PG->offset_sequence_id_ref, 5);
    EXPECT_EQ(pg.bottom_AS_PG->stream_entry.stream_PID, 0x1223);
    EXPECT_EQ(pg.bottom_AS_PG->offset_sequence_id_ref, 6);
    EXPECT_EQ(stnSS()->entry[0].IG[0].SS_IG->SS_offset_sequence_id_ref, 9);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->bytes[2], 7);
    // The full sum is 0x120, of which a byte keeps 0x20. The 9 stored in the file is replaced,
    // while the third byte stays 7 as written.
    EXPECT_EQ(window()->bytes[3], 0x20);  // 0x30 + 0xF0 in eight bits
}

TEST_F(MplsExt, StereoscopicTablesAreFoundByLengthOrBackToBackOnDisneyDiscs) {
    // padding adds bytes after the first table that its length includes, and lengthDelta makes the
    // stored length wrong by that amount.
    struct Case {
        bool disney;
        std::size_t padding;
        int lengthDelta;
    };
    // Padding counted in the length is stepped over; on those discs the
    // lengths are not to be trusted and the tables follow each other.
    const Case cases[] = {{false, 6, 0}, {true, 0, 40}, {true, 0, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disney);
        ASSERT_EQ(c.disney ? EnvSet("disney_3d_workaround", "y") : EnvUnset("disney_3d_workaround"), 0);
        SsTable first = firstStereoTable();
        first.padding = c.padding;
        first.lengthDelta = c.lengthDelta;
        File f = stereoPlaylist();
        f.ext = std::vector<ExtEntry>{{2, 1, stnTablesSS({first, secondStereoTable()})}};
        ASSERT_EQ(load(mplsFile(f)), 0);
        ASSERT_EQ(stnSS()->number_of_entries, 2);
        // PID 0x1013 can only come from the second table. Trusting a length that is 40 too large
        // or 3 too small would start reading at the wrong byte and miss it, just as ignoring the 6
        // counted padding bytes would.
        EXPECT_EQ(stnSS()->entry[1].dependent_view_video[0].stream_entry.stream_PID, 0x1013);
        EXPECT_EQ(stnSS()->entry[1].dependent_view_video[0].number_of_offset_sequences, 1);
    }
}

}  // namespace
