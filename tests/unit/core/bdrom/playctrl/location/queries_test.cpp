// The read side of the playback-control interface over a loaded playlist
// and its clips' information: durations and counts, stream attributes (the
// video aspect ratio from the clip carrying the stream), marks, the current
// playlist time and mark, the asynchronous picture-in-picture elapsed time,
// the application type, the button selection, the metadata offset id and
// the display-layer aspect ratio; and every query without an engine.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "fixtures/clpi_writer.h"
#include "location_fixture.h"

namespace {

using location_doubles::Call;
using mplsfix::onSubPath;
using mplsfix::video;

// Written into the clip information built by Clip() and expected back from the application type
// query. It is not 0, as 0 is that query's answer for none.
constexpr u8 kAppType = 4;
// IN time of the picture-in-picture sub play item, which the elapsed time query subtracts.
constexpr u32 kSubItemIn = 0x100;

// Item 0 plays clip 00001 and has every kind of stream; its secondary videos
// are muxed with the main clip (0), on the picture-in-picture sub path 0 of
// clip 00002 (1, 2), and on the synchronous sub path 1 (3). Item 1 names a
// clip that is not five digits, item 2 one whose information is not loaded,
// item 3 one without program sequences.
mplsfix::File Playlist() {
    using namespace mplsfix;
    File f;
    PlayItem first = TimedItem(0x1000, 0x3000);
    // The playlist states aspect ratio 5 for the primary video and 7 for the secondary ones,
    // whereas the clips state 3 and 2. The value returned thus tells which source it came from.
    first.stn.pv = {video(0x1011, 6, 1, 5)};
    first.stn.pa = {audio(0x1100, 0x81, 3, 1, "eng"), audio(0x1101, 0x81, 3, 1, "fra")};
    // Two entries here and one picture-in-picture entry below share one numbering in the query: 0
    // and 1 are these, 2 is the other.
    first.stn.pg = {graphics(0x1200, 0x90, "eng"), text(0x1800, 1, "ita")};
    first.stn.pip = {graphics(0x1202, 0x90, "deu")};
    first.stn.ig = {graphics(0x1400, 0x91, "jpn")};
    first.stn.sa = {SecAudio{.s = audio(0x1A00, 0xA1, 3, 1, "spa")}};
    first.stn.sv = {SecVideo{.s = onSubPath(video(0x1B00, 6, 1, 7), 3, 1)},
                    SecVideo{.s = onSubPath(video(0x1B01, 6, 1, 7), 2, 0)},
                    SecVideo{.s = onSubPath(video(0x1B02, 6, 1, 7), 2, 0)},
                    SecVideo{.s = onSubPath(video(0x1B03, 6, 1, 7), 2, 1)}};
    PlayItem second = TimedItem(0x5000, 0x5800, "0000A");
    second.stn.pv = {video(0x1011, 6, 1, 5)};
    PlayItem third = TimedItem(0, 0x100, "00009");
    third.stn.pv = {video(0x1011, 6, 1, 5)};
    PlayItem fourth = TimedItem(0, 0x100, "00003");
    fourth.stn.pv = {video(0x1011, 6, 1, 5)};
    f.items = {first, second, third, fourth};
    f.paths = {{.type = 6, .items = {SubPlayItem{.clip = "00002", .in = kSubItemIn, .out = 0x9000}}},
               {.type = 5, .items = {SubPlayItem{.clip = "00003", .in = 0, .out = 0x9000}}}};
    // The link point lies between the two entry marks, so an index counted by type differs from
    // the place in the table: the second entry mark is the third record. The durations 7 and 9
    // tell the entry marks apart.
    f.markList = {{.type = 1, .item = 0, .time = 0x1000, .pid = 0x1011, .duration = 7},
                  {.type = 2, .item = 0, .time = 0x2000},
                  {.type = 1, .item = 1, .time = 0x5400, .pid = 0x1011, .duration = 9}};
    return f;
}

// Describes a clip with a single program sequence that carries the given streams.
clpi_writer::ClipSpec Clip(std::vector<clpi_writer::StreamSpec> streams) {
    clpi_writer::ClipSpec layout;
    layout.appType = kAppType;
    layout.programs = {std::move(streams)};
    return layout;
}

// Brings up a loaded playlist together with information for clips 1, 2 and 3. Clip 00009, named by
// item 2, is left out on purpose of the lookup failures. The engine is not set playing here; tests
// that need it set engineState themselves.
class Queries : public LoadedPlaylist {
protected:
    void SetUp() override {
        LoadedPlaylist::SetUp();
        Load(Playlist());
        // The clip information manager has to exist before Loaded() can hand it any clip.
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
        using clpi_writer::StreamSpec;
        // Aspect ratio in the high nibble of the second attribute byte.
        Loaded(1, Clip({StreamSpec{0x1011, 0x1B, {0x61, 0x30}}, StreamSpec{0x1B00, 0x1B, {0x61, 0x20}}}));
        // Holds only PID 0x1B02, so the secondary video with PID 0x1B01 on the same sub path finds
        // no match in this clip.
        Loaded(2, Clip({StreamSpec{0x1B02, 0x1B, {0x61, 0x20}}}));
        clpi_writer::ClipSpec empty = Clip({});
        // Clip({}) still yields one program sequence, an empty one; clearing the list leaves the
        // clip with none at all.
        empty.programs.clear();
        Loaded(3, empty);
        handle_->clipInfoMutex = OS_SemBCreate(0, 1);
        // Constructed in memory from OS_MemAlloc, so TearDown has to call the destructor and then
        // OS_MemFree; a plain delete would not match.
        handle_->clipInfo = new (OS_MemAlloc(sizeof(ClpInfo))) ClpInfo{};
        // Register 7 holds the number of the current play item; the queries read it to pick the
        // item they describe.
        SetPsr(7, 0);
    }
    void TearDown() override {
        // Undone in reverse: first what SetUp added to the handle, then the clip manager, and last
        // the base fixture that provides the handle.
        handle_->clipInfo->~ClpInfo();
        OS_MemFree(handle_->clipInfo);
        (void)OS_SemDelete(handle_->clipInfoMutex);
        EXPECT_EQ(ClpInfoMgrDelete(), 0);
        LoadedPlaylist::TearDown();
    }
    // Builds the clip information as bytes and loads it under the clip number. A failed assertion
    // leaves only this helper, so SetUp would still carry on after it.
    static void Loaded(u32 clip, const clpi_writer::ClipSpec& layout) {
        const std::vector<u8> bytes = clpi_writer::Build(layout);
        ASSERT_EQ(ClpInfoMgrLoadFromBytes(clip, std::span<const u8>(bytes), std::nullopt), 0) << clip;
    }
    // Whether the line holding `fragment` was logged without the "app " opening.
    bool LoggedBare(const std::string& fragment) const {
        const std::string text = log_.text();
        // Looks at the first occurrence only, which is why one test clears the log before it asks
        // again.
        const size_t at = text.find(fragment);
        if (at == std::string::npos) return false;
        // The line starts after the preceding newline, or at the beginning of the log if there is
        // none. A missing fragment was already answered with false, so that false does not by
        // itself mean the opening was there.
        const size_t line = text.rfind('\n', at);
        return text.compare(line == std::string::npos ? 0 : line + 1, 4, "app ") != 0;
    }
};

TEST_F(Queries, DurationAndCounts) {
    // The spans of all four items: 0x2000 + 0x800 + 0x100 + 0x100 = 0x2A00 ticks.
    EXPECT_EQ(PlayCtrlGetPlayListDuration(), 0x2000u + 0x800 + 0x100 + 0x100);
    EXPECT_EQ(PlayCtrlGetNumberOfPlayItems(), 4);
    EXPECT_EQ(PlayCtrlGetNumberOfPlayItemsInPL(7), 0) << "no such file on the disc";
    EXPECT_TRUE(log_.contains("PlayCtrlGetNumberOfPlayItemsInPL: "));
    EXPECT_EQ(PlayCtrlGetNumberOfAudio(), 0u) << "stopped";
    handle_->engineState = PBC_STATE_PLAYING;
    EXPECT_EQ(PlayCtrlGetNumberOfAudio(), 2u);
    // Item 1 has no audio streams, so the count drops from 2 to 0 although playback goes on.
    SetPsr(7, 1);
    EXPECT_EQ(PlayCtrlGetNumberOfAudio(), 0u);
}

TEST_F(Queries, DurationOfTwoItemsIsTheSumOfTheirSpans) {
    // SetUp has already loaded a playlist; the database is deleted and created again before
    // another one is loaded.
    ASSERT_EQ(MPLSDelete(), 0);
    ASSERT_EQ(MPLSCreate(), 0);
    mplsfix::File f;
    f.items = {TimedItem(0x1000, 0x3000), TimedItem(0x5000, 0x5800)};
    Load(f);
    // 0x2000 + 0x800. The distance between the first OUT time and the second IN time does not
    // count.
    EXPECT_EQ(PlayCtrlGetPlayListDuration(), 0x2800u);
}

// Takes exactly three characters and does not rely on a terminating null in the record.
std::string Language(const char* code) { return std::string(code, 3); }

TEST_F(Queries, AttributesOfEachKindByIndex) {
    using Getter = int (*)(u32, tagSTREAM_ATTRIBUTES_db*);
    // The getters share one signature, so a single table covers all kinds of stream. The language
    // is compared only where a coding type is expected.
    struct Case {
        const char* name;
        Getter get;
        u32 index;
        u8 coding;             // 0: the record stays as it was
        std::string language;  // of the kind's own layout
    };
    for (const Case& c : {
             Case{"ig", PlayCtrlGetIGAttributes, 0, 0x91, "jpn"},
             Case{"ig", PlayCtrlGetIGAttributes, 1, 0, ""},
             Case{"pg", PlayCtrlGetPGTextSTAttributes, 0, 0x90, "eng"},
             Case{"pg", PlayCtrlGetPGTextSTAttributes, 1, 0x92, "ita"},
             Case{"pg", PlayCtrlGetPGTextSTAttributes, 2, 0x90, "deu"},  // the PiP entry after the two
             Case{"pg", PlayCtrlGetPGTextSTAttributes, 3, 0, ""},
             Case{"audio", PlayCtrlGetPrimaryAudioAttributes, 1, 0x81, "fra"},
             Case{"audio", PlayCtrlGetPrimaryAudioAttributes, 0x10000, 0x81, "eng"},  // modulo 65536
             Case{"audio", PlayCtrlGetPrimaryAudioAttributes, 2, 0, ""},
             Case{"secondary audio", PlayCtrlGetSecondaryAudioAttributes, 0, 0xA1, "spa"},
             Case{"secondary audio", PlayCtrlGetSecondaryAudioAttributes, 1, 0, ""},
         }) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.index);
        tagSTREAM_ATTRIBUTES_db out;
        // Filled with a byte that none of the expected coding types equals, so an untouched record
        // can be recognised.
        std::memset(&out, 0xEE, sizeof out);
        // An index beyond the streams still returns 0; a caller learns of it only from the
        // unchanged record.
        EXPECT_EQ(c.get(c.index, &out), 0);
        if (c.coding == 0) {
            EXPECT_EQ(out.stream_coding_type, 0xEE) << "left as it was";
            continue;
        }
        EXPECT_EQ(out.stream_coding_type, c.coding);
        // The language code sits in a different member of the attributes depending on the coding
        // type: 0x92 uses the text layout, 0x90 and 0x91 the graphics layout, and the remaining
        // types here the audio layout.
        const char* language = c.coding == 0x92                       ? out.attr.text.language_code
                               : c.coding == 0x90 || c.coding == 0x91 ? out.attr.graphics.language_code
                                                                      : out.attr.audio.language_code;
        EXPECT_EQ(Language(language), c.language);
    }
    SetPsr(7, 9);  // no such item: the record stays, the answer is 0
    tagSTREAM_ATTRIBUTES_db out{};
    EXPECT_EQ(PlayCtrlGetIGAttributes(0, &out), 0);
    EXPECT_EQ(out.stream_coding_type, 0);
    // A null record gives -2 even though the current item does not exist, a case that by itself
    // answers 0.
    EXPECT_EQ(PlayCtrlGetIGAttributes(0, nullptr), -2);
}

