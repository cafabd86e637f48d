// The record of the connected HDMI sink (hdmiTxInfo): filled from the
// platform's decoded EDID by the hot-plug handler, read by the selection, the
// re-configuration and the host's queries, and printed for diagnosis.
#pragma once

#include "decoder/bdvd_hdmi.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

// Rebuilds the sink record from the platform's capability structure and marks
// it connected; edidValid keeps its value. The caller holds g_bdvdMutex.
// A preferred format outside the platform's format range counts as none.
void peiConfigFillHdmiTxInfo(_tagPE_ICONFIGURE_HDMI_TX_INFO* info, const bdvd_hdmi_capabilities* caps);

extern "C" {

// connected; 0 for a null PE handle or a missing configuration.
u32 PEiConfigureIsHDMIConnected(void* pe);
// While connected, 1 when the TV takes the format (0 to 20); else 0.
u32 PEiConfigureDoesTVSupportVideoFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format);
// Copies the whole record under g_bdvdMutex. PE status.
u32 PEiConfigureGetHDMITXInfo(void* pe, _tagPE_ICONFIGURE_HDMI_TX_INFO* out);
// Diagnostic print of the record to standard output, without the log prefix.
void peiConfigPrintEDID(void* pe);

}  // extern "C"
