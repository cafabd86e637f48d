// The recorder of the navigator's reader and engine calls (nav_engine_calls.h),
// and, through the same record and script, the DVD-Video navigator's entries
// that the adapter calls: while recording they are kept ("DvdAppInitialize",
// "DvdAppStartNav", "DvdAppUnInitialize", "DvdAppCommandHandler" with command
// and parameter, "DvdAppGetLocation" with the size) and answered from the
// script without starting a navigator; and a failing allocation of the OS
// layer (adapter_doubles.h). No tests here.
#include "adapter_doubles.h"

#include <atomic>

#include "core/dvd/app/dvd_app.h"
#include "doubles/nav_engine_calls_impl.h"

namespace {
std::atomic<u32> gFailSize{0};
}  // namespace

void FailNextAllocationOf(u32 size) { gFailSize = size; }

extern "C" void* OS_MemAlloc(u32 size) {
    static const auto real = NextSymbol<void* (*)(u32)>("OS_MemAlloc");
    u32 armed = size;
    if (size != 0 && gFailSize.compare_exchange_strong(armed, 0)) return nullptr;
    return real(size);
}

extern "C" {

int DvdAppInitialize(LOADER_HANDLE loader, void* dr, void* pe) {
    static const auto real = NextSymbol<int (*)(LOADER_HANDLE, void*, void*)>("DvdAppInitialize");
    i32 r = 0;
    if (navcalls::Take("DvdAppInitialize", {}, r)) return r;
    return real(loader, dr, pe);
}
int DvdAppUnInitialize(void) {
    static const auto real = NextSymbol<int (*)()>("DvdAppUnInitialize");
    i32 r = 0;
    if (navcalls::Take("DvdAppUnInitialize", {}, r)) return r;
    return real();
}
int DvdAppStartNav(void) {
    static const auto real = NextSymbol<int (*)()>("DvdAppStartNav");
    i32 r = 0;
    if (navcalls::Take("DvdAppStartNav", {}, r)) return r;
    return real();
}
int DvdAppCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    static const auto real = NextSymbol<int (*)(ZEBU_COMMAND, uintptr_t)>("DvdAppCommandHandler");
    i32 r = 0;
    if (navcalls::Take("DvdAppCommandHandler", {command, parameter}, r)) return r;
    return real(command, parameter);
}
int DvdAppGetLocation(void* record, u32 size) {
    static const auto real = NextSymbol<int (*)(void*, u32)>("DvdAppGetLocation");
    i32 r = 0;
    if (navcalls::Take("DvdAppGetLocation", {size}, r)) return r;
    return real(record, size);
}

}  // extern "C"
