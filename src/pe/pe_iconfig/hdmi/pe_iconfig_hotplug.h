// HDMI hot-plug and disconnect: the platform's callbacks (which only post a
// display message), the handlers the display task runs for messages 1, 2 and
// 3, the external video device's event callback and the preferred-format
// query.
//
// Decisions recorded here:
// - A sink that gives no EDID gets a capability record cleared before the
//   defaults are set, so nothing the platform left in it counts.
// - External-device events 1 and 2 are logged as unknown and ignored, like
//   negative ones.
#pragma once

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

extern "C" {

// Platform HDMI callbacks, installed with the configuration handle as
// context; they post display message 2 (hot-plug) or 1 (disconnect).
void peiConfigHDMIHotplug_cb(void* context);
void peiConfigHDMIDisconnect_cb(void* context);

// Handlers of the display task; mutex is g_bdvdMutex. 0 or PE_FAILURE.
u32 peiConfigHDMIHotplug(tagICONFIGUREHANDLE* handle, u32 mutex);
// record: the message's copy of a sink record (the task frees it).
u32 peiConfigHDMIExternalHotplug(tagICONFIGUREHANDLE* handle, u32 mutex,
                                 const _tagPE_ICONFIGURE_HDMI_TX_INFO* record);
u32 peiConfigHDMIDisconnect(tagICONFIGUREHANDLE* handle, u32 mutex);

// The external video device's events: 0 hot-plug or disconnect with a sink
// record in data. PE status.
u32 peiConfigureExtDeviceEventCallback(tagICONFIGUREHANDLE* handle, int event, void* data);

// The TV's preferred format while a sink is connected, else 23.
_tagPE_ICONFIGURE_VIDEO_FORMAT PEiConfigureGetTVPreferredVidFmt(void* pe);

}  // extern "C"
