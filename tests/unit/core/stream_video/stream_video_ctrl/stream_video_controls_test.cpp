// The task's answers to the host's queries, read straight from the
// navigator's fields, and the mends of the stream selection.
#include <gtest/gtest.h>

#include <string>

#include "doubles/scripted_library.h"
#include "recorders/log_capture.h"
#include "runtime/wait_until.h"
#include "unit/core/stream_video/stream_video_app/stream_video_probe.h"
#include "usrapi/usrapi.h"

namespace {

using Probe = StreamVideoAppProbe;
using Command = StreamVideoApp::Command;

// Runs one query on the calling thread and returns what it wrote. The record carries the address
// of a local variable, which is sound because the handler finishes before this function returns. A
// query that writes nothing gives back the value of before.
u32 Answer(StreamVideoApp& app, StreamVideoApp::Control control, uintptr_t argument = 0, u32 before = 0xDEAD) {
    u32 out = before;
    Probe::HandleControl(app, Command{control, 0, 0, 0, reinterpret_cast<uintptr_t>(&out), argument});
    return out;
}

TEST(StreamVideoControls, StateByPlayRate) {
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    // A new app answers 3. The play rate decides the answer only once the play state is 2, as set
    // next.
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_STATE), 3u);
    Probe::SetPlayState(app, 2);
    // The special rates stand beside their neighbours to pin the borders: 1 gives 11 but 2 gives
    // 6, and -1000 gives 67 while -999 gives 7 and -2000 gives 9.
    const std::pair<i32, u32> rows[] = {{1000, 2},  {2000, 8}, {999, 6},  {2, 6},      {0, 1},
                                        {1, 11},    {-1, 7},   {-999, 7}, {-2000, 9},  {-1000, 67}};
    for (const auto& [rate, state] : rows) {
        Probe::SetRate(app, rate);
        EXPECT_EQ(Answer(app, StreamVideoApp::GET_STATE), state) << rate;
        // The rate travels in an unsigned output, so it is cast back before negative rates are
        // compared.
        EXPECT_EQ(static_cast<i32>(Answer(app, StreamVideoApp::GET_PLAY_RATE)), rate);
    }
}

TEST(StreamVideoControls, PlayTimeByKind) {
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    Probe::SetDuration(app, 100 * 45000);
    // One tick short of 31 seconds, to show that partial seconds are cut and not rounded.
    Probe::SetPosition(app, 30 * 45000 + 44999);
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_PLAY_TIME, 0), 30u);
    // What is left is 69 * 45000 + 1 ticks, which is cut to 69. Elapsed and remaining time thus
    // add up to 99 here, not to 100.
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_PLAY_TIME, 1), 69u);
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_PLAY_TIME, 5), 100u);
    // Kind 4 writes nothing, so the 77 put in comes back. Kind 2 below does write, and its answer
    // is 0.
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_PLAY_TIME, 4, 77), 77u);
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_PLAY_TIME, 2), 0u);
    // Past the end the host gets the wrapped difference, as it always did.
    Probe::SetPosition(app, 101 * 45000);
    // The subtraction wraps in 32 bits: 4294922296 ticks divided by 45000 give 95442 seconds.
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_PLAY_TIME, 1), (0u - 45000u) / 45000u);
}

