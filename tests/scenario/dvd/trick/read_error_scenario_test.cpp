// A read error inside a cell, on a whole engine: each failed read is
// reported ({54, 19}), reading resumes at the address a NAV pack's forward
// search pointers give (2, 6, 10, 20 and 60 VOBUs ahead, as libdvdread reads
// them; the pack itself where a pointer names none), and when the addresses
// run out the next program plays. Nothing hangs and no failed sector is ever
// taken as read. dvd.iso's short cells show the first step and the end of
// the addresses; dvd_longcell.iso's 90-VOBU cell the whole walk.
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"

namespace {

using dvdscen::Event;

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
    ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_TITLE, 1), 0u);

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

// A NAV pack of the title VOBs and the five addresses its forward search
// pointers give, in the order of the walk (absolute sectors).
struct Pack {
    u32 at = 0;
    std::array<u32, 5> ahead{};
};
std::vector<Pack> TitlePacks(const std::string& image, const dvdifo::TitleSet& set) {
    std::vector<Pack> packs;
    for (const dvdifo::NavPack& p : dvdifo::ReadNavPacks(image, set.number, 1000)) {
        Pack pack{set.vobSector + p.fields.dsiLbn, {}};
        for (size_t i = 0; i < pack.ahead.size(); ++i) {
            const u32 ahead = p.fields.vobuSearch[kAheadEntries[i]] & kNoSearch;
            pack.ahead[i] = pack.at + (ahead == kNoSearch ? 0 : ahead);
        }
        packs.push_back(pack);
    }
    return packs;
}

struct WalkCase {
    const char* name;
    bool sixtyAheadFails;  // the failed range reaches to the cell's end
};

class ReadErrorWalk : public dvdscen::DvdEngineScenario, public ::testing::WithParamInterface<WalkCase> {};

// The drive reads slower than the title plays (25 sectors a second against
// about 35), so when a read fails the engine has parsed every NAV pack the
// drive gave it: the walk goes from the last pack before the failed read.
constexpr u32 kUsecPerSector = 40000;
// The error begins at this VOBU of the title (the long cell's fifth); the
// shorter range ends this many VOBUs further on, past the 20-ahead address
// and short of the 60-ahead one.
constexpr size_t kFailingVobu = 4;
constexpr size_t kShortRangeVobus = 30;
constexpr u32 kWalkMsec = 180000;

TEST_P(ReadErrorWalk, ResumesAtEachForwardPointerOfTheLastPack) {
    const WalkCase c = GetParam();
    const std::string image = dvdscen::Fixture("dvd_longcell.iso");
    const dvdifo::TitleSet set = dvdifo::ReadTitleSets(image).at(0);
    const std::vector<dvdifo::Cell> cells = set.titlePgcs.at(0).cells;
    ASSERT_EQ(cells.size(), 2u);
    const std::vector<Pack> packs = TitlePacks(image, set);
    ASSERT_GT(packs.size(), kFailingVobu + kShortRangeVobus);
    const u32 failFirst = packs[kFailingVobu].at;
    const u32 failEnd = c.sixtyAheadFails ? cells[0].last + 1 : packs[kFailingVobu + kShortRangeVobus].at;
    const auto failed = [&](u32 sector) { return sector >= failFirst && sector < failEnd; };
    const auto readFrom = [](u32 first, u32 last) {
        for (const DRIVE_READ& r : Reads())
            if (r.first >= first && r.first <= last && !r.failed) return true;
        return false;
    };

    ASSERT_TRUE(Insert("dvd_longcell.iso"));
    DriveSetReadDelay(0, kUsecPerSector);
    ASSERT_EQ(DriveFailSectors(failFirst, failEnd - failFirst), 0);
    env_.ClearEvents();
    ASSERT_TRUE(Start()) << "first play jumps to title 1";

    // Playback goes on past the error: in the cell when its 60-ahead address
    // was read, else in the next program. The walk is over once a NAV pack
    // past the error was parsed, so that a later error starts it again.
    ASSERT_TRUE(WaitFor(
        [&] {
            const bool past = c.sixtyAheadFails ? readFrom(cells[1].first, cells[1].last)
                                                : readFrom(failEnd, cells[0].last);
            return past && disc_error_count.load() == 0;
        },
        kWalkMsec))
        << ::testing::PrintToString(Events());

    // The last NAV pack the drive gave before the first failed read.
    const std::vector<DRIVE_READ> reads = Reads();
    const auto firstFailed =
        std::find_if(reads.begin(), reads.end(), [](const DRIVE_READ& r) { return r.failed != 0; });
    ASSERT_NE(firstFailed, reads.end()) << "no read failed";
    const Pack* last = nullptr;
    for (const Pack& p : packs)
        if (p.at >= cells[0].first && p.at < firstFailed->first) last = &p;
    ASSERT_NE(last, nullptr);
    for (size_t i = 0; i + 1 < last->ahead.size(); ++i)
        ASSERT_TRUE(failed(last->ahead[i])) << "address " << i << " of the pack at " << last->at;
    ASSERT_EQ(failed(last->ahead[4]), c.sixtyAheadFails) << "the 60-ahead address " << last->ahead[4];

    // Each error resumes at that pack's next address, in order, and at no other.
    std::vector<u32> resumes;
    for (const navcalls::Call& call : navcalls::Named("DRPlay"))
        if (call.args[1] == kResumeMode) resumes.push_back(static_cast<u32>(call.args[4]));
    EXPECT_EQ(resumes, std::vector<u32>(last->ahead.begin(), last->ahead.end()));

    // A report for each failed read, and every read of the range failed.
    const size_t expectedErrors = c.sixtyAheadFails ? 6 : 5;
    const std::vector<Event> errors = EventsOf({USR_EVENT_READ_ERROR});
    EXPECT_EQ(errors, std::vector<Event>(expectedErrors, Event{USR_EVENT_READ_ERROR, kReadErrorWord, 0}));
    size_t failedReads = 0;
    for (const DRIVE_READ& r : reads) {
        const bool touches = r.first < failEnd && r.first + r.count > failFirst;
        EXPECT_EQ(r.failed != 0, touches) << "sectors " << r.first << "+" << r.count;
        if (r.failed) ++failedReads;
    }
    EXPECT_EQ(failedReads, expectedErrors);

    // Where the walk ended: the event after the last read error.
    const std::vector<Event> events = Events();
    size_t walked = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].type == USR_EVENT_READ_ERROR) walked = i + 1;
    if (c.sixtyAheadFails) {
        // The addresses ran out: a program search to the next program.
        EXPECT_TRUE(RequestedFrom(cells[1].first));
        EXPECT_TRUE(Find(USR_EVENT_SEARCH_DONE, std::nullopt, walked)) << ::testing::PrintToString(events);
        EXPECT_TRUE(WaitFor([&] { return engine().GetCurrentChapter() == 2; }));
    } else {
        // The cell plays on from its 60-ahead address, with no search.
        EXPECT_TRUE(readFrom(last->ahead[4], last->ahead[4]));
        EXPECT_FALSE(Find(USR_EVENT_SEARCH_DONE, std::nullopt, walked)) << ::testing::PrintToString(events);
        EXPECT_EQ(engine().GetCurrentChapter(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(LongCell, ReadErrorWalk,
                         ::testing::Values(WalkCase{"SixtyAheadPlays", false},
                                           WalkCase{"AllFiveFailThenTheNextProgramPlays", true}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

}  // namespace
