/*
 * Replaces four extern "C" entry points for the test binary, each looking up the next definition
 * of its own name once and forwarding to it. The mute, un-mute and plane calls first leave a short
 * text, which is kept only between Start and Stop. The graphics memory call leaves none; its
 * refusal switch works whether or not recording is on.
 */
#include "config_journal.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "doubles/next_symbol.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"

namespace config_journal {
namespace {
std::mutex gLock;
bool gOn = false;
std::vector<std::string> gCalls;
std::atomic<bool> gRefuseMemory{false};

void Note(std::string entry) {
    // The flag is tested under the lock that Stop takes, so no entry can arrive after the journal
    // was handed over.
    std::lock_guard lk(gLock);
    if (gOn) gCalls.push_back(std::move(entry));
}

}  // namespace

void Start() {
    std::lock_guard lk(gLock);
    gCalls.clear();
    gOn = true;
}

std::vector<std::string> Stop() {
    std::lock_guard lk(gLock);
    gOn = false;
    // The result is built before the lock is released. Start clears the moved-from vector before
    // anything is added again.
    return std::move(gCalls);
}

void RefuseGraphicsMemory(bool refuse) { gRefuseMemory = refuse; }

}  // namespace config_journal

extern "C" u32 peAudioMute(void* pe, u32 reasons) {
    static const auto real = NextSymbol<u32 (*)(void*, u32)>("peAudioMute");
    // Noted before forwarding, so entries stand in call order; reasons 4 gives "+4".
    config_journal::Note("+" + std::to_string(reasons));
    return real(pe, reasons);
}

extern "C" u32 peAudioUnMute(void* pe, u32 reasons) {
    static const auto real = NextSymbol<u32 (*)(void*, u32)>("peAudioUnMute");
    config_journal::Note("-" + std::to_string(reasons));
    return real(pe, reasons);
}

extern "C" u32 PEiConfigureSetVideoPlaneVisible(void* pe, u32 window, u32 visible) {
    static const auto real = NextSymbol<u32 (*)(void*, u32, u32)>("PEiConfigureSetVideoPlaneVisible");
    config_journal::Note("plane" + std::to_string(window) + "=" + std::to_string(visible));
    return real(pe, window, visible);
}

extern "C" void* PEiConfigureAllocateGraphicsMemory(void* pe, u32* size, u32 cached) {
    static const auto real = NextSymbol<void* (*)(void*, u32*, u32)>("PEiConfigureAllocateGraphicsMemory");
    if (config_journal::gRefuseMemory.load()) {
        if (size) *size = 0;
        return nullptr;
    }
    return real(pe, size, cached);
}
