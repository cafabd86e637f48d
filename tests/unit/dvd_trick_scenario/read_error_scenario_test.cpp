// A read error inside a cell of dvd.iso's title 1, on a whole engine: each
// failed read is reported ({54, 19}), reading resumes at the address a NAV
// pack's forward search pointers give (2, 6, 10, 20 and 60 VOBUs ahead, as
// libdvdread reads them; the pack itself where a pointer names none), and
// when the addresses run out the next program plays. Nothing hangs and no
// failed sector is ever taken as read.
#include <set>
#include <string>
#include <vector>

#include "dvd_engine_scenario.h"
#include "dvd_ifo.h"

namespace {

using dvdscen::Event;

constexpr u32 kTitlePlay = 30;
constexpr u32 kNoSearch = 0x3FFFFFFF;
constexpr u32 kReadErrorWord = 19;
constexpr u32 kResumeMode = 2;
// The forward search entries of 2, 6, 10, 20 and 60 VOBUs ahead.
constexpr u32 kAheadEntries[] = {18, 14, 10, 4, 3};

class ReadErrorScenario : public dvdscen::DvdEngineScenario {};

TEST_F(ReadErrorScenario, ResumesAheadOfTheErrorThenPlaysTheNextProgram) {
    const std::string image = dvdscen::Fixture("dvd.iso");
    const dvdifo::TitleSet set = dvdifo::ReadTitleSets(image).at(0);
    const std::vector<dvdifo::Cell> cells = set.titlePgcs.at(0).cells;
    ASSERT_EQ(cells.size(), 3u);
    // The error lies in cell 2's second VOBU, past its NAV pack.
    std::vector<u32> navs;  // absolute
    std::set<u32> resumes;  // where a pack's search pointers send the reader
    for (const dvdifo::NavPack& p : dvdifo::ReadNavPacks(image, 1, 1000)) {
        const u32 at = set.vobSector + p.fields.dsiLbn;
        navs.push_back(at);
        for (u32 entry : kAheadEntries) {
            const u32 ahead = p.fields.vobuSearch[entry] & kNoSearch;
            resumes.insert(at + (ahead == kNoSearch ? 0 : ahead));
        }
    }
    u32 secondVobu = 0;
    for (u32 nav : navs)
        if (nav > cells[1].first && nav <= cells[1].last) {
            secondVobu = nav;
            break;
        }
    ASSERT_NE(secondVobu, 0u);
    const u32 failFirst = secondVobu + 8, failCount = 10;

    ASSERT_TRUE(InsertAndStart("dvd.iso"));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_PLAYING)) << "first play shows the menu";
    ASSERT_EQ(DriveFailSectors(failFirst, failCount), 0);
    DriveClearReadLog();
    const size_t at = EventCount();
    const size_t requests = PlayRequests().size();
    ASSERT_EQ(Command(kTitlePlay, 1), 0u);

    // The next program, cell 3, is asked for and read.
    ASSERT_TRUE(WaitFor([&] {
        for (const Request& r : PlayRequests(requests))
            if (r.first == cells[2].first) return true;
        return false;
    })) << ::testing::PrintToString(Events(at));
    ASSERT_TRUE(WaitFor([&] {
        for (const DRIVE_READ& r : Reads())
            if (r.first >= cells[2].first && r.first <= cells[2].last && !r.failed) return true;
        return false;
    }));

    const std::vector<Event> errors = EventsOf({USR_EVENT_READ_ERROR}, at);
    ASSERT_FALSE(errors.empty());
    for (const Event& e : errors) EXPECT_EQ(e, (Event{USR_EVENT_READ_ERROR, kReadErrorWord, 0}));
    size_t failedReads = 0;
    for (const DRIVE_READ& r : Reads()) {
        const bool touches = r.first < failFirst + failCount && r.first + r.count > failFirst;
        if (touches) {
            EXPECT_TRUE(r.failed) << "sector " << r.first << " read across the error";
            ++failedReads;
        }
    }
    EXPECT_EQ(failedReads, errors.size()) << "one report a failed read";
    // Each resume starts at a search pointer's address, inside the title.
    bool resumed = false;
    for (const navcalls::Call& c : navcalls::Named("DRPlay")) {
        if (c.args[1] != kResumeMode || c.args[2] < cells[0].first) continue;
        resumed = true;
        EXPECT_TRUE(resumes.contains(static_cast<u32>(c.args[4]))) << "resume at " << c.args[4];
    }
    EXPECT_TRUE(resumed) << "no resume request";
    EXPECT_TRUE(
        WaitFor([&] { return engine().GetCurrentTitle() == 1 && engine().GetCurrentChapter() == 3; }));
}

}  // namespace
