// CEC for the host: the configuration's CEC calls passed through, and the
// wake-up by HDMI that CEC support arms in the power device.
#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "power/power_device.h"

u32 cMetaNav::IsCECIdle() { return PEiConfigureIsCECIdle(m_PE); }

u32 cMetaNav::GetCECAddresses(u32* physical, u8* logical) {
    return PEiConfigureGetCECAddresses(m_PE, physical, logical) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::InstallCECEventCallback(PE_CEC_EVENT_CALLBACK callback, void* context) {
    return PEiConfigureInstallCECEventCallback(m_PE, callback, context) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::TransmitCECMessage(_tagCEC_MESSAGE* message) {
    return PEiConfigureTransmitCECMessage(m_PE, message) != PE_SUCCESS ? 1 : 0;
}

// The mask keeps the new bit even when the device refuses it: the next
// power-up sends the whole mask again.
u32 cMetaNav::SetCECSupport(int on) {
    if (on)
        m_WakeMask |= POWER_EVENT_HDMI;
    else
        m_WakeMask &= ~POWER_EVENT_HDMI;
    PowerRequest record{};
    record.request = POWER_SET_MASK;
    record.mask = m_WakeMask;
    return MetaNavPowerRequest(m_PowerFd, record) < 0 ? 1 : 0;
}
