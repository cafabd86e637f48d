// The interposers behind adapter_calls.h: they replace the library's
// definitions in the binary whose one source file includes this header.
#pragma once

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "adapter_calls.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "os/os.h"
#include "doubles/next_symbol.h"
#include "sys/sys_mount.h"
#include "vfs/ns_vfs.h"

namespace adaptercalls {
namespace {

// One scripted answer, kept under the call's name; a later Answer or AnswerNth for the same name
// replaces it whole, including a count already partly used up.
struct Scripted {
    i32 result = 0;
    int error = 0;
    // Take lowers this on each recorded call until it is 1; the call that finds 1 gets the result
    // and removes the entry.
    u32 nth = 0;  // 0: every call; else only the nth from now
};

// The results and errno values go through answers; the other members are data that particular
// interposers read for themselves after Take has returned true.
struct Script {
    std::map<std::string, Scripted> answers;
    u32 unbound = 0;
    std::map<u32, u32> playTimes;
    std::string localStorage = "/mnt/pstor/bd_vfs/lstor";
};

// Guards the four variables below, since the adapter's tasks make calls while the test thread
// reads the record. It is not recursive, so code holding it must not call Take, Lines or the
// Answer functions. It is released before any real function runs, so a blocking call does not hold
// up the others.
std::mutex gLock;
// False until the first Record, so calls made before a test's set-up pass through.
bool gRecording = false;
bool gRealMounts = false;
std::vector<std::string> gLines;
Script gScript;

// Records the line when recording; then true (with the scripted result, and
// errno for a failure) when the call must not reach the library.
bool Take(const std::string& name, const std::string& details, i32& result) {
    std::lock_guard lock(gLock);
    // Result is left untouched here, and the caller goes on to the real function.
    if (!gRecording) return false;
    // Selects by the prefix of the name, so an interposer whose recorded name starts with Sys
    // falls under RealMounts. The NS_VFS, BDROMApp and OS_ names do not match and stay recorded.
    if (gRealMounts && name.rfind("Sys", 0) == 0) return false;
    // The line is added before the script is consulted, so a call that is made to fail is in the
    // record too. A call without details leaves its bare name, with no trailing space.
    gLines.push_back(details.empty() ? name : name + " " + details);
    result = 0;
    const auto it = gScript.answers.find(name);
    if (it == gScript.answers.end()) return true;
    Scripted& s = it->second;
    // For AnswerNth("SysMount", 2, -1, EPERM), the first call finds 2, lowers it to 1 and succeeds
    // with 0; the second finds 1, returns -1 with EPERM and drops the entry; the third finds no
    // entry and succeeds.
    if (s.nth > 1) {
        --s.nth;
        return true;
    }
    result = s.result;
    // An error of 0 leaves errno as it was, as a successful call does.
    if (s.error) errno = s.error;
    // Must come last, because s refers into the entry being erased. An entry from Answer has nth 0
    // and stays for later calls.
    if (s.nth == 1) gScript.answers.erase(it);
    return true;
}
// The calls that answer true or false: false for a non-zero script.
bool TakeBool(const std::string& name, const std::string& details, bool& result) {
    i32 r = 0;
    if (!Take(name, details, r)) return false;
    // Without a script r is 0 and the answer is true; Answer(name, -1) turns it into false.
    result = r == 0;
    return true;
}

// Constructing a std::string from a null pointer is undefined, so null gets a visible text that
// also keeps its place in the line.
std::string Text(const char* s) { return s ? s : "(null)"; }
// The widest 64-bit value needs 19 bytes with prefix and terminator, so the buffer suffices. Zero
// reads "0x0", as the prefix is part of the format.
std::string Hex(unsigned long v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%lx", v);
    return b;
}

}  // namespace

void Record() {
    std::lock_guard lock(gLock);
    gLines.clear();
    // Drops earlier answers, so a test sets its answers after Record, not before.
    gScript = {};
    gRecording = true;
    gRealMounts = false;
}
// Keeps the lines and the script, so the record can still be read afterwards.
void PassThrough() {
    std::lock_guard lock(gLock);
    gRecording = false;
    gRealMounts = false;
}
// Has to follow Record, which clears the flag again.
void RealMounts() {
    std::lock_guard lock(gLock);
    gRealMounts = true;
}
std::vector<std::string> Lines() {
    std::lock_guard lock(gLock);
    // Returns a copy, so the caller can walk it while other tasks go on recording.
    return gLines;
}
std::vector<std::string> Starting(const std::string& prefix) {
    std::vector<std::string> out;
    // Lines takes the lock itself; taking it in this function as well would deadlock. The prefix
    // is compared with the whole line, so "OS_TaskJoin" also finds the OS_TaskJoinMsec lines.
    for (const std::string& line : Lines())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}
// Empties the record only; answers and their remaining counts stay in force.
void Clear() {
    std::lock_guard lock(gLock);
    gLines.clear();
}
// The name is not checked: one that no interposer passes to Take simply never matches.
void Answer(const std::string& name, i32 result, int error) {
    std::lock_guard lock(gLock);
    gScript.answers[name] = {result, error, 0};
}
// Counts recorded calls only, so Sys calls let through by RealMounts do not use it up. An nth of 0
// acts like Answer.
void AnswerNth(const std::string& name, u32 nth, i32 result, int error) {
    std::lock_guard lock(gLock);
    gScript.answers[name] = {result, error, nth};
}
void AnswerUnbound(u32 unbound) {
    std::lock_guard lock(gLock);
    gScript.unbound = unbound;
}
void AnswerPlayTime(u32 mode, u32 seconds) {
    std::lock_guard lock(gLock);
    gScript.playTimes[mode] = seconds;
}
void AnswerLocalStorage(const std::string& mountPoint) {
    std::lock_guard lock(gLock);
    gScript.localStorage = mountPoint;
}

}  // namespace adaptercalls

