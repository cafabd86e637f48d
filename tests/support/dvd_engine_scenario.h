// A DVD-Video disc played by the whole engine as the host plays it: the
// engine up at full power, a fixture disc inserted and detected, navigation
// started with auto-play, host commands, the host's getters, the status
// events in order, the sub-picture plane read back from its PNG, and (through
// nav_engine_calls.h, watching) what the navigator asked of the reader.
//
//   class MyScenario : public dvdscen::DvdEngineScenario {};
//   TEST_F(MyScenario, X) {
//       ASSERT_TRUE(InsertAndStart("dvd.iso"));
//       ASSERT_TRUE(WaitFor([&] { return HighlightedButton() == 1; }));
//       Command(21);  // right
//   }
//
// A binary that uses it includes nav_engine_calls_impl.h in exactly one of
// its sources.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/dvd/dvd_regs.h"
#include "core/dvd/nav_task.h"
#include "core/metanav/metanav.h"
#include "core/metanav/timing_profiling.h"
#include "decoder/standin_graphics.h"
#include "drive/drive_control.h"
#include "dvd_ifo.h"
#include "metanav_env.h"
#include "nav_engine_calls.h"
#include "outside_programs.h"
#include "png_file.h"
#include "wait_until.h"

namespace dvdscen {

inline std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

// The title set and number of the program chain that a title starts with
// (its first chapter's), as libdvdread reads the fixture's tables.
struct TitleStart {
    u32 titleSet = 0;
    u16 pgcn = 0;
};
inline TitleStart FirstPgcOf(const std::string& fixture, u32 title) {
    const dvdifo::Title t = dvdifo::ReadVmg(Fixture(fixture)).titles.at(title - 1);
    const dvdifo::TitleSet set = dvdifo::ReadTitleSets(Fixture(fixture)).at(t.titleSet - 1);
    return {t.titleSet, set.chapters.at(t.vtsTitle - 1).at(0).pgcn};
}
// Its cells, with their sectors as the reader is asked for them.
inline std::vector<dvdifo::Cell> TitleCells(const std::string& fixture, u32 title) {
    const TitleStart start = FirstPgcOf(fixture, title);
    return dvdifo::ReadTitleSets(Fixture(fixture)).at(start.titleSet - 1).titlePgcs.at(start.pgcn - 1).cells;
}
// The whole program chain (stills, commands).
inline dvdifo::ProgramChain TitleChain(const std::string& fixture, u32 title) {
    const TitleStart start = FirstPgcOf(fixture, title);
    for (const dvdifo::ProgramChain& c : dvdifo::ReadProgramChains(Fixture(fixture)))
        if (c.domain == 3 && c.titleSet == start.titleSet && c.pgcn == start.pgcn) return c;
    ADD_FAILURE() << "no program chain of title " << title << " in " << fixture;
    return {};
}

// lsdvd -x's start cell of each chapter of a fixture's title, in chapter
// order (a failure when lsdvd is missing).
inline std::vector<u32> LsdvdChapterCells(const std::string& fixture, u32 title) {
    const std::string missing = outside::Missing("lsdvd");
    if (!missing.empty()) {
        ADD_FAILURE() << missing;
        return {};
    }
    std::vector<u32> cells;
    bool inTitle = false;
    for (const std::string& line :
         outside::Lines(outside::Run("lsdvd -x '" + Fixture(fixture) + "' 2>/dev/null"))) {
        if (line.rfind("Title: ", 0) == 0) inTitle = std::atoi(line.c_str() + 7) == static_cast<int>(title);
        const size_t at = line.find("Start Cell: ");
        if (inTitle && line.find("Chapter: ") != std::string::npos && at != std::string::npos)
            cells.push_back(static_cast<u32>(std::atoi(line.c_str() + at + 12)));
    }
    return cells;
}

// A status event as the host receives it.
struct Event {
    uintptr_t type = 0;
    uintptr_t p1 = 0;
    uintptr_t p2 = 0;
    bool operator==(const Event&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.type << ", " << e.p1 << ", " << e.p2 << "}";
}

// An inclusive pixel rectangle; empty when nothing was found.
struct Box {
    u32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool empty = true;
    bool operator==(const Box&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
    if (b.empty) return os << "(nothing)";
    return os << "x " << b.x0 << ".." << b.x1 << ", y " << b.y0 << ".." << b.y1;
}

// The host's commands the scenarios give.
enum HostCommand : u32 {
    kPlay = ZEBU_COMMAND_PLAY,
    kStop = ZEBU_COMMAND_STOP,
    kNextChapter = ZEBU_COMMAND_NEXT_CHAPTER,
    kPrevChapter = ZEBU_COMMAND_PREV_CHAPTER,
    kSelect = 17,
    kUp = 18,
    kDown = 19,
    kLeft = 20,
    kRight = 21,
    kAudioStream = 23,
    kMenu = 24,
    kTitleMenu = 25,
    kGotoChapter = ZEBU_COMMAND_GOTO_CHAPTER,
    kGotoTime = ZEBU_COMMAND_GOTO_TIME,
    kSubtitleDisplay = 40,
    kSubtitleStream = 41,
};

class DvdEngineScenario : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(env_.Up(), 0u);
        navcalls::Watch();
    }
    void TearDown() override {
        if (env_.engine() && env_.engine()->m_ActiveFormat.load() != 0) (void)env_.engine()->StopNav();
        navcalls::PassThrough();
        env_.Down();
        env_.ExpectNothingLeft();
    }

