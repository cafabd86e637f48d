// A disc played by the whole engine the way metanav-host plays it, for the
// benchmarks: the host's platform, status callback and boot cycle, the disc
// detected, navigation started on the detected format, and host commands
// given as the host gives them. Real clock; every status event is kept with
// the time it reached the host, and the moments of the start are kept.
//
//   benchrig::EngineRig rig;
//   if (std::string why = rig.Up(image, root, MEDIA_FORMAT_DVD_V); !why.empty()) ...
//   benchrig::Clock::time_point given;
//   rig.Press(ZEBU_COMMAND_RIGHT, 0, &given);
//   rig.Down();
//
// The engine's log (and the host's event lines) are kept out of the
// benchmark's output; the last lines of it come with a failure's reason.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/metanav/engine/metanav.h"
#include "host_platform.h"
#include "os/os.h"

namespace benchrig {

using Clock = std::chrono::steady_clock;

struct TimedEvent {
    u32 type = 0;
    uintptr_t p1 = 0, p2 = 0;
    Clock::time_point at;
};

// Looks every `everyUsec` microseconds until `done` holds (true) or `limit`
// passes. Looks are short sleeps of the OS layer's, so a look costs little
// CPU next to what is measured meanwhile.
template <class Done>
bool Poll(Done done, Clock::duration limit, u32 everyUsec = 1000) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        OS_TaskDelay(static_cast<u32>(u64{OS_GetTickRate()} * everyUsec / 1000000));
    }
    return true;
}

class EngineRig {
public:
    EngineRig() = default;
    ~EngineRig() { Down(); }
    EngineRig(const EngineRig&) = delete;
    EngineRig& operator=(const EngineRig&) = delete;

    // Platform root `root` (made here), `image` in the drive, the engine up
    // at full power, the disc detected as `format` and navigation started,
    // with auto-play when `autoPlay`. What went wrong, or empty.
    std::string Up(const std::string& image, const std::string& root, u32 format, bool autoPlay = true);
    // Stops navigation and takes the engine and the platform down.
    void Down();

    // The moments of the last Up: called, detection seen, navigation started.
    struct Start {
        Clock::time_point begun, detected, navigating;
    };
    const Start& start() const { return start_; }

    // As the host does, a command that finds the engine's one-command queue
    // full is given again, for up to a second; `given` is when the engine
    // took it. False when it never did.
    bool Press(u32 command, u32 parameter, Clock::time_point* given = nullptr);

    // Events since the process's first Up, in order of arrival: a mark is
    // the count so far.
    static std::size_t EventMark();
    // The first event after `mark` that `match` takes, awaited up to `limit`.
    static bool AwaitEvent(std::size_t mark, const std::function<bool(const TimedEvent&)>& match,
                           Clock::duration limit, TimedEvent* found);
    static bool AwaitEventType(std::size_t mark, u32 type, Clock::duration limit, TimedEvent* found) {
        return AwaitEvent(
            mark, [type](const TimedEvent& e) { return e.type == type; }, limit, found);
    }

    // The type of the last event after `mark` of those `among`; 0 when none came.
    static u32 LastOf(std::size_t mark, std::initializer_list<u32> among);

    cMetaNav& engine() const { return *engine_; }
    bool navigating() const { return engine_ && engine_->m_ActiveFormat.load() != 0; }

    // The last lines of the engine's log, for a failure's message.
    static std::string LogTail();

private:
    cMetaNav* engine_ = nullptr;
    HostPlatform platform_;
    bool usr_ = false;
    Start start_;
};

}  // namespace benchrig
