// libFuzzer target: the HDMI stand-in's EDID decoder on arbitrary sink bytes.
// Besides running clean under the sanitizers, every record it gives must be
// one the engine can read safely.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "decoder/hdmi_edid.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    const standin::edid::Decoded d = standin::edid::Decode(std::span<const u8>(data, size));
    const bool known =
        d.result == bdvd_ok || d.result == bdvd_err_no_edid || d.result == bdvd_err_no_preferred_format;
    const bool terminated =
        std::memchr(d.caps.physical_address, 0, sizeof d.caps.physical_address) != nullptr;
    const bool preferred = static_cast<unsigned>(d.caps.preferred_format) <= bdvd_video_format_invalid;
    if (!known || !terminated || !preferred || d.blocks > 256 || (size < 128 && d.blocks != 0))
        __builtin_trap();
    return 0;
}
