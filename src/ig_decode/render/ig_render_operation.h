// What the renderer's user operations share: the checks each makes before
// it acts (in the order the operation lists them, each with its own log
// line and answer), and the steps by which a button is given up, selected
// or activated.
#pragma once

#include <initializer_list>
#include <optional>

#include "ig_decode/render/ig_render.h"

enum class IGNeed : u8 {
    Composition,     // a current base composition
    PopupShown,      // a pop-up menu only while it is on; refused silently
    ActivePage,      // a page on screen
    SelectedButton,  // a selected button
    SelectionOpen,   // the selection time-out has not fired
};

// One check; `line` is a format with the operation's name as its one "%s".
struct IGCheck {
    IGNeed need;
    const char* line;
    u32 status;
};

inline constexpr IGCheck kIgNeedComposition{IGNeed::Composition, "%s(): No Current ICS is valid\n",
                                            IG_STATUS_FAILURE};
inline constexpr IGCheck kIgNeedPopupShown{IGNeed::PopupShown, nullptr, IG_STATUS_OK};
inline constexpr IGCheck kIgNeedActivePage{IGNeed::ActivePage, "%s(): no active page in IG\n",
                                           IG_STATUS_NOTHING};
inline constexpr IGCheck kIgNeedSelectionOpen{IGNeed::SelectionOpen,
                                              "%s(): Selection Timeout Fired already\n", IG_STATUS_NOTHING};

inline constexpr const char* kIgNotRunning = "%s(): IG_STATUS_NOT_RUNNING\n";
inline constexpr const char* kIgReturnNotRunning = "%s(): Return IG_STATUS_NOT_RUNNING\n";

// A running decoder (else `notRunning` is logged and 0x70006 answered
// before any lock), then the ICS lock, then `checks` in order. Nothing: the
// lock is held and the operation goes on. A status: a check refused, the
// lock is released and the operation answers that status.
[[nodiscard]] std::optional<u32> IGBeginOperation(tag_IGInfo* info, const char* name, const char* notRunning,
                                                  std::initializer_list<IGCheck> checks);

// The Flip Timer armed for the next tick, and the processor handed on so
// that the flip can follow at once.
void IGFlipSoon(tag_IGInfo* info);

// `button` drawn (or cleared) under the Blit lock.
u32 IGRenderButtonLocked(tag_IGInfo* info, _tag_Button* button, int mode);

// The selected button, if any, back to its normal state and drawn so; it is
// no longer the selected button.
void IGDeselectDrawn(tag_IGInfo* info);

// `button` activated: state 3, an activation record (`noMemory`, a format
// with `name` as its "%s", is logged when there is none; null logs nothing)
// and the activated event. The event's answer.
u32 IGActivateButton(tag_IGInfo* info, _tag_Button* button, const char* name, const char* noMemory);

// `button` made the selected button as a user operation does: selected,
// reported and drawn, or, with auto action, activated at once.
void IGSelectButton(tag_IGInfo* info, _tag_Button* button, const char* name, const char* noMemory);

// The other shown buttons of `button`'s overlap group on `page` hidden.
void IGDisableBogOf(tag_IGInfo* info, IGPage* page, const _tag_Button* button);
