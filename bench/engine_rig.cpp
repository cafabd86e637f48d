/*
 * Starts the engine on a disc in stages and turns its status callbacks into a timed list that
 * callers search by position. The callback appends under one lock and then signals; a benchmark
 * takes a mark, gives a command and waits for a matching event from that mark on. The list and the
 * log tail belong to the process, not to a rig, and neither Up nor Down clears them.
 */
#include "engine_rig.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "host_boot.h"
#include "host_events.h"
#include "power/power_control.h"
#include "sys/sys.h"
#include "usrapi/usrapi.h"

namespace benchrig {

namespace {

std::mutex g_lock;
std::condition_variable g_arrived;
// Only ever appended to, since a mark is an index into it: erasing entries would shift the marks
// callers hold.
std::vector<TimedEvent> g_events;
std::deque<std::string> g_logTail;
constexpr std::size_t kLogTailPieces = 40;

// Keeps the time an event reached the host, then hands it to the host's own
// callback, whose records the boot cycle waits on.
i32 OnStatusEvent(ZEBU_STATUS_EVENT* event, void* context) {
    if (event) {
        // Stamped before the lock is taken, so that waiting for it does not count as delay of the
        // event.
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

constexpr auto kDetection = std::chrono::seconds(60);

}  // namespace

std::string EngineRig::Up(const std::string& image, const std::string& root, u32 format, bool autoPlay) {
    // Clears the later two moments, so a failed Up leaves the stages it did not reach at the
    // clock's epoch.
    start_ = {Clock::now(), {}, {}};
    SysSetLogSink(&KeepLogTail, nullptr);
    std::string error;
    if (!platform_.Prepare(root, error) || !platform_.InsertDisc(image, error)) return error;
    if (UsrInitialize() != 0 || UsrRegisterCallback(&OnStatusEvent, nullptr) != 0)
        return "the status events did not come up";
    usr_ = true;
    engine_ = new cMetaNav();
    if (engine_->Initialize(tag_METANAV_INIT_STRUCT{0}) != 0) return "the engine failed to initialise";
    if (!HostBootToFullPower(*engine_, [] { return false; })) return "the engine did not reach full power";
    // Detection is seen as soon as the engine's record has it: 0.1 ms looks.
    if (!Poll([&] { return engine_->GetAvailableMediumInfo(MEDIUM_DISC).format != 0; }, kDetection, 100))
        return "no detection of " + image;
    start_.detected = Clock::now();
    // A shared bit is enough: found 6 passes for format 2 but not for format 1.
    if (const u32 found = engine_->GetAvailableMediumInfo(MEDIUM_DISC).format; (found & format) == 0)
        return "detection reported format " + std::to_string(found) + " for " + image;
    (void)engine_->SetOptiAutoPlay(autoPlay ? 1 : 0);
    if (engine_->StartNav(static_cast<tag_ZEBU_MEDIA_FORMAT>(format), nullptr, MEDIUM_DISC, 1, 0) != 0 ||
        engine_->m_ActiveFormat.load() != format)
        return "navigation did not start";
    start_.navigating = Clock::now();
    return {};
}

void EngineRig::Down() {
    if (engine_) {
        if (engine_->m_ActiveFormat.load() != 0) (void)engine_->StopNav();
        if (standin::powerdev::StandbyWaiting()) standin::powerdev::Wake(POWER_EVENT_TIMER);
        delete engine_;
        engine_ = nullptr;
    }
    if (usr_) (void)UsrUninitialize();
    usr_ = false;
    platform_.Release();
    // Removed last, so that what the teardown logs still reaches the tail.
    SysSetLogSink(nullptr, nullptr);
}

bool EngineRig::Press(u32 command, u32 parameter, Clock::time_point* given) {
    return Poll(
        [&] {
            // Taken anew before each try; only the accepted try's time is handed out, so refused
            // tries do not count towards a latency.
            const Clock::time_point at = Clock::now();
            if (engine_->CommandHandler(static_cast<ZEBU_COMMAND>(command), parameter) != 0) return false;
            if (given) *given = at;
            return true;
        },
        std::chrono::seconds(1), 100);
}

std::size_t EngineRig::EventMark() {
    std::lock_guard lock(g_lock);
    return g_events.size();
}

// `match` runs with g_lock held, so it must not call EventMark, LastOf or LogTail, which take the
// same lock.
bool EngineRig::AwaitEvent(std::size_t mark, const std::function<bool(const TimedEvent&)>& match,
                           Clock::duration limit, TimedEvent* found) {
    std::unique_lock lock(g_lock);
    const auto deadline = Clock::now() + limit;
    for (std::size_t seen = mark;;) {
        for (; seen < g_events.size(); ++seen)
            if (match(g_events[seen])) {
                *found = g_events[seen];
                return true;
            }
        // A timeout ends the wait only if nothing was appended meanwhile; otherwise the new events
        // are still looked at.
        if (g_arrived.wait_until(lock, deadline) == std::cv_status::timeout && seen == g_events.size())
            return false;
    }
}

u32 EngineRig::LastOf(std::size_t mark, std::initializer_list<u32> among) {
    std::lock_guard lock(g_lock);
    // Runs backwards with `at` one past the entry: mark 3 and 5 events look at indexes 4, then 3.
    for (std::size_t at = g_events.size(); at > mark; --at)
        for (const u32 type : among)
            if (g_events[at - 1].type == type) return type;
    return 0;
}

std::string EngineRig::LogTail() {
    std::lock_guard lock(g_lock);
    std::string tail;
    for (const std::string& piece : g_logTail) tail += piece;
    return tail;
}

}  // namespace benchrig
