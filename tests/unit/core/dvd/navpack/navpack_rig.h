// dvd.iso inserted with its video manager loaded, the navigator's state as a
// playing disc leaves it, the reader and engine calls recorded (and answered
// without a reader or decoder), a navigation queue of the test's own and the
// status events kept. Real NAV packs go through parse_nvpck and proc_nvpck
// as the engine's callback and the navigation task hand them on.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/pgc/dvd_menu.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_nav_disc.h"
#include "rigs/dvd_nav_state.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"
#include "os/os.h"
#include "usrapi/usrapi.h"

namespace navpack_test {

using dvdnav_test::Fixture;
using Sector = std::vector<u8>;

struct Event {
    u32 type;
    uintptr_t p1;
    bool operator==(const Event&) const = default;
};

inline constexpr u32 kNone = 0xFFFFFFFF;

class NavPackTest : public dvdnav_test::DvdNavDiscTest {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(Record, this), 0);
        ASSERT_TRUE(disc.insert(Fixture("dvd.iso"), true));
        dvdstate::ResetNavigatorState();
        nav_state = NAV_STATE_PLAY;
        player_state = PLAYER_STATE_NORMAL;
        disc_type = 4;
        queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
        ASSERT_NE(queue_nav, 0u);
        navcalls::Record();
    }
    void TearDown() override {
        navcalls::PassThrough();
        OS_MsgQDelete(queue_nav);
        queue_nav = 0;
        UsrRemoveCallback(Record);
        UsrUninitialize();
        dvdstate::ResetNavigatorState();
    }

    // Title 1 (VTS 1, PGC 1: three cells of one chapter each) as its first
    // cell plays.
    void PlayTitle1() {
        next_vtsn = 0;
        next_vts_sa = 0;
        next_pgcn = 0;
        last_sector_address = 0;
        last_start_address = 0;
        rsm_info = {};
        title_play_enter = 0;
        ASSERT_EQ(jump_tt(1), NAV_RESULT_NEW_PGC);
        ASSERT_EQ(pgc_domain, DOMAIN_TITLE);
        ASSERT_EQ(pgc_gi.number_of_cells, 3);
        pgc_mode = PGC_MODE_SEQUENTIAL;
        nav_state = NAV_STATE_PLAY;
    }
    // The VMG menu: buttons b1..b3 side by side, b1 and b3 at the ends.
    void PlayMenu() {
        u16 pgcn = 1;
        ASSERT_EQ(dvd_title_menu(&pgcn), 0);
        pgc_domain = DOMAIN_VMG_MENU;
        pgc_mode = PGC_MODE_SEQUENTIAL;
        next_cell = 1;
        next_pgn = 1;
    }

    static std::vector<dvdifo::NavPack> TitlePacks() {
        return dvdifo::ReadNavPacks(Fixture("dvd.iso"), 1, 1000);
    }
    // The menu VOB's first sector: its NAV pack with the three buttons.
    static Sector MenuPack() {
        std::ifstream vob(Fixture("dvd") + "/VIDEO_TS/VIDEO_TS.VOB", std::ios::binary);
        Sector sector(2048);
        vob.read(reinterpret_cast<char*>(sector.data()), 2048);
        EXPECT_TRUE(vob.good());
        return sector;
    }

    static void Parse(const Sector& sector) {
        ASSERT_EQ(parse_nvpck(sector.data() + kPciPacketStart, sector.data() + kDsiPacketStart), 0);
    }
    static int Feed(const Sector& sector) {
        Parse(sector);
        return proc_nvpck();
    }

    std::vector<Event> events() {
        std::lock_guard lock(m_);
        return events_;
    }
    void clearEvents() {
        std::lock_guard lock(m_);
        events_.clear();
    }
    // The messages the step posted to the navigation task.
    static std::vector<u32> Posted() {
        std::vector<u32> ids;
        tagNAV_MSG m{};
        while (OS_MsgQReceive(queue_nav, &m, sizeof m, OS_NO_WAIT) == 0)
            ids.push_back(static_cast<u32>(m.id));
        return ids;
    }

    LogCapture log_;

private:
    static i32 Record(ZEBU_STATUS_EVENT* e, void* self) {
        auto* rig = static_cast<NavPackTest*>(self);
        std::lock_guard lock(rig->m_);
        rig->events_.push_back({e->type, e->p1});
        return 0;
    }
    std::mutex m_;
    std::vector<Event> events_;
};

}  // namespace navpack_test