TEST_F(Queries, VideoAttributesTakeTheAspectRatioOfTheCarryingClip) {
    using Getter = int (*)(u32, tagSTREAM_ATTRIBUTES_db*);
    struct Case {
        const char* name;
        Getter get;
        u16 item;
        u32 index;
        int result;
        u8 aspect;  // byte 3 after the call
    };
    // Index 2 has PID 0x1B02 on sub path 0, which plays clip 00002; its attribute byte 0x20 gives
    // aspect ratio 2. Index 3 leads to clip 00003 without programs and keeps the playlist's 7. A
    // secondary video without a match still succeeds, while the primary video returns -1 when its
    // clip cannot be used.
    for (const Case& c : {
             Case{"primary", PlayCtrlGetPrimaryVideoAttributes, 0, 0, 0, 3},
             Case{"muxed with the main clip", PlayCtrlGetSecondaryVideoAttributes, 0, 0, 0, 2},
             Case{"pid absent from the sub path's clip", PlayCtrlGetSecondaryVideoAttributes, 0, 1, 0, 7},
             Case{"on the sub path's clip", PlayCtrlGetSecondaryVideoAttributes, 0, 2, 0, 2},
             Case{"sub path clip without program sequences", PlayCtrlGetSecondaryVideoAttributes, 0, 3, 0, 7},
             Case{"clip name not five digits", PlayCtrlGetPrimaryVideoAttributes, 1, 0, -1, 5},
             Case{"clip not loaded", PlayCtrlGetPrimaryVideoAttributes, 2, 0, -1, 5},
             Case{"no program sequence", PlayCtrlGetPrimaryVideoAttributes, 3, 0, -1, 5},
         }) {
        SCOPED_TRACE(c.name);
        SetPsr(7, c.item);
        tagSTREAM_ATTRIBUTES_db out{};
        EXPECT_EQ(c.get(c.index, &out), c.result);
        // Checked for the failing cases too: the coding type, format and aspect ratio from the
        // playlist are in the record even when the call returns -1.
        EXPECT_EQ(out.stream_coding_type, 0x1B);
        EXPECT_EQ(out.attr.video.video_format, 6);
        EXPECT_EQ(out.attr.video.video_flags, c.aspect);
    }
    EXPECT_TRUE(log_.contains("PlayCtrlGetPrimaryVideoAttributes: Failed to load clip info"));
    EXPECT_TRUE(log_.contains("PlayCtrlGetPrimaryVideoAttributes: program info is NULL"));
    EXPECT_TRUE(log_.contains("PlayCtrlGetPrimaryVideoAttributes: clip name 0000A is not five digits"));

    // The loop ended on item 3, so item 0 is selected again; it has one primary and four secondary
    // videos, which makes 1 and 4 the first invalid indexes.
    SetPsr(7, 0);
    tagSTREAM_ATTRIBUTES_db out{};
    EXPECT_EQ(PlayCtrlGetPrimaryVideoAttributes(1, &out), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlGetPrimaryVideoAttributes: Invalid stream ID!"));
    EXPECT_EQ(PlayCtrlGetSecondaryVideoAttributes(4, &out), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlGetSecondaryVideoAttributes: Invalid stream ID!"));
    EXPECT_EQ(PlayCtrlGetSecondaryVideoAttributes(0, nullptr), -2);
    EXPECT_TRUE(log_.contains("PlayCtrlGetSecondaryVideoAttributes: NULL pointer!"));
    // There are only four play items, so 9 makes the item lookup fail. Unlike the getters for
    // graphics and audio, this one reports that as -1.
    SetPsr(7, 9);
    EXPECT_EQ(PlayCtrlGetPrimaryVideoAttributes(0, &out), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlGetPrimaryVideoAttributes: Failed to get playitem info!"));
}

TEST_F(Queries, MarksByType) {
    // The argument is a mask of mark types: 1 counts entry marks, 2 link points and 3 both.
    EXPECT_EQ(PlayCtrlGetNumberOfMarks(1), 2);
    EXPECT_EQ(PlayCtrlGetNumberOfMarks(2), 1);
    EXPECT_EQ(PlayCtrlGetNumberOfMarks(3), 3);
    tagPLAYLISTMARK_ENTRY_db mark{};
    // The index counts only marks that fit the mask, so index 1 under mask 1 skips the link point
    // and gives the mark of item 1.
    ASSERT_EQ(PlayCtrlGetMarkInfo(1, 1, &mark), 0);
    EXPECT_EQ(mark.mark_type, 1);
    EXPECT_EQ(mark.ref_to_PlayItem_id, 1);
    EXPECT_EQ(mark.mark_time_stamp, 0x5400u);
    EXPECT_EQ(mark.entry_ES_PID, 0x1011);
    EXPECT_EQ(mark.duration, 9u);
    // Under mask 3 nothing is skipped, and the same index now gives the link point.
    ASSERT_EQ(PlayCtrlGetMarkInfo(1, 3, &mark), 0);
    EXPECT_EQ(mark.mark_type, 2);
    EXPECT_EQ(PlayCtrlGetMarkInfo(2, 1, &mark), -1);
    EXPECT_TRUE(LoggedBare("PlayCtrlGetMarkInfo: Mark not found!"));
    // A null record gives -1 here, not the -2 of the attribute getters.
    EXPECT_EQ(PlayCtrlGetMarkInfo(0, 1, nullptr), -1);
    EXPECT_TRUE(LoggedBare("PlayCtrlGetMarkInfo: NULL POINTER!"));

    struct Case {
        u32 item, time;
        u8 mask;
        u16 mark;
    };
    // At item 1, time 0x5000, the item's own mark at 0x5400 is still ahead, so the link point
    // before it, index 1, is in force. With mask 1 the link point is passed over, and item 0 at
    // 0x2000 gives 0.
    for (const Case& c : {Case{0, 0x1000, 1, 0}, Case{0, 0x2000, 3, 1}, Case{0, 0x2000, 1, 0},
                          Case{1, 0x5400, 1, 1}, Case{1, 0x5000, 3, 1}}) {
        SetPsr(7, c.item);
        // Register 8 holds the presentation time within the current item, on the clip's own time
        // axis and not counted from the IN time.
        SetPsr(8, c.time);
        EXPECT_EQ(PlayCtrlGetCurrentMark(c.mask), c.mark) << c.item << " " << c.time;
    }
}

TEST_F(Queries, EmptyMarkTable) {
    ASSERT_EQ(MPLSDelete(), 0);
    ASSERT_EQ(MPLSCreate(), 0);
    mplsfix::File f;
    // Set explicitly, so the result does not depend on what marks a default File has.
    f.markList = {};
    Load(f);
    EXPECT_EQ(PlayCtrlGetNumberOfMarks(3), 0);
    tagPLAYLISTMARK_ENTRY_db mark{};
    EXPECT_EQ(PlayCtrlGetMarkInfo(0, 3, &mark), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlGetMarkInfo: Mark not found!"));
}

TEST_F(Queries, CurrentPlayListTime) {
    SetPsr(7, 1);
    SetPsr(8, 0x5400);
    EXPECT_EQ(PlayCtrlGetCurrentPlayListTime(), 0u) << "stopped";
    handle_->engineState = PBC_STATE_PLAYING;
    // Item 0 contributes 0x2000 and item 1 has run 0x5400 - 0x5000 = 0x400 ticks.
    EXPECT_EQ(PlayCtrlGetCurrentPlayListTime(), 0x2400u);
    // All bits set is handed through as it is and not taken as a time to add up.
    SetPsr(8, 0xFFFFFFFF);
    EXPECT_EQ(PlayCtrlGetCurrentPlayListTime(), 0xFFFFFFFFu) << "no valid time";
    SetPsr(7, 9);
    SetPsr(8, 0x5400);
    EXPECT_EQ(PlayCtrlGetCurrentPlayListTime(), 0u);
    EXPECT_TRUE(log_.contains("PlayCtrlGetCurrentPlayListTime: PbcPLCtrlGetPlayListTime failed!"));
}

TEST_F(Queries, AsyncPipElapsedTimeOnlyForAPictureInPictureSubPath) {
    // A time on the sub path's axis; the query returns it less the IN time of the sub play item,
    // here 0x500 - 0x100 = 0x400.
    handle_->asyncPipTime = 0x500;
    EXPECT_EQ(PlayCtrlGetAsyncPIPElapsedTime(), 0u) << "stopped";
    handle_->engineState = PBC_STATE_PLAYING;
    struct Case {
        u32 psr14;
        u32 elapsed;
    };
    // The second byte of register 14 is the secondary video number, counted from 1. 0x0200 thus
    // means index 1, which is on sub path 0 of the picture-in-picture type.
    for (const Case& c : {
             Case{0x0200, 0x500 - kSubItemIn}, Case{0x0300, 0x500 - kSubItemIn},
             Case{0x0000, 0},  // no secondary video
             Case{0x0500, 0},  // beyond the entries
             Case{0x0100, 0},  // muxed with the main clip
             Case{0x0400, 0},  // a synchronous sub path
         }) {
        SetPsr(14, c.psr14);
        EXPECT_EQ(PlayCtrlGetAsyncPIPElapsedTime(), c.elapsed) << std::hex << c.psr14;
    }
}

TEST_F(Queries, ApplicationTypeAndButtonSelection) {
    // Sets what the double on the output side will answer; the 0 expected while stopped therefore
    // comes from the query itself.
    location_doubles::Reset({.buttonSelected = 1});
    EXPECT_EQ(PlayCtrlGetCurrentApplicationType(), 0) << "stopped";
    EXPECT_EQ(PlayCtrlIsButtonSelected(), 0u) << "stopped";
    handle_->engineState = PBC_STATE_PLAYING;
    EXPECT_EQ(PlayCtrlGetCurrentApplicationType(), kAppType);
    EXPECT_EQ(PlayCtrlIsButtonSelected(), 1u);
    // Item 2 names clip 00009, which was never loaded.
    SetPsr(7, 2);
    EXPECT_EQ(PlayCtrlGetCurrentApplicationType(), 0);
    EXPECT_TRUE(log_.contains("PlayCtrlGetCurrentApplicationType: Failed to load clip info!"));
    // Item 1's clip name is not a number, so no clip can be looked up and the answer is again 0.
    SetPsr(7, 1);
    EXPECT_EQ(PlayCtrlGetCurrentApplicationType(), 0);
}

TEST_F(Queries, GraphicsAspectRatioGoesToStreamControlInItsOrder) {
    bdvd_dfb_ext_layer* layer = nullptr;
    EXPECT_EQ(PlayCtrlSetGraphicsAspectRatio(&layer, 3), 0);
    // The recorded call has to carry the very address passed in, so the layer pointer is forwarded
    // untouched, behind the ratio.
    EXPECT_EQ(location_doubles::Calls(), (std::vector<Call>{{Call::AspectRatio, 3, 0, 0, 0, &layer}}));
    // Makes the double report failure, which the query turns into -1 and a log line.
    location_doubles::Reset({.aspectStatus = 1});
    EXPECT_EQ(PlayCtrlSetGraphicsAspectRatio(&layer, 2), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlSetGraphicsAspectRatio: failed to set aspect ratio to pe!"));
}

TEST_F(Queries, MetadataOffsetIdIsRead) {
    u8 id = 0;
    location_doubles::Reset({.offsetId = 17});
    EXPECT_EQ(PlayCtrlGetMetadataOffsetID(&id), 0);
    EXPECT_EQ(id, 17);
    location_doubles::Reset({.getOffsetStatus = 1});
    EXPECT_EQ(PlayCtrlGetMetadataOffsetID(&id), -1);
    // On failure the caller's variable does not keep its old 17 but is set to 255, the value that
    // means no offset.
    EXPECT_EQ(id, 255);
    EXPECT_EQ(PlayCtrlGetMetadataOffsetID(nullptr), -2);
    EXPECT_TRUE(log_.contains("PlayCtrlGetMetadataOffsetID(): ERROR: offset_id ptr is NULL"));
}

// A stereoscopic playlist whose item 0 has `offsets` offset sequences.
mplsfix::File StereoPlaylist(u8 offsets) {
    using namespace mplsfix;
    File f;
    f.items = {TimedItem(0, 45000)};
    f.items[0].stn.pv = {video(0x1011, 6, 1)};
    SsTable t;
    // The number of offset sequences is stored next to the dependent view's stream; the check
    // below compares the offset id with it.
    t.video = {{onSubPath(video(0x1012, 6, 1), 2, 0, 0), offsets}};
    f.paths = {{.type = 8, .items = {SubPlayItem{}}}};
    f.ext = std::vector<ExtEntry>{{2, 1, stnTablesSS({t})}};
    return f;
}

TEST_F(Queries, MetadataOffsetIdIsCheckedAgainstTheOutputModeAndTheStereoscopicTable) {
    struct Case {
        const char* name;
        bool stereoPlaylist;
        u8 offsets;
        u32 outputMode;
        u32 state;
        u32 id;
        int result;
        bool event;
    };
    // Only the low byte of the id counts, and it must be 0 to 31 or 255: 0x120 becomes 0x20 = 32
    // and is refused. While playing, an id other than 255 also needs 3D output and a stereoscopic
    // playlist with enough sequences, so 31 passes with 31 sequences and fails with 10. While
    // stopped only the range matters.
    for (const Case& c : {
             Case{"32 is out of range", true, 31, 1, PBC_STATE_PLAYING, 32, -1, false},
             Case{"254 is out of range", true, 31, 1, PBC_STATE_PLAYING, 254, -1, false},
             Case{"only the low byte counts", true, 31, 1, PBC_STATE_PLAYING, 0x120, -1, false},
             Case{"31 of 31 sequences in 3D", true, 31, 1, PBC_STATE_PLAYING, 31, 0, true},
             Case{"31 of 10 sequences while playing", true, 10, 1, PBC_STATE_PLAYING, 31, -1, false},
             Case{"31 of 10 sequences while stopped", true, 10, 1, PBC_STATE_STOPPED, 31, 0, false},
             Case{"flat output while playing", true, 31, 0, PBC_STATE_PLAYING, 5, -1, false},
             Case{"flat output, no offset, while playing", true, 31, 0, PBC_STATE_PLAYING, 255, 0, true},
             Case{"flat playlist in 3D output, no offset", false, 0, 1, PBC_STATE_PLAYING, 255, 0, true},
             Case{"flat playlist while stopped", false, 0, 1, PBC_STATE_STOPPED, 5, 0, false},
             Case{"flat playlist, no offset, stopped", false, 0, 0, PBC_STATE_STOPPED, 255, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MPLSDelete(), 0);
        ASSERT_EQ(MPLSCreate(), 0);
        mplsfix::File flat;
        flat.items = {TimedItem(0, 45000)};
        Load(c.stereoPlaylist ? StereoPlaylist(c.offsets) : flat);
        // Register 22 is the output mode: 1 for 3D, 0 for flat.
        SetPsr(22, c.outputMode);
        handle_->engineState = c.state;
        location_doubles::Reset();
        (void)TakeEvents();
        EXPECT_EQ(PlayCtrlSetMetadataOffsetID(c.id), c.result);
        // An event is expected only for an id accepted while playing, and it carries the low byte.
        const std::vector<RaisedEvent> events =
            c.event ? std::vector<RaisedEvent>{{PLAYCTRL_EVENT_OFFSET_ID_CHANGE, c.id & 0xFF}}
                    : std::vector<RaisedEvent>{};
        EXPECT_EQ(TakeEvents(), events);
        // A refused id must not reach the output side at all; an accepted one arrives there
        // exactly once, playing or stopped.
        const std::vector<Call> calls =
            c.result == 0 ? std::vector<Call>{{Call::SetOffset, 2, c.id & 0xFF, 0, 0, nullptr}}
                          : std::vector<Call>{};
        EXPECT_EQ(location_doubles::Calls(), calls);
    }
    EXPECT_TRUE(
        log_.contains("PlayCtrlSetMetadataOffsetID: ERROR! failed to set offset: garbage offset ID!"));
    EXPECT_TRUE(
        log_.contains("PlayCtrlSetMetadataOffsetID: ERROR! failed to set offset: not in 3d mode with 3d "
                      "playlist & valid offset"));
    location_doubles::Reset({.setOffsetStatus = 1});
    // While stopped the id 5 passes the checks, so the failure can come only from the output side.
    handle_->engineState = PBC_STATE_STOPPED;
    EXPECT_EQ(PlayCtrlSetMetadataOffsetID(5), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlSetMetadataOffsetID: ERROR! failed to set offset id in PE"));
}

TEST_F(Queries, WithoutAnEngineEachAnswersItsNoneAndSaysSo) {
    // Unregisters the engine only; the fixture still owns handle_ and registers it again at the
    // end.
    PbcSetHandle(nullptr);
    tagSTREAM_ATTRIBUTES_db attributes{};
    tagPLAYLISTMARK_ENTRY_db mark{};
    u8 id = 0;
    struct Case {
        const char* line;
        // The return types differ, so each call is wrapped to give i64, which holds both the
        // unsigned results and -1.
        std::function<i64()> call;
        i64 none;
    };
    const std::vector<Case> cases = {
        {"PlayCtrlGetPlayListDuration: playback control engine not created!",
         [] { return PlayCtrlGetPlayListDuration(); }, 0},
        {"PlayCtrlGetNumberOfPlayItems: playback control engine not created!",
         [] { return PlayCtrlGetNumberOfPlayItems(); }, 0},
        {"PlayCtrlGetNumberOfPlayItemsInPL: playback control engine not created!",
         [] { return PlayCtrlGetNumberOfPlayItemsInPL(1); }, 0},
        {"PlayCtrlGetNumberOfAudio: playback control engine not created!",
         [] { return PlayCtrlGetNumberOfAudio(); }, 0},
        {"PlayCtrlGetIGAttributes: playback control engine not created!",
         [&] { return PlayCtrlGetIGAttributes(0, &attributes); }, -1},
        {"PlayCtrlGetPGTextSTAttributes: playback control engine not created!",
         [&] { return PlayCtrlGetPGTextSTAttributes(0, &attributes); }, -1},
        {"PlayCtrlGetPrimaryAudioAttributes: PBCE not created!",
         [&] { return PlayCtrlGetPrimaryAudioAttributes(0, &attributes); }, -1},
        {"PlayCtrlGetSecondaryAudioAttributes: PBCE not created!",
         [&] { return PlayCtrlGetSecondaryAudioAttributes(0, &attributes); }, -1},
        {"PlayCtrlGetPrimaryVideoAttributes: PBCE not created!",
         [&] { return PlayCtrlGetPrimaryVideoAttributes(0, &attributes); }, -1},
        {"PlayCtrlGetSecondaryVideoAttributes: PBCE not created!",
         [&] { return PlayCtrlGetSecondaryVideoAttributes(0, &attributes); }, -1},
        {"PlayCtrlGetMarkInfo: playback control engine not created!",
         [&] { return PlayCtrlGetMarkInfo(0, 1, &mark); }, -1},
        {"PlayCtrlGetNumberOfMarks: playback control engine not created!",
         [] { return PlayCtrlGetNumberOfMarks(3); }, 0},
        {"PlayCtrlGetCurrentMark: playback control engine not created!",
         [] { return PlayCtrlGetCurrentMark(3); }, 0},
        {"PlayCtrlGetCurrentPlayListTime: playback control engine not created!",
         [] { return PlayCtrlGetCurrentPlayListTime(); }, 0},
        {"PlayCtrlGetAsyncPIPElapsedTime: playback control engine not created!",
         [] { return PlayCtrlGetAsyncPIPElapsedTime(); }, 0},
        {"PlayCtrlGetCurrentApplicationType: playback control engine not created!",
         [] { return PlayCtrlGetCurrentApplicationType(); }, 0},
        {"PlayCtrlIsButtonSelected: playback control engine not created!",
         [] { return PlayCtrlIsButtonSelected(); }, 0},
        {"PlayCtrlGetMetadataOffsetID(): ERROR: PBC handle is NULL",
         [&] { return PlayCtrlGetMetadataOffsetID(&id); }, -1},
        {"PlayCtrlSetMetadataOffsetID(): ERROR: PBC handle is NULL",
         [] { return PlayCtrlSetMetadataOffsetID(1); }, -1},
        {"PlayCtrlSetGraphicsAspectRatio: playback control engine not created!",
         [] { return PlayCtrlSetGraphicsAspectRatio(nullptr, 1); }, -1},
    };
    for (const Case& c : cases) {
        // Emptied before each call, so a line left by an earlier query cannot satisfy the check.
        log_.clear();
        EXPECT_EQ(c.call(), c.none) << c.line;
        EXPECT_TRUE(log_.contains(c.line)) << c.line;
    }
    // The mark query is repeated on an empty log, because LoggedBare needs its line and the loop
    // has cleared it since.
    log_.clear();
    (void)PlayCtrlGetMarkInfo(0, 1, &mark);
    EXPECT_TRUE(LoggedBare("PlayCtrlGetMarkInfo: playback control engine not created!"));
    EXPECT_EQ(location_doubles::Calls(), std::vector<Call>{}) << "nothing reaches the output side";
    // Registered again before TearDown, so the databases are taken down with the same handle in
    // force as when they were set up.
    PbcSetHandle(&*handle_);
}

}  // namespace
