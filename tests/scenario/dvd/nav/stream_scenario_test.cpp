// dvd.iso's title 1 with the host's stream choices: the audio-language
// preference given before the start chooses the audio sub-stream the title
// starts with, and the sub-picture commands show and remove title1_spu.xml's
// subtitle bars on the sub-picture plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dvd/streams/dvd_stream.h"
#include "decoder/standin_decode.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/png_file.h"

namespace {

using dvdscen::Box;
using dvdscen::Event;
using namespace dvdscen;

u16 TwoLetters(const char* code) { return static_cast<u16>(code[0] << 8 | code[1]); }

struct AudioPreference {
    const char* language;
    u8 subStream;  // of the stand-in decoder
    u32 stream;    // the host's number, from 1
};
class AudioPreferenceScenario : public dvdscen::DvdEngineScenario,
                                public ::testing::WithParamInterface<AudioPreference> {};

TEST_P(AudioPreferenceScenario, TitleStartsWithThePreferredLanguage) {
    // The host's setting, before navigation starts.
    ASSERT_EQ(engine().SetAudioLanguage(get_language_code(TwoLetters(GetParam().language))), 0u);
    ASSERT_EQ(PlayTitle1FromMenu().size(), 3u);
    EXPECT_TRUE(WaitFor([] {
        return standin::decode::Decoder(1).audio.sub_stream_id == GetParam().subStream;
    })) << "the decoder plays sub-stream "
        << std::hex << +standin::decode::Decoder(1).audio.sub_stream_id;
    EXPECT_EQ(engine().GetSelectedAudioStream(), GetParam().stream);
}

// Title set 1's audio: English (sub-stream 0x80), French (0x81).
INSTANTIATE_TEST_SUITE_P(Languages, AudioPreferenceScenario,
                         ::testing::Values(AudioPreference{"en", 0x80, 1}, AudioPreference{"fr", 0x81, 2}),
                         [](const auto& info) { return std::string(info.param.language); });

class SubpictureScenario : public dvdscen::DvdEngineScenario {
protected:
    // The bars of a subtitle image of title1_spu.xml.
    static Box Subtitle(const char* image) {
        return OpaqueBox(pngfile::Read(Fixture(std::string("dvd_sources/") + image)));
    }
    // The plane shows this box within `msec` (it is read every 100 ms of the
    // clock); else the boxes it showed meanwhile.
    ::testing::AssertionResult Shows(const Box& wanted, u32 msec) {
        std::vector<Box> seen;
        for (u32 waited = 0; waited <= msec; waited += 100) {
            const Box now = SubpicturePlaneBox("title");
            if (now == wanted) return ::testing::AssertionSuccess();
            if (seen.empty() || !(seen.back() == now)) seen.push_back(now);
            Run(100);
        }
        return ::testing::AssertionFailure()
               << "wanted " << wanted << ", the plane showed " << ::testing::PrintToString(seen);
    }
    ::testing::AssertionResult StaysEmpty(u32 msec) {
        for (u32 waited = 0; waited <= msec; waited += 100) {
            const Box now = SubpicturePlaneBox("title");
            if (!now.empty)
                return ::testing::AssertionFailure() << "the plane shows " << now << " after " << waited;
            Run(100);
        }
        return ::testing::AssertionSuccess();
    }
    // Title 1 from its first chapter: a new VOB start.
    void Replay() {
        ASSERT_TRUE(WaitFor(TakesSkips));
        const size_t requests = PlayRequests().size();
        ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_CHAPTER, 1), 0u);
        ASSERT_TRUE(WaitFor([&] { return RequestedFrom(cells_[0].first, requests); }));
    }
    ::testing::AssertionResult Reports(u32 command, u32 parameter, uintptr_t event) {
        const size_t from = EventCount();
        if (Command(command, parameter) != 0)
            return ::testing::AssertionFailure() << "the command was refused";
        if (!WaitForEvent({event, 0, 0}, from, 1000))
            return ::testing::AssertionFailure()
                   << "no {" << event << ", 0}: " << ::testing::PrintToString(Events(from));
        return ::testing::AssertionSuccess();
    }
    std::vector<dvdifo::Cell> cells_;
};

