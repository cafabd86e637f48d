#include "dvd_nav_rig.h"

#include "core/dvd/navpack/parstask.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/vm/dvd_regs.h"
#include "usrapi/usrapi.h"

namespace dvdbench {

namespace {

using benchrig::Poll;
using benchrig::TimedEvent;

constexpr auto kNavigatorStep = std::chrono::seconds(10);
constexpr u32 kTitleLookUsec = 20000;

}  // namespace

bool NavRig::InTitle() { return pgc_domain.load() == DOMAIN_TITLE; }

bool NavRig::InMenu() { return pgc_domain.load() == DOMAIN_VMG_MENU && nv_pck_ready.load() != 0; }

u32 NavRig::HighlightedButton() { return get_sprm(8) / 1024u; }

bool NavRig::TakesSkips() { return WAIT_NEXT_CMD.load() == 0 && wait_first_nvpck.load() == 0; }

std::string NavRig::EnterTitle1() {
    // The menu takes its enter once its first NAV pack highlighted button 1;
    // an enter given before is dropped, so it is given again.
    // A disc without a menu has First Play start the title itself.
    for (int attempt = 0; attempt < 5 && !InTitle(); ++attempt) {
        if (!Poll([] { return InTitle() || (InMenu() && HighlightedButton() == 1); }, kNavigatorStep))
            return "the menu did not show button 1 highlighted";
        if (InTitle()) break;
        if (engine().CommandHandler(ZEBU_COMMAND_ACTIVATE, 0) != 0) continue;
        (void)Poll([] { return InTitle(); }, std::chrono::seconds(2));
    }
    if (!InTitle() || engine().GetCurrentTitle() != 1) return "the menu's enter did not start title 1";
    return {};
}

bool NavRig::WaitTitleLeft(std::chrono::milliseconds limit) const {
    // Seldom enough that the looks add nothing to the CPU time measured meanwhile.
    return Poll([] { return !InTitle(); }, limit, kTitleLookUsec);
}

NavRig::Skip NavRig::SkipChapter(u32 command) {
    Skip skip;
    if (!Poll(&TakesSkips, kNavigatorStep)) {
        skip.error = "the navigator took no skip";
        return skip;
    }
    const size_t mark = EventMark();
    if (!Press(command, 0, &skip.given)) {
        skip.error = "the engine refused the skip";
        return skip;
    }
    TimedEvent chapter{}, navPack{};
    if (!AwaitEventType(mark, USR_EVENT_CHAPTER_CHANGE, kNavigatorStep, &chapter)) {
        skip.error = "no chapter event";
        return skip;
    }
    if (!AwaitEventType(mark, USR_EVENT_SEARCH_DONE, kNavigatorStep, &navPack)) {
        skip.error = "no first NAV pack of chapter " + std::to_string(chapter.p2);
        return skip;
    }
    skip.chapter = static_cast<u32>(chapter.p2);
    skip.toNavPack = navPack.at - skip.given;
    return skip;
}

}  // namespace dvdbench
