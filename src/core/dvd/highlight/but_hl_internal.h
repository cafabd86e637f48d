// What the button operations share: the PCI they act on (read under
// nvpck_sem, as the engine's callback rewrites it at every pack), a
// button's place and colours decoded from the table, the one check every
// new button index passes, and the highlight record sent to the engine.
#pragma once

#include "core/dvd/navpack/parstask.h"
#include "util/types.h"

namespace but_hl_detail {

inline constexpr const char* kSourcePath = "src/core/dvd/but_hl";

// The NAV pack's PCI as it stands now.
NV_PCI current_pci();

struct ButtonLook {
    u16 x_start, x_end, y_start, y_end;
    u32 selection_colours;  // colour and contrast nibbles as on the disc
    u32 action_colours;
    bool auto_action;
};
// Table entry `index` (0-35) of the PCI, with the colours of its colour entry.
ButtonLook button_look(const NV_PCI& pci, u32 index);

// A table index is a button of the group in use when it lies between the
// group's first button and its button count, inside the table; only such an
// index becomes button_num, anything else keeps the current button. Index
// arithmetic is signed so that a small number minus an offset stays below 0.
bool make_current(const NV_PCI& pci, i64 index);

enum class Colours { kSelection, kAction };
// Draws button_num: its rectangle, or (keep_area) the rectangle already
// shown, in the given colours. The engine's status.
u32 show_button(const NV_PCI& pci, Colours colours, bool keep_area = false);
u32 remove_highlight();

// button_num's command into button_cmd_buff.
void load_button_command(const NV_PCI& pci);
// Runs button_cmd_buff as a button command; its result (0: playback moved,
// after which nothing is left to resume in the title domain).
int run_loaded_command();

}  // namespace but_hl_detail
