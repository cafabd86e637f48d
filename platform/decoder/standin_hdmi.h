// Inspection and control of the stand-in HDMI transmitter and its virtual TV,
// for tests and the host. Not part of the platform contract.
//
// The TV is outside the platform: its EDID and whether it is plugged in stay
// as set across bdvd_uninit and bdvd_init, until ResetTv. What the
// transmitter recorded (settings, callbacks made, InfoFrames) starts afresh
// at every bdvd_init.
//
// Behaviour the engine sees:
// - bdvd_output_hdmi_open(1) gives the one transmitter handle, the same on
//   every open; other indices and calls before bdvd_init fail.
// - Settings before the first set: no callbacks, colorimetry auto, 24-bit,
//   no pixel repetition, HDMI audio coding bdvd_edid_audio_none with digital
//   output mode 6 (none).
// - Installing a hot-plug (or CEC connect) callback while the TV is plugged
//   in raises it once; plugging the TV in raises hot-plug and CEC connect,
//   pulling it out disconnect and CEC disconnect, each for the callbacks
//   installed at the time. The callbacks run on the task "standin_hdmi", in
//   order, and each is the one installed when it runs: a callback removed
//   meanwhile is not called.
// - bdvd_output_hdmi_hotplug_handler_active is non-zero from a hot-plug until
//   its callback has returned.
// - bdvd_output_hdmi_get_capabilities decodes the TV's EDID at each call
//   (hdmi_edid.h); with the TV unplugged or without EDID it answers
//   bdvd_err_no_edid with the safe record.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "decoder/bdvd_hdmi.h"

namespace standin::hdmi {

// ---- the virtual TV ---------------------------------------------------------
void ResetTv();                            // no EDID, unplugged
void SetTvEdid(std::span<const u8> edid);  // empty: a sink that gives no EDID
std::vector<u8> TvEdid();
void Plug();
void Unplug();
bool TvPlugged();

// ---- what the transmitter was told ----------------------------------------------
bool Opened();
bdvd_output_hdmi_settings Settings();
u32 CapabilityReads();

struct CallbacksMade {
    u32 hotplug = 0;
    u32 disconnect = 0;
    u32 cec_connect = 0;
    u32 cec_disconnect = 0;
};
CallbacksMade Callbacks();

// Source Product Description InfoFrames in the order set; the texts as given
// (not terminated).
struct SpdInfoFrame {
    std::array<char, 8> vendor{};
    std::array<char, 16> description{};
    std::string vendorText() const;       // up to the first zero
    std::string descriptionText() const;  // up to the first zero
};
std::vector<SpdInfoFrame> SpdInfoFrames();

// Audio InfoFrames: the HDMI audio settings a display was told to put out
// (bdvd_display_set_hdmi_audio), in order.
struct AudioInfoFrame {
    const bdvd_display* display = nullptr;
    bdvd_hdmi_audio_settings audio{};
};
std::vector<AudioInfoFrame> AudioInfoFrames();

}  // namespace standin::hdmi
