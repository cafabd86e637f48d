// The recording stand-ins of uoctrl_doubles.h.
#include "uoctrl_doubles.h"

#include <mutex>
#include <set>

#include "bdj/bdj.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"

namespace uodoubles {
namespace {

// Guards the call list, the failing names and the depth. It is not recursive, so a function
// holding it must not call Note or Calls.
std::mutex g_mutex;
Player g_player;
std::vector<std::string> g_calls;
std::set<std::string> g_failing;
// Takes minus gives. Above 0, Note marks each call as made under the semaphore; a give without a
// take would make it negative.
int g_depth = 0;

// Records the name followed by its numeric arguments, so LinkMark with 5 and 1 becomes "LinkMark 5
// 1", or "sem:LinkMark 5 1" while the semaphore is held. The call is recorded even when it is set
// to fail. Failures are looked up by the bare name, without prefix or arguments.
template <typename... Words>
int Note(const char* name, Words... words) {
    std::string line = name;
    ((line += " " + std::to_string(words)), ...);
    std::lock_guard lock{g_mutex};
    g_calls.push_back((g_depth > 0 ? "sem:" : "") + line);
    return g_failing.count(name) ? -1 : 0;
}

}  // namespace

// Hands out the answers themselves, outside the mutex, so a test should set them before other
// threads make calls.
Player& Answers() { return g_player; }

// Replacing the player also drops its PSR, mark and play item entries, so a test has to list the
// ones it needs again afterwards.
void Reset() {
    std::lock_guard lock{g_mutex};
    g_player = Player{};
    g_calls.clear();
    g_failing.clear();
    g_depth = 0;
}

// Holds until the next Reset and takes the name as given to Note, such as "SkipToNextPoint". It
// has no effect on the query functions that discard Note's result; the mask query, for example,
// fails through maskResult instead.
void Fail(const std::string& name) {
    std::lock_guard lock{g_mutex};
    g_failing.insert(name);
}

std::vector<std::string> Calls() {
    std::lock_guard lock{g_mutex};
    return g_calls;
}

// The prefix is removed only to recognize queries; lines that stay keep it. "sem:GetPSR 6" is
// dropped, while "sem:LinkMark 5 1", "take" and "give" remain.
std::vector<std::string> Commands() {
    std::vector<std::string> out;
    // Calls locks the mutex and returns a copy, so this loop must run without holding the lock.
    for (const std::string& line : Calls()) {
        const std::string bare = line.compare(0, 4, "sem:") == 0 ? line.substr(4) : line;
        if (bare.compare(0, 3, "Get") != 0) out.push_back(line);
    }
    return out;
}

int SemaphoreDepth() {
    std::lock_guard lock{g_mutex};
    return g_depth;
}

}  // namespace uodoubles

using uodoubles::g_player;
using uodoubles::Note;

