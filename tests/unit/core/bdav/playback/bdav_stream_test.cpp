/*
 * Checks how a program sequence becomes video, audio and subtitle objects and what selecting them
 * asks of the engine. A test builds a Program in memory, hands it to a primary or auxiliary
 * streams array, calls LoadStreams(), and then reads the counts and objects or selects them.
 * Engine calls are recorded in order, so tests clear the record after loading and compare the
 * whole list. Two outside states steer the results: currentBdavAudioChannels decides how many
 * audio objects are offered, and host_.state which streams are added.
 */
#include "core/bdav/playback/bdav_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bdav_model_fixture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_tasks.h"

using bdavcalls::Call;

namespace {

constexpr u8 kMpeg2 = 0x02, kAvc = 0x1B, kAc3 = 0x81, kLpcm = 0x80, kPg = 0x90;

struct S {
    u16 pid;
    u8 type;
    u8 presentation = 3;  // two channels
    u8 sampling = 1;      // 48 kHz
};

// A program sequence held by the test, as the clip database would hold it.
class Program {
public:
    explicit Program(std::vector<S> streams, u32 spn = 0) {
        // Sampling is packed four bits above the presentation type: the defaults give 0x13,
        // sampling 4 with presentation 6 gives 0x46.
        for (const S& s : streams)
            streams_.push_back({s.pid, s.type, static_cast<u16>(s.sampling << 4 | s.presentation), 0});
        sequence_.SPN_program_sequence_start = spn;
        sequence_.number_of_streams = static_cast<u8>(streams_.size());
        // Taken once the vector is full, as growth would move its storage. The sequence borrows
        // this memory, so the Program has to outlive whatever reads the sequence.
        sequence_.streams = streams_.data();
    }
    tagBDAV_CLPI_PROGRAM_SEQUENCE* get() { return &sequence_; }

private:
    std::vector<tagBDAV_CLPI_STREAM> streams_;
    tagBDAV_CLPI_PROGRAM_SEQUENCE sequence_{};
};

// What the engine reports as the BDAV audio layout; 11 (no BDAV playback)
// again when it goes.
class EngineLayout {
public:
    // The destructor writes 11, not the value found on entry, so two of these must not overlap:
    // the inner one's end would undo the outer.
    explicit EngineLayout(u32 layout) { currentBdavAudioChannels = layout; }
    ~EngineLayout() { currentBdavAudioChannels = 11; }
};

struct Audio {
    u32 pid, type, sampling, channels, mode;
    bool operator==(const Audio&) const = default;
};

// Lists what the array holds. Layout 1 brings out the modes of a lone stream that stereo holds
// back, and the guard puts 11 back on return.
std::vector<Audio> AudioObjects(BDAVStreamsArray& a) {
    EngineLayout dualMono(1);  // every object offered
    std::vector<Audio> out;
    for (unsigned char i = 0; i < a.GetNumberOfAudio(); ++i) {
        auto* s = dynamic_cast<MediaAudioStreamTS*>(a.GetAudioStream(i));
        out.push_back({s->GetPID(), static_cast<u32>(s->getCodec()), s->getSamplingFrequency(),
                       static_cast<u32>(s->getNumberOfChannels()), s->getDualMonoMode()});
    }
    return out;
}

class BdavStreams : public bdavtest::ModelTest {};

struct Case {
    const char* what;
    std::vector<S> streams;
    unsigned video, subtitle;
    std::vector<Audio> audio;
    unsigned offeredStereo;  // GetNumberOfAudio while the engine reports two channels
};

TEST_F(BdavStreams, ProgramsBecomeTypedStreamObjects) {
    // The expected audio rows use the engine's codes: presentation 2, 3 and 6 become 1, 2 and 9,
    // sampling 1 and 4 become 7 and 8. A stream is held three times, as modes 0, 1 and 3, if it is
    // the sole audio stream or has presentation 2; otherwise once.
    const Case cases[] = {
        {"MPEG-2, two AC-3 and PG",
         {{0x1011, kMpeg2}, {0x1100, kAc3}, {0x1101, kAc3}, {0x1200, kPg}},
         1,
         1,
         {{0x1100, 5, 7, 2, 0}, {0x1101, 5, 7, 2, 0}},
         2},
        {"the only audio stream: one object per dual-mono mode",
         {{0x1011, kAvc}, {0x1100, kAc3}},
         1,
         0,
         {{0x1100, 5, 7, 2, 0}, {0x1100, 5, 7, 2, 1}, {0x1100, 5, 7, 2, 3}},
         1},
        {"a dual-mono stream beside another",
         {{0x1100, kAc3, 2}, {0x1101, kLpcm, 3, 4}},
         0,
         0,
         {{0x1100, 5, 7, 1, 0}, {0x1100, 5, 7, 1, 1}, {0x1100, 5, 7, 1, 3}, {0x1101, 3, 8, 2, 0}},
         4},
        {"a lone dual-mono stream is offered whole whatever the engine reports",
         {{0x1100, kAc3, 2}},
         0,
         0,
         {{0x1100, 5, 7, 1, 0}, {0x1100, 5, 7, 1, 1}, {0x1100, 5, 7, 1, 3}},
         3},
        {"96 kHz and presentation type 6",
         {{0x1100, kAc3, 6, 4}, {0x1101, kAc3}},
         0,
         0,
         {{0x1100, 5, 8, 9, 0}, {0x1101, 5, 7, 2, 0}},
         2},
        {"codes outside the tables give 0",
         {{0x1100, kAc3, 7, 9}, {0x1101, kAc3}},
         0,
         0,
         {{0x1100, 5, 0, 0, 0}, {0x1101, 5, 7, 2, 0}},
         2},
        {"0x92 and 0xEA are not offered and not counted",
         {{0x1011, kMpeg2}, {0x1100, kAc3}, {0x1200, 0x92}, {0x1300, 0xEA}},
         1,
         0,
         {{0x1100, 5, 7, 2, 0}, {0x1100, 5, 7, 2, 1}, {0x1100, 5, 7, 2, 3}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program program(c.streams);
        BDAVPrimaryStreamsArray a(program.get());
        ASSERT_EQ(a.LoadStreams(), 0);
        EXPECT_EQ(a.GetNumberOfVideo(), c.video);
        EXPECT_EQ(a.GetNumberOfSubtitle(), c.subtitle);
        EXPECT_EQ(AudioObjects(a), c.audio);
        // Set after AudioObjects() has returned, whose own guard ends by writing 11.
        EngineLayout stereo(2);
        EXPECT_EQ(a.GetNumberOfAudio(), c.offeredStereo);
    }
}

TEST_F(BdavStreams, TheOnlyAudioStreamIsOfferedOnceUnlessTheEngineReportsDualMono) {
    Program program({{0x1011, kMpeg2}, {0x1100, kAc3}});
    BDAVPrimaryStreamsArray a(program.get());
    ASSERT_EQ(a.LoadStreams(), 0);
    {
        // The same array answers 1 here and 3 below: the layout is read at each call, not fixed by
        // LoadStreams(). Index 1 is refused although an object for it is held.
        EngineLayout stereo(2);
        EXPECT_EQ(a.GetNumberOfAudio(), 1);
        EXPECT_NE(a.GetAudioStream(0), nullptr);
        EXPECT_EQ(a.GetAudioStream(1), nullptr);
        EXPECT_TRUE(log_.contains("src/core/bdav/playback/bdav_streams_array, "));
        EXPECT_TRUE(log_.contains(": Invalid stream number"));
    }
    EngineLayout dualMono(1);
    EXPECT_EQ(a.GetNumberOfAudio(), 3);
    EXPECT_NE(a.GetAudioStream(2), nullptr);
}

TEST_F(BdavStreams, GettersPastTheirListsAnswerNothing) {
    Program audioOnly({{0x1100, kAc3}, {0x1101, kAc3}});
    BDAVPrimaryStreamsArray a(audioOnly.get());
    ASSERT_EQ(a.LoadStreams(), 0);
    EXPECT_EQ(a.GetVideoStream(0), nullptr);
    EXPECT_EQ(a.GetSubtitleStream(0), nullptr);
    EXPECT_EQ(log_.count("Invalid stream number"), 2u);
    EXPECT_EQ(a.GetVideoPID(0), 0xFFFFFFFFu) << "the position tracking's own mark for no PID";
    // 0 is also the code for MPEG-2, so the codec alone cannot show that there is no video; the
    // PID can.
    EXPECT_EQ(a.GetVideoCodec(0), 0);
    EXPECT_EQ(a.GetVideoPID(-1), 0xFFFFFFFFu);

    Program withVideo({{0x1011, kAvc}, {0x1100, kAc3}}, 700);
    BDAVPrimaryStreamsArray b(withVideo.get());
    ASSERT_EQ(b.LoadStreams(), 0);
    EXPECT_EQ(b.GetVideoPID(0), 0x1011u);
    EXPECT_EQ(b.GetVideoCodec(0), 1);
    EXPECT_EQ(b.GetVideoPID(1), 0xFFFFFFFFu);
    EXPECT_EQ(b.GetSPNStart(), 700u);
}

TEST_F(BdavStreams, LoadingWithoutAProgramFails) {
    BDAVPrimaryStreamsArray a(nullptr);
    // The constructor accepts the null; the failure comes from here, with no video stream listed.
    EXPECT_EQ(a.LoadStreams(), -6);
    EXPECT_TRUE(log_.contains("NULL pointer"));
    EXPECT_EQ(a.GetNumberOfVideo(), 0);
}

TEST_F(BdavStreams, LoadingCountsTheAudioStreamsAsItGoes) {
    Program program({{0x1011, kMpeg2}, {0x1100, kAc3}, {0x1101, kAc3}});
    BDAVPrimaryStreamsArray a(program.get());
    ASSERT_EQ(a.LoadStreams(), 0);
    // Two audio streams give the numbers 0 to 2: a running total, not an index.
    for (const char* line : {"LoadStreams audio stream num:0", "LoadStreams audio stream num:1",
                             "LoadStreams audio stream num:2"})
        EXPECT_TRUE(log_.contains(line)) << line;
}

struct SelectCase {
    const char* what;
    // Empty means that there is no state manager. Otherwise the first flag says that the sub path
    // plays, the second that trick play is on.
    std::optional<BDAVSelectionState> state;
    bool auxiliaryArray;
    int result;
    std::vector<Call> calls;
};

// Video is added before the state is needed, so it goes in during trick play, and also when a
// missing state manager then fails the selection with -6. A playing sub path keeps the primary
// array's audio out, while the auxiliary array adds its own on input 1.
TEST_F(BdavStreams, SelectionFollowsTrickPlayAndTheAuxiliaryAudio) {
    const Call video{"AddVideo", {0x1011, 0, 0}};
    // The program holds two audio streams, and selection takes the first. The second value is the
    // engine input, the sixth the dual-mono mode, the seventh the synchronisation.
    const Call mainAudio{"AddAudio", {0x1100, 0, 5, 7, 2, 0, 1, 0}};
    const Call pg{"AddPG", {0x1200, 0}};
    const SelectCase cases[] = {
        {"normal play", BDAVSelectionState{false, false}, false, 0, {video, mainAudio, pg}},
        {"trick play: video only", BDAVSelectionState{false, true}, false, 0, {video}},
        {"the sub path plays: no main audio", BDAVSelectionState{true, false}, false, 0, {video, pg}},
        {"no state manager", std::nullopt, false, -6, {video}},
        {"the sub path's array: input 1, no synchronisation",
         BDAVSelectionState{true, false},
         true,
         0,
         {video, {"AddAudio", {0x1100, 1, 5, 7, 2, 0, 0, 0}}, pg}},
        {"the sub path's array in trick play", BDAVSelectionState{true, true}, true, 0, {video}},
    };
    Program program({{0x1011, kMpeg2}, {0x1100, kAc3}, {0x1101, kAc3}, {0x1200, kPg}});
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.what);
        host_.state = c.state;
        std::unique_ptr<BDAVStreamsArray> a;
        if (c.auxiliaryArray)
            a = std::make_unique<BDAVAuxAudioStreamsArray>(program.get());
        else
            a = std::make_unique<BDAVPrimaryStreamsArray>(program.get());
        ASSERT_EQ(a->LoadStreams(), 0);
        // Drops what the previous round left in the record, such as the removal of video and audio
        // when its array was destroyed.
        bdavcalls::Clear();
        EXPECT_EQ(a->SelectStreams(), c.result);
        EXPECT_EQ(bdavcalls::Calls(), c.calls);
        if (!c.state) {
            EXPECT_TRUE(log_.contains("Failed to get state manager"));
        }
    }
}

TEST_F(BdavStreams, ADualMonoObjectSetsItsModeAfterItsStream) {
    Program program({{0x1100, kAc3, 2}, {0x1101, kAc3}});
    BDAVPrimaryStreamsArray a(program.get());
    ASSERT_EQ(a.LoadStreams(), 0);
    bdavcalls::Clear();
    // The first stream's modes 0, 1 and 3 take indices 0 to 2, so index 2 is mode 3 and 0x1101
    // follows at index 3. The mode is sent twice, with the stream and then on its own.
    EXPECT_EQ(a.GetAudioStream(2)->Select(), 0);
    EXPECT_EQ(bdavcalls::Calls(), (std::vector<Call>{{"AddAudio", {0x1100, 0, 5, 7, 1, 3, 1, 0}}, {"DualMono", {3}}}));
}

TEST_F(BdavStreams, SelectingWithALayoutKeepsTheBdavRules) {
    Program program({{0x1100, kAc3}, {0x1101, kAc3}});
    BDAVPrimaryStreamsArray a(program.get());
    ASSERT_EQ(a.LoadStreams(), 0);
    auto* audio = dynamic_cast<MediaAudioStreamTS*>(a.GetAudioStream(1));
    host_.state = BDAVSelectionState{false, true};
    bdavcalls::Clear();
    // Trick play counts as success: 0 is returned and nothing reaches the engine.
    EXPECT_EQ(audio->Select(PE_ISTREAMCTRL_AUDIO_CHANNELS_6), 0);
    EXPECT_TRUE(bdavcalls::Calls().empty()) << "trick play";
    host_.state = BDAVSelectionState{false, false};
    // The layout given replaces the stream's own: channels is 6 where a plain selection would send
    // 2.
    EXPECT_EQ(audio->Select(PE_ISTREAMCTRL_AUDIO_CHANNELS_6), 0);
    EXPECT_EQ(bdavcalls::Calls(), (std::vector<Call>{{"AddAudio", {0x1101, 0, 5, 7, 6, 0, 1, 0}}}));
    host_.state = std::nullopt;
    EXPECT_EQ(audio->Select(PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO), -6);
    EXPECT_TRUE(log_.contains("Failed to get state manager"));
}

TEST_F(BdavStreams, EngineFailuresFailTheirStreamAndAreLogged) {
    Program program({{0x1100, kAc3}, {0x1101, kAc3}, {0x1200, kPg}});
    BDAVAuxAudioStreamsArray aux(program.get());
    ASSERT_EQ(aux.LoadStreams(), 0);
    bdavcalls::Fail("AddAudio");
    bdavcalls::Fail("AddPG");
    bdavcalls::Fail("RemovePG");
    // A missing state manager gives -6 as well, so the log line is what shows which failure it
    // was.
    EXPECT_EQ(aux.GetAudioStream(0)->Select(), -6);
    EXPECT_TRUE(log_.contains("PEiStreamCtrlDemuxAddAudioTS() failed"));
    EXPECT_EQ(aux.GetSubtitleStream(0)->Select(), -6);
    EXPECT_TRUE(log_.contains("PEiStreamCtrlDemuxAddPGTS() failed"));
    EXPECT_EQ(aux.GetSubtitleStream(0)->Remove(), -6);
    EXPECT_TRUE(log_.contains("PEiStreamCtrlDemuxRemovePG() failed"));
}

// Nothing was selected, yet video and audio are both taken out, video first; for the subtitle
// stream no call is made.
TEST_F(BdavStreams, AnArrayTakesTheEnginesVideoAndAudioOutAsItGoes) {
    Program program({{0x1011, kMpeg2}, {0x1100, kAc3}, {0x1200, kPg}});
    auto a = std::make_unique<BDAVPrimaryStreamsArray>(program.get());
    ASSERT_EQ(a->LoadStreams(), 0);
    bdavcalls::Clear();
    a.reset();
    EXPECT_EQ(bdavcalls::Calls(), (std::vector<Call>{{"RemoveVideo", {}}, {"RemoveAudio", {}}}));
}

}  // namespace
