// Not built yet: stream configuration of each kind, the playlist video set-up, the stereoscopic output mode
// and the video-positioning calls they use. Each stub logs "<name>: not built yet" and answers its failure;
// the module that builds a function deletes its stub here (and this file with the last one).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playctrl_queries.h"
#include "core/bdrom/playctrl/playctrl_vpc.h"
#include "util/not_built.h"

int PbcPLCtrlConfigSSOutputMode(tagPBC_HANDLE*, u8, u8) {
    return NotBuiltYet("PbcPLCtrlConfigSSOutputMode", -1);
}
int pbcplctrlConfigVideo(tagPBC_HANDLE*, u32, u16, u32) { return NotBuiltYet("pbcplctrlConfigVideo", -1); }
int PbcPLCtrlConfigPrimaryAudio(tagPBC_HANDLE*, u32, u16, u32) {
    return NotBuiltYet("PbcPLCtrlConfigPrimaryAudio", -1);
}
int PbcPLCtrlConfigSecondaryAudio(tagPBC_HANDLE*, u16, u32) {
    return NotBuiltYet("PbcPLCtrlConfigSecondaryAudio", -1);
}
int PbcPLCtrlConfigPGandTextST(tagPBC_HANDLE*, u32, u16, u32) {
    return NotBuiltYet("PbcPLCtrlConfigPGandTextST", -1);
}
int PbcPLCtrlConfigIG(tagPBC_HANDLE*, u32, u16, u32) { return NotBuiltYet("PbcPLCtrlConfigIG", -1); }
int PbcPLCtrlConfigSecondaryVideo(tagPBC_HANDLE*, u16, u32) {
    return NotBuiltYet("PbcPLCtrlConfigSecondaryVideo", -1);
}
int PbcPLCtrlSelectVideo(tagPBC_HANDLE*, u16, u8) { return NotBuiltYet("PbcPLCtrlSelectVideo", -1); }
int PbcPLCtrlConfigVideoDisplay(tagPBC_HANDLE*) { return NotBuiltYet("PbcPLCtrlConfigVideoDisplay", -1); }
int PbcPLCtrlGetGraphicsPresentation(tagPBC_HANDLE*, u32, u16, u32, tagPBC_GRAPHICS_PRESENTATION*, u32) {
    return NotBuiltYet("PbcPLCtrlGetGraphicsPresentation", -1);
}
u32 PbcPLCtrlDoPlaySSVideo(u8) { return NotBuiltYet("PbcPLCtrlDoPlaySSVideo", 0u); }
int PlayCtrlVPCGetFullScreenMode(u32*) { return NotBuiltYet("PlayCtrlVPCGetFullScreenMode", -1); }
int PlayCtrlVPCSetFullScreenMode(u32) { return NotBuiltYet("PlayCtrlVPCSetFullScreenMode", -1); }
int PlayCtrlVPCIsVideoFullScreen(u32, u32*) { return NotBuiltYet("PlayCtrlVPCIsVideoFullScreen", -1); }
int PlayCtrlVPCGetDefaultScaling(u32*, u32*, u32*, u32*, u32*, u32*, u32*, u32*) {
    return NotBuiltYet("PlayCtrlVPCGetDefaultScaling", -1);
}
