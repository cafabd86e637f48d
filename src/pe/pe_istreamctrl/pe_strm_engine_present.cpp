// Presentation and decoder-setting commands of the command task.
#include <array>
#include <utility>

#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_engine.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace strm_engine {

namespace {

constexpr u32 kInvalidPipMode = 4;

// Commands whose own code comes with the presentation, capture and subtitle
// commands: they answer PE_NOT_SUPPORTED until then.
constexpr std::array<std::pair<u32, const char*>, 16> kNotBuilt{{
    {46, "peiStrmSendDVDButtonCmd"},
    {47, "peiStrmSendHDDVDButtonCmd"},
    {49, "peiStrmSetVideoSrcFormat"},
    {50, "peiStrmSetVideoSrcAspectRatio"},
    {52, "peiStrmSetDisplayLayerAspectRatio"},
    {54, "peiStrmDivxSubtitle"},
    {55, "peiStrmDivxSubtitleCntl"},
    {57, "peiStrmOpenDivxSubtitle"},
    {58, "peiStrmCloseDivxSubtitle"},
    {61, "peiStrmSetTSMMode"},
    {62, "peiStrmGetVideoDecodeStatus"},
    {63, "peiStrmOpenCaptureVideoPS"},
    {64, "peiStrmOpenCaptureVideoTS"},
    {65, "peiStrmCloseCaptureVideo"},
    {66, "peiStrmDecodeThumbnailImage"},
    {68, "peiStrmNotifyCurrentTitleTime"},
}};

}  // namespace

const char* NotBuiltName(u32 code) {
    for (const auto& [listed, name] : kNotBuilt)
        if (listed == code) return name;
    return nullptr;
}

u32 SetVideoFrameRate(Handle& h, const Command& c) {
    cPEConsumer* main = ConsumerOf(h, PE_ISTREAMCTRL_INPUT_MAIN);
    if (!main) return MissingConsumer("peiStrmSetVideoFrameRate", 0);
    (void)main->SetVideoFrameRate(I(c.a1));
    return 0;
}

u32 ConfigDecoderMemory(Handle& h, const Command& c) {
    if (c.a1 == 0) {
        AppLog("%s: secondary decoder video memory cannot be configured\n", "peiStrmEngine");
        return PE_INVALID_PARAM;
    }
    PlatformLock lock(h);
    return peiStrmConfigPrimaryDecoderMem(&h, I(c.a2));
}

u32 SetPipMode(Handle& h, const Command& c) {
    if (U(c.a1) == kInvalidPipMode) {
        AppLog("%s: specified invalid PiP mode\n", "peiStrmEngine");
        return PE_INVALID_PARAM;
    }
    h.PipMode = U(c.a1);
    return 0;
}

}  // namespace strm_engine
