// The video-positioning modes and display settings kept in the engine: the
// host's output format and display aspect ratio, the kept disc resolution,
// and their getters. A setting made while playing is applied at once by the
// video display configuration; one made while stopped waits for the next.
#include <cstring>

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc_getter.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc_pip_content.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc_subtitle_rule.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr u32 kKeepResolutionOn = 1;

bool Playing(const tagPBC_HANDLE& handle) { return handle.engineState.load() != PBC_STATE_STOPPED; }

// The output format and the display aspect ratio change how the source's
// aspect ratio is converted, so the source's goes to stream control again
// before the display is configured.
int ReconfigureDisplay(tagPBC_HANDLE* handle) {
    if (!Playing(*handle)) return 0;
    (void)PEiStreamCtrlSetVideoSrcAspectRatio(handle->peHandle, handle->sourceAspectRatio);
    return PbcPLCtrlConfigVideoDisplay(handle);
}

}  // namespace

extern "C" {

int PlayCtrlVPCGetVideoFormat(u32* out) {
    return PbcVPCGetWord(__func__, out, [](const tagPBC_HANDLE& h) { return h.outputVideoFormat; });
}

int PlayCtrlVPCGetAspectRatio(u32* out) {
    return PbcVPCGetWord(__func__, out, [](const tagPBC_HANDLE& h) { return h.displayAspectRatio; });
}

int PlayCtrlVPCGetSourceVideoFormat(u32* out) {
    return PbcVPCGetWord(__func__, out, [](const tagPBC_HANDLE& h) { return u32{h.sourceVideoFormat}; });
}

int PlayCtrlVPCGetKeepResolution(u32* out) {
    return PbcVPCGetWord(__func__, out, [](const tagPBC_HANDLE& h) { return h.keepResolution.load(); });
}

int PlayCtrlVPCSetVideoFormat(u32 format) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    if (format == handle->outputVideoFormat) return 0;
    handle->outputVideoFormat = format;
    return ReconfigureDisplay(handle);
}

int PlayCtrlVPCSetAspectRatio(u32 aspect) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    // Outside full-screen mode the layout depends on more than the code, so
    // the same code lays the video out again.
    if (aspect == handle->displayAspectRatio && handle->fullScreenMode.load() != 0) return 0;
    handle->displayAspectRatio = aspect;
    return ReconfigureDisplay(handle);
}

int PlayCtrlVPCSetKeepResolution(u32 on, const tagPBC_KEEP_RESOLUTION_CONFIG* config) {
    static constexpr const char* fn = "PlayCtrlVPCSetKeepResolution";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    const bool playing = Playing(*handle);
    if (on == kKeepResolutionOn) {
        if (playing) {
            const int pip = PbcVPCPlaylistHasSecondaryVideo(fn);
            if (pip < 0) return -1;
            if (pip == 1) {
                AppLog("%s: Cannot set keep resolution on when there is PIP", fn);
                return -1;
            }
        }
        if (!config) {
            AppLog("%s: config information is NULL!", fn);
            return -2;
        }
        if (config->baseWidth == 0 || config->baseHeight == 0) {
            AppLog("%s: base resolution is not valid!", fn);
            return -1;
        }
        static_assert(sizeof handle->keepResolutionConfig == sizeof *config);
        std::memcpy(handle->keepResolutionConfig, config, sizeof *config);
    }
    handle->keepResolution = on;
    if (!playing) return 0;
    (void)PbcPLCtrlConfigVideoDisplay(handle);
    PbcApplySubtitleDisplayRule(handle, fn);
    return 0;
}

}  // extern "C"
