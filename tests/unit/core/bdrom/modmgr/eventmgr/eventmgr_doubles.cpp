// This binary's stand-ins for the event manager's callees (eventmgr_doubles.h).
#include "eventmgr_doubles.h"

#include "bdj/bdj.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/modmgr/uoctrl/uoctrl.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "doubles/next_symbol.h"
#include "usrapi/usrapi.h"

namespace evdoubles {
namespace {

// Records each call under test in order and answers it from a World that the test fills in
// beforehand. Operation looks up a result by function name and Query returns a World field; both
// write through Note, which adds the semaphore mark. With `realUOCtrl` set, the UOCtrl functions
// pass the call on and note nothing, so the trace shows the playback-control and BD-J calls made
// beneath them. All of this state is shared by the whole binary, so Reset has to run before a case
// sets its answers.
World gWorld;
std::vector<std::string> gCalls;
// Kept apart from gCalls, so a test can check the order of events or of calls, but not how the two
// interleave.
std::vector<StatusEvent> gEvents;
// Takes minus gives. It drops below zero when a give has no take, which a check for exactly 0 also
// catches.
int gDepth = 0;

// Reads of state that are not operations.
bool IsRead(const std::string& call) {
    // rfind with position 0 tries the start of the string only, so this is a starts-with test. The
    // prefixes carry no parenthesis and match whatever arguments or "[held]" mark follow.
    for (const char* prefix :
         {"PlayCtrlTakeSemaphore", "PlayCtrlGiveSemaphore", "PlayCtrlResetUserTimeout",
          "PlayCtrlGetUOPMaskTable", "PlayCtrlGetPlayRate", "MogMgrGetPlayState", "ModMgrGetRepeatMode",
          "ModMgrIsButtonSelected", "ModMgrGetTitle", "ModMgrIsPopupOn", "ModMgrIsTopMenu",
          "BDJ_GetKeyInterestTable", "PlayCtrlGetNumberOfMarks", "PlayCtrlGetCurrentApplicationType",
          "PlayCtrlGetRepeatMode"})
        if (call.rfind(prefix, 0) == 0) return true;
    return false;
}

// The mark reflects the depth at the moment of the call, so callers that change gDepth must choose
// whether to note before or after.
void Note(std::string call) {
    if (gDepth > 0) call += " [held]";
    gCalls.push_back(std::move(call));
}

// The result is keyed by the bare name, so every call of one function gets the same answer until
// the test changes it. find is used rather than operator[], which would insert an entry for each
// name asked.
i32 Operation(const std::string& name, const std::string& arguments) {
    Note(name + "(" + arguments + ")");
    const auto it = gWorld.results.find(name);
    return it == gWorld.results.end() ? 0 : it->second;
}

// T comes from the World field passed in, so the answer keeps that field's width.
template <class T>
T Query(const char* name, T value) {
    Note(std::string(name) + "()");
    return value;
}

// The caller's pointer is noted as "&n" because a real address would differ between runs. The
// point is stored even when the configured result is a refusal or a failure.
i32 PointOperation(const char* name, u32* point) {
    if (gWorld.realUOCtrl) return NextSymbol<i32 (*)(u32*)>(name)(point);
    const i32 result = Operation(name, "&n");
    *point = gWorld.point;
    return result;
}

// The pointer type given to NextSymbol must match the real function's signature, since calling
// through a different type is undefined. Hence one overload without an argument and one for u32.
i32 UOCtrlOperation(const char* name, const std::string& arguments) {
    if (gWorld.realUOCtrl) return NextSymbol<i32 (*)()>(name)();
    return Operation(name, arguments);
}
i32 UOCtrlOperation(const char* name, u32 value) {
    if (gWorld.realUOCtrl) return NextSymbol<i32 (*)(u32)>(name)(value);
    return Operation(name, std::to_string(value));
}

}  // namespace

void Reset() {
    gWorld = World{};
    gCalls.clear();
    gEvents.clear();
    // The depth is cleared too, so a semaphore left taken in one case does not mark the calls of
    // the next. A test that wants to check the depth must do so before calling this.
    gDepth = 0;
}
// Hands out the live object, so changes take effect on the next call. Reset assigns into the same
// object, so a kept reference stays valid.
World& Set() { return gWorld; }
std::vector<std::string> Calls() { return gCalls; }
std::vector<std::string> Operations() {
    std::vector<std::string> out;
    for (const std::string& c : gCalls)
        if (!IsRead(c)) out.push_back(c);
    return out;
}
std::vector<StatusEvent> StatusEvents() { return gEvents; }
int SemaphoreDepth() { return gDepth; }

}  // namespace evdoubles