TEST(StreamVideoControls, PlaylistAndStreamAnswers) {
    StreamingPlaylist playlist;
    for (const char* uri : {"file:///a.mp4", "file:///b.mp4", "file:///c.mp4"}) playlist.addItem(uri, STREAMING_MEDIA_MP4);
    std::string uri;
    StreamingMediaType type{};
    // Taking one item makes the first one current. The answers for the current item and its
    // location below depend on this.
    ASSERT_EQ(playlist.getNextItem(&uri, &type), 0);
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, &playlist);
    VideoTracks& tracks = Probe::Tracks(app);
    tracks.audioCount = 2;
    tracks.selectedAudio = 1;
    tracks.subtitleCount = 2;
    tracks.selectedSubtitle = kNoSubtitle;
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_NUM_PLAY_ITEMS), 3u);
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_CURR_PLAY_ITEM), 1u);
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_NUM_AUDIO_STREAMS), 2u);
    // Selections are reported counting from 1, so index 1 is answered as 2, and 0 is left to mean
    // that nothing is selected.
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_SELECTED_AUDIO_STREAM), 2u);
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_NUM_SUBTITLE_STREAMS), 2u);
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_SELECTED_SUBTITLE_STREAM), 0u);
    tracks.selectedSubtitle = 1;
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_SELECTED_SUBTITLE_STREAM), 2u);
    EXPECT_EQ(Answer(app, StreamVideoApp::IS_SUBTITLE_DISPLAY_ON), 0u);
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_REPEAT_MODE), 0u);
    playlist.toggleItemLoop();
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_REPEAT_MODE), 4u);
    // The item loop is not switched back first, so this also shows that the answer becomes 1 and
    // is not a mix of the two modes.
    playlist.toggleLoopPlayMode();
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_REPEAT_MODE), 1u);
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_SHUFFLE_MODE), 0u);
    playlist.toggleRandomPlayMode();
    EXPECT_EQ(Answer(app, StreamVideoApp::GET_SHUFFLE_MODE), 1u);
    std::string location = "kept";
    Probe::HandleControl(app, Command{StreamVideoApp::GET_CURRENT_URI, 0, 0, 0,
                                      reinterpret_cast<uintptr_t>(&location), 0});
    EXPECT_EQ(location, "file:///a.mp4");
    // Without a playlist the string is emptied, which differs from a query that never ran and
    // leaves it as it was.
    StreamVideoApp none(nullptr, nullptr, nullptr, nullptr, nullptr);
    Probe::HandleControl(none, Command{StreamVideoApp::GET_CURRENT_URI, 0, 0, 0,
                                       reinterpret_cast<uintptr_t>(&location), 0});
    EXPECT_EQ(location, "");
}

// Mend: an index at or past the audio count leaves the host's record as it
// was, with a log line, instead of answering an empty table entry.
TEST(StreamVideoControls, AudioAttributesOfTracksOnly) {
    LogCapture log;
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    VideoTracks& tracks = Probe::Tracks(app);
    tracks.audioCount = 1;
    tracks.audio[0].language = 12;
    // The indexes are the first past the count, the last place of the table, the first place past
    // the table and one far out. The first two lie inside the table, so a check against its size
    // alone would let them through.
    for (uintptr_t index : {uintptr_t{1}, uintptr_t{7}, uintptr_t{8}, uintptr_t{1000}}) {
        tagZEBU_AUDIO_ATTR attributes{9, 9, 9, 9};
        Probe::ReadAudioAttr(app, index, &attributes);
        EXPECT_EQ(attributes.coding, 9u) << index;
        EXPECT_EQ(attributes.reserved, 9u) << index;
    }
    EXPECT_EQ(log.count("*** StreamVideoApp::readAudioAttr invalid stream number"), 4u);
    tagZEBU_AUDIO_ATTR attributes{9, 9, 9, 9};
    Probe::ReadAudioAttr(app, 0, &attributes);
    // The language of the track is handed to the host in the reserved field.
    EXPECT_EQ(attributes.reserved, 12u);
}

// Mend: a track whose adding fails is not shown, and the flag says so.
TEST(StreamVideoControls, AFailedSubtitleAddLeavesTheDisplayOff) {
    ASSERT_EQ(UsrInitialize(), 0);
    LogCapture log;
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    VideoTracks& tracks = Probe::Tracks(app);
    EXPECT_EQ(Probe::Toggle(app), u32{USR_EVENT_SUBPICTURE_OFF});  // no subtitles at all
    tracks.subtitleCount = 1;
    tracks.selectedSubtitle = 0;
    // No engine: the add fails.
    EXPECT_EQ(Probe::Toggle(app), u32{USR_EVENT_SUBPICTURE_OFF});
    EXPECT_FALSE(Probe::SubtitleDisplay(app));
    EXPECT_TRUE(log.contains(" *** StreamVideoApp::toggleSubtitleDisplay: PEiStreamCtrlDemuxAddSubtextTS failed"));
    // Nothing selected: the flag goes off.
    tracks.selectedSubtitle = kNoSubtitle;
    // The flag is forced on first. It is already off after the failed add, so otherwise the test
    // could not see it being cleared.
    Probe::SetSubtitleDisplay(app, true);
    EXPECT_EQ(Probe::Toggle(app), u32{USR_EVENT_SUBPICTURE_OFF});
    EXPECT_FALSE(Probe::SubtitleDisplay(app));
    (void)UsrUninitialize();
}

