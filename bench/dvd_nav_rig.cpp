#include "dvd_nav_rig.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "host_boot.h"
#include "host_events.h"
#include "os/os.h"
#include "power/power_control.h"
#include "sys/sys.h"
#include "usrapi/usrapi.h"

namespace dvdbench {

namespace {

struct TimedEvent {
    u32 type;
    uintptr_t p1, p2;
    Clock::time_point at;
};

std::mutex g_lock;
std::condition_variable g_arrived;
std::vector<TimedEvent> g_events;
std::deque<std::string> g_logTail;
constexpr size_t kLogTailPieces = 40;

// Keeps the time an event reached the host, then hands it to the host's own
// callback, whose records the boot cycle waits on.
i32 OnStatusEvent(ZEBU_STATUS_EVENT* event, void* context) {
    if (event) {
        const TimedEvent e{event->type, event->p1, event->p2, Clock::now()};
        {
            std::lock_guard lock(g_lock);
            g_events.push_back(e);
        }
        g_arrived.notify_all();
    }
    return HostStatusCallback(event, context);
}

void KeepLogTail(const char* text, void*) {
    std::lock_guard lock(g_lock);
    g_logTail.emplace_back(text);
    if (g_logTail.size() > kLogTailPieces) g_logTail.pop_front();
}

size_t EventMark() {
    std::lock_guard lock(g_lock);
    return g_events.size();
}

// The first event after `mark` that `match` takes, awaited up to `limit`.
bool AwaitEvent(size_t mark, const std::function<bool(const TimedEvent&)>& match, Clock::duration limit,
                TimedEvent* found) {
    std::unique_lock lock(g_lock);
    const auto deadline = Clock::now() + limit;
    for (size_t seen = mark;;) {
        for (; seen < g_events.size(); ++seen)
            if (match(g_events[seen])) {
                *found = g_events[seen];
                return true;
            }
        if (g_arrived.wait_until(lock, deadline) == std::cv_status::timeout && seen == g_events.size())
            return false;
    }
}

// Looks every `everyMsec` until `done` holds (true) or `limit` passes.
template <class Done>
bool Poll(Done done, Clock::duration limit, u32 everyMsec = 1) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        OS_TaskDelayMsec(everyMsec);
    }
    return true;
}

constexpr auto kDetection = std::chrono::seconds(60);
constexpr auto kNavigatorStep = std::chrono::seconds(10);
constexpr u32 kTitleLook = 20;  // ms

}  // namespace

std::string NavRig::Up(const std::string& image, const std::string& root) {
    SysSetLogSink(&KeepLogTail, nullptr);
    std::string error;
    if (!platform_.Prepare(root, error) || !platform_.InsertDisc(image, error)) return error;
    if (UsrInitialize() != 0 || UsrRegisterCallback(&OnStatusEvent, nullptr) != 0)
        return "the status events did not come up";
    usr_ = true;
    engine_ = new cMetaNav();
    if (engine_->Initialize(tag_METANAV_INIT_STRUCT{0}) != 0) return "the engine failed to initialise";
    if (!HostBootToFullPower(*engine_, [] { return false; })) return "the engine did not reach full power";
    if (!Poll([&] { return engine_->GetAvailableMediumInfo(MEDIUM_DISC).format != 0; }, kDetection))
        return "no detection of " + image;
    if (const u32 format = engine_->GetAvailableMediumInfo(MEDIUM_DISC).format; format != MEDIA_FORMAT_DVD_V)
        return "detection reported format " + std::to_string(format) + " for " + image;
    (void)engine_->SetOptiAutoPlay(1);
    if (engine_->StartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_DISC, 1, 0) != 0 ||
        engine_->m_ActiveFormat.load() != MEDIA_FORMAT_DVD_V)
        return "navigation did not start";
    return {};
}

void NavRig::Down() {
    if (engine_) {
        if (engine_->m_ActiveFormat.load() != 0) (void)engine_->StopNav();
        if (standin::powerdev::StandbyWaiting()) standin::powerdev::Wake(POWER_EVENT_TIMER);
        delete engine_;
        engine_ = nullptr;
    }
    if (usr_) (void)UsrUninitialize();
    usr_ = false;
    platform_.Release();
    SysSetLogSink(nullptr, nullptr);
}

bool NavRig::InTitle() { return pgc_domain.load() == DOMAIN_TITLE; }

bool NavRig::TakesSkips() { return WAIT_NEXT_CMD.load() == 0 && wait_first_nvpck.load() == 0; }

std::string NavRig::EnterTitle1() {
    // The menu takes its enter once its first NAV pack highlighted button 1;
    // an enter given before is dropped, so it is given again.
    for (int attempt = 0; attempt < 5 && !InTitle(); ++attempt) {
        if (!Poll(
                [] {
                    return pgc_domain.load() == DOMAIN_VMG_MENU && nv_pck_ready.load() != 0 &&
                           get_sprm(8) / 1024u == 1;
                },
                kNavigatorStep))
            return "the menu did not show button 1 highlighted";
        if (engine_->CommandHandler(ZEBU_COMMAND_ACTIVATE, 0) != 0) continue;
        (void)Poll([] { return InTitle(); }, std::chrono::seconds(2));
    }
    if (!InTitle() || engine_->GetCurrentTitle() != 1) return "the menu's enter did not start title 1";
    return {};
}

bool NavRig::WaitTitleLeft(std::chrono::milliseconds limit) const {
    // Seldom enough that the looks add nothing to the CPU time measured meanwhile.
    return Poll([] { return !InTitle(); }, limit, kTitleLook);
}

NavRig::Skip NavRig::SkipChapter(u32 command) {
    Skip skip;
    if (!Poll(&TakesSkips, kNavigatorStep)) {
        skip.error = "the navigator took no skip";
        return skip;
    }
    const size_t mark = EventMark();
    // The engine's one-message command queue may still hold the last
    // command: as the host does, the skip is given again for up to a second.
    Clock::time_point given;
    u32 refused = 1;
    (void)Poll(
        [&] {
            given = Clock::now();
            return (refused = engine_->CommandHandler(static_cast<ZEBU_COMMAND>(command), 0)) == 0;
        },
        std::chrono::seconds(1));
    if (refused) {
        skip.error = "the engine refused the skip";
        return skip;
    }
    TimedEvent chapter{}, navPack{};
    if (!AwaitEvent(
            mark, [](const TimedEvent& e) { return e.type == USR_EVENT_CHAPTER_CHANGE; }, kNavigatorStep,
            &chapter)) {
        skip.error = "no chapter event";
        return skip;
    }
    if (!AwaitEvent(
            mark, [](const TimedEvent& e) { return e.type == USR_EVENT_SEARCH_DONE; }, kNavigatorStep,
            &navPack)) {
        skip.error = "no first NAV pack of chapter " + std::to_string(chapter.p2);
        return skip;
    }
    skip.chapter = static_cast<u32>(chapter.p2);
    skip.toNavPack = navPack.at - given;
    return skip;
}

std::string NavRig::LogTail() {
    std::lock_guard lock(g_lock);
    std::string tail;
    for (const std::string& piece : g_logTail) tail += piece;
    return tail;
}

}  // namespace dvdbench
