// The button table of a PCI turned into what the engine draws.
#include <algorithm>
#include <span>

#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/highlight/but_hl_internal.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/pgc/pgc_play.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/byte_reader.h"

namespace but_hl_detail {

namespace {

// A button's packed table entry is decoded into coordinates and colours, then sent to the engine
// as a highlight record. Callers take one PCI copy from current_pci and pass it to the other
// helpers, so selection, drawing and command loading all see the same pack. The shared button_num
// links the steps: make_current sets it, and show_button and load_button_command read it.
constexpr u16 kRightEdge = 1023;  // the engine takes 0xFFFF for "to the edge"
constexpr u16 kKeepArea = 0xFFFF;
constexpr u32 kColourEntries = 3;

u16 sent(u16 coordinate) { return coordinate == kRightEdge ? kKeepArea : coordinate; }

}  // namespace

NV_PCI current_pci() {
    // The lambda returns the PCI by value, so later changes to nvpck do not reach the copy.
    return nav_read_nav_pack([] { return nvpck.pci; });
}

ButtonLook button_look(const NV_PCI& pci, u32 index) {
    const u8* b = pci.btn_posi[std::min(index, kMaxButtons - 1)];
    // Colour number 1-3 names a colour entry; any other number uses the first.
    const u32 colour = (b[0] >> 6) - 1u;
    ByteReader entry(
        std::span<const u8>(pci.btn_colit).subspan(8 * (colour < kColourEntries ? colour : 0), 8));
    // Each 8-byte entry holds the selection colours first, so the order of these two reads
    // matters.
    const u32 selection = entry.be32();
    const u32 action = entry.be32();
    // Coordinates are 10 bits wide and straddle bytes: 0x52 0x31 0x40 gives colour number 1,
    // x_start 0x123 (291) and x_end 0x140 (320).
    return {.x_start = static_cast<u16>((b[0] & 0x3F) << 4 | b[1] >> 4),
            .x_end = static_cast<u16>((b[1] & 0x03) << 8 | b[2]),
            .y_start = static_cast<u16>((b[3] & 0x3F) << 4 | b[4] >> 4),
            .y_end = static_cast<u16>((b[4] & 0x03) << 8 | b[5]),
            .selection_colours = selection,
            .action_colours = action,
            .auto_action = (b[3] & 0x40) != 0};
}

bool make_current(const NV_PCI& pci, i64 index) {
    const i64 first = button_offset;
    const i64 end = std::min<i64>(first + pci.btn_ns, kMaxButtons);
    // With an offset of 12 and 6 buttons, indices 12 to 17 pass, subject to the table limit. A
    // refusal leaves button_num as it was, and the signed type lets a step below zero be refused.
    if (index < first || index >= end) return false;
    button_num = static_cast<u8>(index);
    return true;
}

// With keep_area set, all four coordinates go out as 0xFFFF and only the colours change.
u32 show_button(const NV_PCI& pci, Colours colours, bool keep_area) {
    const ButtonLook look = button_look(pci, button_num);
    PEStreamCtrlDvdButton record{
        .command = PE_DVD_BUTTON_HIGHLIGHT_AREA,
        .xStart = keep_area ? kKeepArea : sent(look.x_start),
        .xEnd = keep_area ? kKeepArea : sent(look.x_end),
        .yStart = keep_area ? kKeepArea : sent(look.y_start),
        .yEnd = keep_area ? kKeepArea : sent(look.y_end),
        .colourContrast = colours == Colours::kAction ? look.action_colours : look.selection_colours};
    return static_cast<u32>(PEiStreamCtrlSendDVDButtonCmd(tPE, &record));
}

u32 remove_highlight() {
    const PEStreamCtrlDvdButton record{PE_DVD_BUTTON_HIGHLIGHT_OFF, 0, 0, 0, 0, 0};
    return static_cast<u32>(PEiStreamCtrlSendDVDButtonCmd(tPE, &record));
}

void load_button_command(const NV_PCI& pci) {
    std::copy_n(pci.btn_cmd[std::min<u32>(button_num, kMaxButtons - 1)], sizeof button_cmd_buff,
                button_cmd_buff);
}

int run_loaded_command() {
    const int result = button_cell_cmd(kCmdButton);
    if (result == 0 && pgc_domain == DOMAIN_TITLE) rsm_info.kind = 0;
    return result;
}

}  // namespace but_hl_detail

void clear_button_count() {
    (void)nav_read_nav_pack([] {
        // With a count of 0, make_current refuses every index for this pack.
        nvpck.pci.btn_ns = 0;
        return 0;
    });
}
