// libFuzzer target: the HDMI stand-in's EDID decoder on arbitrary sink bytes,
// then the engine's side of what it decoded: the sink record filled from the
// capabilities, the per-format answers the selection asks for, and the
// diagnostic print. Besides running clean under the sanitizers, every record
// the decoder gives must be one the engine can read safely.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "decoder/hdmi_edid.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"
#include "quiet_log.h"

namespace {

// A presentation engine with only its configuration record: the record and
// its queries are what a hot-plug fills and the host reads.
struct Engine {
    std::unique_ptr<tagICONFIGUREHANDLE> config = std::make_unique<tagICONFIGUREHANDLE>();
    tagPEHANDLE pe{};
    Engine() { pe.hIConfigure = config.get(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static Engine engine;
    const standin::edid::Decoded d = standin::edid::Decode(std::span<const u8>(data, size));
    const bool known =
        d.result == bdvd_ok || d.result == bdvd_err_no_edid || d.result == bdvd_err_no_preferred_format;
    const bool terminated =
        std::memchr(d.caps.physical_address, 0, sizeof d.caps.physical_address) != nullptr;
    const bool preferred = static_cast<unsigned>(d.caps.preferred_format) <= bdvd_video_format_invalid;
    if (!known || !terminated || !preferred || d.blocks > 256 || (size < 128 && d.blocks != 0))
        __builtin_trap();
    if (d.result == bdvd_err_no_edid) return 0;

    // The fill rebuilds the whole record, so nothing of the last input stays.
    peiConfigFillHdmiTxInfo(&engine.config->hdmiTxInfo, &d.caps);
    const _tagPE_ICONFIGURE_HDMI_TX_INFO& info = engine.config->hdmiTxInfo;
    if (info.preferredFormat != PE_ICONFIGURE_VIDEO_FORMAT_INVALID && info.preferredFormat >= kPeFormatCount)
        __builtin_trap();
    volatile u32 sink = PEiConfigureIsHDMIConnected(&engine.pe);
    for (u32 f = 0; f <= kPeFormatCount; ++f)
        sink = sink + PEiConfigureDoesTVSupportVideoFormat(&engine.pe, static_cast<_tagPE_ICONFIGURE_VIDEO_FORMAT>(f));
    peiConfigPrintEDID(&engine.pe);
    return 0;
}