using evdoubles::gWorld;
using evdoubles::Operation;
using evdoubles::Query;

// The stringised name serves as note text, result key and symbol to look up, so the three cannot
// drift apart.
#define UO_NONE(name) \
    i32 name(void) { return evdoubles::UOCtrlOperation(#name, ""); }
#define UO_ONE(name) \
    i32 name(u32 v) { return evdoubles::UOCtrlOperation(#name, v); }
// Unlike the UO_ macros these ignore `realUOCtrl`: module-manager operations are stood in for in
// both modes.
#define MODMGR_NONE(name) \
    i32 name(void) { return Operation(#name, ""); }
#define MODMGR_ONE(name) \
    i32 name(u32 v) { return Operation(#name, std::to_string(v)); }

extern "C" {

UO_ONE(UOCtrlChapterSearch)
UO_ONE(UOCtrlTimeSearch)
i32 UOCtrlSkipToNextPoint(u32* point) { return evdoubles::PointOperation("UOCtrlSkipToNextPoint", point); }
i32 UOCtrlSkipToPrevPoint(u32* point) { return evdoubles::PointOperation("UOCtrlSkipToPrevPoint", point); }
i32 UOCtrlRestartPoint(u32* point) { return evdoubles::PointOperation("UOCtrlRestartPoint", point); }
UO_NONE(UOCtrlStop)
UO_NONE(UOCtrlPauseOn)
UO_NONE(UOCtrlPauseOff)
UO_NONE(UOCtrlStillOff)
UO_ONE(UOCtrlForwardPlay)
UO_ONE(UOCtrlBackwardPlay)
UO_NONE(UOCtrlMoveUpSelectedButton)
UO_NONE(UOCtrlMoveDownSelectedButton)
UO_NONE(UOCtrlMoveLeftSelectedButton)
UO_NONE(UOCtrlMoveRightSelectedButton)
UO_ONE(UOCtrlSelectButton)
UO_NONE(UOCtrlActivateButton)
UO_ONE(UOCtrlSelectAndActivateButton)
UO_ONE(UOCtrlPrimaryAudioChange)
UO_ONE(UOCtrlAngleChange)
UO_NONE(UOCtrlPopUpOn)
UO_NONE(UOCtrlPopUpOff)
UO_ONE(UOCtrlPGandSTEnable)
UO_ONE(UOCtrlPGandSTChange)
UO_ONE(UOCtrlSecondaryVideoEnable)
UO_ONE(UOCtrlSecondaryVideoChange)
UO_ONE(UOCtrlSecondaryAudioEnable)
UO_ONE(UOCtrlSecondaryAudioChange)
UO_ONE(UOCtrlPIPPGandSTChange)
UO_ONE(UOCtrlTextSubtitleStyleChange)
UO_ONE(UOCtrlRepeat)

MODMGR_NONE(ModMgrUOPMenuCall)
i32 ModMgrUOPTitleSearch(i32 title) { return Operation("ModMgrUOPTitleSearch", std::to_string(title)); }
MODMGR_NONE(ModMgrUOPPlay)
i32 ModMgrUOPPlayLocation(tagMODMGR_LOCATION* location) {
    // The location is noted as a decimal address and is not read, so a test may pass any pointer
    // and compare it with its own.
    return Operation("ModMgrUOPPlayLocation", std::to_string(reinterpret_cast<uintptr_t>(location)));
}
MODMGR_ONE(ModMgrUOPStop)
MODMGR_NONE(ModMgrUOPResume)
MODMGR_ONE(ModMgrUOPRepeatTitle)

u32 MogMgrGetPlayState(void) { return Query("MogMgrGetPlayState", gWorld.playState); }
u32 ModMgrGetRepeatMode(void) { return Query("ModMgrGetRepeatMode", gWorld.repeatMode); }
u32 ModMgrIsButtonSelected(void) { return Query("ModMgrIsButtonSelected", gWorld.buttonSelected); }
u32 ModMgrGetTitle(void) { return Query("ModMgrGetTitle", gWorld.title); }
u32 ModMgrIsPopupOn(void) { return Query("ModMgrIsPopupOn", gWorld.popupOn); }
u32 ModMgrIsTopMenu(void) { return Query("ModMgrIsTopMenu", gWorld.topMenu); }

int PlayCtrlTakeSemaphore() {
    // Noted before the depth rises, so an outermost take carries no "[held]" while a nested one
    // would.
    evdoubles::Note("PlayCtrlTakeSemaphore()");
    ++evdoubles::gDepth;
    return 0;
}
int PlayCtrlGiveSemaphore() {
    // Lowered before the note, so the give that matches an outermost take is unmarked as well.
    --evdoubles::gDepth;
    evdoubles::Note("PlayCtrlGiveSemaphore()");
    return 0;
}
int PlayCtrlResetUserTimeout() { return Query("PlayCtrlResetUserTimeout", 0); }
int PlayCtrlGetUOPMaskTable(u64* out) {
    evdoubles::Note("PlayCtrlGetUOPMaskTable()");
    // The output is written on success only. After a failed read the caller is left with whatever
    // its variable held before.
    if (gWorld.maskResult == 0) *out = gWorld.uopMask;
    return gWorld.maskResult;
}
i32 PlayCtrlGetPlayRate() { return Query("PlayCtrlGetPlayRate", gWorld.playRate); }

int BDJ_GetKeyInterestTable(BDJ_HANDLE handle, u32* mask) {
    evdoubles::Note("BDJ_GetKeyInterestTable(" + std::to_string(handle) + ")");
    if (gWorld.keyInterestResult == 0) *mask = gWorld.keyInterest;
    return gWorld.keyInterestResult;
}
int BDJ_UserEvent(BDJ_HANDLE handle, u32 key, u32 pressed) {
    return Operation("BDJ_UserEvent",
                     std::to_string(handle) + ", " + std::to_string(key) + ", " + std::to_string(pressed));
}

// Reached through user-operation control itself (`realUOCtrl`).
int PlayCtrlSkipToNextPoint(u32* result, u32 markTypes) {
    *result = gWorld.point;
    // The point has been stored by now whatever the result, so only the return value tells the
    // caller that the skip failed.
    return Operation("PlayCtrlSkipToNextPoint", "&n, " + std::to_string(markTypes));
}
int PlayCtrlSkipToPrevPoint(u32* result, u32 markTypes) {
    *result = gWorld.point;
    return Operation("PlayCtrlSkipToPrevPoint", "&n, " + std::to_string(markTypes));
}
int PlayCtrlLinkMark(u32 mark, u32 markKind) {
    return Operation("PlayCtrlLinkMark", std::to_string(mark) + ", " + std::to_string(markKind));
}
int PlayCtrlPauseOn() { return Operation("PlayCtrlPauseOn", ""); }
int PlayCtrlPauseOff() { return Operation("PlayCtrlPauseOff", ""); }
int PlayCtrlForwardPlay(u32 speed) { return Operation("PlayCtrlForwardPlay", std::to_string(speed)); }
int PlayCtrlAngleChange(u32 angle) { return Operation("PlayCtrlAngleChange", std::to_string(angle)); }
int PlayCtrlMoveUpSelectedButton() { return Operation("PlayCtrlMoveUpSelectedButton", ""); }
// The argument is ignored and left out of the note, so each kind of mark has the same count. With
// the default of 9, a search for chapter 10 is past the end.
u16 PlayCtrlGetNumberOfMarks(u8) { return Query("PlayCtrlGetNumberOfMarks", gWorld.entryMarks); }
u8 PlayCtrlGetCurrentApplicationType() {
    return Query("PlayCtrlGetCurrentApplicationType", gWorld.applicationType);
}
u32 PlayCtrlGetRepeatMode() { return Query("PlayCtrlGetRepeatMode", gWorld.pbcRepeatMode); }
int BDJ_SystemEvent(BDJ_HANDLE handle, BDJ_SystemEventType type, u32 parameter, u32 parameter2) {
    return Operation("BDJ_SystemEvent", std::to_string(handle) + ", " + std::to_string(type) + ", " +
                                            std::to_string(parameter) + ", " + std::to_string(parameter2));
}

i32 UsrEventHandler(ZEBU_STATUS_EVENT* event) {
    // The four fields are copied, so the record does not depend on how long the caller's event
    // lives. An event is recorded even when the host's answer is a failure.
    evdoubles::gEvents.push_back({event->type, event->p1, event->p2, event->p3});
    return gWorld.statusResult;
}
i32 UsrSendProhibitedEvent(u32 reason, u32 detail) {
    // Prohibitions share the list with ordinary status events, under their own type and with a
    // zero p3, so tests can check the order of both kinds.
    evdoubles::gEvents.push_back({USR_EVENT_PROHIBITED, reason, detail, 0});
    return gWorld.prohibitedResult;
}
}