// Without a task the queries write nothing; with the task stopped, again nothing.
TEST(StreamVideoControls, QueriesWithoutATaskLeaveTheOutput) {
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    u32 out = 0xDEAD;
    app.getState(&out);
    app.getPlayRate(&out);
    app.getNumPlayItems(&out);
    EXPECT_EQ(out, 0xDEADu);
    std::string uri = "kept";
    LogCapture log;
    app.getCurrentURI(&uri);
    // A null output is logged with the same line as a query without a task, hence the count of 2
    // below.
    app.getCurrentURI(nullptr);
    EXPECT_EQ(uri, "kept");
    EXPECT_EQ(log.count("src/core/stream_video/stream_video_ctrl::getCurrentURI() Invalid parameter!"), 2u);
    ASSERT_EQ(app.start(), 0);
    app.getPlayRate(&out);
    // The rate of an app that has not played anything is 1000, which is normal speed.
    EXPECT_EQ(out, 1000u);
    app.getCurrentURI(&uri);
    EXPECT_EQ(uri, "");  // no playlist
    ASSERT_EQ(app.stop(), 0);
    // Marked again, since the 1000 answered above would hide whether the stopped task wrote.
    out = 0xDEAD;
    app.getPlayRate(&out);
    EXPECT_EQ(out, 0xDEADu);
}

// With the queue full the queries write their defaults, or nothing, at once.
TEST(StreamVideoControls, QueriesAgainstAFullQueue) {
    LogCapture log;
    // The task waits on the media library for the item's playback
    // information while the queue fills behind it.
    ScriptedLibrary library;
    cds::PlaybackInfo info;
    info.valid = true;
    info.url = "/none.mp4";
    library.Script("64", info);
    // Held before the task starts, so the request cannot be answered before the queue is full.
    library.Hold();
    StreamingPlaylist playlist;
    playlist.addItem(ScriptedLibrary::Uri("64"), STREAMING_MEDIA_MP4);
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, &playlist);
    ASSERT_EQ(app.start(), 0);
    ASSERT_EQ(app.command(ZEBU_COMMAND_PLAY, 0), 0);
    // One request seen means that the task has taken the play command off the queue and is
    // waiting. Filling the queue earlier would race with a task that is still emptying it.
    ASSERT_TRUE(WaitUntil([&] { return library.requests() == 1; }));
    int queued = 0;
    while (queued < 32 && app.command(ZEBU_COMMAND_PAUSE_ON, 0) == 0) ++queued;
    // The limit of 32 only keeps the loop finite. Reaching it means that commands were still being
    // accepted.
    ASSERT_LT(queued, 32) << "the queue never filled";
    struct Row {
        void (StreamVideoApp::*query)(u32*);
        u32 answer;
    };
    // Rows with 0xDEAD are queries that write nothing when the post fails; the others write the
    // default shown. Playing is thus reported as rate 1000 but state 67.
    const Row rows[] = {
        {&StreamVideoApp::getPlayRate, 1000},           {&StreamVideoApp::getState, 67},
        {&StreamVideoApp::getNumPlayItems, 0},          {&StreamVideoApp::getCurrPlayItem, 0},
        {&StreamVideoApp::getNumSubtitleStreams, 0},    {&StreamVideoApp::getNumAudioStreams, 0},
        {&StreamVideoApp::getSelectedAudioStream, 0},   {&StreamVideoApp::isSubtitleDisplayOn, 0},
        {&StreamVideoApp::getSelectedSubtitleStream, 0}, {&StreamVideoApp::getRepeatMode, 0xDEAD},
        {&StreamVideoApp::getShuffleMode, 0xDEAD},
    };
    for (const Row& row : rows) {
        u32 out = 0xDEAD;
        (app.*row.query)(&out);
        EXPECT_EQ(out, row.answer);
    }
    u32 seconds = 0xDEAD;
    app.getPlayTime(&seconds, 0);
    EXPECT_EQ(seconds, 0u);
    tagZEBU_AUDIO_ATTR attributes{9, 9, 9, 9};
    app.getAudioAttributes(0, &attributes);
    EXPECT_EQ(attributes.coding, 9u);
    std::string uri = "kept";
    app.getCurrentURI(&uri);
    EXPECT_EQ(uri, "kept");
    EXPECT_TRUE(log.contains("getPlayRate: OS_MsgQSend FAILED"));
    // The task is still inside its library request and has to be let go before it can act on the
    // stop.
    library.Release();
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace
