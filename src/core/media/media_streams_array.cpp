#include "core/media/media_streams_array.h"

#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "core/media/media_stream.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

MediaStreamsArray::~MediaStreamsArray() {
    // Destroyed after the manager, there is no engine left to ask.
    MediaManager* manager = MediaManager::Instance();
    if (manager == nullptr) return;
    void* pe = manager->GetPE();
    (void)PEiStreamCtrlDemuxRemoveVideo(pe);
    (void)PEiStreamCtrlDemuxRemoveAudio(pe);
}

void MediaStreamsArray::GetStreamsToSelect(std::vector<MediaStream*>& list) {
    MediaStateManager* state = MediaManager::Instance()->GetStateManager();
    if (GetNumberOfVideo() != 0) list.push_back(GetVideoStream(0));
    if (const unsigned char count = GetNumberOfAudio(); count != 0) {
        const unsigned char chosen = state != nullptr ? state->GetAudioStream() : 0;
        list.push_back(GetAudioStream(chosen < count ? chosen : 0));
    }
    if (const unsigned char count = GetNumberOfSubtitle(); count != 0) {
        const unsigned char chosen = state != nullptr ? state->GetSubtitleStream() : 0;
        list.push_back(GetSubtitleStream(chosen < count ? chosen : 0));
    }
}

int MediaStreamsArray::SelectStreams() {
    std::vector<MediaStream*> list;
    GetStreamsToSelect(list);
    int result = 0;
    for (MediaStream* stream : list)
        if (stream == nullptr || stream->Select() != 0) result = -6;
    return result;
}