// ---- task ends (recorded, always passed on) ---------------------------------------

extern "C" {

// Recorded before the real join, so the line is visible while the caller is still waiting. The
// cache task tests rely on this: they hold the task's first open until the line appears, and
// recording after the join would leave the two waiting for each other. A scripted result is
// ignored.
int OS_TaskJoin(u32 task) {
    static const auto real = NextSymbol<int (*)(u32)>("OS_TaskJoin");
    i32 ignored = 0;
    (void)adaptercalls::Take("OS_TaskJoin", adaptercalls::Hex(task), ignored);
    return real(task);
}
// The time limit is not part of the line, only the task.
int OS_TaskJoinMsec(u32 task, u32 ms) {
    static const auto real = NextSymbol<int (*)(u32, u32)>("OS_TaskJoinMsec");
    i32 ignored = 0;
    (void)adaptercalls::Take("OS_TaskJoinMsec", adaptercalls::Hex(task), ignored);
    return real(task, ms);
}
int OS_TaskDelete(u32 task) {
    static const auto real = NextSymbol<int (*)(u32)>("OS_TaskDelete");
    i32 ignored = 0;
    (void)adaptercalls::Take("OS_TaskDelete", adaptercalls::Hex(task), ignored);
    return real(task);
}

}  // extern "C"

// ---- the platform's folder and mount calls ------------------------------------

