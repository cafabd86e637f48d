// Interactive graphics of a play item into the demultiplexer, flat or with
// its stereoscopic presentation and the plane's offset during a pop-up.
#include "core/bdrom/playctrl/streamconfig/pbc_config_internal.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {
constexpr const char* kFn = "PbcPLCtrlConfigIG";
constexpr tag_PE_PRESENTATION_PLANE kIgPlane = 2;
}  // namespace

int PbcPLCtrlConfigIG(tagPBC_HANDLE* handle, u32, u16 playItem, u32 stream) {
    const tagPLAYITEM_db* item = pbccfg::PlayItem(kFn, playItem);
    if (!item) return -1;
    if (!pbcstn::inRange(stream, pbcstn::igCount(item->STN_table))) {
        (void)PEiStreamCtrlDemuxRemoveIG(handle->peHandle);
        return 0;
    }
    tagPBC_GRAPHICS_PRESENTATION gp{};
    if (PbcPLCtrlGetGraphicsPresentation(handle, PBC_KIND_IG, playItem, stream, &gp, 4) != 0 || !gp.first ||
        (gp.presentation == 1 && !gp.second)) {
        AppLog("%s: PbcPLCtrlGetGraphicsPresentation() FAILED!", kFn);
        return -1;
    }
    _tagPE_ISTREAMCTRL_INPUT input = 0;
    if (!pbccfg::InputOf(kFn, handle, PBC_KIND_IG, playItem, stream, PBC_DR_STREAM_IG, &input)) return -1;
    if (gp.presentation == 0) {
        if (PEiStreamCtrlDemuxAddIGTS(handle->peHandle, gp.first->stream_PID, input) != 0) {
            AppLog("%s: PEiStreamCtrlDemuxAddIGTS() FAILED!", kFn);
            return -1;
        }
        return 0;
    }
    u32 secondPid = pbccfg::kNoDependentPid;
    _tagPE_ISTREAMCTRL_INPUT secondInput = pbccfg::kNoDependentInput;
    if (gp.presentation == 1) {
        if (!pbccfg::InputOf(kFn, handle, PBC_KIND_IG_SECOND, playItem, stream, PBC_DR_STREAM_IG,
                             &secondInput))
            return -1;
        secondPid = gp.second->stream_PID;
    }
    if (PEiStreamCtrlDemuxAddSSIGTS(handle->peHandle, gp.first->stream_PID, input, gp.offsetId, secondPid,
                                    secondInput) != 0) {
        AppLog("%s: PEiStreamCtrlDemuxAddSSIGTS() FAILED!", kFn);
        return -1;
    }
    const tag_PE_SS_CONFIG config{1, gp.flagA, gp.flagC, gp.flagD};
    if (PEiConfigureSetSSConfiguration(handle->peHandle, kIgPlane, &config) != 0) {
        AppLog("%s: Failed to set SS configuration\n", kFn);
        return -1;
    }
    return 0;
}
