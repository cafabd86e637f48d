// The program chain player's world for a test: the navigator's position reset
// as a fresh start leaves it, the reader's and engine's calls recorded, the
// status events kept in order, and the log captured. Tests with a disc insert
// a fixture through `disc`; tests of a PGC in memory place its bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_pgci_window.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "fixtures/dvd_nav_disc.h"
#include "rigs/dvd_nav_state.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"
#include "usrapi/usrapi.h"

namespace dvdpgcplay_test {

constexpr u32 kAudioFormatEvent = 17;

struct Event {
    u32 type;
    uintptr_t p1;
    bool operator==(const Event&) const = default;
};

// A fresh start playing, past the logo.
inline void ResetPlayer() {
    dvdstate::ResetNavigatorState();
    nav_state = NAV_STATE_PLAY;
    player_state = PLAYER_STATE_NORMAL;
    power_on_flag = 1;
}

class PgcPlayTest : public dvdnav_test::DvdNavDiscTest {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(Record, this), 0);
        ResetPlayer();
        navcalls::Record();
    }
    void TearDown() override {
        navcalls::PassThrough();
        UsrRemoveCallback(Record);
        UsrUninitialize();
        set_pgci_window_bytes(0);
    }

    void Insert(const char* name) {
        ASSERT_TRUE(disc.insert(dvdnav_test::Fixture(name), true));
        ResetPlayer();
    }

    // Title ttn entered as the host's title key does it and played to its
    // first cell.
    void PlayTitle(u32 ttn) {
        ASSERT_EQ(title_play(ttn), 0) << log_.text();
        pgc_play();
    }

    // What the cell sequencing does when the PGC's last cell has played.
    void EndCells() {
        pgc_mode = PGC_MODE_POST_COMMANDS;
        pgc_play();
    }

    // A cell went to the reader: the request itself, or its seam's line
    // until the cell requests are built.
    bool CellRequested() const {
        return !navcalls::Named("DRPlay").empty() || log_.contains("cell_play: not built yet");
    }
    void ForgetRequests() {
        navcalls::Clear();
        log_.clear();
    }

    // The player's events: the stream selection's audio-format reports at
    // each VOB start are left out.
    std::vector<Event> events() {
        std::lock_guard<std::mutex> lock(m_);
        std::vector<Event> out;
        std::copy_if(events_.begin(), events_.end(), std::back_inserter(out),
                     [](const Event& e) { return e.type != kAudioFormatEvent; });
        return out;
    }
    void clearEvents() {
        std::lock_guard<std::mutex> lock(m_);
        events_.clear();
    }

    LogCapture log_;

private:
    static i32 Record(ZEBU_STATUS_EVENT* e, void* self) {
        auto* test = static_cast<PgcPlayTest*>(self);
        std::lock_guard<std::mutex> lock(test->m_);
        test->events_.push_back({e->type, e->p1});
        return 0;
    }
    std::mutex m_;
    std::vector<Event> events_;
};

}  // namespace dvdpgcplay_test
