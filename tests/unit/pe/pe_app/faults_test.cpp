// The interposed calls of faults.h. No tests here.
#include "faults.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/bdvd_playback.h"
#include "doubles/next_symbol.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"

namespace {

// Arm state is read by every thread that calls the interposed functions;
// the test thread writes it. No lock is held across a real call (the OS
// layer may hand the turn to another thread inside it).
std::atomic<pthread_t> g_armedThread{};
// Zero means disarmed. The value is the number of matching calls left up to and including the one
// that fails.
std::atomic<u32> g_memAllocFailAt{0};  // countdown: fail when it reaches 1
std::atomic<u32> g_semFailAt{0};
// For the display, window and layer selectors -1 means disarmed; other values are compared with
// the index or kind of the call.
std::atomic<i32> g_failDisplay{-1};
std::atomic<i32> g_failWindow{-1};
std::atomic<bool> g_failDfb{false};
std::atomic<i32> g_failLayer{-1};
std::atomic<bool> g_failPlaybackAlloc{false};
std::atomic<bool> g_outputsArmed{false};
// Plain variables, published through g_outputsArmed: they are written before it is set and read
// only after it has been seen set.
bool g_outComponent = false, g_outComposite = false, g_outSvideo = false;
pe_faults::PrimaryOutputs g_outputsPut;

std::mutex g_spawnMutex;  // guards the two below; never held across a real call
// An empty name means no spawn is armed, so g_spawnResult counts only while a name is set.
std::string g_spawnName;
u32 g_spawnResult = 0;

std::atomic<bool> g_streamDouble{false}, g_streamFail{false};
std::atomic<u32> g_streamDeleteResult{0};
pe_faults::DoubleCounts g_streamCounts;
std::atomic<bool> g_configDouble{false}, g_configFail{false};
pe_faults::DoubleCounts g_configCounts;

// Keeps the countdowns tied to the thread that armed them; allocations by the engine's own tasks
// would otherwise use up the count at unpredictable moments.
bool OnArmedThread() { return pthread_equal(pthread_self(), g_armedThread.load()) != 0; }

// True when the code that called the interposer lives in the engine's library.
bool CalledFromEngine(void* returnAddress) {
    // dladdr maps the return address to the shared object holding it. Only the part after the last
    // slash is compared, so the directory the library was loaded from does not matter. An address
    // that cannot be resolved counts as not from the engine.
    Dl_info info{};
    if (!dladdr(returnAddress, &info) || !info.dli_fname) return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    return std::strcmp(slash ? slash + 1 : info.dli_fname, "libmetanav.so") == 0;
}

// Counts down an armed counter; true on the call that is to fail.
bool Due(std::atomic<u32>& counter) {
    // Armed with 3, the calls take the counter to 2, 1 and 0 and only the third returns true. At 0
    // the loop is skipped, so an armed counter fails one call and is then spent. When the exchange
    // fails, n is reloaded with the current value and tested again.
    u32 n = counter.load();
    while (n != 0) {
        if (counter.compare_exchange_weak(n, n - 1)) return n == 1;
    }
    return false;
}

}  // namespace