extern "C" {

// The mode is written in hex, so 0777 reads "0x1ff".
int SysMkdir(const char* path, mode_t mode) {
    static const auto real = NextSymbol<int (*)(const char*, mode_t)>("SysMkdir");
    i32 r = 0;
    if (adaptercalls::Take("SysMkdir", adaptercalls::Text(path) + " " + adaptercalls::Hex(mode), r)) return r;
    return real(path, mode);
}
int SysRmdir(const char* path) {
    static const auto real = NextSymbol<int (*)(const char*)>("SysRmdir");
    i32 r = 0;
    if (adaptercalls::Take("SysRmdir", adaptercalls::Text(path), r)) return r;
    return real(path);
}
int SysSymlink(const char* target, const char* linkPath) {
    static const auto real = NextSymbol<int (*)(const char*, const char*)>("SysSymlink");
    i32 r = 0;
    if (adaptercalls::Take("SysSymlink", adaptercalls::Text(target) + " " + adaptercalls::Text(linkPath), r))
        return r;
    return real(target, linkPath);
}
int SysUnlink(const char* path) {
    static const auto real = NextSymbol<int (*)(const char*)>("SysUnlink");
    i32 r = 0;
    if (adaptercalls::Take("SysUnlink", adaptercalls::Text(path), r)) return r;
    return real(path);
}
// While recorded, data must be null or a terminated string, as it is read as text. Null arguments
// keep their place: a bind mount reads "SysMount /mnt/pstor/bind_tmpfs_mount/cdrom /mnt/cdrom
// (null) 0x1000 (null)".
int SysMount(const char* source, const char* target, const char* fsType, unsigned long flags, const void* data) {
    static const auto real =
        NextSymbol<int (*)(const char*, const char*, const char*, unsigned long, const void*)>("SysMount");
    i32 r = 0;
    if (adaptercalls::Take("SysMount",
                           adaptercalls::Text(source) + " " + adaptercalls::Text(target) + " " +
                               adaptercalls::Text(fsType) + " " + adaptercalls::Hex(flags) + " " +
                               adaptercalls::Text(static_cast<const char*>(data)),
                           r))
        return r;
    return real(source, target, fsType, flags, data);
}
int SysUmount(const char* target) {
    static const auto real = NextSymbol<int (*)(const char*)>("SysUmount");
    i32 r = 0;
    if (adaptercalls::Take("SysUmount", adaptercalls::Text(target), r)) return r;
    return real(target);
}

}  // extern "C"

// ---- the virtual file system's calls ----------------------------------------------

namespace NS_VFS {

bool OpenModule(const char* localStorage, const char* persistentRoot) {
    // These are C++ functions, so the real one is looked up by its mangled name, which encodes the
    // parameter types; a changed signature needs a changed string here.
    static const auto real = NextSymbol<bool (*)(const char*, const char*)>("_ZN6NS_VFS10OpenModuleEPKcS1_");
    bool r = true;
    if (adaptercalls::TakeBool("NS_VFS::OpenModule",
                               adaptercalls::Text(localStorage) + " " + adaptercalls::Text(persistentRoot), r))
        return r;
    return real(localStorage, persistentRoot);
}
// The device is passed on but left out of the line.
bool ThroughputTestRun(const char* device, const char* mountPoint, const char* fsType) {
    static const auto real = NextSymbol<bool (*)(const char*, const char*, const char*)>(
        "_ZN6NS_VFS17ThroughputTestRunEPKcS1_S1_");
    bool r = true;
    if (adaptercalls::TakeBool("NS_VFS::ThroughputTestRun",
                               adaptercalls::Text(mountPoint) + " " + adaptercalls::Text(fsType), r))
        return r;
    return real(device, mountPoint, fsType);
}
bool InsertDisc(const char* mountPoint) {
    static const auto real = NextSymbol<bool (*)(const char*)>("_ZN6NS_VFS10InsertDiscEPKc");
    bool r = true;
    if (adaptercalls::TakeBool("NS_VFS::InsertDisc", adaptercalls::Text(mountPoint), r)) return r;
    return real(mountPoint);
}
bool FinishUpdate(bool keep) {
    static const auto real = NextSymbol<bool (*)(bool)>("_ZN6NS_VFS12FinishUpdateEb");
    bool r = true;
    if (adaptercalls::TakeBool("NS_VFS::FinishUpdate", keep ? "true" : "false", r)) return r;
    return real(keep);
}
bool RemoveDisc() {
    static const auto real = NextSymbol<bool (*)()>("_ZN6NS_VFS10RemoveDiscEv");
    bool r = true;
    if (adaptercalls::TakeBool("NS_VFS::RemoveDisc", "", r)) return r;
    return real();
}
// Nothing is returned, so a scripted result has no effect on the caller.
void EnableDiscUnbound() {
    static const auto real = NextSymbol<void (*)()>("_ZN6NS_VFS17EnableDiscUnboundEv");
    i32 r = 0;
    if (!adaptercalls::Take("NS_VFS::EnableDiscUnbound", "", r)) real();
}
void DisableDiscUnbound() {
    static const auto real = NextSymbol<void (*)()>("_ZN6NS_VFS18DisableDiscUnboundEv");
    i32 r = 0;
    if (!adaptercalls::Take("NS_VFS::DisableDiscUnbound", "", r)) real();
}
std::string GetLocalStorageMountPoint() {
    // The B5cxx11 tag comes from libstdc++'s newer std::string in the return type.
    static const auto real = NextSymbol<std::string (*)()>("_ZN6NS_VFS25GetLocalStorageMountPointB5cxx11Ev");
    i32 r = 0;
    if (adaptercalls::Take("NS_VFS::GetLocalStorageMountPoint", "", r)) {
        // Take has already released the lock, so it can be taken again to read the script.
        std::lock_guard lock(adaptercalls::gLock);
        return adaptercalls::gScript.localStorage;
    }
    return real();
}

}  // namespace NS_VFS

