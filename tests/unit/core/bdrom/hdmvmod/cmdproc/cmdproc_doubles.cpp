// The doubles of cmdproc_doubles.h. The dynamic linker prefers these
// definitions to the engine's, so the processor's and the handlers' calls
// land here.
#include "cmdproc_doubles.h"

#include <map>
#include <mutex>
#include <thread>

#include "core/bdrom/hdmvmod/cmdproc.h"
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "os/os.h"
#include "doubles/next_symbol.h"

namespace cmdproc_test {
namespace {

// What the doubles have seen and what they are to answer, shared by the threads that call them and
// the test that reads them. The mutex guards all the other fields and is not recursive, so code
// holding it must not call a function here that takes it again.
struct Records {
    std::mutex lock;
    // Name, decimal arguments and, if the semaphore was not held, " unlocked", as in "LinkPlayItem
    // 3".
    std::vector<std::string> play;
    std::vector<std::string> handlers;
    // Keyed by the call's name without arguments. A name that is absent answers 0.
    std::map<std::string, int> answers;
    // A plain flag with no owner: it tells that some thread holds the semaphore, not that the
    // calling one does.
    bool semaphoreHeld = false;
    std::vector<u32> seeds;
    // The thread that last called Clear. Until then it is the default id, which no running thread
    // has, so no pause is counted.
    std::thread::id pacedThread;
    u32 pauses = 0;
};

// The static inside the function is built on first use, so a double called while other globals are
// still being constructed finds it ready.
Records& R() {
    static Records records;
    return records;
}

// Records a call and picks its answer under one lock, so the entry and the semaphore flag belong
// to the same moment. With the semaphore free, Played("LinkPlayItem", " 3") adds "LinkPlayItem 3
// unlocked", which fails a test that expects "LinkPlayItem 3".
int Played(const std::string& call, const std::string& arguments = "") {
    Records& r = R();
    std::lock_guard hold(r.lock);
    r.play.push_back(call + arguments + (r.semaphoreHeld ? "" : " unlocked"));
    const auto answer = r.answers.find(call);
    return answer == r.answers.end() ? 0 : answer->second;
}

// Puts a space before each value, so {1, 5} gives " 1 5" and can be appended straight to the name.
std::string Args(std::initializer_list<u32> values) {
    std::string text;
    for (u32 v : values) text += " " + std::to_string(v);
    return text;
}

void Handler(const char* name) {
    Records& r = R();
    std::lock_guard hold(r.lock);
    r.handlers.emplace_back(name);
}

}  // namespace

// Returns a copy made while the lock is held, so the caller can walk it while other threads go on
// recording.
std::vector<std::string> PlayCalls() {
    std::lock_guard hold(R().lock);
    return R().play;
}

std::vector<std::string> HandlerCalls() {
    std::lock_guard hold(R().lock);
    return R().handlers;
}

std::vector<u32> Seeds() {
    std::lock_guard hold(R().lock);
    return R().seeds;
}

u32 Pauses() {
    std::lock_guard hold(R().lock);
    return R().pauses;
}

// Drops the scripted answers too, so Answer has to come after Clear. The semaphore flag is kept,
// because it mirrors the real semaphore, which this does not release. The calling thread becomes
// the one whose pauses are counted.
void Clear() {
    Records& r = R();
    std::lock_guard hold(r.lock);
    r.play.clear();
    r.handlers.clear();
    r.answers.clear();
    r.seeds.clear();
    r.pauses = 0;
    r.pacedThread = std::this_thread::get_id();
}

// Applies to every later call of that name until it is replaced or cleared. The name is the one
// given to Played, such as "SelectButtonPage", without the PlayCtrl prefix.
void Answer(const std::string& call, int result) {
    std::lock_guard hold(R().lock);
    R().answers[call] = result;
}

}  // namespace cmdproc_test

using cmdproc_test::Args;
using cmdproc_test::Played;

// This function has C++ linkage, so the real one is looked up by its mangled name, whose final j
// stands for the unsigned int parameter. A change of name or parameters must be made in that
// string as well.
void cmdprocSeedRandom(u32 seed) {
    static const auto next = NextSymbol<void (*)(u32)>("_Z17cmdprocSeedRandomj");
    {
        // The inner block releases the lock before the real function runs.
        std::lock_guard hold(cmdproc_test::R().lock);
        cmdproc_test::R().seeds.push_back(seed);
    }
    next(seed);
}