namespace pe_faults {

// Also makes the calling thread the armed one and clears the doubles and their counts, so a test
// that resets halfway must switch its doubles on again.
void Reset() {
    g_armedThread = pthread_self();
    g_memAllocFailAt = 0;
    g_semFailAt = 0;
    g_failDisplay = -1;
    g_failWindow = -1;
    g_failDfb = false;
    g_failLayer = -1;
    g_failPlaybackAlloc = false;
    g_outputsArmed = false;
    g_outputsPut = {};
    {
        // Clearing the name is enough to disarm; the result left behind is not looked at without
        // one.
        std::lock_guard lock(g_spawnMutex);
        g_spawnName.clear();
    }
    g_streamDouble = false;
    g_streamFail = false;
    g_streamDeleteResult = 0;
    g_streamCounts = {};
    g_configDouble = false;
    g_configFail = false;
    g_configCounts = {};
}

// The thread is stored before the counter, since a non-zero counter is what makes the interposer
// look at the thread.
void FailEngineMemAlloc(u32 n) {
    g_armedThread = pthread_self();
    g_memAllocFailAt = n;
}
void FailEngineSemBCreate(u32 n) {
    g_armedThread = pthread_self();
    g_semFailAt = n;
}
// Holds one name at a time; a second call replaces the first.
void FailTaskSpawn(const std::string& name, u32 result) {
    std::lock_guard lock(g_spawnMutex);
    g_spawnName = name;
    g_spawnResult = result;
}
void FailDisplayOpen(u32 index) { g_failDisplay = static_cast<i32>(index); }
void FailDecodeWindowOpen(u32 index) { g_failWindow = static_cast<i32>(index); }
void FailDfbOpen() { g_failDfb = true; }
void FailLayerOpen(u32 kind) { g_failLayer = static_cast<i32>(kind); }
void FailPlaybackAllocBuffer() { g_failPlaybackAlloc = true; }

void OutputsOnPrimaryAtOpen(bool component, bool composite, bool svideo) {
    g_outComponent = component;
    g_outComposite = composite;
    g_outSvideo = svideo;
    // Set last, so that whoever sees it true also sees the three choices above.
    g_outputsArmed = true;
}
PrimaryOutputs OutputsPut() { return g_outputsPut; }

// Leaves the counts alone, so a test can change deleteResult between two deletions and still check
// the totals.
void StreamCtrlDouble(bool on, bool fail, u32 deleteResult) {
    g_streamDouble = on;
    g_streamFail = fail;
    g_streamDeleteResult = deleteResult;
}
DoubleCounts StreamCtrlDoubleCounts() { return g_streamCounts; }
void ConfigureDouble(bool on, bool fail) {
    g_configDouble = on;
    g_configFail = fail;
}
DoubleCounts ConfigureDoubleCounts() { return g_configCounts; }

}  // namespace pe_faults

extern "C" {

void* OS_MemAlloc(u32 size) {
    // Looked up on the first call and kept for later ones.
    static auto real = NextSymbol<void* (*)(u32)>("OS_MemAlloc");
    // The order matters: Due changes the counter, so it comes last and counts only calls that
    // passed the thread and library checks. The return address has to be taken here, where it
    // names the caller of the interposed function.
    if (g_memAllocFailAt.load() && OnArmedThread() && CalledFromEngine(__builtin_return_address(0)) &&
        Due(g_memAllocFailAt))
        return nullptr;
    return real(size);
}

u32 OS_SemBCreate(u32 options, u32 initial) {
    static auto real = NextSymbol<u32 (*)(u32, u32)>("OS_SemBCreate");
    if (g_semFailAt.load() && OnArmedThread() && CalledFromEngine(__builtin_return_address(0)) &&
        Due(g_semFailAt))
        return 0;
    return real(options, initial);
}

u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry, void* argument,
                      u32 options) {
    static auto real =
        NextSymbol<u32 (*)(const char*, u32, u32, OS_TASK_ENTRY, void*, u32)>("OS_TaskSpawnParam");
    {
        // The inner block releases the mutex before the real spawn, which may switch to another
        // thread that spawns a task itself.
        std::lock_guard lock(g_spawnMutex);
        if (name && !g_spawnName.empty() && g_spawnName == name) {
            // Disarms on the match, so a retry under the same name reaches the real spawn.
            g_spawnName.clear();
            return g_spawnResult;
        }
    }
    return real(name, priority, stack, entry, argument, options);
}

bdvd_display* bdvd_display_open(u32 index) {
    static auto real = NextSymbol<bdvd_display* (*)(u32)>("bdvd_display_open");
    // Not used up by the failure: this index keeps failing until Reset, as do the window,
    // graphics, layer and playback failures below.
    if (g_failDisplay.load() == static_cast<i32>(index)) return nullptr;
    bdvd_display* display = real(index);
    // The exchange comes last in the condition, so a failed open or another display leaves the
    // outputs armed. Once taken, later opens of the primary display are untouched.
    if (display && index == bdvd_display_primary && g_outputsArmed.exchange(false)) {
        // The current settings are read first and only the chosen outputs replaced, so writing
        // them back keeps everything else. An output that was not chosen is recorded with whatever
        // the display already had.
        bdvd_display_settings s{};
        if (bdvd_display_get(display, &s) == bdvd_ok) {
            if (g_outComponent) s.component = bdvd_output_component_open(1, 101);
            if (g_outComposite) s.composite = bdvd_output_composite_open(1);
            if (g_outSvideo) s.svideo = bdvd_output_svideo_open(1);
            g_outputsPut = {s.component, s.composite, s.svideo};
            (void)bdvd_display_set(display, &s);
        }
    }
    return display;
}

