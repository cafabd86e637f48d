// The output configuration's entry points that the presentation engine calls
// before the output configuration itself exists: each says so and fails.
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/pe_iconfig.h"
#include "util/log.h"

namespace {

u32 NotBuilt(const char* name) {
    AppLog("%s: not built yet", name);
    return PE_FAILURE;
}

}  // namespace

extern "C" {

tagICONFIGUREHANDLE* localPECreateiConfigure(void*) {
    NotBuilt("localPECreateiConfigure");
    return nullptr;
}

u32 localPEDeleteiConfigure(tagICONFIGUREHANDLE*) { return NotBuilt("localPEDeleteiConfigure"); }

u32 peAudioMute(void*, u32) { return NotBuilt("peAudioMute"); }
u32 peAudioUnMute(void*, u32) { return NotBuilt("peAudioUnMute"); }
u32 peAudioReapplyMutes(void*) { return NotBuilt("peAudioReapplyMutes"); }

u32 peSendDisplayMsg(tagICONFIG_DISPLAY_MESSAGE, tagICONFIGUREHANDLE*, uintptr_t, uintptr_t) {
    return NotBuilt("peSendDisplayMsg");
}

void* PEiConfigureAllocateGraphicsMemory(void*, u32* size, u32) {
    NotBuilt("PEiConfigureAllocateGraphicsMemory");
    if (size) *size = 0;
    return nullptr;
}

u32 PEiConfigureReleaseGraphicsMemory(void*) { return NotBuilt("PEiConfigureReleaseGraphicsMemory"); }

u32 PEiConfigureSetSrcVideoFormat(void*, _tagPE_ICONFIGURE_VIDEO_FORMAT) {
    return NotBuilt("PEiConfigureSetSrcVideoFormat");
}

u32 peSetSrcAspectRatio(void*, u8) { return NotBuilt("peSetSrcAspectRatio"); }

u32 PEiConfigureSetVideoPlaneVisible(void*, u32, u32) { return NotBuilt("PEiConfigureSetVideoPlaneVisible"); }

u32 peResetWindowValues(void*, u32) { return NotBuilt("peResetWindowValues"); }

u32 PEiConfigureSetPlaneConfiguration(void*, struct _IDirectFBDisplayLayer*, const void*) {
    return NotBuilt("PEiConfigureSetPlaneConfiguration");
}

u32 PEiConfigureSetMetadataOffsetId(void*, tag_PE_PRESENTATION_PLANE, u8) {
    return NotBuilt("PEiConfigureSetMetadataOffsetId");
}

u32 PEiConfigureGetGraphicsRects(void*, u32, float[4], float[4]) {
    return NotBuilt("PEiConfigureGetGraphicsRects");
}

u32 PEiConfigureAMGetHDMIOutputConfig(void*, _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG*) {
    return NotBuilt("PEiConfigureAMGetHDMIOutputConfig");
}

u32 PEiConfigureAMSetHDMIOutputConfig(void*, const _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG*) {
    return NotBuilt("PEiConfigureAMSetHDMIOutputConfig");
}

}  // extern "C"
