// A NAV pack's PCI and DSI packets into nvpck. The packets are those the
// consumer hands over whole (pe_pack_check.h): every field is read through a
// reader over the packet's declared length, so nothing past it is touched.
#include <span>

#include "core/dvd/navpack/parstask.h"
#include "pe/pe_consumer_dvd/pe_pack_check.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

// Fields sit at their data offset past the start code, length and sub-stream id.
constexpr std::size_t kPacketDataStart = 7;

class PacketFields {
public:
    PacketFields(const u8* packet, std::size_t bytes) : in_{std::span<const u8>(packet, bytes)} {}
    ByteReader& at(std::size_t data_offset) {
        in_.seek(kPacketDataStart + data_offset);
        return in_;
    }
    void copy(std::size_t data_offset, std::span<u8> out) {
        const auto from = at(data_offset).bytes(out.size());
        for (std::size_t i = 0; i < from.size(); ++i) out[i] = from[i];
    }

private:
    ByteReader in_;
};

// The highest button count each number of button groups allows (0 groups: none).
constexpr u8 kButtonsPerGroups[4] = {0, 36, 18, 12};

bool HighlightCountsValid(const NV_PCI& pci) {
    if (pci.btngr_ns == 0) return false;
    const u8 limit = kButtonsPerGroups[pci.btngr_ns];
    return pci.btn_ns <= limit && pci.nsl_btn_ns <= limit;
}

void ParsePci(const u8* packet, NV_PCI& pci) {
    PacketFields f{packet, kNavPciPartBytes};
    pci.nv_pck_lbn = f.at(0x00).be32();
    f.copy(0x08, pci.vobu_uop_ctl);
    ByteReader& times = f.at(0x0C);
    pci.vobu_s_ptm = times.be32();
    pci.vobu_e_ptm = times.be32();
    pci.vobu_se_e_ptm = times.be32();
    pci.c_eltm = times.be32();
    ByteReader& angles = f.at(0x3C);
    for (u32& destination : pci.nsml_agli) destination = angles.be32();

    pci.hli_s_ptm = pci.hli_e_ptm = pci.btn_sl_e_ptm = 0;
    pci.btngr_ns = pci.btngr1_dsp_ty = pci.btngr2_dsp_ty = pci.btngr3_dsp_ty = 0;
    pci.btn_ofn = pci.btn_ns = pci.nsl_btn_ns = pci.fosl_btnn = pci.foac_btnn = 0;

    ByteReader& hli = f.at(0x60);
    pci.hli_ss = hli.be16() & 0x03;
    if (pci.hli_ss == 0) return;  // the colour and button tables keep what they held
    pci.hli_s_ptm = hli.be32();
    pci.hli_e_ptm = hli.be32();
    pci.btn_sl_e_ptm = hli.be32();
    const u8 mode1 = hli.be8();
    const u8 mode2 = hli.be8();
    pci.btngr_ns = (mode1 >> 4) & 0x03;
    pci.btngr1_dsp_ty = mode1 & 0x07;
    pci.btngr2_dsp_ty = (mode2 >> 4) & 0x07;
    pci.btngr3_dsp_ty = mode2 & 0x07;
    pci.btn_ofn = hli.be8();
    pci.btn_ns = hli.be8() & 0x3F;
    pci.nsl_btn_ns = hli.be8() & 0x3F;
    hli.skip(1);
    pci.fosl_btnn = hli.be8() & 0x3F;
    pci.foac_btnn = hli.be8() & 0x3F;
    if (!HighlightCountsValid(pci)) {
        pci.hli_ss = 0;
        return;
    }

    f.copy(0x76, pci.btn_colit);
    for (u32 i = 0; i < kMaxButtons; ++i) {
        const std::size_t button = 0x8E + 18 * i;
        f.copy(button, pci.btn_posi[i]);
        ByteReader& neighbours = f.at(button + 6);
        for (u8& n : pci.btn_neighbour[i]) n = neighbours.be8() & 0x3F;
        f.copy(button + 10, pci.btn_cmd[i]);
    }
}

void ParseDsi(const u8* packet, NV_DSI& dsi) {
    PacketFields f{packet, kNavDsiPartBytes};
    ByteReader& gi = f.at(0x00);
    dsi.nv_pck_scr = gi.be32();
    dsi.nv_pck_lbn = gi.be32();
    dsi.vobu_ea = gi.be32();
    for (u32& end : dsi.vobu_ref_ea) end = gi.be32();
    dsi.vobu_vob_idn = gi.be16();
    gi.skip(1);
    dsi.vobu_c_idn = gi.be8();

    ByteReader& sml = f.at(0x20);
    dsi.vob_sml_cat = sml.be16();
    dsi.ilvu_ea = sml.be32();
    dsi.nxt_ilvu_sa = sml.be32();
    dsi.nxt_ilvu_size = sml.be16();
    dsi.vob_v_s_ptm = sml.be32();
    dsi.vob_v_e_ptm = sml.be32();
    for (u32 i = 0; i < 8; ++i) {
        dsi.a_stp_ptm1[i] = sml.be32();
        dsi.a_stp_ptm2[i] = sml.be32();
    }
    for (u32 i = 0; i < 8; ++i) {
        dsi.a_gap_len1[i] = sml.be32();
        dsi.a_gap_len2[i] = sml.be32();
    }

    ByteReader& agl = f.at(0xB4);
    for (NV_SML_AGL& angle : dsi.sml_agli) {
        angle.address = agl.be32();
        angle.size = agl.be16();
    }
    ByteReader& srch = f.at(0xEA);
    for (u32& entry : dsi.vobu_srch) entry = srch.be32();
    ByteReader& sync = f.at(0x192);
    for (u16& a : dsi.a_synca) a = sync.be16();
    for (u32& sp : dsi.sp_synca) sp = sync.be32();
}

}  // namespace

int parse_pci(const u8* packet) {
    ParsePci(packet, nvpck.pci);
    return 0;
}

int parse_dsi(const u8* packet) {
    ParseDsi(packet, nvpck.dsi);
    return 0;
}

// The pack is parsed aside (over what nvpck holds, so that a pack without a
// highlight keeps the earlier tables) and taken only when both halves name
// the same block: a refused pack leaves nvpck as it was, never half of it.
int parse_nvpck(const u8* pci_packet, const u8* dsi_packet) {
    NVPCK parsed = nvpck;
    ParsePci(pci_packet, parsed.pci);
    ParseDsi(dsi_packet, parsed.dsi);
    if (parsed.pci.nv_pck_lbn == parsed.dsi.nv_pck_lbn) {
        nvpck = parsed;
        return 0;
    }
    AppLog("PCI, DSI Packet mismatch! pci=%lx, dsi=%lx\n", static_cast<unsigned long>(parsed.pci.nv_pck_lbn),
           static_cast<unsigned long>(parsed.dsi.nv_pck_lbn));
    return 1;
}