bdvd_decode_window* bdvd_decode_window_open(u32 index, bdvd_display* display) {
    static auto real = NextSymbol<bdvd_decode_window* (*)(u32, bdvd_display*)>("bdvd_decode_window_open");
    if (g_failWindow.load() == static_cast<i32>(index)) return nullptr;
    return real(index, display);
}

struct _IDirectFB* bdvd_dfb_ext_open(u32 mode) {
    static auto real = NextSymbol<struct _IDirectFB* (*)(u32)>("bdvd_dfb_ext_open");
    if (g_failDfb.load()) return nullptr;
    return real(mode);
}

bdvd_dfb_ext_layer* bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_kind kind) {
    static auto real =
        NextSymbol<bdvd_dfb_ext_layer* (*)(bdvd_dfb_ext_layer_kind)>("bdvd_dfb_ext_layer_open");
    if (g_failLayer.load() == static_cast<i32>(kind)) return nullptr;
    return real(kind);
}

void* bdvd_playback_alloc_buffer(u32 size, u32 kind) {
    static auto real = NextSymbol<void* (*)(u32, u32)>("bdvd_playback_alloc_buffer");
    if (g_failPlaybackAlloc.load()) return nullptr;
    return real(size, kind);
}

tagICONFIGUREHANDLE* localPECreateiConfigure(void* pe) {
    static auto real = NextSymbol<tagICONFIGUREHANDLE* (*)(void*)>("localPECreateiConfigure");
    if (!g_configDouble) return real(pe);
    // Counted before the failure check, so a creation that returns null still counts as one.
    ++g_configCounts.creates;
    if (g_configFail) return nullptr;
    auto* h = static_cast<tagICONFIGUREHANDLE*>(OS_MemAlloc(sizeof(tagICONFIGUREHANDLE)));
    std::memset(static_cast<void*>(h), 0, sizeof *h);
    // The back pointer is the only field filled in; the rest of the block stays zero.
    h->pe = pe;
    return h;
}

u32 localPEDeleteiConfigure(tagICONFIGUREHANDLE* handle) {
    static auto real = NextSymbol<u32 (*)(tagICONFIGUREHANDLE*)>("localPEDeleteiConfigure");
    if (!g_configDouble) return real(handle);
    ++g_configCounts.deletes;
    OS_MemFree(handle);
    return 0;
}

}  // extern "C"

// Stream control's handle functions have C++ linkage.
tagISTREAMCTRLHANDLE* localPECreateiStreamCtrl(void* pe) {
    // The lookup goes by symbol name, and with C++ linkage that is the mangled one, which encodes
    // the parameter types. Changing the signature means changing this string too.
    static auto real = NextSymbol<tagISTREAMCTRLHANDLE* (*)(void*)>("_Z24localPECreateiStreamCtrlPv");
    if (!g_streamDouble) return real(pe);
    ++g_streamCounts.creates;
    if (g_streamFail) return nullptr;
    void* block = OS_MemAlloc(sizeof(tagISTREAMCTRLHANDLE));
    std::memset(block, 0, sizeof(tagISTREAMCTRLHANDLE));
    return static_cast<tagISTREAMCTRLHANDLE*>(block);
}

u32 localPEDeleteiStreamCtrl(tagISTREAMCTRLHANDLE* handle) {
    static auto real =
        NextSymbol<u32 (*)(tagISTREAMCTRLHANDLE*)>("_Z24localPEDeleteiStreamCtrlP20tagISTREAMCTRLHANDLE");
    if (!g_streamDouble) return real(handle);
    // A refused deletion is counted as well.
    ++g_streamCounts.deletes;
    const u32 result = g_streamDeleteResult;
    // On a refusal the block stays allocated, because the engine keeps the handle and passes it in
    // again when deletion is retried.
    if (result == 0) OS_MemFree(handle);
    return result;
}
