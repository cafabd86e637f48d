// The BD-J module stand-in's scripts: the parser of one script text and the
// stand-in's thread, which runs the loaded object's steps. Call steps find
// their function in the running process by name, since the platform library
// does not link the engine; only playback-control names are accepted (rt
// steps, bdj_rt.cpp, reach the runtime services the same way).
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "bdj/bdj_control.h"
#include "bdj/bdj_internal.h"
#include "os/os.h"

namespace standin::bdj {

bool CallableName(const std::string& name) {
    static const std::string kFamily = "PlayCtrl";
    // The name must be longer than the prefix: PlayCtrl alone is refused, PlayCtrl_Stop passes.
    // RunStep asks again before it looks the name up.
    if (name.size() <= kFamily.size() || name.compare(0, kFamily.size(), kFamily) != 0) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

namespace detail {

bool ParseU32(const std::string& word, u32& out) {
    // strtoull takes a minus sign and wraps, so -1 would come out as a huge number; signs are
    // refused first.
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 0);
    // unsigned long long holds more than 32 bits, so 4294967296 converts without error and is
    // caught by the compare. The out value is written only on success.
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    out = static_cast<u32>(v);
    return true;
}

}  // namespace detail

namespace {

using detail::ParseU32;

// One line's words into a step; the reason when it is not one.
bool ParseLine(const std::vector<std::string>& w, const std::string& folder, Step& step, std::string& why) {
    const std::string& verb = w[0];
    if (verb == "rt") return detail::ParseRtStep(w, folder, step, why);
    if (verb == "call") {
        if (w.size() < 2) return why = "call needs a function name", false;
        if (!CallableName(w[1])) return why = "not a playback-control function: " + w[1], false;
        if (w.size() - 2 > kMaxArgs)
            return why = "more than " + std::to_string(kMaxArgs) + " arguments", false;
        step.kind = Step::Call;
        step.name = w[1];
        for (size_t i = 2; i < w.size(); ++i) {
            u32 v;
            if (!ParseU32(w[i], v)) return why = "not a u32: " + w[i], false;
            step.args.push_back(v);
        }
        return true;
    }
    if (verb == "wait" || verb == "sleep") {
        if (w.size() != 2 || !ParseU32(w[1], step.value)) return why = verb + " needs one u32", false;
        step.kind = verb == "wait" ? Step::WaitEvent : Step::Sleep;
        return true;
    }
    if (verb == "callback") {
        if (w.size() < 3 || w.size() > 4 || !ParseU32(w[1], step.value) || !ParseU32(w[2], step.parameter) ||
            (w.size() == 4 && w[3] != "wait"))
            return why = "callback needs <event> <parameter> [wait]", false;
        step.kind = Step::Callback;
        // The line callback 3 0x10 wait gives value 3, parameter 16 and wait 1; without the last
        // word wait is 0.
        step.wait = w.size() == 4 ? 1 : 0;
        return true;
    }
    why = "unknown step: " + verb;
    return false;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<Step>& steps, std::string& error,
                 const std::string& folder) {
    // Cleared at once and filled only when every line has parsed, so a failure leaves no steps
    // rather than the first few.
    steps.clear();
    std::istringstream lines(text);
    std::string line;
    std::vector<Step> parsed;
    // Blank and comment lines are counted too, so the number in the error is the line in the text.
    for (unsigned number = 1; std::getline(lines, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        Step step;
        std::string why;
        if (!ParseLine(w, folder, step, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        parsed.push_back(std::move(step));
    }
    steps = std::move(parsed);
    return true;
}

}  // namespace standin::bdj

namespace standin::bdj::detail {

namespace {

using Fn = void*;

u32 Invoke(Fn fn, const std::vector<u32>& a) {
    switch (a.size()) {
        case 0:
            return reinterpret_cast<u32 (*)()>(fn)();
        case 1:
            return reinterpret_cast<u32 (*)(u32)>(fn)(a[0]);
        case 2:
            return reinterpret_cast<u32 (*)(u32, u32)>(fn)(a[0], a[1]);
        case 3:
            return reinterpret_cast<u32 (*)(u32, u32, u32)>(fn)(a[0], a[1], a[2]);
        case 4:
            return reinterpret_cast<u32 (*)(u32, u32, u32, u32)>(fn)(a[0], a[1], a[2], a[3]);
        case 5:
            return reinterpret_cast<u32 (*)(u32, u32, u32, u32, u32)>(fn)(a[0], a[1], a[2], a[3], a[4]);
        // Reads a[0] to a[5], so it needs six arguments exactly. RunStep refuses lists longer than
        // kMaxArgs, which must therefore not exceed six.
        default:
            return reinterpret_cast<u32 (*)(u32, u32, u32, u32, u32, u32)>(fn)(a[0], a[1], a[2], a[3], a[4],
                                                                               a[5]);
    }
}

void Note(Module& mod, std::string line) {
    std::lock_guard lock(mod.m);
    mod.stepLog.push_back(std::move(line));
}

bool Current(Module& mod, u64 generation) {
    std::lock_guard lock(mod.m);
    return mod.generation == generation;
}

// Takes the first unclaimed system event of `type` (and every one before it).
bool Claim(Module& mod, u64 generation, u32 type, bool& stopped) {
    std::lock_guard lock(mod.m);
    // Tested under the same lock as the list: a stopped script must not take events meant for the
    // run that replaced it.
    stopped = mod.generation != generation;
    if (stopped) return false;
    for (auto it = mod.unclaimedTypes.begin(); it != mod.unclaimedTypes.end(); ++it) {
        if (*it == type) {
            // With 3, 5, 7 waiting, a wait for 5 drops 3 and 5 and leaves 7. A type that is not
            // there leaves the list as it was.
            mod.unclaimedTypes.erase(mod.unclaimedTypes.begin(), it + 1);
            return true;
        }
    }
    return false;
}

// False when the script was stopped first.
bool WaitEvent(Module& mod, u64 generation, u32 type, u32 sem) {
    for (;;) {
        bool stopped = false;
        // Looks before it blocks, so an event that came during an earlier step of this run counts.
        if (Claim(mod, generation, type, stopped)) return true;
        if (stopped) return false;
        // A wake says only that something happened: another event type, a stop, or a give left
        // over from an event already claimed. The loop therefore looks again each time.
        OS_SemTakeMsec(sem, OS_WAIT_FOREVER);
    }
}

bool Sleep(Module& mod, u64 generation, u32 ms, u32 sem) {
    // A fixed end time, so early wakes by system events do not lengthen the sleep.
    const u64 until = OS_GetTicks64() + static_cast<u64>(ms) * (OS_GetTickRate() / 1000);
    for (;;) {
        if (!Current(mod, generation)) return false;
        const u64 now = OS_GetTicks64();
        if (now >= until) return true;
        // Rounds up to whole milliseconds. At 1000 ticks a millisecond, 1500 ticks left give 2499
        // / 1000 = 2; rounding down could give 0 near the end and make the loop spin.
        const u64 leftMs = (until - now + OS_GetTickRate() / 1000 - 1) / (OS_GetTickRate() / 1000);
        // The u32 length can exceed what the signed timeout holds; the loop waits the rest in
        // further rounds.
        OS_SemTakeMsec(sem, static_cast<i32>(std::min<u64>(leftMs, INT32_MAX)));
    }
}

std::string Joined(const std::vector<u32>& args) {
    std::string s;
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + std::to_string(args[i]);
    return s;
}

// False when the step ends the script.
bool RunStep(Module& mod, u64 generation, const Step& step, u32 sem, RtState& rt) {
    switch (step.kind) {
        case Step::Rt: {
            std::string line = RunRtStep(step, rt);
            const bool ran = line.rfind("rt ", 0) == 0;
            Note(mod, std::move(line));
            return ran;
        }
        case Step::Call: {
            // Steps can come with an object's configuration without having passed ParseScript, and
            // Invoke relies on the argument limit.
            if (!CallableName(step.name) || step.args.size() > kMaxArgs) {
                Note(mod, "refused " + step.name);
                return false;
            }
            Fn fn = dlsym(RTLD_DEFAULT, step.name.c_str());
            if (!fn) {
                Log("script: no function %s in the process", step.name.c_str());
                Note(mod, "missing " + step.name);
                return false;
            }
            const u32 result = Invoke(fn, step.args);
            Note(mod, "call " + step.name + "(" + Joined(step.args) + ") = " + std::to_string(result));
            return true;
        }
        case Step::WaitEvent:
            if (!WaitEvent(mod, generation, step.value, sem)) return false;
            Note(mod, "waited " + std::to_string(step.value));
            return true;
        case Step::Sleep:
            if (!Sleep(mod, generation, step.value, sem)) return false;
            Note(mod, "slept " + std::to_string(step.value));
            return true;
        case Step::Callback: {
            BDJ_CALLBACK callback;
            {
                // Copied out so the lock is free during the call: the callback may use the
                // module's calls, which lock the same mutex, and it is not recursive. Call steps
                // run their function unlocked for the same reason.
                std::lock_guard lock(mod.m);
                callback = mod.callback;
            }
            if (!callback) {
                Note(mod, "no callback");
                return false;
            }
            const int result =
                callback(static_cast<BDJ_CallbackEvent>(step.value), step.parameter, step.wait);
            // The longest line is 60 characters, with each number at its 32-bit limit.
            char line[96];
            std::snprintf(line, sizeof line, "callback %u 0x%x wait %u = %d", step.value, step.parameter,
                          step.wait, result);
            Note(mod, line);
            return true;
        }
    }
    return false;
}

void RunScript(Module& mod, u64 generation) {
    std::vector<Step> steps;
    u32 sem;
    {
        std::lock_guard lock(mod.m);
        if (mod.generation != generation) return;  // stopped before it began
        // Copied, because a load or terminate may replace the current object while the script
        // runs.
        steps = mod.current.script;
        sem = mod.wakeSem;
    }
    bool completed = true;
    // New for each run, so buffer numbers start again at 1 and $ at 0.
    RtState rt;
    for (const Step& step : steps) {
        if (!Current(mod, generation) || !RunStep(mod, generation, step, sem, rt)) {
            completed = false;
            break;
        }
    }
    // Reached after a failed or stopped script too, and before the finished count goes up, so the
    // release is over by the time anyone sees the new count.
    FreeRtBuffers(rt);
    std::lock_guard lock(mod.m);
    // Ended by itself (a failed step included) unless a stop came first.
    mod.stepLog.push_back(completed || mod.generation == generation ? "end" : "stopped");
    ++mod.finished;
}

}  // namespace

u32 ScriptTask(void*) {
    Module& mod = M();
    {
        std::lock_guard lock(mod.m);
        // BDJ_CloseBDJModule compares its caller with this id to refuse a close from a callback or
        // called function.
        mod.thread = std::this_thread::get_id();
    }
    for (;;) {
        Wake wake{};
        // A failed receive ends the thread just as kExit does. Runs are handled one after another
        // here, so two scripts never overlap on this thread.
        if (OS_MsgQReceive(mod.task.queue(), &wake, sizeof wake, OS_WAIT_FOREVER) != 0 || wake.what == kExit)
            break;
        RunScript(mod, wake.generation);
    }
    return 0;
}

}  // namespace standin::bdj::detail
