// Stream selection as playback control calls it: the registers are read
// through the PbcReg layer (the engine task owns them while it selects), then
// the decision is made on that snapshot.
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"

// Each public selection here hands its name and a small lambda to one shared helper, which fills a
// fresh register snapshot and passes it to the matching From form. The extra arguments travel in
// the lambda's captures, so the helper needs only the table and the result. A failed register read
// ends the call with -1 before any decision, leaving the caller's result as it was. IG selection
// depends on no register and does not pass through here.
int PbcStnReadPsrs(const char* caller, tagPBC_STN_PSRS* psrs) {
    struct Read {
        u32 psr;
        u32* into;
    };
    const Read reads[] = {{15, &psrs->audioCapability},  {16, &psrs->audioLanguage},
                          {17, &psrs->subtitleLanguage}, {22, &psrs->stereoStatus},
                          {24, &psrs->stereoCapability}, {29, &psrs->videoCapability},
                          {30, &psrs->textCapability},   {31, &psrs->profile}};
    // The first failure ends the read, so after -1 the snapshot may be partly filled and must not
    // be used.
    for (const Read& r : reads)
        if (PbcRegGetPSR(r.psr, r.into) != 0) {
            if (r.psr == 30)
                AppLog("%s: Failed to get Text Capability PSR!\n", caller);
            else
                AppLog("%s: Failed to get PSR%u\n", caller, r.psr);
            return -1;
        }
    // Slot i holds PSR 48 + i, the order the language index relies on: index 110 is slot 110 / 32
    // = 3, PSR 51, position 14, mask 0x20000.
    for (u32 i = 0; i < kPbcStnLanguagePsrCount; ++i)
        if (PbcRegGetPSR(kPbcStnFirstLanguagePsr + i, &psrs->textLanguages[i]) != 0) {
            AppLog("%s: Failed to get PSR%u\n", caller, kPbcStnFirstLanguagePsr + i);
            return -1;
        }
    return 0;
}

namespace {

// Null arguments are answered before any register is read.
template <typename Select>
int selectWithRegisters(const char* name, const tagSTN_TABLE_db* table, u32* result, Select select) {
    tagPBC_STN_PSRS psrs{};
    // With a null argument the zeroed snapshot goes straight to the selection, which answers -2; a
    // register failure therefore cannot hide that result.
    if (table && result && PbcStnReadPsrs(name, &psrs) != 0) return -1;
    return select(psrs, table, result);
}

}  // namespace

int PbcStnSelectAudio(u32 current, const tagSTN_TABLE_db* table, u32* result) {
    return selectWithRegisters("PbcStnSelectAudio", table, result,
                               [&](const tagPBC_STN_PSRS& p, const tagSTN_TABLE_db* t, u32* r) {
                                   return PbcStnSelectAudioFrom(p, current, t, r);
                               });
}

// A non-zero pip widens the choice to the picture-in-picture subtitles but admits just those that
// entry secondaryVideo (1-based) references. If that number is out of range, nothing is admitted
// and a non-empty list gives 4095.
int PbcStnSelectPGandST(u32 current, const tagSTN_TABLE_db* table, u32* result, u32 pip, u32 secondaryVideo) {
    return selectWithRegisters("PbcStnSelectPGandST", table, result,
                               [&](const tagPBC_STN_PSRS& p, const tagSTN_TABLE_db* t, u32* r) {
                                   return PbcStnSelectPGandSTFrom(p, current, t, r, pip, secondaryVideo);
                               });
}

// With anyKind 0, entries that are not asynchronous are passed over. With asyncAllowed 0, an
// asynchronous pick is reported as 254 instead of its number.
int PbcStnSelectSecondaryVideo(u32 current, const tagSTN_TABLE_db* table, u32* result, u32 anyKind,
                               u32 asyncAllowed) {
    return selectWithRegisters("PbcStnSelectSecondaryVideo", table, result,
                               [&](const tagPBC_STN_PSRS& p, const tagSTN_TABLE_db* t, u32* r) {
                                   return PbcStnSelectSecondaryVideoFrom(p, current, t, r, anyKind,
                                                                         asyncAllowed);
                               });
}

int PbcStnSelectSecondaryAudio(u32 current, const tagSTN_TABLE_db* table, u32* result, u32 secondaryVideo,
                               u32 primaryAudio) {
    return selectWithRegisters("PbcStnSelectSecondaryAudio", table, result,
                               [&](const tagPBC_STN_PSRS& p, const tagSTN_TABLE_db* t, u32* r) {
                                   return PbcStnSelectSecondaryAudioFrom(p, current, t, r, secondaryVideo,
                                                                         primaryAudio);
                               });
}
