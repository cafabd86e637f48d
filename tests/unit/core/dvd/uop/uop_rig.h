// The user-operation handlers called as "NavTask" calls them: the state set
// up by the test, the status events recorded through the registry and the
// reader and engine calls through the recorder.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"
#include "rigs/dvd_nav_state.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"
#include "os/os.h"
#include "usrapi/usrapi.h"

struct SeenEvent {
    u32 type;
    uintptr_t p1;
    uintptr_t p2;
    bool operator==(const SeenEvent&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const SeenEvent& e) {
    return o << "{" << e.type << "," << e.p1 << "," << e.p2 << "}";
}

constexpr tagNAV_MSG Msg(u32 id, uintptr_t p1 = 0) { return {id, p1, 0, 0}; }

class UopRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(Record, this), 0);
        queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
        ASSERT_NE(queue_nav, 0u);
        Reset();
        navcalls::Record();
    }
    void TearDown() override {
        navcalls::PassThrough();
        OS_MsgQDelete(queue_nav);
        queue_nav = 0;
        UsrRemoveCallback(Record);
        UsrUninitialize();
    }

    // A sequential title playing its second cell of three, with a NAV pack
    // that shows no buttons.
    void Reset() {
        dvdstate::ResetNavigatorWithoutDisc();
        nav_state = NAV_STATE_PLAY;
        player_state = PLAYER_STATE_NORMAL;
        pgc_domain = DOMAIN_TITLE;
        disc_type = 4;
        pgc_gi.number_of_cells = 3;
        pgc_mode = PGC_MODE_SEQUENTIAL;
        next_cell = 2;
        nv_pck_ready = 1;
        tt_srpti.number_of_titles = 2;
        tt_srp[0].number_of_chapters = 3;
        tt_srp[0].number_of_angles = 1;
        tt_srp[1] = tt_srp[0];
        time_info->seq_title_word = 1;
        clearEvents();
        log_.clear();
    }

    std::vector<SeenEvent> events() {
        std::lock_guard<std::mutex> lock(m_);
        return events_;
    }
    // The events without the splash screen's, which the logo adds once per power-on.
    std::vector<SeenEvent> eventsWithoutSplash() {
        std::vector<SeenEvent> out;
        for (const SeenEvent& e : events())
            if (e.type != USR_EVENT_SPLASH_SCREEN) out.push_back(e);
        return out;
    }
    void clearEvents() {
        std::lock_guard<std::mutex> lock(m_);
        events_.clear();
    }
    static std::vector<SeenEvent> Refused() { return {{USR_EVENT_PROHIBITED, 0, 0}}; }

    // Sets user operation `uop` in a four-byte mask in disc order.
    static void Forbid(u8 (&mask)[4], u32 uop) { mask[3 - uop / 8] |= static_cast<u8>(1u << (uop % 8)); }
    void ShowButtons(u8 count) {
        nvpck.pci.hli_ss = 1;
        nvpck.pci.btn_ns = count;
    }

    LogCapture log_;

private:
    static i32 Record(ZEBU_STATUS_EVENT* e, void* self) {
        auto* rig = static_cast<UopRig*>(self);
        std::lock_guard<std::mutex> lock(rig->m_);
        rig->events_.push_back({e->type, e->p1, e->p2});
        return 0;
    }
    std::mutex m_;
    std::vector<SeenEvent> events_;
};
