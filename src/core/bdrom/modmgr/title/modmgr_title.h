// What title start, the title's end and the user operations play, stop,
// resume, title search and menu call share: the UOP mask test, the menu and
// subtitle handling around a pause, the timed BD-J terminate and the title
// records.
#pragma once

#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/modmgr/uoctrl/uoctrl_gate.h"

namespace modmgr {

// The user operations the title functions test (uoctrl::Prohibits).
inline constexpr u32 kUopStop = 7;
inline constexpr u32 kUopResume = 13;

// Interactive-graphics commands of the menu.
inline constexpr u32 kIgPopupOff = 1;
inline constexpr u32 kIgShowMenu = 14;
inline constexpr u32 kIgHideMenu = 15;

// PSR 2 bit 31: PG/TextST shown.
bool SubtitleDisplayOn();
// The interactive-graphics model is the always-on menu (a failed query is not).
bool AlwaysOnMenu(void* peHandle);
// One command to the interactive-graphics decoder; 0 or the failure.
int SendIGCommand(void* peHandle, u32 command);
// Both video planes hidden: the main one, then the secondary one.
void HideVideoPlanes(void* peHandle);

// The handle's title records, written word by word for the queries that
// read them on other threads, `valid` (1) last.
void SetCurrentTitle(tagMODMGR_HANDLE& h, u32 title, u32 titleType, const u32 (&objectRef)[2]);
void SetSuspendedTitle(tagMODMGR_HANDLE& h, u32 title, u32 titleType, u32 objectRef, u32 suspendInfo);

}  // namespace modmgr
