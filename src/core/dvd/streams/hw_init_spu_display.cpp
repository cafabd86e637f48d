// Whether the sub-picture is shown: the user's switch, the navigator's
// hiding and forced sub-pictures, each a flag of gSPUStateInfo.
#include "core/dvd/streams/hw_init_spu_display.h"

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/streams/hw_init.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"

namespace {

// The engine's state word; 0 when it cannot tell.
u32 EngineState() {
    u32 state = 0;
    return PEiConfigureGetSubPicState(tPE, &state) == 0 ? state : 0;
}

void Show(u32 state) {
    if (!(state & PE_SUBPIC_STATE_SHOWN)) (void)PEiConfigureShowSubPic(tPE);
}

void Clear(u8 flag) { gSPUStateInfo &= static_cast<u8>(~flag); }

}  // namespace

void ShowUnlessShown() { Show(EngineState()); }
void HideSubpicture() { (void)PEiConfigureHideSubPic(tPE); }

u32 spu_is_disp_off() { return gSPUStateInfo & SPU_STATE_DISPLAY_OFF ? 1 : 0; }

void spu_disp_on() {
    if (!(gSPUStateInfo & SPU_STATE_HIDDEN)) ShowUnlessShown();
    Clear(SPU_STATE_DISPLAY_OFF);
}

void spu_disp_off() {
    HideSubpicture();
    gSPUStateInfo |= SPU_STATE_DISPLAY_OFF;
}

void spu_disp_hide() {
    HideSubpicture();
    gSPUStateInfo |= SPU_STATE_HIDDEN;
}

void spu_disp_unhide() {
    if (!(gSPUStateInfo & SPU_STATE_DISPLAY_OFF)) ShowUnlessShown();
    Clear(SPU_STATE_HIDDEN);
}

void spu_disp_force_on() {
    // The engine's 0x10 says forced sub-pictures are switched off: they go on again.
    const u32 state = EngineState();
    if (state & PE_SUBPIC_STATE_FORCED_OFF) (void)PEiConfigureEnableForcedSubPics(tPE);
    if (!(gSPUStateInfo & (SPU_STATE_DISPLAY_OFF | SPU_STATE_HIDDEN))) Show(state);
    Clear(SPU_STATE_FORCED_OFF);
}

void spu_disp_force_off() {
    (void)PEiConfigureDisableForcedSubPics(tPE);
    HideSubpicture();
    gSPUStateInfo |= SPU_STATE_FORCED_OFF;
}