// title1_spu.xml: sub1 from 0.5 to 1.5 s in chapter 1, sub2 from 2.0 to 3.5 s
// in chapters 2 and 3. The user's display switch and stream choice hold
// across the VOB starts of the chapters played after them.
TEST_F(SubpictureScenario, OnOffAndStreamChangeShowAndRemoveTheSubtitles) {
    const Box first = Subtitle("sub1.png");
    const Box second = Subtitle("sub2.png");
    ASSERT_FALSE(first.empty);
    ASSERT_FALSE(second.empty);
    cells_ = PlayTitle1FromMenu();
    ASSERT_EQ(cells_.size(), 3u);

    // On at the title's start: both subtitles show in turn, and again
    // when chapter 1 plays once more.
    ASSERT_TRUE(Reports(ZEBU_COMMAND_SUBTITLE_DISPLAY, 1, USR_EVENT_SUBPICTURE_ON));
    EXPECT_TRUE(Shows(first, 1500));
    EXPECT_TRUE(Shows(second, 2000));
    ASSERT_NO_FATAL_FAILURE(Replay());
    EXPECT_TRUE(Shows(first, 1500));
    // Off while the first shows: it goes, and chapter 1 again shows nothing.
    ASSERT_TRUE(Reports(ZEBU_COMMAND_SUBTITLE_DISPLAY, 0, USR_EVENT_SUBPICTURE_OFF));
    EXPECT_TRUE(StaysEmpty(500));
    ASSERT_NO_FATAL_FAILURE(Replay());
    EXPECT_TRUE(StaysEmpty(1500));
    // Choosing the title's (only) stream switches the subtitles on again.
    ASSERT_TRUE(Reports(ZEBU_COMMAND_SUBTITLE_STREAM, 1, USR_EVENT_SUBPICTURE_ON));
    ASSERT_NO_FATAL_FAILURE(Replay());
    EXPECT_TRUE(Shows(first, 1500));
    EXPECT_EQ(pgc_domain.load(), 3u) << "all of it within title 1";
}

// Cell 2 ends in a cell command, so the engine stops between it and cell 3:
// only once its last picture has been shown, with the second subtitle
// (2.0 to 3.5 s) on screen until then, a second of it.
TEST_F(SubpictureScenario, TheSecondSubtitleStaysUntilTheLastPictureOfItsCell) {
    const Box second = Subtitle("sub2.png");
    u32 cell2End = 0;  // 90 kHz
    for (const dvdifo::NavPack& p : dvdifo::ReadNavPacks(Fixture("dvd.iso"), 1, 1000))
        if (p.fields.cellId == 2) cell2End = std::max(cell2End, p.fields.vobuEndPtm);
    ASSERT_NE(cell2End, 0u);
    cells_ = PlayTitle1FromMenu();
    ASSERT_EQ(cells_.size(), 3u);
    ASSERT_TRUE(Reports(ZEBU_COMMAND_SUBTITLE_DISPLAY, 1, USR_EVENT_SUBPICTURE_ON));
    ASSERT_TRUE(Shows(second, 3500));
    u32 shown = 0;
    while (SubpicturePlaneBox("title") == second && shown < 3000) {
        Run(100);
        shown += 100;
    }
    EXPECT_GE(shown, 900u) << "the subtitle went before its cell's end";
    constexpr u32 kFrame = 3003;  // NTSC, 90 kHz
    const std::vector<u32> presented = standin::decode::Decoder(1).video_feed.presented;
    EXPECT_TRUE(std::any_of(presented.begin(), presented.end(), [&](u32 pts45) {
        return pts45 >= (cell2End - kFrame) / 2 - 1 && pts45 < cell2End / 2;
    })) << "cell 2's last picture was not shown";
}

}  // namespace
