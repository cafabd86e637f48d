// This binary's stand-ins for playback-control calls (hdmvmod_doubles.h) and
// its OS-layer fault interposers (os_faults.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "hdmvmod_doubles.h"
#include "os/os.h"
#include "doubles/os_faults_impl.h"
#include "doubles/next_symbol.h"
#include "runtime/wait_until.h"

namespace hdmvdoubles {
namespace {

// Guards gSteps alone, which test threads and the module's task both write. The other state shared
// between threads is atomic.
std::mutex gMutex;
std::vector<Step> gSteps;
std::atomic<bool> gForward{false};
// Counts successful takes not yet given back, over all threads. A step's semaphoreHeld therefore
// says that some thread holds the semaphore, not that the noting thread does.
std::atomic<int> gSemaphoreDepth{0};
std::atomic<bool> gGateClosed{false};
std::atomic<bool> gGateHolds{false};
std::atomic<BobjTap> gTap{nullptr};
std::atomic<PBC_EVENT_CALLBACK> gListener{nullptr};
// The addresses of these two serve as markers; their values are never read.
int gSyncActivation = 0;
int gLocalActivation = 0;

// Takes the place of the listener given to PlayCtrlCreate. The tap sees a button activation before
// that listener does.
void Listen(void* context, u32 event, void* data) {
    if (event == PLAYCTRL_EVENT_PROCESS_BOBJ)
        if (BobjTap tap = gTap.load()) tap(static_cast<const tagPE_EVENT_IG_BUTTON_ACTIVATED*>(data));
    if (PBC_EVENT_CALLBACK listener = gListener.load()) listener(context, event, data);
}

}  // namespace

void Reset(bool forward) {
    std::lock_guard hold(gMutex);
    gSteps.clear();
    gForward = forward;
    gGateClosed = false;
    gTap = nullptr;
}

std::vector<Step> Steps() {
    std::lock_guard hold(gMutex);
    return gSteps;
}

std::vector<Step> StepsOf(const std::string& call) {
    std::vector<Step> out;
    for (const Step& s : Steps())
        if (s.call == call) out.push_back(s);
    return out;
}

void Note(const std::string& call, uintptr_t value, u32 parameter) {
    std::lock_guard hold(gMutex);
    gSteps.push_back({call, value, parameter, gSemaphoreDepth.load() > 0});
}

void ClearSteps() {
    std::lock_guard hold(gMutex);
    gSteps.clear();
}

// Queues an empty button program behind the work already queued and waits for the completion that
// carries its marker address. An ASSERT leaves this function alone, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void Sync() {
    const size_t before = Steps().size();
    ASSERT_EQ(HdmvModProcessBobj(nullptr, 0, 0, &gSyncActivation), 0);
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<Step> steps = Steps();
        // The search starts behind the steps noted earlier: with 3 of them, at index 3. The min
        // keeps the iterator inside the list if ClearSteps has shortened it meanwhile.
        return std::any_of(
            steps.begin() + static_cast<long>(std::min(before, steps.size())), steps.end(),
            [](const Step& s) { return s.value == reinterpret_cast<uintptr_t>(&gSyncActivation); });
    }));
    std::lock_guard hold(gMutex);
    // Removes the marker steps, so a test that reads Steps()[0] after a Sync finds its own call
    // there.
    std::erase_if(gSteps,
                  [](const Step& s) { return s.value == reinterpret_cast<uintptr_t>(&gSyncActivation); });
}

void* LocalActivation() { return &gLocalActivation; }

void CloseSoundGate() { gGateClosed = true; }
void OpenSoundGate() { gGateClosed = false; }
bool SoundGateHolds() { return gGateHolds.load(); }
void SetBobjTap(BobjTap tap) { gTap = tap; }

}  // namespace hdmvdoubles

using namespace hdmvdoubles;

extern "C" {

int PlayCtrlCreate(void* drHandle, void* peHandle, PBC_EVENT_CALLBACK eventCallback, void* eventContext) {
    static const auto real = NextSymbol<int (*)(void*, void*, PBC_EVENT_CALLBACK, void*)>("PlayCtrlCreate");
    // Stored before the real call, so an event raised during creation already finds its listener.
    gListener = eventCallback;
    return real(drHandle, peHandle, eventCallback ? Listen : nullptr, eventContext);
}

int PlayCtrlTakeSemaphore() {
    static const auto real = NextSymbol<int (*)()>("PlayCtrlTakeSemaphore");
    const int result = real();
    if (result == 0) ++gSemaphoreDepth;
    return result;
}

int PlayCtrlGiveSemaphore() {
    static const auto real = NextSymbol<int (*)()>("PlayCtrlGiveSemaphore");
    // Counted down before the real give; the other order could mark a step as held when the
    // semaphore is already free.
    --gSemaphoreDepth;
    return real();
}

int PlayCtrlWaitForSound(u32 soundId) {
    static const auto real = NextSymbol<int (*)(u32)>("PlayCtrlWaitForSound");
    if (gGateClosed) {
        // Tells the test that a caller has arrived at the closed gate, so it can queue more work
        // behind it. The sound step is noted after the wait.
        gGateHolds = true;
        while (gGateClosed) (void)OS_TaskDelayMsec(1);
        gGateHolds = false;
    }
    const int result = gForward ? real(soundId) : 0;
    Note("sound", soundId);
    return result;
}

int PlayCtrlActivateButtonComplete(void* activation) {
    static const auto real = NextSymbol<int (*)(void*)>("PlayCtrlActivateButtonComplete");
    Note("complete", reinterpret_cast<uintptr_t>(activation));
    // The markers point at plain ints of this file, so they are noted but answered with 0 even
    // when forwarding is on.
    const bool local = activation == &gSyncActivation || activation == &gLocalActivation;
    return gForward && !local ? real(activation) : 0;
}

int PlayCtrlStop() {
    static const auto real = NextSymbol<int (*)()>("PlayCtrlStop");
    Note("stop", 0);
    return gForward ? real() : 0;
}
}