// ---- the BD-ROM application -------------------------------------------------------

extern "C" {

// The three handles are left out of the line, as their addresses differ between runs. The u8 is
// promoted to int and prints as a number, giving "BDROMAppInitialize 1 0x130240".
i32 BDROMAppInitialize(void* handle, void* drHandle, void* peHandle, u8 bdjEnabled, u32 playerVersion) {
    static const auto real = NextSymbol<i32 (*)(void*, void*, void*, u8, u32)>("BDROMAppInitialize");
    i32 r = 0;
    if (adaptercalls::Take("BDROMAppInitialize",
                           std::to_string(bdjEnabled) + " " + adaptercalls::Hex(playerVersion), r))
        return r;
    return real(handle, drHandle, peHandle, bdjEnabled, playerVersion);
}
i32 BDROMAppUnInitialize(void) {
    static const auto real = NextSymbol<i32 (*)()>("BDROMAppUnInitialize");
    i32 r = 0;
    if (adaptercalls::Take("BDROMAppUnInitialize", "", r)) return r;
    return real();
}
// The code is recorded in decimal, the parameter in hex.
i32 BDROMAppCommandHandler(u32 code, uintptr_t parameter) {
    static const auto real = NextSymbol<i32 (*)(u32, uintptr_t)>("BDROMAppCommandHandler");
    i32 r = 0;
    if (adaptercalls::Take("BDROMAppCommandHandler", std::to_string(code) + " " + adaptercalls::Hex(parameter),
                           r))
        return r;
    return real(code, parameter);
}
i32 BDROMAppStartNav(void) {
    static const auto real = NextSymbol<i32 (*)()>("BDROMAppStartNav");
    i32 r = 0;
    if (adaptercalls::Take("BDROMAppStartNav", "", r)) return r;
    return real();
}
i32 BDROMAppDiscInsert(void) {
    static const auto real = NextSymbol<i32 (*)()>("BDROMAppDiscInsert");
    i32 r = 0;
    if (adaptercalls::Take("BDROMAppDiscInsert", "", r)) return r;
    return real();
}
i32 BDROMAppDiscEject(u32* unboundOut) {
    static const auto real = NextSymbol<i32 (*)(u32*)>("BDROMAppDiscEject");
    i32 r = 0;
    if (adaptercalls::Take("BDROMAppDiscEject", "", r)) {
        std::lock_guard lock(adaptercalls::gLock);
        // Written whatever the scripted result is, so a failing eject still reports the unbound
        // value, 0 unless set.
        if (unboundOut) *unboundOut = adaptercalls::gScript.unbound;
        return r;
    }
    return real(unboundOut);
}
i32 BDROMAppSetColorKeyOrder(void) {
    static const auto real = NextSymbol<i32 (*)()>("BDROMAppSetColorKeyOrder");
    i32 r = 0;
    if (adaptercalls::Take("BDROMAppSetColorKeyOrder", "", r)) return r;
    return real();
}
i32 BDROMAppCheckForMisAuthoredDisk(void) {
    static const auto real = NextSymbol<i32 (*)()>("BDROMAppCheckForMisAuthoredDisk");
    i32 r = 1;
    // The scripted result is turned round: no script gives 1, Answer with -1 gives 0. The starting
    // value of r plays no part, since Take overwrites it.
    if (adaptercalls::Take("BDROMAppCheckForMisAuthoredDisk", "", r)) return r == 0 ? 1 : 0;
    return real();
}
u32 BDROMAppGetPlayTime(u32 mode) {
    static const auto real = NextSymbol<u32 (*)(u32)>("BDROMAppGetPlayTime");
    i32 r = 0;
    if (adaptercalls::Take("BDROMAppGetPlayTime", std::to_string(mode), r)) {
        std::lock_guard lock(adaptercalls::gLock);
        const auto it = adaptercalls::gScript.playTimes.find(mode);
        // The answer comes from the mode's entry, not from the scripted result; a mode that was
        // not set gives 0.
        return it == adaptercalls::gScript.playTimes.end() ? 0 : it->second;
    }
    return real(mode);
}
i32 BDROMAppGetLocation(void* block, u32 size) {
    static const auto real = NextSymbol<i32 (*)(void*, u32)>("BDROMAppGetLocation");
    i32 r = 0;
    // A recorded call leaves the caller's block unwritten, even when it answers success.
    if (adaptercalls::Take("BDROMAppGetLocation", std::to_string(size), r)) return r;
    return real(block, size);
}
i32 BDROMAppGetPrimaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attributes) {
    static const auto real =
        NextSymbol<i32 (*)(u32, tagZEBU_AUDIO_ATTR*)>("BDROMAppGetPrimaryAudioAttributes");
    i32 r = 0;
    // The attributes are likewise left as the caller passed them.
    if (adaptercalls::Take("BDROMAppGetPrimaryAudioAttributes", std::to_string(stream), r)) return r;
    return real(stream, attributes);
}
u32 BDROMAppGetSubtitleLanguage(u32 stream) {
    static const auto real = NextSymbol<u32 (*)(u32)>("BDROMAppGetSubtitleLanguage");
    i32 r = 0;
    // Here the scripted number is the language value itself rather than a status, and 0 when
    // unset.
    if (adaptercalls::Take("BDROMAppGetSubtitleLanguage", std::to_string(stream), r)) return static_cast<u32>(r);
    return real(stream);
}

// The settings record their value as it arrives.
#define ADAPTERCALLS_SETTER(Name, Type)                                              \
    void Name(Type value) {                                                          \
        static const auto real = NextSymbol<void (*)(Type)>(#Name);                  \
        i32 r = 0;                                                                   \
        if (!adaptercalls::Take(#Name, adaptercalls::Hex(value), r)) real(value);    \
    }
// The macro uses the name both for the record and for the symbol lookup, so these must stay inside
// extern "C" and give the library's own parameter type. A u8 value of 5 is recorded as "0x5".
ADAPTERCALLS_SETTER(BDROMAppSetMenuLanguage, u8)
ADAPTERCALLS_SETTER(BDROMAppSetCountryCode, u8)
ADAPTERCALLS_SETTER(BDROMAppSetParentalLevel, u8)
ADAPTERCALLS_SETTER(BDROMAppSetAspectRatio, u32)
ADAPTERCALLS_SETTER(BDROMAppSetVideoFormat, u32)
ADAPTERCALLS_SETTER(BDROMAppSetBDLiveStorage, u32)
ADAPTERCALLS_SETTER(BDROMAppSet3DMode, u32)
#undef ADAPTERCALLS_SETTER

}  // extern "C"
