// This binary's stand-ins for the calls of config_doubles.h.
#include "config_doubles.h"

#include <map>
#include <mutex>

#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "doubles/next_symbol.h"

namespace cfgdoubles {
namespace {

// Records calls into the module manager's collaborators and answers them with results the test has
// set. The C functions below build a text such as "HdmvModProcessMobj(4)" and pass it through
// Noted, which appends it to gCalls and looks for an injected failure under the same text. The
// database loads forward to the library when no result is injected, while the others answer 0 or a
// value set beforehand. One mutex guards the whole state, which outlives a single test, so a test
// calls Reset before it sets values or failures.
std::mutex gMutex;
std::vector<std::string> gCalls;
std::map<std::string, int> gFailing;
u32 gCapability = 0;
u32 gCapabilityStatus = 0;
u32 gTitle = 0;
u32 gSuspendInfo = 0;

// Notes the call; true and the injected result when the test made it fail.
bool Noted(const std::string& call, int& failure) {
    std::lock_guard hold(gMutex);
    gCalls.push_back(call);
    // The whole text must match, arguments included: a failure set for "HdmvModProcessMobj(3)"
    // leaves "HdmvModProcessMobj(4)" answering 0.
    const auto it = gFailing.find(call);
    if (it == gFailing.end()) return false;
    failure = it->second;
    return true;
}

int Answer(const std::string& call) {
    int failure = 0;
    return Noted(call, failure) ? failure : 0;
}

std::string With(const char* name, long long value) {
    return std::string(name) + "(" + std::to_string(value) + ")";
}

}  // namespace

void Reset() {
    std::lock_guard hold(gMutex);
    gCalls.clear();
    gFailing.clear();
    gCapability = gCapabilityStatus = gTitle = gSuspendInfo = 0;
}

std::vector<std::string> Calls() {
    std::lock_guard hold(gMutex);
    return gCalls;
}

std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> out;
    // Calls() hands back a copy made under the lock, so the filter runs unlocked. Taking gMutex
    // here as well would deadlock, because std::mutex is not recursive.
    for (const std::string& c : Calls())
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

void Fail(const std::string& call, int result) {
    std::lock_guard hold(gMutex);
    // A second Fail for the same text replaces the first. An injected 0 still counts as a hit, so
    // a load given 0 returns it without reading anything.
    gFailing[call] = result;
}

void SetPlayer3DCapability(u32 bits, u32 status) {
    std::lock_guard hold(gMutex);
    gCapability = bits;
    gCapabilityStatus = status;
}

void SetTitle(u32 title) {
    std::lock_guard hold(gMutex);
    gTitle = title;
}

void SetSuspendInfo(u32 info) {
    std::lock_guard hold(gMutex);
    gSuspendInfo = info;
}

}  // namespace cfgdoubles

using cfgdoubles::Answer;
using cfgdoubles::With;

extern "C" {

int PlayCtrlAMCloseSound(i32 soundId) { return Answer(With("PlayCtrlAMCloseSound", soundId)); }
int PlayCtrlAMSetMetaDataProcessingOn(u32 on) {
    return Answer(With("PlayCtrlAMSetMetaDataProcessingOn", on));
}
int PlayCtrlAMResetStreamLevels() { return Answer("PlayCtrlAMResetStreamLevels()"); }
int PlayCtrlSetMetadataOffsetID(u32 id) { return Answer(With("PlayCtrlSetMetadataOffsetID", id)); }
int PlayCtrlVPCSetFullScreenMode(u32 mode) { return Answer(With("PlayCtrlVPCSetFullScreenMode", mode)); }
int PlayCtrlVPCSetKeepResolution(u32 on, const void* config) {
    return Answer("PlayCtrlVPCSetKeepResolution(" + std::to_string(on) + (config ? ", config)" : ", null)"));
}

i32 PEiStreamCtrlStop(void*, u32 mode) { return Answer(With("PEiStreamCtrlStop", mode)); }
u32 PEiConfigureGetPlayer3DCapability(void*, u32* capability) {
    (void)Answer("PEiConfigureGetPlayer3DCapability()");
    // Answer has released gMutex by now; locking before that call would deadlock on the same
    // mutex.
    std::lock_guard hold(cfgdoubles::gMutex);
    *capability = cfgdoubles::gCapability;
    // The status comes from SetPlayer3DCapability, and the bits are written whatever it is.
    return cfgdoubles::gCapabilityStatus;
}

u32 ModMgrGetTitle(void) {
    std::lock_guard hold(cfgdoubles::gMutex);
    return cfgdoubles::gTitle;
}

i32 HdmvModSuspendMobj(u32* info) {
    const int result = Answer("HdmvModSuspendMobj()");
    std::lock_guard hold(cfgdoubles::gMutex);
    // On an injected failure the caller's variable keeps its old value.
    if (result == 0) *info = cfgdoubles::gSuspendInfo;
    return result;
}
i32 HdmvModTerminateMobj(void) { return Answer("HdmvModTerminateMobj()"); }
i32 HdmvModProcessMobj(u32 id) { return Answer(With("HdmvModProcessMobj", id)); }
i32 HdmvModSetTitleRepeat(u32 on) { return Answer(With("HdmvModSetTitleRepeat", on)); }

// The loads read the disc as the library does; a failure made by the test
// stands in for an unreadable file.
int IndexLoad(const char* path, const char* backupPath) {
    int failure = 0;
    if (cfgdoubles::Noted("IndexLoad()", failure)) return failure;
    // The lookup by name reaches the library's definition; a plain call to IndexLoad here would
    // enter this function again.
    return NextSymbol<int (*)(const char*, const char*)>("IndexLoad")(path, backupPath);
}
int MvObjLoad(void) {
    int failure = 0;
    if (cfgdoubles::Noted("MvObjLoad()", failure)) return failure;
    return NextSymbol<int (*)()>("MvObjLoad")();
}
int SOUNDDBLoad(void) {
    int failure = 0;
    if (cfgdoubles::Noted("SOUNDDBLoad()", failure)) return failure;
    return NextSymbol<int (*)()>("SOUNDDBLoad")();
}

}  // extern "C"
