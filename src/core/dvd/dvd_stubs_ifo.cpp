// Placeholder definitions of the IFO tables and their loaders, so that other
// branches link until the readers land.
#include "core/dvd/dvd_vtsi.h"
#include "util/not_built.h"

// These are the in-memory tables that the IFO loaders fill and the rest of the navigator reads
// directly. Having static storage they start zeroed, so counts read 0 and pointers are null. The
// loaders here leave them that way, and those with a result answer nonzero.
TABLE_DESCRIPTOR cBfd;
// The 12 characters fill the array with no terminating zero, so it must be compared by length and
// not as a C string.
const char dvdvideo_vmg[12] = {'D', 'V', 'D', 'V', 'I', 'D', 'E', 'O', '-', 'V', 'M', 'G'};
VMGI_MAT vmgi_mat;
TT_SRPTI tt_srpti;
TT_SRP tt_srp[kMaxTitles];
PGCI_UTI vmgm_pgci_uti;
LU_SRP vmgm_lu_srp[kMaxLangUnits];
LUI vmgm_lui[kMaxLangUnits];
// The fixed arrays hold one pointer per language unit, each null until a loader sets it, so
// readers must not follow one before a load has succeeded.
PGCI_SRP* vmgm_pgci_srp[kMaxLangUnits];
PTL_MAITI ptl_maiti;
PTL_MAI_SRP ptl_mai_srp[kPtlSearchPointers];
u16 ptl_lvli[kPtlCountries][kPtlLevels][kPtlTitleSets];
VTS_ATRTI vts_atrti;
u32 vts_atr_srp[kMaxTitles];
VTSI_MAT vtsi_mat;
PTT_SRPTI ptt_srpti;
u32 ttu_srp[kMaxTitles];
u16 ttu_srp_num[kMaxTitles];
PTT_SRP* ptt_srp[kMaxTitles];
// The element count is the byte size divided by 4, one entry for each four bytes.
PTT_SRP ptt_srp_buf[kPttBufBytes / 4];
PGCIT_I vts_pgciti;
PGCI_SRP* vts_pgci_srp;
PGCI_UTI vtsm_pgci_uti;
LU_SRP vtsm_lu_srp[kMaxLangUnits];
LUI vtsm_lui[kMaxLangUnits];
PGCI_SRP* vtsm_pgci_srp[kMaxLangUnits];
TMAPTI vts_tmapti;
u32 vts_tmap_srp[kMaxTmaps];
TMAP vts_tmap[kMaxTmaps];
C_ADTI vts_c_adti;
CELL_ADR vts_cpi[kMaxCellAddresses];
u32 vts_vobu_admap_ea;
u32 vts_vobu_sa[kMaxVobuAddresses];
// Starts at -1 where the other tables start at zero, so an unset size differs from a size of 0.
i32 vts_vobu_ad_size = -1;

int get_vmgi_ifo(u32, u32) { return NotBuiltYet("get_vmgi_ifo", 1); }
int get_vtsi_ifo(u32) { return NotBuiltYet("get_vtsi_ifo", 1); }
void UnloadVMGI() { NotBuiltYet("UnloadVMGI", 0); }
void UnloadVTSI() { NotBuiltYet("UnloadVTSI", 0); }
// The two output words stay unwritten, so callers must look at the result first.
int get_tmap_entry(u32*, u32*, u32, u32, u32) { return NotBuiltYet("get_tmap_entry", 1); }
// Fails with -1, whereas the table loaders use 1; a test for nonzero covers both.
int store(void*, u32, u32, u32) { return NotBuiltYet("store", -1); }
int GetTable(TABLE_DESCRIPTOR*, u32) { return NotBuiltYet("GetTable", 1); }
// Answers 255 directly, without a call to NotBuiltYet.
u8 abort_startup() { return 255; }
void Parse_VMGI_MAT(u32) { NotBuiltYet("Parse_VMGI_MAT", 0); }
void Parse_TT_SRPT(u32, u32) { NotBuiltYet("Parse_TT_SRPT", 0); }
int Parse_VMGM_PGCI_UT(u32) { return NotBuiltYet("Parse_VMGM_PGCI_UT", 1); }
void Parse_PTL_MAIT(u32) { NotBuiltYet("Parse_PTL_MAIT", 0); }
void Parse_VTS_ATRT(u32) { NotBuiltYet("Parse_VTS_ATRT", 0); }
void Parse_VTSI_MAT(u32) { NotBuiltYet("Parse_VTSI_MAT", 0); }
void Parse_VTS_PTT_SRPT(u32) { NotBuiltYet("Parse_VTS_PTT_SRPT", 0); }
int Parse_VTS_PGCIT(u32) { return NotBuiltYet("Parse_VTS_PGCIT", 1); }
int Parse_VTSM_PGCI_UT(u32) { return NotBuiltYet("Parse_VTSM_PGCI_UT", 1); }
void Parse_VTS_TMAPT(u32) { NotBuiltYet("Parse_VTS_TMAPT", 0); }
void Parse_VTS_C_ADT(u32) { NotBuiltYet("Parse_VTS_C_ADT", 0); }
void Parse_VTS_VOBU_ADMAP(u32) { NotBuiltYet("Parse_VTS_VOBU_ADMAP", 0); }
int load_vtsi_with_fallback() { return NotBuiltYet("load_vtsi_with_fallback", 1); }
