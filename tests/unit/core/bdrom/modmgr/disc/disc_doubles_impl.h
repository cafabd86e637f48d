// The interposers behind disc_doubles.h, for the binary whose one source
// file includes this header.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "bdj/bdj.h"
#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "disc_doubles.h"
#include "doubles/next_symbol.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "vfs/ns_vfs.h"

namespace disctest {
namespace {

// Wraps calls into the player so that tests can see their order while the real functions still
// run. Each wrapper looks up the next definition of its own symbol, adds a line to the shared
// trail if recording is on, and forwards. Two playback calls can also be answered here without
// forwarding: the playlist time once overridden and the start by seconds once intercepted. This
// state is global to the binary and lasts until Reset, so a test resets first, sets its overrides
// and starts the trail just before the action it checks.
std::mutex gLock;
// Atomic because Note reads it before taking gLock; the rest of the state is used only under the
// lock.
std::atomic<bool> gRecording{false};
std::vector<std::string> gTrail;
// Optional, so that an override of 0 ticks differs from having no override.
std::optional<u32> gPlayListTime;
bool gIntercept = false;
std::vector<std::string> gPlayPLTime;

void Note(const std::string& line) {
    // While nothing is recorded the wrappers only forward, so setup calls made before StartTrail
    // leave no entries.
    if (!gRecording.load()) return;
    std::lock_guard hold(gLock);
    gTrail.push_back(line);
}

}  // namespace

void Reset() {
    std::lock_guard hold(gLock);
    gRecording = false;
    gTrail.clear();
    gPlayListTime.reset();
    gIntercept = false;
    gPlayPLTime.clear();
}

void StartTrail() {
    std::lock_guard hold(gLock);
    gTrail.clear();
    // Switched on after the clear and under the same lock, so entries from an earlier recording
    // are gone before new ones arrive.
    gRecording = true;
}

std::vector<std::string> Trail() {
    std::lock_guard hold(gLock);
    return gTrail;
}

void OverridePlayListTime(u32 ticks) {
    std::lock_guard hold(gLock);
    gPlayListTime = ticks;
}

void InterceptPlayPLTime() {
    std::lock_guard hold(gLock);
    gIntercept = true;
    // Calls kept from an earlier interception are dropped; interception itself stays on until
    // Reset.
    gPlayPLTime.clear();
}

std::vector<std::string> PlayPLTimeCalls() {
    std::lock_guard hold(gLock);
    return gPlayPLTime;
}

// Walks the trail once and moves to the next wanted entry at each match. With the trail a, b, c,
// wanting a, c takes next from 0 to 2 and succeeds, while wanting c, a stops at 1 and fails. An
// entry satisfies at most one wanted line, so a line wanted twice must occur twice. An empty
// wanted list succeeds.
bool InOrder(const std::vector<std::string>& trail, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const std::string& entry : trail)
        if (next < wanted.size() && entry == wanted[next]) ++next;
    return next == wanted.size();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace disctest

extern "C" {

int BDJ_SystemEvent(BDJ_HANDLE handle, BDJ_SystemEventType type, u32 parameter, u32 parameter2) {
    // Resolved once, on the first call, and kept. Calling BDJ_SystemEvent by name here would enter
    // this wrapper again without end.
    static const auto next = NextSymbol<int (*)(BDJ_HANDLE, BDJ_SystemEventType, u32, u32)>("BDJ_SystemEvent");
    // The second parameter is forwarded but not noted, so a trail cannot tell apart calls that
    // differ only in it.
    disctest::Note("bdj " + std::to_string(type) + " " + std::to_string(parameter));
    return next(handle, type, parameter, parameter2);
}

int PlayCtrlStop() {
    static const auto next = NextSymbol<int (*)()>("PlayCtrlStop");
    // Noted before forwarding, so wrapped calls made inside the real function come after this
    // entry in the trail.
    disctest::Note("PlayCtrlStop");
    return next();
}

u32 PlayCtrlGetCurrentPlayListTime() {
    static const auto next = NextSymbol<u32 (*)()>("PlayCtrlGetCurrentPlayListTime");
    {
        // The inner block releases gLock before the real function runs. That function may reach
        // other wrappers, and they would deadlock on a lock still held here.
        std::lock_guard hold(disctest::gLock);
        if (disctest::gPlayListTime) return *disctest::gPlayListTime;
    }
    return next();
}

int PlayCtrlPlayPLTime(u32 playlist, u32 seconds, u32 timeSearch) {
    static const auto next = NextSymbol<int (*)(u32, u32, u32)>("PlayCtrlPlayPLTime");
    {
        std::lock_guard hold(disctest::gLock);
        if (disctest::gIntercept) {
            // Kept in a list of its own, whether or not a trail is recorded: playlist 1 from
            // second 90 with time search 0 becomes "1 90 0". The real function is not reached, so
            // nothing starts playing.
            disctest::gPlayPLTime.push_back(std::to_string(playlist) + " " + std::to_string(seconds) + " " +
                                            std::to_string(timeSearch));
            return 0;
        }
    }
    return next(playlist, seconds, timeSearch);
}

i32 PEiStreamCtrlStop(void* pe, u32 mode) {
    static const auto next = NextSymbol<i32 (*)(void*, u32)>("PEiStreamCtrlStop");
    disctest::Note("PEiStreamCtrlStop");
    return next(pe, mode);
}

u32 PEiConfigureScaleSourceWindowToDestination(void* pe, u32 primary, const _tagPE_ICONFIGURE_RECT* src,
                                               const _tagPE_ICONFIGURE_RECT* dst) {
    static const auto next =
        NextSymbol<u32 (*)(void*, u32, const _tagPE_ICONFIGURE_RECT*, const _tagPE_ICONFIGURE_RECT*)>(
            "PEiConfigureScaleSourceWindowToDestination");
    // A null rectangle does not count as zero, so a call with one is noted as "scaled".
    const auto zero = [](const _tagPE_ICONFIGURE_RECT* r) {
        return r && r->x == 0 && r->y == 0 && r->width == 0 && r->height == 0;
    };
    // Only calls with primary equal to 1 are noted, and both rectangles must be all zero for
    // "unscaled". A zero source with a 1920 by 1080 destination gives "scaled". Other windows are
    // forwarded without a note.
    if (primary == 1) disctest::Note(zero(src) && zero(dst) ? "unscaled" : "scaled");
    return next(pe, primary, src, dst);
}

i32 UsrEventHandler(ZEBU_STATUS_EVENT* event) {
    static const auto next = NextSymbol<i32 (*)(ZEBU_STATUS_EVENT*)>("UsrEventHandler");
    // Splash screen events are left out here, as UsrSendSplashScreenEvent below writes its own
    // "splash" entry. A null event is not noted but is still forwarded.
    if (event && event->type != USR_EVENT_SPLASH_SCREEN)
        disctest::Note("status " + std::to_string(event->type) + " " + std::to_string(event->p1) + " " +
                       std::to_string(event->p2));
    return next(event);
}

i32 UsrSendSplashScreenEvent(u32 on) {
    static const auto next = NextSymbol<i32 (*)(u32)>("UsrSendSplashScreenEvent");
    disctest::Note("splash " + std::to_string(on));
    return next(on);
}

i32 ModMgrUOPStop(u32 stopMode) {
    static const auto next = NextSymbol<i32 (*)(u32)>("ModMgrUOPStop");
    disctest::Note("ModMgrUOPStop " + std::to_string(stopMode));
    return next(stopMode);
}

i32 ModMgrStartTitle(u32 title, u32 callTitle, u32 vfsUpdateMode) {
    static const auto next = NextSymbol<i32 (*)(u32, u32, u32)>("ModMgrStartTitle");
    // The order is title, call flag, update mode: "start 65535 0 1" is title 65535, not called,
    // with update mode 1.
    disctest::Note("start " + std::to_string(title) + " " + std::to_string(callTitle) + " " +
                   std::to_string(vfsUpdateMode));
    return next(title, callTitle, vfsUpdateMode);
}

int PlayCtrlSubtitleChange(u32 stream) {
    static const auto next = NextSymbol<int (*)(u32)>("PlayCtrlSubtitleChange");
    disctest::Note("PlayCtrlSubtitleChange " + std::to_string(stream));
    return next(stream);
}

int PlayCtrlIGChange(u32 stream) {
    static const auto next = NextSymbol<int (*)(u32)>("PlayCtrlIGChange");
    disctest::Note("PlayCtrlIGChange " + std::to_string(stream));
    return next(stream);
}

i32 HdmvModTerminateMobj(void) {
    static const auto next = NextSymbol<i32 (*)()>("HdmvModTerminateMobj");
    disctest::Note("HdmvModTerminateMobj");
    return next();
}

i32 HdmvModLoadMobj(u32 id, u32 commandIndex) {
    static const auto next = NextSymbol<i32 (*)(u32, u32)>("HdmvModLoadMobj");
    disctest::Note("HdmvModLoadMobj " + std::to_string(id) + " " + std::to_string(commandIndex));
    return next(id, commandIndex);
}

int IndexLoad(const char* path, const char* backupPath) {
    static const auto next = NextSymbol<int (*)(const char*, const char*)>("IndexLoad");
    // The paths are not noted, so the entry tells when the index was loaded but not from where.
    disctest::Note("load index");
    return next(path, backupPath);
}

int MvObjLoad(void) {
    static const auto next = NextSymbol<int (*)()>("MvObjLoad");
    disctest::Note("load mobj");
    return next();
}

int SOUNDDBLoad(void) {
    static const auto next = NextSymbol<int (*)()>("SOUNDDBLoad");
    disctest::Note("load sound");
    return next();
}

int IndexCheckForMisAuthoredDiskWapper(void) {
    static const auto next = NextSymbol<int (*)()>("IndexCheckForMisAuthoredDiskWapper");
    disctest::Note("misauthored check");
    return next();
}

}  // extern "C"

namespace NS_VFS {
bool SetLocalStorageMountPoint() {
    // This function has C++ linkage, so the lookup needs its mangled name, which encodes the
    // namespace, the name and the empty parameter list. If any of these changes, the string has to
    // change with it; the compiler does not check it.
    static const auto next = NextSymbol<bool (*)()>("_ZN6NS_VFS25SetLocalStorageMountPointEv");
    disctest::Note("mount");
    return next();
}
}  // namespace NS_VFS
