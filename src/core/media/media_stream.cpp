#include "core/media/media_stream.h"

#include <cstring>
#include <string_view>

#include "core/media/media_manager.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

// The engine answers 0 for success; the framework knows only -6 for failure.
int MediaResult(u32 engineResult) { return engineResult == 0 ? 0 : -6; }

void* EngineHandle() { return MediaManager::Instance()->GetPE(); }

constexpr _tagPE_ISTREAMCTRL_INPUT kMainInput = 0;

}  // namespace

int MediaVideoStream::Remove() { return MediaResult(PEiStreamCtrlDemuxRemoveVideo(EngineHandle())); }

int MediaAudioStream::Remove() { return MediaResult(PEiStreamCtrlDemuxRemoveAudio(EngineHandle())); }

int MediaVideoStreamTS::Select() {
    void* pe = EngineHandle();
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultVideoAttributes(pe, &attributes);
    return MediaResult(PEiStreamCtrlDemuxAddVideoTS(pe, pid_, kMainInput, type_, PE_ISTREAMCTRL_SYNC_MODE_1, 0,
                                                    &attributes));
}

int MediaVideoStreamTS::OpenCapture(_tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image) {
    return MediaResult(PEiStreamCtrlOpenCaptureVideoTS(EngineHandle(), image, pid_, kMainInput, type_));
}

int MediaAudioStreamTS::Select() {
    void* pe = EngineHandle();
    if (type_ == kLayoutCheckedType) {
        char layout[16];
        std::memset(layout, 0, sizeof layout);
        (void)PEiStreamCtrlGetAudChannels(pe, layout);
        const std::string_view text(layout, strnlen(layout, sizeof layout));
        if (text == "undefined") return MediaResult(PEiConfigureAMSetDualMonoMode(pe, getDualMonoMode()));
    }
    int result = MediaResult(
        PEiStreamCtrlDemuxAddAudioTS(pe, pid_, kMainInput, type_, &attributes_, PE_ISTREAMCTRL_SYNC_MODE_1, 0));
    if (getNumberOfChannels() == kDualMono && PEiConfigureAMSetDualMonoMode(pe, getDualMonoMode()) != 0) result = -6;
    return result;
}

int MediaAudioStreamTS::Select(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels) {
    attributes_.channels = static_cast<u32>(channels);
    return Select();
}
