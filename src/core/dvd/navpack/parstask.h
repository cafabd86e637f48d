// The NAV pack of the VOBU being presented: its PCI and DSI fields, parsed
// by the presentation engine's callback into one record that the navigation
// task's per-VOBU step reads.
#pragma once

#include <atomic>

#include "util/types.h"

constexpr u32 kMaxButtons = 36;
constexpr u32 kAngles = 9;
constexpr u32 kVobuSearchEntries = 42;
constexpr u32 kVobuSearchNext = 20;  // entry of the next VOBU
constexpr u32 kVobuSearchPrev = 21;
constexpr u32 kPciPacketStart = 0x26;  // within the NAV pack's sector
constexpr u32 kDsiPacketStart = 0x400;

struct NV_PCI {
    u32 nv_pck_lbn;
    u8 vobu_uop_ctl[4];
    u32 vobu_s_ptm;
    u32 vobu_e_ptm;
    u32 vobu_se_e_ptm;
    u32 c_eltm;
    u32 nsml_agli[kAngles];
    u8 hli_ss;  // 0 none, 1 new, 2 same as before, 3 same with new commands
    u32 hli_s_ptm;
    u32 hli_e_ptm;
    u32 btn_sl_e_ptm;
    u8 btngr_ns;
    u8 btngr1_dsp_ty;
    u8 btngr2_dsp_ty;
    u8 btngr3_dsp_ty;
    u8 btn_ofn;
    u8 btn_ns;
    u8 nsl_btn_ns;
    u8 fosl_btnn;
    u8 foac_btnn;
    u8 btn_colit[24];
    u8 btn_posi[kMaxButtons][6];
    u8 btn_neighbour[kMaxButtons][4];  // upper, lower, left, right
    u8 btn_cmd[kMaxButtons][8];
};

struct NV_SML_AGL {
    u32 address;
    u16 size;
};

struct NV_DSI {
    u32 nv_pck_scr;
    u32 nv_pck_lbn;
    u32 vobu_ea;
    u32 vobu_ref_ea[3];
    u16 vobu_vob_idn;
    u8 vobu_c_idn;
    u16 vob_sml_cat;
    u32 ilvu_ea;
    u32 nxt_ilvu_sa;
    u16 nxt_ilvu_size;
    u32 vob_v_s_ptm;
    u32 vob_v_e_ptm;
    u32 a_stp_ptm1[8];
    u32 a_stp_ptm2[8];
    u32 a_gap_len1[8];
    u32 a_gap_len2[8];
    NV_SML_AGL sml_agli[kAngles];
    u32 vobu_srch[kVobuSearchEntries];
    u16 a_synca[8];
    u32 sp_synca[32];
};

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