    cMetaNav& engine() const { return *env_.engine(); }

    // The disc goes into the drive, the engine comes up to full power and
    // the detection reports DVD-Video on the disc.
    ::testing::AssertionResult Insert(const std::string& fixture) {
        if (DriveInsertDisc(Fixture(fixture).c_str()) != DRIVE_OK)
            return ::testing::AssertionFailure() << "the drive refused " << fixture;
        if (!env_.PowerUp()) return ::testing::AssertionFailure() << "no full power";
        if (!WaitUntil([&] { return engine().GetAvailableMediumInfo(MEDIUM_DISC).format != 0; }, 60000))
            return ::testing::AssertionFailure() << "no detection of " << fixture;
        const u32 format = engine().GetAvailableMediumInfo(MEDIUM_DISC).format;
        if (format != MEDIA_FORMAT_DVD_V)
            return ::testing::AssertionFailure()
                   << "detection reported format " << format << " for " << fixture;
        return ::testing::AssertionSuccess();
    }
    // Navigation starts the way the host starts it, with auto-play on.
    ::testing::AssertionResult Start() {
        (void)env_.engine()->SetOptiAutoPlay(1);
        if (env_.engine()->StartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_DISC, 1, 0) != 0)
            return ::testing::AssertionFailure() << "StartNav refused";
        if (env_.engine()->m_ActiveFormat.load() != MEDIA_FORMAT_DVD_V)
            return ::testing::AssertionFailure() << "navigation is not running";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult InsertAndStart(const std::string& fixture) {
        auto inserted = Insert(fixture);
        if (!inserted) return inserted;
        env_.ClearEvents();
        return Start();
    }

    // The engine's command queue holds one command, so a command given right
    // after another may find it full: as the host does, it is given again for
    // up to a second. The last answer (0 taken).
    u32 Command(u32 command, u32 parameter = 0) {
        u32 result = 1;
        WaitUntil(
            [&] {
                return (result = env_.engine()->CommandHandler(static_cast<ZEBU_COMMAND>(command),
                                                               parameter)) == 0;
            },
            1000);
        return result;
    }
    static bool WaitFor(const std::function<bool()>& condition, u32 msec = 20000) {
        return WaitUntil(condition, msec);
    }
    // Lets the engine run for this long on the clock.
    static void Run(u32 msec) { (void)OS_TaskDelayMsec(msec); }
    // The OS clock, in its microsecond ticks.
    static u64 Now() { return OS_GetTicks64(); }
    // Waits as WaitFor does, looking every millisecond, and gives the clock's
    // time at which the condition was first seen to hold (0: it never held).
    static u64 TimeWhen(const std::function<bool()>& condition, u32 msec = 20000) {
        for (u32 waited = 0; waited <= msec; ++waited) {
            if (condition()) return Now();
            Run(1);
        }
        return 0;
    }

