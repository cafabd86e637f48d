// What the stand-in's CEC area needs from its HDMI transmitter.
#pragma once

#include "decoder/bdvd_hdmi.h"

namespace standin::hdmi {

// The handle bdvd_output_hdmi_open gave, while the platform is up.
bool IsOpenHandle(const bdvd_output_hdmi* hdmi);
// The TV is plugged in: the CEC line is connected.
bool CableConnected();

}  // namespace standin::hdmi
