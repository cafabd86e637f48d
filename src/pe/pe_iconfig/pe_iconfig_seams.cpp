// The output configuration's entry points that the presentation engine calls
// before the output configuration itself exists: each says so and fails.
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/pe_iconfig.h"
#include "util/not_built.h"

extern "C" {

// Gives null, the value the header names for no handle; the status passed to the log helper is
// dropped because this function returns a pointer.
tagICONFIGUREHANDLE* localPECreateiConfigure(void*) {
    NotBuiltYet("localPECreateiConfigure", u32{PE_FAILURE});
    return nullptr;
}

// Does not look at the handle, so nothing it points to is released here.
u32 localPEDeleteiConfigure(tagICONFIGUREHANDLE*) {
    return NotBuiltYet("localPEDeleteiConfigure", u32{PE_FAILURE});
}

// The reasons are not recorded anywhere, so an unmute or a reapply has no earlier mute to work
// from.
u32 peAudioMute(void*, u32) { return NotBuiltYet("peAudioMute", u32{PE_FAILURE}); }
u32 peAudioUnMute(void*, u32) { return NotBuiltYet("peAudioUnMute", u32{PE_FAILURE}); }
u32 peAudioReapplyMutes(void*) { return NotBuiltYet("peAudioReapplyMutes", u32{PE_FAILURE}); }

// Nothing is queued and neither parameter is kept, so whatever p1 and p2 point to stays with the
// caller, who has to act on the failure status.
u32 peSendDisplayMsg(tagICONFIG_DISPLAY_MESSAGE, tagICONFIGUREHANDLE*, uintptr_t, uintptr_t) {
    return NotBuiltYet("peSendDisplayMsg", u32{PE_FAILURE});
}

void* PEiConfigureAllocateGraphicsMemory(void*, u32* size, u32) {
    NotBuiltYet("PEiConfigureAllocateGraphicsMemory", u32{PE_FAILURE});
    // size carries the wanted amount in and the obtained amount out. Without this reset a caller
    // that asked for 4096 bytes would still read 4096 beside a null block. A null size is
    // accepted.
    if (size) *size = 0;
    return nullptr;
}

u32 PEiConfigureReleaseGraphicsMemory(void*) {
    return NotBuiltYet("PEiConfigureReleaseGraphicsMemory", u32{PE_FAILURE});
}

u32 PEiConfigureSetSrcVideoFormat(void*, _tagPE_ICONFIGURE_VIDEO_FORMAT) {
    return NotBuiltYet("PEiConfigureSetSrcVideoFormat", u32{PE_FAILURE});
}

u32 peSetSrcAspectRatio(void*, u8) { return NotBuiltYet("peSetSrcAspectRatio", u32{PE_FAILURE}); }

u32 PEiConfigureSetVideoPlaneVisible(void*, u32, u32) {
    return NotBuiltYet("PEiConfigureSetVideoPlaneVisible", u32{PE_FAILURE});
}

u32 peResetWindowValues(void*, u32) { return NotBuiltYet("peResetWindowValues", u32{PE_FAILURE}); }

u32 PEiConfigureSetPlaneConfiguration(void*, struct _IDirectFBDisplayLayer*, const void*) {
    return NotBuiltYet("PEiConfigureSetPlaneConfiguration", u32{PE_FAILURE});
}

u32 PEiConfigureSetMetadataOffsetId(void*, tag_PE_PRESENTATION_PLANE, u8) {
    return NotBuiltYet("PEiConfigureSetMetadataOffsetId", u32{PE_FAILURE});
}

// Neither rectangle is written, so the caller's eight floats keep their earlier contents and mean
// something only after a return of 0.
u32 PEiConfigureGetGraphicsRects(void*, u32, float[4], float[4]) {
    return NotBuiltYet("PEiConfigureGetGraphicsRects", u32{PE_FAILURE});
}

// The record is left as the caller passed it; check the status before reading it.
u32 PEiConfigureAMGetHDMIOutputConfig(void*, _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG*) {
    return NotBuiltYet("PEiConfigureAMGetHDMIOutputConfig", u32{PE_FAILURE});
}

u32 PEiConfigureAMSetHDMIOutputConfig(void*, const _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG*) {
    return NotBuiltYet("PEiConfigureAMSetHDMIOutputConfig", u32{PE_FAILURE});
}

}  // extern "C"
