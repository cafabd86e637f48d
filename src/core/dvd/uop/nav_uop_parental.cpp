// The host's answer to a parental question, and playing a location record
// the host hands over.
#include <cstring>

#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/pgc/pgc_play.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

constexpr u32 kSprmParental = 13;
constexpr u16 kGotoLine = NAV_RESULT_GOTO;
// Past the end of every command list: the list ends.
constexpr u16 kPastEveryList = 0xFFFF;

// The list goes on at the line the accepted request names (its goto).
u16 accepted_line_index() {
    const u16 request = suspending_nav_cmd;
    const u16 line = (request & 0xFF00) == kGotoLine ? request & 0xFF : 0;
    if (line == 0) {
        AppLog("nav_task: parental goto to line 0 ends the command list, %s, %d\n", kFile, __LINE__);
        return kPastEveryList;
    }
    return static_cast<u16>(line - 1);
}

void accept() {
    if (fWaiting_Parental_Play) {
        fParental_Play = 1;
        fWaiting_Parental_Play = 0;
        if (parental_location.resumable) {
            parental_location.resumable = 0;
            play_location(&parental_location);
            return;
        }
        AppLog("nav_task() - parental play (2)");
        post_self(NAV_MSG_PLAY, __LINE__);
        return;
    }
    AppLog("nav_task() - parental play (1)");
    set_sprm(kSprmParental, temp_pml);
    resume_cmd_index = accepted_line_index();
    pgc_play();
}

void refuse_play() {
    AppLog("nav_task() - parental play (0)");
    resume_cmd_index = suspending_cmd_index;
    parental_location.resumable = 0;
    power_on_flag = 0;
    if (fWaiting_Parental_Play) {
        fWaiting_Parental_Play = 0;
        report(USR_EVENT_STOPPED, 1, __LINE__);
        return;
    }
    pgc_play();
}

}  // namespace

void nav_parental_answer(const tagNAV_MSG& msg) {
    settmppml_on = 0;
    if (msg.p1 > 1) return;
    if (!fWaiting_Parental_Play && nav_suspend_flag == 0) {
        AppLog("nav_task: parental answer without a question dropped, %s, %d\n", kFile, __LINE__);
        return;
    }
    if (msg.p1 == 1)
        accept();
    else
        refuse_play();
}

void nav_play_location(const tagNAV_MSG& msg) {
    const auto* given = reinterpret_cast<const tagNAV_DVD_LOCATION*>(msg.p1);
    if (!given || given->size < kLocationBytes) {
        AppLog("Invalid location handle or size, %s, %d\n", kFile, __LINE__);
        return;
    }
    // The host's buffer is its own: the navigator plays a copy.
    tagNAV_DVD_LOCATION location{};
    std::memcpy(&location, given, sizeof location);
    play_location(&location);
}
