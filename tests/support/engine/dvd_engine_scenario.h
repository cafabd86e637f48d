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
//       Command(ZEBU_COMMAND_RIGHT);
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

#include "core/dvd/navpack/parstask.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/vm/dvd_regs.h"
#include "decoder/standin_graphics.h"
#include "doubles/nav_engine_calls.h"
#include "drive/drive_control.h"
#include "engine/engine_scenario.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/png_file.h"
#include "oracles/outside_programs.h"
#include "runtime/wait_until.h"
#include "util/timing_profiling.h"

namespace dvdscen {

using scenario::Event;
using scenario::Fixture;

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

class DvdEngineScenario : public scenario::EngineScenario {
protected:
    void AfterUp() override { navcalls::Watch(); }
    void BeforeDown() override { navcalls::PassThrough(); }

    // The disc goes into the drive, the engine comes up to full power and
    // the detection reports DVD-Video on the disc.
    ::testing::AssertionResult Insert(const std::string& fixture) {
        return EngineScenario::Insert(fixture, MEDIA_FORMAT_DVD_V);
    }
    // Navigation starts the way the host starts it, with auto-play on.
    ::testing::AssertionResult Start() {
        (void)engine().SetOptiAutoPlay(1);
        return Navigate(MEDIA_FORMAT_DVD_V);
    }
    ::testing::AssertionResult InsertAndStart(const std::string& fixture) {
        auto inserted = Insert(fixture);
        if (!inserted) return inserted;
        env_.ClearEvents();
        return Start();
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

    // What the drive read, oldest first (its log keeps the last entries).
    static std::vector<DRIVE_READ> Reads() {
        std::vector<DRIVE_READ> log(DRIVE_READ_LOG_ENTRIES);
        const u32 n = DriveGetReadLog(log.data(), static_cast<u32>(log.size()));
        log.resize(std::min<size_t>(n, log.size()));
        return log;
    }

    // The reader's play requests since `from` as {first, last, position}
    // sectors: the position is the cell's last VOBU for a play from the
    // cell's start, the NAV pack it starts at for a resumed or searched play.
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

    // From dvd.iso's menu, b1 ("jump title 1") plays title 1; done once the
    // reader was asked for its first cell. Title 1's cells as libdvdread
    // reads them.
    std::vector<dvdifo::Cell> PlayTitle1FromMenu() {
        std::vector<dvdifo::Cell> cells;
        EXPECT_TRUE(InsertAndStart("dvd.iso"));
        // The menu is up once its first highlight went to the engine.
        EXPECT_TRUE(WaitFor([] { return !navcalls::Named("PEiStreamCtrlSendDVDButtonCmd").empty(); }));
        EXPECT_EQ(HighlightedButton(), 1u);
        EXPECT_EQ(Command(ZEBU_COMMAND_ACTIVATE), 0u);
        if (!WaitFor([&] { return engine().GetCurrentTitle() == 1 && pgc_domain.load() == 3; })) {
            ADD_FAILURE() << "title 1 does not start: " << ::testing::PrintToString(Events());
            return cells;
        }
        cells = TitleCells("dvd.iso", 1);
        EXPECT_EQ(cells.size(), 3u);
        if (!WaitFor([&] { return !cells.empty() && RequestedFrom(cells[0].first); })) {
            ADD_FAILURE() << "the reader was not asked for title 1's first cell";
            cells.clear();
        }
        return cells;
    }
    // The navigator drops a skip or a search until the play it started has
    // its first NAV pack, as a host's user would not press so soon.
    static bool TakesSkips() { return WAIT_NEXT_CMD.load() == 0 && wait_first_nvpck.load() == 0; }
    // A play request since `from` starts at this sector.
    static bool RequestedFrom(u64 first, size_t from = 0) {
        for (const Request& r : PlayRequests(from))
            if (r.first == first) return true;
        return false;
    }

    // The bounding box of the pixels that are not transparent.
    static Box OpaqueBox(const pngfile::Rgba& png) {
        Box box;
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
    // That box of the sub-picture plane (view 1), read back from the PNG the
    // host's "png" writes.
    Box SubpicturePlaneBox(const std::string& name) const {
        const std::string path = env_.root() + "/" + name + ".png";
        if (!standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_subpicture, 1, path)) {
            ADD_FAILURE() << "no PNG of the sub-picture plane";
            return Box{};
        }
        return OpaqueBox(pngfile::Read(path));
    }

};

}  // namespace dvdscen
