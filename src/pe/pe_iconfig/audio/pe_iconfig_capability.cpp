// The audio-output capability queries of the output configuration.
#include "pe/pe_iconfig/audio/pe_iconfig_capability.h"

#include "decoder/bdvd_audio.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"

extern "C" {

u32 PEiConfigureGetAudioCapability(void* pe, u32* capability) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!capability) return PE_NULL_POINTER;
    u32 platform = 0;  // a platform that cannot tell adds nothing to the base set
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        (void)bdvd_audio_output_get_capabilities(&platform);
    }
    u32 answer = PE_AUDIO_CAPABILITY_BASE;
    if (platform & PE_PLATFORM_AUDIO_CAPABILITY_A) answer |= PE_AUDIO_CAPABILITY_EXTRA_A;
    if (platform & (PE_PLATFORM_AUDIO_CAPABILITY_B | PE_PLATFORM_AUDIO_CAPABILITY_C))
        answer |= PE_AUDIO_CAPABILITY_EXTRA_B;
    *capability = answer;
    return PE_SUCCESS;
}

u32 PEiConfigureGetSurroundCapability(void* pe, u32* capability) {
    return PEiConfigureGetAudioCapability(pe, capability);
}

}  // extern "C"