extern "C" {

int OS_TaskDelayMsec(u32 ms) {
    static const auto next = NextSymbol<int (*)(u32)>("OS_TaskDelayMsec");
    {
        auto& r = cmdproc_test::R();
        std::lock_guard hold(r.lock);
        // Counts only delays of exactly the pacing length made by the thread that called Clear, so
        // other threads' sleeps do not disturb the number.
        if (ms == kCmdProcPaceMsec && std::this_thread::get_id() == r.pacedThread) ++r.pauses;
    }
    // The real delay runs without the lock; otherwise every other recording thread would stand
    // still for its length.
    return next(ms);
}

// The semaphore is the real one; the doubles only note whether it is held.
int PlayCtrlTakeSemaphore() {
    static const auto next = NextSymbol<int (*)()>("PlayCtrlTakeSemaphore");
    // Taken before the records are locked, since it may wait. Waiting with the lock held would
    // block the present holder in its next double, and it could then never give the semaphore
    // back.
    const int result = next();
    std::lock_guard hold(cmdproc_test::R().lock);
    if (result == 0) cmdproc_test::R().semaphoreHeld = true;
    return result;
}
int PlayCtrlGiveSemaphore() {
    static const auto next = NextSymbol<int (*)()>("PlayCtrlGiveSemaphore");
    {
        // The flag is cleared before the real give. Afterwards another thread could already have
        // taken the semaphore and set the flag, and clearing it then would mark that thread's
        // calls as unlocked.
        std::lock_guard hold(cmdproc_test::R().lock);
        cmdproc_test::R().semaphoreHeld = false;
    }
    return next();
}

// From here on the doubles do not go on to the engine: each records its call and returns the
// scripted answer or 0.
int PlayCtrlPlayPLPlayItem(u32 playlist, u32 playItem) {
    return Played("PlayPLPlayItem", Args({playlist, playItem}));
}
int PlayCtrlPlayPLMark(u32 playlist, u32 mark, u32 kind) {
    return Played("PlayPLMark", Args({playlist, mark, kind}));
}
int PlayCtrlLinkPlayItem(u32 playItem) { return Played("LinkPlayItem", Args({playItem})); }
int PlayCtrlLinkMark(u32 mark, u32 kind) { return Played("LinkMark", Args({mark, kind})); }
int PlayCtrlSuspend() { return Played("Suspend"); }
int PlayCtrlResume() { return Played("Resume"); }
int PlayCtrlStop() { return Played("Stop"); }
int PlayCtrlStillOn() { return Played("StillOn"); }
int PlayCtrlStillOff() { return Played("StillOff"); }
int PlayCtrlPopUpOff() { return Played("PopUpOff"); }
int PlayCtrlAudioChange(u32 stream) { return Played("AudioChange", Args({stream})); }
int PlayCtrlSubtitleChange(u32 stream) { return Played("SubtitleChange", Args({stream})); }
int PlayCtrlSubtitleDisplayOn() { return Played("SubtitleDisplayOn"); }
int PlayCtrlSubtitleDisplayOff() { return Played("SubtitleDisplayOff"); }
int PlayCtrlIGChange(u32 stream) { return Played("IGChange", Args({stream})); }
int PlayCtrlAngleChange(u32 angle) { return Played("AngleChange", Args({angle})); }
int PlayCtrlSecondaryVideoChange(u32 stream) { return Played("SecondaryVideoChange", Args({stream})); }
int PlayCtrlSecondaryVideoEnableDisable(u32 on) { return Played("SecondaryVideoEnableDisable", Args({on})); }
int PlayCtrlSecondaryAudioChange(u32 stream) { return Played("SecondaryAudioChange", Args({stream})); }
int PlayCtrlSecondaryAudioEnableDisable(u32 on) { return Played("SecondaryAudioEnableDisable", Args({on})); }
int PlayCtrlPIPSubtitleChange(u32 stream) { return Played("PIPSubtitleChange", Args({stream})); }
int PlayCtrlPIPSubtitleValid(u32 on) { return Played("PIPSubtitleValid", Args({on})); }
int PlayCtrlVPCSetPIPMetaDataProcessingOn(u32 on) {
    return Played("VPCSetPIPMetaDataProcessingOn", Args({on}));
}
int PlayCtrlSetAlignedSubtitle(u32 mode) { return Played("SetAlignedSubtitle", Args({mode})); }
int PlayCtrlSelectButtonPage(u32 button, u32 page, u32 flags) {
    return Played("SelectButtonPage", Args({button, page, flags}));
}
int PlayCtrlEnableButton(u32 button) { return Played("EnableButton", Args({button})); }
int PlayCtrlDisableButton(u32 button) { return Played("DisableButton", Args({button})); }
int PlayCtrlSetOutputMode(u32 mode, u32 deferApply) {
    return Played("SetOutputMode", Args({mode, deferApply}));
}

// Every handler, recorded by name on its way to the engine's.
#define RECORDED_HANDLER(name)                                                     \
    i32 name(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status) { \
        static const auto next = NextSymbol<NavCmdHandler>(#name);                 \
        cmdproc_test::Handler(#name);                                              \
        return next(h, cmd, status);                                               \
    }
// Each line defines a function of that name, which notes the name and then runs the real handler.
// The list therefore shows handlers in the order they started, including those that go on to fail.
// Looking them up by the plain name works because they are inside extern "C".
RECORDED_HANDLER(NavCmdNop)
RECORDED_HANDLER(NavCmdGoto)
RECORDED_HANDLER(NavCmdBreak)
RECORDED_HANDLER(NavCmdJumpObject)
RECORDED_HANDLER(NavCmdJumpTitle)
RECORDED_HANDLER(NavCmdCallObject)
RECORDED_HANDLER(NavCmdCallTitle)
RECORDED_HANDLER(NavCmdResume)
RECORDED_HANDLER(NavCmdPlayPL)
RECORDED_HANDLER(NavCmdPlayPLatPI)
RECORDED_HANDLER(NavCmdPlayPLatMK)
RECORDED_HANDLER(NavCmdTerminatePL)
RECORDED_HANDLER(NavCmdLinkPI)
RECORDED_HANDLER(NavCmdLinkMK)
RECORDED_HANDLER(NavCmdStillOn)
RECORDED_HANDLER(NavCmdStillOff)
RECORDED_HANDLER(NavCmdBC)
RECORDED_HANDLER(NavCmdEQ)
RECORDED_HANDLER(NavCmdNE)
RECORDED_HANDLER(NavCmdGE)
RECORDED_HANDLER(NavCmdGT)
RECORDED_HANDLER(NavCmdLE)
RECORDED_HANDLER(NavCmdLT)
RECORDED_HANDLER(NavCmdMove)
RECORDED_HANDLER(NavCmdSwap)
RECORDED_HANDLER(NavCmdAdd)
RECORDED_HANDLER(NavCmdSub)
RECORDED_HANDLER(NavCmdMul)
RECORDED_HANDLER(NavCmdDiv)
RECORDED_HANDLER(NavCmdMod)
RECORDED_HANDLER(NavCmdRnd)
RECORDED_HANDLER(NavCmdAnd)
RECORDED_HANDLER(NavCmdOr)
RECORDED_HANDLER(NavCmdXor)
RECORDED_HANDLER(NavCmdBitSet)
RECORDED_HANDLER(NavCmdBitClear)
RECORDED_HANDLER(NavCmdShiftLeft)
RECORDED_HANDLER(NavCmdShiftRight)
RECORDED_HANDLER(NavCmdSetStream)
RECORDED_HANDLER(NavCmdSetNVTimer)
RECORDED_HANDLER(NavCmdSetButtonPage)
RECORDED_HANDLER(NavCmdEnableButton)
RECORDED_HANDLER(NavCmdDisableButton)
RECORDED_HANDLER(NavCmdSetSecondaryStream)
RECORDED_HANDLER(NavCmdPopupMenuOff)
RECORDED_HANDLER(NavCmdSetOutputMode)
RECORDED_HANDLER(NavCmdSetStreamSS)
#undef RECORDED_HANDLER

}  // extern "C"
