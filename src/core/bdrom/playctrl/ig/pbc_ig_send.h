// What the interactive-graphics handlers share: one IG command record sent
// to the graphics decoder through stream control, and the engine-state rule
// that answers a refused user operation with the host's prohibited event.
#pragma once

#include <cstdint>

#include "core/bdrom/playctrl/engine/pbc_handle.h"

// IG command codes of the graphics decoder.
enum : u32 {
    PBC_IG_POPUP_ON = 0,
    PBC_IG_POPUP_OFF = 1,
    PBC_IG_DISABLE_BUTTON = 2,
    PBC_IG_ENABLE_BUTTON = 3,
    PBC_IG_MOVE_UP = 4,
    PBC_IG_MOVE_DOWN = 5,
    PBC_IG_MOVE_LEFT = 6,
    PBC_IG_MOVE_RIGHT = 7,
    PBC_IG_SELECT_BUTTON = 8,
    PBC_IG_SELECT_BUTTON_PAGE = 9,
    PBC_IG_ACTIVATE = 10,
    PBC_IG_SELECT_AND_ACTIVATE = 11,
    PBC_IG_ACTIVATE_COMPLETE = 12,
    PBC_IG_RESET_USER_TIMEOUT = 13,
    PBC_IG_ANIMATE_ACTIVE_BUTTON = 16,
};

// Sends one record; 0, or -1 (logged with `caller`) when stream control
// reports a failure.
int pbcIGSend(tagPBC_HANDLE* handle, const char* caller, u32 command, uintptr_t argument = 0,
              u32 argument2 = 0, u8 flag = 0);

// The host's prohibited-operation event for an operation the engine state
// refuses; the refusal is reported there, so the handler answers 0.
int pbcIGProhibited();
