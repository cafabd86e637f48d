// The media-header helpers of the output configuration, which wait for the
// media header record and its conversion (the repackaged-media consumer):
// each logs "<name>: not built yet" and fails.
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "util/not_built.h"

extern "C" {

u32 PEiConfigureGetDefaultMediaHeaderAttributes(u32 mediaType, _tagPE_ICONFIGURE_MEDIA_STREAM_INFO* header) {
    if (!header || mediaType == 0) return PE_INVALID_HANDLE;
    return NotBuiltYet("PEiConfigureGetDefaultMediaHeaderAttributes", u32{PE_FAILURE});
}

u32 PEiConfigureConvertDRMediaHeader(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO*, bdvd_repackage_header*) {
    return NotBuiltYet("PEiConfigureConvertDRMediaHeader", u32{PE_FAILURE});
}

}  // extern "C"
