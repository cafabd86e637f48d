// A decoded NAV pack against libdvdread's reading of the same sector
// (dvdifo::NavPackFields): every field both read, for the decoder's own tests
// and for the navigator's copy of it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "dvd_navpack/nav_pack.h"
#include "fixtures/dvd_ifo.h"

namespace dvdtest {

// With `highlight`, the highlight fields too when the PCI has one (the
// decoder drops a highlight whose button counts its groups do not allow,
// libdvdread keeps it: a real disc's packs only).
inline void ExpectNavPackFields(const NV_PCI& p, const NV_DSI& d, const dvdifo::NavPackFields& o,
                                bool highlight = true) {
    EXPECT_EQ(p.nv_pck_lbn, o.pciLbn);
    EXPECT_EQ(p.vobu_s_ptm, o.vobuStartPtm);
    EXPECT_EQ(p.vobu_e_ptm, o.vobuEndPtm);
    EXPECT_EQ(p.vobu_se_e_ptm, o.vobuSeqEndPtm);
    EXPECT_EQ(p.c_eltm, o.cellElapsed);
    for (u32 i = 0; i < kAngles; ++i) EXPECT_EQ(p.nsml_agli[i], o.nsmlAgli[i]) << "angle " << i;
    if (highlight) {
        EXPECT_EQ(p.hli_ss, o.hliSs);
        if (p.hli_ss != 0) {
            EXPECT_EQ(p.hli_s_ptm, o.hliStartPtm);
            EXPECT_EQ(p.hli_e_ptm, o.hliEndPtm);
            EXPECT_EQ(p.btn_sl_e_ptm, o.buttonSelectEndPtm);
            EXPECT_EQ(p.btngr_ns, o.buttonGroups);
            EXPECT_EQ(p.btn_ns, o.buttons);
            EXPECT_EQ(p.nsl_btn_ns, o.numericButtons);
            EXPECT_EQ(p.fosl_btnn, o.forcedSelect);
            EXPECT_EQ(p.foac_btnn, o.forcedActivate);
        }
    }
    EXPECT_EQ(d.nv_pck_scr, o.dsiScr);
    EXPECT_EQ(d.nv_pck_lbn, o.dsiLbn);
    EXPECT_EQ(d.vobu_ea, o.vobuEnd);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(d.vobu_ref_ea[i], o.referenceEnds[i]);
    EXPECT_EQ(d.vobu_vob_idn, o.vobId);
    EXPECT_EQ(d.vobu_c_idn, o.cellId);
    EXPECT_EQ(d.vob_sml_cat, o.seamlessCategory);
    EXPECT_EQ(d.ilvu_ea, o.ilvuEnd);
    EXPECT_EQ(d.nxt_ilvu_sa, o.nextIlvuStart);
    EXPECT_EQ(d.nxt_ilvu_size, o.nextIlvuSize);
    EXPECT_EQ(d.vob_v_s_ptm, o.vobVideoStartPtm);
    EXPECT_EQ(d.vob_v_e_ptm, o.vobVideoEndPtm);
    for (u32 i = 0; i < kNavAudioStreams; ++i) {
        EXPECT_EQ(d.a_stp_ptm1[i], o.audioStopPtm[i][0]) << "audio " << i;
        EXPECT_EQ(d.a_stp_ptm2[i], o.audioStopPtm[i][1]) << "audio " << i;
        EXPECT_EQ(d.a_gap_len1[i], o.audioGapLength[i][0]) << "audio " << i;
        EXPECT_EQ(d.a_gap_len2[i], o.audioGapLength[i][1]) << "audio " << i;
    }
    for (u32 j = 0; j < kAngles; ++j) {
        EXPECT_EQ(d.sml_agli[j].address, o.angleAddress[j]) << "angle " << j;
        EXPECT_EQ(d.sml_agli[j].size, o.angleSize[j]) << "angle " << j;
    }
    EXPECT_EQ(std::vector<u32>(d.vobu_srch, d.vobu_srch + kVobuSearchEntries),
              std::vector<u32>(o.vobuSearch, o.vobuSearch + kVobuSearchEntries));
    for (u32 k = 0; k < kNavAudioStreams; ++k) EXPECT_EQ(d.a_synca[k], o.audioSync[k]) << "audio " << k;
    for (u32 k = 0; k < kNavSubpictureStreams; ++k)
        EXPECT_EQ(d.sp_synca[k], o.subpictureSync[k]) << "sub-picture " << k;
}

}  // namespace dvdtest
