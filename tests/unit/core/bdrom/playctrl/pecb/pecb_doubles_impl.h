// The recording stand-ins of pecb_doubles.h; they take the place of the
// library's functions in the test binary of the one source file that
// includes this header.
#pragma once

#include <mutex>

#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/ig/pbc_ig.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pecb_doubles.h"

namespace pecb {
namespace {

// Guards g_script and g_calls together. The functions below take it for each access, so a double
// may run on another thread than the test that reads its calls.
std::mutex g_mutex;
Script g_script;
std::vector<std::string> g_calls;

// Hands out a copy made under the lock, so a double can read a field of it after the lock is
// released.
Script Current() {
    std::lock_guard lock{g_mutex};
    return g_script;
}

// Builds one line from the name and each argument in decimal, split by single spaces:
// Note("TimeSearch", 540000, 0) stores "TimeSearch 540000 0". The tests compare these lines as
// whole strings, so a changed name or argument order breaks their expectations.
template <typename... Words>
void Note(const char* name, Words... words) {
    std::string line = name;
    ((line += " " + std::to_string(words)), ...);
    std::lock_guard lock{g_mutex};
    g_calls.push_back(line);
}

}  // namespace

void SetScript(const Script& script) {
    std::lock_guard lock{g_mutex};
    g_script = script;
}

std::vector<std::string> Calls() {
    std::lock_guard lock{g_mutex};
    return g_calls;
}

// Clears the calls and puts the script back to its defaults. State kept by the code under test is
// not touched, so a test may call this halfway through a sequence.
void Reset() {
    std::lock_guard lock{g_mutex};
    g_calls.clear();
    g_script = {};
}

}  // namespace pecb

using pecb::Current;
using pecb::Note;

// The handle is left out of the recorded line, since its address differs from run to run.
u32 PbcPLCtrlUpdateLocation(tagPBC_HANDLE*, u32 time, u32 unused, u32 itemBegin) {
    Note("UpdateLocation", time, unused, itemBegin);
    return Current().locationResult;
}

int PbcPLCtrlUpdatePIP(tagPBC_HANDLE*, u32 flag) {
    Note("UpdatePIP", flag);
    return 0;
}

u16 PbcPLCtrlGetNextPlayitem(tagPBC_HANDLE*, u16 playItem, u32 backward) {
    Note("NextPlayitem", playItem, backward);
    return Current().nextItem;
}

int PbcPLCtrlConfigSecondaryVideo(tagPBC_HANDLE*, u16 playItem, u32 stream) {
    Note("ConfigSecondaryVideo", playItem, stream);
    return 0;
}

// The fourth argument is accepted but not recorded, so expected lines hold two numbers.
int PbcAvPresVideoBB(tagPBC_HANDLE*, PbcParam on, PbcParam requester, PbcParam) {
    Note("VideoBB", on, requester);
    return Current().videoBBResult;
}

int PbcIGPopUpRestoreSSSettings(tagPBC_HANDLE*) {
    Note("PopUpRestoreSS");
    return 0;
}

// The two time queries answer from the script without a note, so reading a clock does not show up
// in an expected call list.
u32 PlayCtrlGetCurrentPlayListTime() { return Current().playlistTime; }

u32 PlayCtrlGetPlayTime() { return Current().playTime; }

extern "C" {

int PlayCtrlLinkPlayItem(u32 playItem) {
    Note("LinkPlayItem", playItem);
    return 0;
}

int PlayCtrlTimeSearchInTicks(u32 ticks, u32 timeSearch) {
    Note("TimeSearch", ticks, timeSearch);
    return 0;
}

i32 DRQueueControl(void*, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    Note("QueueControl", static_cast<u32>(stream), static_cast<u32>(command));
    return 0;
}

// Writes through out unconditionally, so the caller must pass a valid pointer.
i32 DRGetStatus(void*, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out) {
    Note("GetStatus", static_cast<u32>(stream), static_cast<u32>(command));
    *out = Current().readerContext;
    return 0;
}

u32 PEiConfigureSetVideoPlaneVisible(void*, u32 window, u32 visible) {
    Note("PlaneVisible", window, visible);
    return 0;
}

// The u8 arguments are promoted to int by std::to_string and so appear as numbers, not characters.
u32 PEiConfigureSetSSMode(void*, u8 mode, u8 flag) {
    Note("SSMode", mode, flag);
    return Current().ssModeResult;
}

u32 PEiConfigureUnlockMetadataOffsetId(void*) {
    Note("UnlockOffsetId");
    return 0;
}

}  // extern "C"
