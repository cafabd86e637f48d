/*
 * Recognises the PCI and DSI packets of a NAV sector by their leading bytes and decodes their
 * big-endian fields into NV_PCI and NV_DSI records. A caller cuts the sector into its two packets,
 * tests the headers and hands each packet to its decoder; the decoders themselves test no header.
 * Both read through PacketFields, whose single cursor moves with each seek. The DSI record is
 * built afresh on each call, while the PCI record is the caller's and can carry button tables over
 * from an earlier call.
 */
#include "dvd_navpack/nav_pack.h"

#include <algorithm>
#include <array>

#include "util/byte_reader.h"

namespace {

constexpr std::array<u8, 7> kPciHeader{0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
constexpr std::array<u8, 7> kDsiHeader{0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
constexpr std::array<u8, 4> kPackStart{0x00, 0x00, 0x01, 0xBA};

template <std::size_t N>
bool Begins(std::span<const u8> bytes, const std::array<u8, N>& with) {
    // The size test comes first because std::equal reads N bytes of the span unchecked; a short or
    // empty span is simply no match.
    return bytes.size() >= N && std::equal(with.begin(), with.end(), bytes.begin());
}

// A packet's fields by their data offset, all read through one reader over
// the packet, so a field past its end reads as 0.
class PacketFields {
public:
    explicit PacketFields(std::span<const u8> packet) : in_{packet} {}
    // Returns the one shared reader, not a copy: a later at() or copy() moves it under a reference
    // still held, so finish each run of reads before the next seek.
    ByteReader& at(std::size_t data_offset) {
        in_.seek(kNavPacketDataStart + data_offset);
        return in_;
    }
    void copy(std::size_t data_offset, std::span<u8> out) {
        const auto from = at(data_offset).bytes(out.size());
        std::copy(from.begin(), from.end(), out.begin());
    }

private:
    ByteReader in_;
};

// The highest button count each number of button groups allows (0 groups: none).
constexpr u8 kButtonsPerGroups[4] = {0, 36, 18, 12};

bool HighlightCountsValid(const NV_PCI& pci) {
    if (pci.btngr_ns == 0) return false;
    // The group count comes from two masked bits, so the index stays within 0 to 3. With two
    // groups, 18 buttons pass and 20 are refused.
    const u8 limit = kButtonsPerGroups[pci.btngr_ns];
    return pci.btn_ns <= limit && pci.nsl_btn_ns <= limit;
}

}  // namespace

bool NavHasPciHeader(std::span<const u8> packet) { return Begins(packet, kPciHeader); }
bool NavHasDsiHeader(std::span<const u8> packet) { return Begins(packet, kDsiHeader); }

std::span<const u8> NavPciPacket(std::span<const u8> sector) {
    if (sector.size() < kDsiPacketStart) return {};
    return sector.subspan(kPciPacketStart, kDsiPacketStart - kPciPacketStart);
}

std::span<const u8> NavDsiPacket(std::span<const u8> sector) {
    // A sector of exactly 0x400 bytes passes and yields an empty DSI span, which the header test
    // then rejects.
    if (sector.size() < kDsiPacketStart) return {};
    return sector.subspan(kDsiPacketStart);
}

bool NavIsNavPack(std::span<const u8> sector) {
    return NavHasPciHeader(NavPciPacket(sector)) && NavHasDsiHeader(NavDsiPacket(sector));
}

bool NavHasPackStart(std::span<const u8> sector) { return Begins(sector, kPackStart); }

void NavDecodePci(std::span<const u8> packet, NV_PCI& pci) {
    PacketFields f{packet};
    pci.nv_pck_lbn = f.at(0x00).be32();
    f.copy(0x08, pci.vobu_uop_ctl);
    ByteReader& times = f.at(0x0C);
    pci.vobu_s_ptm = times.be32();
    pci.vobu_e_ptm = times.be32();
    pci.vobu_se_e_ptm = times.be32();
    pci.c_eltm = times.be32();
    ByteReader& angles = f.at(0x3C);
    for (u32& destination : pci.nsml_agli) destination = angles.be32();

    // Cleared before the status is looked at, so a PCI without a highlight does not keep the
    // previous one's times and counts.
    pci.hli_s_ptm = pci.hli_e_ptm = pci.btn_sl_e_ptm = 0;
    pci.btngr_ns = pci.btngr1_dsp_ty = pci.btngr2_dsp_ty = pci.btngr3_dsp_ty = 0;
    pci.btn_ofn = pci.btn_ns = pci.nsl_btn_ns = pci.fosl_btnn = pci.foac_btnn = 0;

    ByteReader& hli = f.at(0x60);
    pci.hli_ss = hli.be16() & 0x03;
    if (pci.hli_ss == 0) return;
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
        // The refused counts stay in the record; the zero status is what marks them as not in
        // force.
        pci.hli_ss = 0;
        return;
    }

    f.copy(0x76, pci.btn_colit);
    for (u32 i = 0; i < kMaxButtons; ++i) {
        // A button takes 18 bytes: 6 of position, 4 neighbours, 8 of command. Index 1 thus starts
        // at 0xA0 and the last, index 35, at 0x304.
        const std::size_t button = 0x8E + 18 * i;
        f.copy(button, pci.btn_posi[i]);
        ByteReader& neighbours = f.at(button + 6);
        for (u8& n : pci.btn_neighbour[i]) n = neighbours.be8() & 0x3F;
        f.copy(button + 10, pci.btn_cmd[i]);
    }
}

NV_DSI NavDecodeDsi(std::span<const u8> packet) {
    PacketFields f{packet};
    NV_DSI dsi{};
    ByteReader& gi = f.at(0x00);
    dsi.nv_pck_scr = gi.be32();
    dsi.nv_pck_lbn = gi.be32();
    dsi.vobu_ea = gi.be32();
    for (u32& end : dsi.vobu_ref_ea) end = gi.be32();
    dsi.vobu_vob_idn = gi.be16();
    gi.skip(1);
    dsi.vobu_c_idn = gi.be8();

    // The cell elapsed time before it (0x1C) is nobody's.
    ByteReader& sml = f.at(0x20);
    dsi.vob_sml_cat = sml.be16();
    dsi.ilvu_ea = sml.be32();
    dsi.nxt_ilvu_sa = sml.be32();
    dsi.nxt_ilvu_size = sml.be16();
    dsi.vob_v_s_ptm = sml.be32();
    dsi.vob_v_e_ptm = sml.be32();
    // The four values are interleaved per stream, 16 bytes a stream, so eight streams fill 0x34 up
    // to 0xB4, where the next table begins.
    for (u32 i = 0; i < kNavAudioStreams; ++i) {
        dsi.a_stp_ptm1[i] = sml.be32();
        dsi.a_stp_ptm2[i] = sml.be32();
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
    // No seek is needed: these follow the eight 16-bit values directly, from 0x1A2 on.
    for (u32& sp : dsi.sp_synca) sp = sync.be32();
    return dsi;
}
