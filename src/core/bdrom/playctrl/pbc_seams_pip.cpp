// Not built yet: the picture-in-picture window, secondary stream display and availability, the active video
// window. Each stub logs "<name>: not built yet" and answers its failure; the module that builds a function
// deletes its stub here (and this file with the last one).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playctrl_queries.h"
#include "core/bdrom/playctrl/playctrl_vpc.h"
#include "util/not_built.h"

int PbcPLCtrlUpdatePIP(tagPBC_HANDLE*, u32) { return NotBuiltYet("PbcPLCtrlUpdatePIP", 0); }
void pbcplctrlDisplaySecondaryAudioVideo(tagPBC_HANDLE*, u16, u32, u32) {
    (void)NotBuiltYet("pbcplctrlDisplaySecondaryAudioVideo", 0);
}
int pbcPLCtrlFindSecondaryVideoSubpath(tagPBC_HANDLE*, u16, u32, u32, u32*, tagSUBPATH_db**, u16*) {
    return NotBuiltYet("pbcPLCtrlFindSecondaryVideoSubpath", -1);
}
int pbcPLCtrlFindSecondaryAudioSubpath(tagPBC_HANDLE*, u16, u32, u32, u32*) {
    return NotBuiltYet("pbcPLCtrlFindSecondaryAudioSubpath", -1);
}
void pbcplctrlConfigPiPWindow(tagPBC_HANDLE*, u16, u16, u32, u32) {
    (void)NotBuiltYet("pbcplctrlConfigPiPWindow", 0);
}
void pbcplctrlNotifySecondaryAudioVideo(tagPBC_HANDLE*, u16, u32) {
    (void)NotBuiltYet("pbcplctrlNotifySecondaryAudioVideo", 0);
}
void pbcplctrlConfigActiveVideoWindow(tagPBC_HANDLE*) {
    (void)NotBuiltYet("pbcplctrlConfigActiveVideoWindow", 0);
}
