// The NAV pack of the VOBU being presented: its PCI and DSI fields (decoded
// by dvd_navpack), parsed by the presentation engine's callback into one
// record that the navigation task's per-VOBU step reads.
#pragma once

#include <atomic>

#include "dvd_navpack/nav_pack.h"
#include "util/types.h"

struct NVPCK {
    NV_PCI pci;
    NV_DSI dsi;
};
// Written by parse_nvpck under nvpck_sem.
extern NVPCK nvpck;

// Written by the callback on the presentation engine's task, read by the
// navigation task and the host's queries.
extern std::atomic<u8> nv_pck_ready;
extern std::atomic<u8> wait_first_nvpck;
extern std::atomic<u8> nav_pack_abort;
extern std::atomic<u8> nav_pack_suspend;
extern std::atomic<u8> during_search;
extern std::atomic<u8> adjust_nv_tmr;
extern std::atomic<u8> clear_search;
extern std::atomic<u8> skip_flag;
extern std::atomic<u32> prev_ptt_count;
extern std::atomic<u32> valid_lbn_for_rsm;
extern std::atomic<u32> disc_error_count;
extern std::atomic<u8> last_vobu_mode;
// Five addresses: the NAV pack's plus its forward search offsets of 2, 6, 10,
// 20 and 60 VOBUs.
constexpr u32 kNvPckBufEntries = 5;
extern u32 nv_pck_buf[kNvPckBufEntries];

// NAV-pack processing state the start-up and the task reset.
extern u16 num_of_times;
extern u16 vobu_button_hl;
extern u16 hli_count;
extern u8 reset_scr_flag;
extern u8 forcedly_reset_scr;
extern u32 reset_scr_count;
extern std::atomic<u8> change_hl_forbidden;
extern u32 hli_end_ptm;
extern u8 last_vobu_flag;
extern u8 angle_change;
extern u8 goto_angle;
extern u16 angle_num_tt;
extern std::atomic<u32> fAngleReady;
extern u16 angle_cell_start;
extern u8 angle_flag;
extern u16 next_cell_v1;
extern u16 send_another_cell_request;

// 0, or 1 when the PCI and DSI block numbers differ (the pack is dropped).
// Each argument points at its packet's start code.
int parse_nvpck(const u8* pci_packet, const u8* dsi_packet);
int parse_pci(const u8* packet);
int parse_dsi(const u8* packet);
// 1 when the VOBU is a VOBU still and the task must hold.
int proc_nvpck();
