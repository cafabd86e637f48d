// The one decoder of a DVD-Video NAV pack: the recognition of its two packets
// and the fields of its PCI (presentation control) and DSI (data search)
// packets, big-endian on the disc, into host-order records. Every reader of a
// NAV pack calls it on its own bytes: the DVD prefetcher on the sectors it
// reads, the navigator on the packets the presentation engine hands it and on
// the sectors its time search reads, the highlight code through the
// navigator's copy.
//
// A leaf of its own, including nothing of the engine: the prefetcher (dr/)
// must not reach up into the navigator (core/dvd), and the navigator has no
// business in one prefetcher's files, yet both read the same bytes.
//
// Each decoder takes a packet from its start code, bounded by the span it is
// given: a field that does not lie inside it reads as 0, so a short packet
// decodes to zeros past its end and never reads beyond it.
#pragma once

#include <cstddef>
#include <span>

#include "util/types.h"

inline constexpr std::size_t kNavPackBytes = 2048;
// The two packets within the NAV pack's sector; their fields follow the start
// code, the length and the sub-stream id.
inline constexpr u32 kPciPacketStart = 0x26;
inline constexpr u32 kDsiPacketStart = 0x400;
inline constexpr std::size_t kNavPacketDataStart = 7;

inline constexpr u32 kMaxButtons = 36;
inline constexpr u32 kAngles = 9;
inline constexpr u32 kVobuSearchEntries = 42;
inline constexpr u32 kVobuSearchNext = 20;  // entry of the next VOBU
inline constexpr u32 kVobuSearchPrev = 21;  // the previous VOBU; from here on backward
inline constexpr u32 kNavAudioStreams = 8;
inline constexpr u32 kNavSubpictureStreams = 32;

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
    u32 vobu_ea;  // sector offsets from the NAV pack
    u32 vobu_ref_ea[3];
    u16 vobu_vob_idn;
    u8 vobu_c_idn;
    u16 vob_sml_cat;
    u32 ilvu_ea;
    u32 nxt_ilvu_sa;
    u16 nxt_ilvu_size;
    u32 vob_v_s_ptm;
    u32 vob_v_e_ptm;
    // Per audio stream on the disc: stop PTM 1 and 2, then gap length 1 and 2.
    u32 a_stp_ptm1[kNavAudioStreams];
    u32 a_stp_ptm2[kNavAudioStreams];
    u32 a_gap_len1[kNavAudioStreams];
    u32 a_gap_len2[kNavAudioStreams];
    NV_SML_AGL sml_agli[kAngles];
    // In the standard's order: next video, forward 240 .. 1, next, previous,
    // backward 1 .. 240, previous video.
    u32 vobu_srch[kVobuSearchEntries];
    u16 a_synca[kNavAudioStreams];
    u32 sp_synca[kNavSubpictureStreams];
};

// The packet headers (start code, length, sub-stream id) at the packet's start.
[[nodiscard]] bool NavHasPciHeader(std::span<const u8> packet);
[[nodiscard]] bool NavHasDsiHeader(std::span<const u8> packet);

// The packets of a NAV pack's sector: the PCI up to the DSI's start code, the
// DSI to the sector's end; empty when the sector is too short for them.
[[nodiscard]] std::span<const u8> NavPciPacket(std::span<const u8> sector);
[[nodiscard]] std::span<const u8> NavDsiPacket(std::span<const u8> sector);
// Both packet headers in their places.
[[nodiscard]] bool NavIsNavPack(std::span<const u8> sector);
// The pack start code 0x000001BA that begins every pack of the stream.
[[nodiscard]] bool NavHasPackStart(std::span<const u8> sector);

// The PCI into `pci`. Without a highlight (status 0), or with button counts
// the number of button groups does not allow (then the status becomes 0), the
// colour and button tables keep what `pci` held: a VOBU without a highlight
// leaves the buttons of the one before it in force.
void NavDecodePci(std::span<const u8> packet, NV_PCI& pci);
[[nodiscard]] NV_DSI NavDecodeDsi(std::span<const u8> packet);