extern "C" {

// Written without Note so that "take" never carries the "sem:" prefix; the depth rises only after
// the line is recorded. Giving works the same way, so "give" stays bare although the semaphore is
// still held at that point.
int PlayCtrlTakeSemaphore() {
    std::lock_guard lock{uodoubles::g_mutex};
    uodoubles::g_calls.push_back("take");
    ++uodoubles::g_depth;
    return 0;
}

int PlayCtrlGiveSemaphore() {
    std::lock_guard lock{uodoubles::g_mutex};
    uodoubles::g_calls.push_back("give");
    --uodoubles::g_depth;
    return 0;
}

int PlayCtrlGetUOPMaskTable(u64* out) {
    (void)Note("GetUOPMaskTable");
    // On a failure the caller's mask is left untouched, so code that ignores the result would work
    // with whatever it held before.
    if (g_player.maskResult != 0) return g_player.maskResult;
    *out = g_player.mask;
    return 0;
}

u16 PlayCtrlGetNumberOfMarks(u8 typeMask) {
    (void)Note("GetNumberOfMarks", typeMask);
    // The count is the same for every type mask. Whether the right marks were asked for shows only
    // in the recorded argument.
    return g_player.entryMarks;
}

u32 PlayCtrlGetPlayListDuration() {
    (void)Note("GetPlayListDuration");
    return g_player.durationTicks;
}

u8 PlayCtrlGetCurrentApplicationType() {
    (void)Note("GetCurrentApplicationType");
    return g_player.applicationType;
}

u32 PlayCtrlGetRepeatMode() {
    (void)Note("GetRepeatMode");
    return g_player.repeatMode;
}

int PlayCtrlGetPSR(u32 n, u32* value) {
    (void)Note("GetPSR", n);
    const auto it = g_player.psr.find(n);
    // A register the test has not listed counts as unreadable, and the caller's value stays as it
    // was.
    if (it == g_player.psr.end()) return -1;
    *value = it->second;
    return 0;
}

int PlayCtrlGetMarkInfo(u16 index, u8 typeMask, tagPLAYLISTMARK_ENTRY_db* out) {
    (void)Note("GetMarkInfo", index, typeMask);
    const auto it = g_player.marks.find(index);
    // Marks are found only when asked for with type mask 1 exactly; any other mask fails even if
    // the index is listed.
    if (typeMask != 1 || it == g_player.marks.end()) return -1;
    *out = it->second;
    return 0;
}

int MPLSGetPlayItem(u16 n, tagPLAYITEM_db** out) {
    (void)Note("GetPlayItem", n);
    const auto it = g_player.playItems.find(n);
    // On success the caller gets a pointer into the player's own map, valid until the entry is
    // removed or Reset replaces the player.
    if (it == g_player.playItems.end()) return -1;
    *out = &it->second;
    return 0;
}

int BDJ_SystemEvent(BDJ_HANDLE handle, BDJ_SystemEventType type, u32 parameter, u32 parameter2) {
    // A wrong handle gives a differently worded line, so it cannot pass for the event a test
    // expects.
    if (handle != uodoubles::kBDJHandle) return Note("SystemEvent to handle", handle);
    return Note("SystemEvent", static_cast<u32>(type), parameter, parameter2);
}

// The commands from here on only record themselves and return 0, or -1 once their name has been
// given to Fail.
int PlayCtrlLinkMark(u32 mark, u32 kind) { return Note("LinkMark", mark, kind); }
int PlayCtrlTimeSearch(u32 seconds, u32 timeSearch) { return Note("TimeSearch", seconds, timeSearch); }

// The point is written before the outcome is known, so it arrives even when the call is set to
// fail, and the pointer must not be null. The other two point operations do the same.
int PlayCtrlSkipToNextPoint(u32* result, u32 markTypes) {
    *result = g_player.pointWritten;
    return Note("SkipToNextPoint", markTypes);
}
int PlayCtrlSkipToPrevPoint(u32* result, u32 markTypes) {
    *result = g_player.pointWritten;
    return Note("SkipToPrevPoint", markTypes);
}
int PlayCtrlRestartPoint(u32* result, u32 markTypes) {
    *result = g_player.pointWritten;
    return Note("RestartPoint", markTypes);
}

int PlayCtrlStop() { return Note("Stop"); }
int PlayCtrlPauseOn() { return Note("PauseOn"); }
int PlayCtrlPauseOff() { return Note("PauseOff"); }
int PlayCtrlStillOff() { return Note("StillOff"); }
int PlayCtrlForwardPlay(u32 speed) { return Note("ForwardPlay", speed); }
int PlayCtrlBackwardPlay(u32 speed) { return Note("BackwardPlay", speed); }
int PlayCtrlMoveUpSelectedButton() { return Note("MoveUpSelectedButton"); }
int PlayCtrlMoveDownSelectedButton() { return Note("MoveDownSelectedButton"); }
int PlayCtrlMoveLeftSelectedButton() { return Note("MoveLeftSelectedButton"); }
int PlayCtrlMoveRightSelectedButton() { return Note("MoveRightSelectedButton"); }
int PlayCtrlSelectButtonNumber(u32 button) { return Note("SelectButtonNumber", button); }
int PlayCtrlActivateButton() { return Note("ActivateButton"); }
int PlayCtrlSelectAndActivateButtonNumber(u32 button) {
    return Note("SelectAndActivateButtonNumber", button);
}
int PlayCtrlAudioChange(u32 stream) { return Note("AudioChange", stream); }
int PlayCtrlAngleChange(u32 angle) { return Note("AngleChange", angle); }
int PlayCtrlPopUpOn() { return Note("PopUpOn"); }
int PlayCtrlPopUpOff() { return Note("PopUpOff"); }
int PlayCtrlSubtitleDisplayOn() { return Note("SubtitleDisplayOn"); }
int PlayCtrlSubtitleDisplayOff() { return Note("SubtitleDisplayOff"); }
int PlayCtrlSubtitleChange(u32 stream) { return Note("SubtitleChange", stream); }
// Switching on and off share one name, so the recorded argument tells them apart, and a failure
// set for the name hits both.
int PlayCtrlSecondaryVideoEnableDisable(u32 on) { return Note("SecondaryVideoEnableDisable", on); }
int PlayCtrlSecondaryVideoChange(u32 stream) { return Note("SecondaryVideoChange", stream); }
int PlayCtrlSecondaryAudioEnableDisable(u32 on) { return Note("SecondaryAudioEnableDisable", on); }
int PlayCtrlSecondaryAudioChange(u32 stream) { return Note("SecondaryAudioChange", stream); }
int PlayCtrlPIPSubtitleChange(u32 stream) { return Note("PIPSubtitleChange", stream); }
int PlayCtrlTextSubtitleStyleChange(u32 style) { return Note("TextSubtitleStyleChange", style); }
int PlayCtrlSetRepeat(u32 mode) { return Note("SetRepeat", mode); }
}
