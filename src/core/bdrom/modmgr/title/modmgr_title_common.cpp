// The title functions' shared helpers (modmgr_title.h).
#include "core/bdrom/modmgr/title/modmgr_title.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace modmgr {

// A failed register read counts as subtitles hidden, so callers then neither hide nor show them.
bool SubtitleDisplayOn() {
    u32 psr2 = 0;
    return PlayCtrlGetPSR(2, &psr2) == 0 && (psr2 & 0x80000000u) != 0;
}

// Only a successful query that answers 0 gives true.
bool AlwaysOnMenu(void* peHandle) {
    u32 model = 1;
    return PEiStreamCtrlGetIGUserInterfaceModel(peHandle, &model) == 0 && model == 0;
}

int SendIGCommand(void* peHandle, u32 command) {
    const PEStreamCtrlIgCommand record{.command = command, .argument = 0, .argument2 = 0, .flag = 0};
    return PEiStreamCtrlSendIGCmd(peHandle, &record);
}

void HideVideoPlanes(void* peHandle) {
    (void)PEiConfigureSetVideoPlaneVisible(peHandle, 1, 0);
    (void)PEiConfigureSetVideoPlaneVisible(peHandle, 0, 0);
}

// Fills the record only: h.state and h.titleType are separate words, which EnterTitle and
// ModMgrResume write themselves.
void SetCurrentTitle(tagMODMGR_HANDLE& h, u32 title, u32 titleType, const u32 (&objectRef)[2]) {
    Write(h.current.titleNumber, title);
    Write(h.current.titleType, titleType);
    Write(h.current.objectRef[0], objectRef[0]);
    Write(h.current.objectRef[1], objectRef[1]);
    Write(h.current.valid, 1u);
}

// Holds one object reference word where the current record holds two. The suspendInfo kept here is
// what HdmvModSuspendMobj filled in, and ModMgrResume hands it back to HdmvModResumeMobj.
// EnterTitle must call this before SetCurrentTitle, because its arguments come from the current
// record.
void SetSuspendedTitle(tagMODMGR_HANDLE& h, u32 title, u32 titleType, u32 objectRef, u32 suspendInfo) {
    Write(h.suspended.titleNumber, title);
    Write(h.suspended.titleType, titleType);
    Write(h.suspended.objectRef, objectRef);
    Write(h.suspended.suspendInfo, suspendInfo);
    Write(h.suspended.valid, 1u);
}

}  // namespace modmgr
