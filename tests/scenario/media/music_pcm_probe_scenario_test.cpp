// Linear PCM that a media server offers as "audio/L16": with byte ranges the
// navigator reads the item's head, and a "RIFF" head is a WAVE file whose own
// header the reader parses; any other head is raw PCM played with a header
// built from the playback information. Without ranges no head is read.
// PCM numbers that would divide by zero refuse the item with its name.
#include <fstream>
#include <iterator>

#include "http_servers.h"
#include "music_scenario.h"

namespace {

using music_scenario::MusicScenario;
using scenario::Event;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MusicPcmProbe : public MusicScenario {
protected:
    void SetUp() override {
        MusicScenario::SetUp();
        ASSERT_TRUE(server_.up());
        const std::string wav = Slurp(scenario::Fixture("media/music/tone.wav"));
        const size_t data = wav.find("data");
        ASSERT_NE(data, std::string::npos);
        pcm_ = wav.substr(data + 8);  // the samples after the data chunk's id and size
        std::ofstream(server_.root() + "/tone.wav", std::ios::binary) << wav;
        std::ofstream(server_.root() + "/tone.pcm", std::ios::binary) << pcm_;
    }
    cds::PlaybackInfo L16(const std::string& file, bool ranges, i32 channels = 2) {
        cds::PlaybackInfo info;
        info.url = server_.Url(file);
        info.protocol = "http-get:*:audio/L16;rate=44100;channels=2:*";
        info.valid = true;
        info.rangeSupport = ranges;
        info.isPcm = true;
        info.bitsPerSample = 16;
        info.sampleRate = 44100;
        info.channels = channels;
        return info;
    }
    // Plays the one item through to its stop; the log of the play.
    std::string PlayThrough(const cds::PlaybackInfo& info) {
        NetworkItem("50", info);
        LogCapture log;
        size_t from = 0;
        EXPECT_TRUE(PlayFromTheStart(from));
        total_ = Query(NAVGET_PLAY_TIME, 5);
        EXPECT_EQ(Command(ZEBU_COMMAND_FWD_PLAY, 2000), 0u);
        EXPECT_TRUE(WaitForType(USR_EVENT_STOPPED, from, 120000));
        events_ = NavEvents(from);
        return log.text();
    }

    http_test::LighttpdServer server_;
    std::string pcm_;
    u32 total_ = 0;
    std::vector<Event> events_;
};

// PCM plays without trick play: the forward command is refused with 0.
const std::vector<Event> kPlayedWithoutTrickPlay{
    {USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_PROHIBITED, 0, 0}, {USR_EVENT_STOPPED, 0, 0}};

TEST_F(MusicPcmProbe, ARiffHeadIsParsedAsAWaveFile) {
    const std::string log = PlayThrough(L16("tone.wav", true));
    EXPECT_NE(log.find(": >RIFF"), std::string::npos) << log;  // the head cut after its fifth byte
    EXPECT_NE(log.find("startPlayback: Wave File!!!"), std::string::npos);
    EXPECT_EQ(log.find("PCM File no parsing"), std::string::npos);
    EXPECT_EQ(total_, 3u);
    EXPECT_EQ(events_, kPlayedWithoutTrickPlay);
}

TEST_F(MusicPcmProbe, AnyOtherHeadIsRawPcmWithItsSizeMeasured) {
    const std::string log = PlayThrough(L16("tone.pcm", true));
    EXPECT_EQ(log.find("Wave File"), std::string::npos) << log;
    // The library gave no size: the probe measures it.
    EXPECT_NE(log.find("startPlayback: PCM File (size=" + std::to_string(pcm_.size()) + ")!!!"), std::string::npos)
        << log;
    EXPECT_NE(log.find("parseStream:PCM File no parsing!!!"), std::string::npos);
    // Whole seconds of 16-bit stereo at 44.1 kHz.
    EXPECT_EQ(total_, pcm_.size() / 4 / 44100);
    EXPECT_EQ(events_, kPlayedWithoutTrickPlay);
}

TEST_F(MusicPcmProbe, WithoutRangesNoHeadIsRead) {
    const std::string log = PlayThrough(L16("tone.pcm", false));
    EXPECT_EQ(log.find("PCM File (size="), std::string::npos) << log;
    EXPECT_NE(log.find("HttpGetRange NOT Supported"), std::string::npos);
    EXPECT_NE(log.find("PCM File no size - default to 5 minutes"), std::string::npos);
    EXPECT_EQ(total_, 300u);
    EXPECT_EQ(events_, kPlayedWithoutTrickPlay);
}

TEST_F(MusicPcmProbe, NumbersThatWouldDivideByZeroRefuseTheItem) {
    NetworkItem("51", L16("tone.pcm", true, 0));
    ASSERT_TRUE(StartMusic());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_FILE_UNPLAYABLE, from));
    EXPECT_EQ(Names(), (std::vector<Named>{{USR_EVENT_FILE_UNPLAYABLE, "tone.pcm", 256}}));
    EXPECT_EQ(Query(NAVGET_NAV_STATE), u32{USR_EVENT_STOPPED});
}

}  // namespace
