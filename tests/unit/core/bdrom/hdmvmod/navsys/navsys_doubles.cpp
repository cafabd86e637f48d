// The recording stand-ins of navsys_doubles.h.
#include "navsys_doubles.h"

#include <mutex>
#include <set>

#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"

namespace navsys {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_calls;
std::set<std::string> g_failing;
// A flag without an owner: while it is set, a call from whatever thread is noted as made under the
// semaphore.
bool g_held = false;
// Counts the calls noted since the last take; the give compares it with 1.
int g_inBracket = 0;

// Builds the line outside the lock, then records it even when the call is set to fail, so tests
// still see a refused call. Note("PlayPLMark", 5, 3, 0) gives "PlayPLMark 5 3 0", or
// "sem:PlayPLMark 5 3 0" between take and give.
template <typename... Words>
int Note(const char* name, Words... words) {
    std::string line = name;
    ((line += " " + std::to_string(words)), ...);
    std::lock_guard lock{g_mutex};
    if (g_held) ++g_inBracket;
    g_calls.push_back((g_held ? "sem:" : "") + line);
    // Failures are looked up by the bare name, without the prefix or the arguments.
    return g_failing.count(name) ? -1 : 0;
}

}  // namespace

std::vector<std::string> Calls() {
    std::lock_guard lock{g_mutex};
    return g_calls;
}

void Reset() {
    std::lock_guard lock{g_mutex};
    g_calls.clear();
    g_failing.clear();
    // Clearing the bracket state too keeps a semaphore left taken in one test from prefixing the
    // calls of the next.
    g_held = false;
    g_inBracket = 0;
}

void Fail(const std::string& name) {
    std::lock_guard lock{g_mutex};
    g_failing.insert(name);
}

}  // namespace navsys

using navsys::Note;

extern "C" {

int PlayCtrlTakeSemaphore() {
    std::lock_guard lock{navsys::g_mutex};
    // A second take does not block here; the extra line makes the test's comparison of Calls()
    // fail instead of hanging.
    if (navsys::g_held) navsys::g_calls.push_back("semaphore taken twice");
    navsys::g_held = true;
    navsys::g_inBracket = 0;
    return 0;
}

int PlayCtrlGiveSemaphore() {
    std::lock_guard lock{navsys::g_mutex};
    if (!navsys::g_held) navsys::g_calls.push_back("semaphore given without take");
    // The check runs at the give, when the count is final. Two calls under one take leave "bracket
    // of 2 calls", an empty bracket "bracket of 0 calls".
    if (navsys::g_inBracket != 1)
        navsys::g_calls.push_back("bracket of " + std::to_string(navsys::g_inBracket) + " calls");
    navsys::g_held = false;
    return 0;
}

int PlayCtrlPlayPLPlayItem(u32 playlist, u32 playItem) { return Note("PlayPLPlayItem", playlist, playItem); }
int PlayCtrlPlayPLMark(u32 playlist, u32 mark, u32 kind) { return Note("PlayPLMark", playlist, mark, kind); }
int PlayCtrlLinkPlayItem(u32 playItem) { return Note("LinkPlayItem", playItem); }
int PlayCtrlLinkMark(u32 mark, u32 kind) { return Note("LinkMark", mark, kind); }
int PlayCtrlStop() { return Note("Stop"); }
int PlayCtrlStillOn() { return Note("StillOn"); }
int PlayCtrlStillOff() { return Note("StillOff"); }
int PlayCtrlPopUpOff() { return Note("PopUpOff"); }
int PlayCtrlAudioChange(u32 stream) { return Note("AudioChange", stream); }
int PlayCtrlSubtitleChange(u32 stream) { return Note("SubtitleChange", stream); }
int PlayCtrlSubtitleDisplayOn() { return Note("SubtitleDisplayOn"); }
int PlayCtrlSubtitleDisplayOff() { return Note("SubtitleDisplayOff"); }
int PlayCtrlIGChange(u32 stream) { return Note("IGChange", stream); }
int PlayCtrlAngleChange(u32 angle) { return Note("AngleChange", angle); }
int PlayCtrlSecondaryVideoChange(u32 stream) { return Note("SecondaryVideoChange", stream); }
int PlayCtrlSecondaryVideoEnableDisable(u32 on) { return Note("SecondaryVideoEnableDisable", on); }
int PlayCtrlSecondaryAudioChange(u32 stream) { return Note("SecondaryAudioChange", stream); }
int PlayCtrlSecondaryAudioEnableDisable(u32 on) { return Note("SecondaryAudioEnableDisable", on); }
int PlayCtrlPIPSubtitleChange(u32 stream) { return Note("PIPSubtitleChange", stream); }
int PlayCtrlPIPSubtitleValid(u32 on) { return Note("PIPSubtitleValid", on); }
// Noted under a shorter name than the function's, and Fail must be given that same short name.
int PlayCtrlVPCSetPIPMetaDataProcessingOn(u32 on) { return Note("PIPMetaDataProcessingOn", on); }
int PlayCtrlSetAlignedSubtitle(u32 mode) { return Note("SetAlignedSubtitle", mode); }
int PlayCtrlSelectButtonPage(u32 button, u32 page, u32 flags) { return Note("SelectButtonPage", button, page, flags); }
int PlayCtrlEnableButton(u32 button) { return Note("EnableButton", button); }
int PlayCtrlDisableButton(u32 button) { return Note("DisableButton", button); }
int PlayCtrlSetOutputMode(u32 mode, u32 deferApply) { return Note("SetOutputMode", mode, deferApply); }
}