    std::vector<Event> Events(size_t from = 0) const {
        std::vector<Event> out;
        const auto events = env_.Events();
        for (size_t i = from; i < events.size(); ++i)
            out.push_back({events[i].type, events[i].p1, events[i].p2});
        return out;
    }
    size_t EventCount() const { return env_.Events().size(); }
    // The events of these types only, from `from` on, in order.
    std::vector<Event> EventsOf(const std::vector<uintptr_t>& types, size_t from = 0) const {
        std::vector<Event> out;
        for (const Event& e : Events(from))
            for (uintptr_t t : types)
                if (e.type == t) out.push_back(e);
        return out;
    }
    bool WaitForEvent(const Event& wanted, size_t from = 0, u32 msec = 20000) const {
        return WaitUntil(
            [&] {
                for (const Event& e : Events(from))
                    if (e == wanted) return true;
                return false;
            },
            msec);
    }
    bool WaitForEventType(uintptr_t type, size_t from = 0, u32 msec = 20000) const {
        return WaitUntil([&] { return !EventsOf({type}, from).empty(); }, msec);
    }
    // The index of the first event at or after `from` of this type (and p1 when given).
    std::optional<size_t> Find(uintptr_t type, std::optional<uintptr_t> p1 = std::nullopt,
                               size_t from = 0) const {
        const std::vector<Event> all = Events();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].type == type && (!p1 || all[i].p1 == *p1)) return i;
        return std::nullopt;
    }
    bool AwaitEvent(uintptr_t type, std::optional<uintptr_t> p1 = std::nullopt, size_t from = 0,
                    u32 msec = 20000) const {
        return WaitUntil([&] { return Find(type, p1, from).has_value(); }, msec);
    }
    // True when events of each wanted type and p1 arrive from `from` on in this order.
    bool InOrder(const std::vector<Event>& wanted, size_t from = 0) const {
        size_t at = from;
        for (const Event& w : wanted) {
            const auto found = Find(w.type, w.p1, at);
            if (!found) return false;
            at = *found + 1;
        }
        return true;
    }

    // The highlighted button (SPRM 8 holds it times 1024).
    static u32 HighlightedButton() { return get_sprm(8) / 1024u; }

    // The menu is up with this button highlighted on the plane (the plane is
    // read every 100 ms of the clock: each reading writes a PNG).
    ::testing::AssertionResult ShowsButton(u32 button, const Box& where) {
        Box shown;
        for (u32 waited = 0; waited <= 20000; waited += 100) {
            if (pgc_domain.load() == 1 && HighlightedButton() == button &&
                (shown = SubpicturePlaneBox("menu")) == where)
                return ::testing::AssertionSuccess();
            Run(100);
        }
        return ::testing::AssertionFailure()
               << "button " << HighlightedButton() << " in domain " << pgc_domain.load()
               << ", the plane shows " << shown << ", wanted button " << button << " at " << where;
    }

    // The reader's play requests since `from` as {first, last, position} sectors.
    struct Request {
        u64 first = 0, last = 0, position = 0;
        bool operator==(const Request&) const = default;
    };
    static std::vector<Request> PlayRequests(size_t from = 0) {
        std::vector<Request> out;
        const auto calls = navcalls::Named("DRPlay");
        for (size_t i = from; i < calls.size(); ++i)
            out.push_back({calls[i].args[2], calls[i].args[3], calls[i].args[4]});
        return out;
    }

    // What the drive read, oldest first (its log keeps the last entries).
    static std::vector<DRIVE_READ> Reads() {
        std::vector<DRIVE_READ> log(DRIVE_READ_LOG_ENTRIES);
        const u32 n = DriveGetReadLog(log.data(), static_cast<u32>(log.size()));
        log.resize(std::min<size_t>(n, log.size()));
        return log;
    }

    // The bounding box of the pixels of the sub-picture plane (view 1) that
    // are not transparent, read back from the PNG the host's "png" writes.
    Box SubpicturePlaneBox(const std::string& name) const {
        const std::string path = env_.root() + "/" + name + ".png";
        Box box;
        if (!standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_subpicture, 1, path)) {
            ADD_FAILURE() << "no PNG of the sub-picture plane";
            return box;
        }
        const pngfile::Rgba png = pngfile::Read(path);
        for (u32 y = 0; y < png.height; ++y)
            for (u32 x = 0; x < png.width; ++x) {
                if ((png.pixels[static_cast<size_t>(y) * png.width + x] & 0xFFu) == 0) continue;
                if (box.empty) box = {x, x, y, y, false};
                box.x0 = std::min(box.x0, x);
                box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y);
                box.y1 = std::max(box.y1, y);
            }
        return box;
    }

    // The host makes the profiler at start-up; the first presentation would
    // otherwise make it inside the scenario, to outlive it.
    cTimingProfiling* profiler_ = cTimingProfiling::Instance();
    MetaNavEnv env_;
};

}  // namespace dvdscen
