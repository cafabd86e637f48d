// dvd.iso's title 1 as the host plays it from the menu: chapters against
// lsdvd's chapter table and libdvdread's cells, and the audio stream change
// reaching the stand-in decoder and the host's getters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "decoder/standin_decode.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"

namespace {

using dvdscen::Event;
using namespace dvdscen;

// Holds title 1's cells, which the menu start returns, so that a test can turn a chapter into the
// sector its play request must begin at. Each test starts the title first, then sends a command
// and waits for its effect.
class TitleScenario : public dvdscen::DvdEngineScenario {
protected:
    void PlayTitle1() {
        cells_ = PlayTitle1FromMenu();
        // A fatal assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well. Three cells must exist before the tests index them.
        ASSERT_EQ(cells_.size(), 3u);
    }
    std::vector<dvdifo::Cell> cells_;
};

TEST_F(TitleScenario, ChapterSkipsLandOnLsdvdsChapterCells) {
    const std::vector<u32> chapterCells = dvdscen::LsdvdChapterCells("dvd.iso", 1);
    ASSERT_EQ(chapterCells, (std::vector<u32>{1, 2, 3}));
    ASSERT_NO_FATAL_FAILURE(PlayTitle1());
    // next to 2, next to 3, previous to 2, previous to 1: {10, 0 next / 1 previous, chapter}.
    const struct {
        u32 command;
        u32 direction;
        u32 chapter;
    } skips[] = {{ZEBU_COMMAND_NEXT_CHAPTER, 0, 2},
                 {ZEBU_COMMAND_NEXT_CHAPTER, 0, 3},
                 {ZEBU_COMMAND_PREV_CHAPTER, 1, 2},
                 {ZEBU_COMMAND_PREV_CHAPTER, 1, 1}};
    for (const auto& s : skips) {
        ASSERT_TRUE(WaitFor(TakesSkips)) << "chapter " << s.chapter;
        // Both marks are taken before the command, so events and requests of an earlier skip
        // cannot satisfy the waits below.
        const size_t from = EventCount();
        const size_t requests = PlayRequests().size();
        ASSERT_EQ(Command(s.command, 0), 0u);
        ASSERT_TRUE(WaitForEvent({USR_EVENT_CHAPTER_CHANGE, s.direction, s.chapter}, from))
            << "chapter " << s.chapter << ": " << ::testing::PrintToString(Events(from));
        ASSERT_TRUE(WaitFor([&] { return PlayRequests().size() > requests; })) << "chapter " << s.chapter;
        // Chapters and cell numbers count from 1, the vectors from 0: chapter 3 gives
        // chapterCells[2] = 3, hence cells_[2].first. The wait above ensures that front() has a
        // request.
        EXPECT_EQ(PlayRequests(requests).front().first, cells_[chapterCells[s.chapter - 1] - 1].first)
            << "chapter " << s.chapter;
        EXPECT_EQ(engine().GetCurrentChapter(), s.chapter);
        // The chapter's first NAV pack ends the search.
        ASSERT_TRUE(WaitForEventType(USR_EVENT_SEARCH_DONE, from)) << "chapter " << s.chapter;
        // The whole list is compared, so a repeated event or a search that ends before the chapter
        // change fails too.
        EXPECT_EQ(EventsOf({USR_EVENT_CHAPTER_CHANGE, USR_EVENT_SEARCH_DONE}, from),
                  (std::vector<Event>{{USR_EVENT_CHAPTER_CHANGE, s.direction, s.chapter},
                                      {USR_EVENT_SEARCH_DONE, 0, 0}}));
    }
}

TEST_F(TitleScenario, AudioStreamCommandMovesTheDecoderToTheSecondSubStream) {
    ASSERT_NO_FATAL_FAILURE(PlayTitle1());
    // Seeing the first sub-stream before the command proves that 0x81 later comes from a change.
    ASSERT_TRUE(WaitFor([] { return standin::decode::Decoder(1).audio.sub_stream_id == 0x80; }));
    EXPECT_EQ(engine().GetSelectedAudioStream(), 1u);
    ASSERT_EQ(Command(ZEBU_COMMAND_AUDIO_STREAM, 2), 0u);
    EXPECT_TRUE(WaitFor([] { return standin::decode::Decoder(1).audio.sub_stream_id == 0x81; }))
        << "the decoder plays sub-stream " << std::hex << +standin::decode::Decoder(1).audio.sub_stream_id;
    EXPECT_TRUE(WaitFor([&] { return engine().GetSelectedAudioStream() == 2; }));
    // The title set's languages: en, fr.
    EXPECT_EQ(engine().GetAudioLangCode(0), 0x656E67u);
    EXPECT_EQ(engine().GetAudioLangCode(1), 0x667261u);
}

}  // namespace
