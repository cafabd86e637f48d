// The audio and subtitle streams of the playing file: switching audio
// tracks with the sound muted meanwhile, choosing a subtitle track or file,
// and turning the subtitle display on and off.
#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "usrapi/usrapi.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// The file navigators' bit in the engine's mute mask.
constexpr u32 kMuteReason = 0x400;

}  // namespace

u32 StreamVideoApp::muteAudio() { return peAudioMute(engine_, kMuteReason); }
u32 StreamVideoApp::unmuteAudio() { return peAudioUnMute(engine_, kMuteReason); }

bool StreamVideoApp::addAudio(const VideoAudioTrack& track, const char* psLine, const char* tsLine) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultAudioAttributes(engine_, &attributes);
    attributes.samplingFrequency = static_cast<u32>(track.samplingFrequency);
    attributes.channels = static_cast<u32>(track.channels);
    attributes.rateA = 0;
    attributes.rateB = track.wordA;
    attributes.flagA = track.flagA;
    attributes.flagB = track.flagB;
    attributes.value = track.wordB;
    if (videoStreamTypeIsPS(streamType_)) {
        if (PEiStreamCtrlDemuxAddAudioPS(engine_, track.streamId, track.subStreamId, 0, track.type, &attributes, 0,
                                         0) == 0)
            return true;
        AppLog("%s", psLine);
        return false;
    }
    if (PEiStreamCtrlDemuxAddAudioTS(engine_, track.streamId, 0, track.type, &attributes, 0, 0) == 0) return true;
    AppLog("%s", tsLine);
    return false;
}

void StreamVideoApp::selectAudioStream(int index) {
    if (index < 0 || index >= tracks_.audioCount) {
        AppLog("*** StreamVideoApp::selectAudioStream invalid stream number %d!\n", index);
        return;
    }
    if (index == tracks_.selectedAudio) return;
    tracks_.selectedAudio = index;
    (void)muteAudio();
    (void)addAudio(tracks_.audio[static_cast<std::size_t>(index)],
                   "*** StreamVideoApp::selectAudioStream: PEiStreamCtrlDemuxAddAudioPS failed!",
                   "*** StreamVideoApp::selectAudioStream: PEiStreamCtrlDemuxAddAudioTS failed!");
    (void)unmuteAudio();
}

void StreamVideoApp::selectSubtitleStream(int index, u32 start) {
    const int total = tracks_.subtitleCount + ext_.count;
    if (index < 0 || index >= total) {
        AppLog("*** StreamVideoApp::selectSubtitleDisplay: Invalid stream number %d. Num streams %d\n", index, total);
        return;
    }
    if (PEiConfigureHideSubPic(engine_) != 0) {
        AppLog(" *** StreamVideoApp::selectSubtitleDisplay PEiConfigureHideSubPic failed");
        return;
    }
    stopExternalSubtitle();
    if (index < tracks_.subtitleCount) {
        AppLog("%s: Start Internal Subtitles\n", "selectSubtitleStream");
        tracks_.selectedSubtitle = index;
        const VideoSubtitleTrack& track = tracks_.subtitles[static_cast<std::size_t>(index)];
        if (PEiStreamCtrlDemuxRemoveSubtext(engine_) != 0) {
            AppLog(" *** StreamVideoApp::selectSubtitleDisplay PEiStreamCtrlDemuxRemoveSubtext failed");
            return;
        }
        if (PEiStreamCtrlDemuxAddSubtextTS(engine_, track.trackId, 0, 0, 0, &track.attributes) != 0) {
            AppLog(" *** StreamVideoApp::selectSubtitleDisplay PEiStreamCtrlDemuxAddSubtextTS failed");
            return;
        }
        if (PEiConfigureShowSubPic(engine_) != 0)
            AppLog(" *** StreamVideoApp::selectSubtitleDisplay PEiConfigureShowSubPic failed");
        return;
    }
    AppLog("%s: Start External Subtitles\n", "selectSubtitleStream");
    tracks_.selectedSubtitle = index;
    startExternalSubtitle(index - tracks_.subtitleCount, start);
}

void StreamVideoApp::deselectSubtitleStream() {
    AppLog("%s: currSubtitleStream=%d  subtitles %d\n", "deselectSubtitleStream", tracks_.selectedSubtitle,
           subtitleDisplay_ ? 1 : 0);
    const int total = tracks_.subtitleCount + ext_.count;
    if (total == 0) return;
    if (tracks_.selectedSubtitle < tracks_.subtitleCount) {
        if (PEiStreamCtrlDemuxRemoveSubtext(engine_) != 0)
            AppLog("*** StreamVideoApp::deselectSubtitleDisplay: PEiStreamCtrlDemuxRemoveSubtext failed !");
    } else if (tracks_.selectedSubtitle < total) {
        stopExternalSubtitle();
    }
}

u32 StreamVideoApp::toggleSubtitleDisplay() {
    AppLog("%s: currSubtitleStream=%d  subtitles %d\n", "toggleSubtitleDisplay", tracks_.selectedSubtitle,
           subtitleDisplay_ ? 1 : 0);
    const int total = tracks_.subtitleCount + ext_.count;
    if (total == 0) return USR_EVENT_SUBPICTURE_OFF;
    const int selected = tracks_.selectedSubtitle;
    if (selected < tracks_.subtitleCount) {
        subtitleDisplay_ = !subtitleDisplay_;
        const VideoSubtitleTrack& track = tracks_.subtitles[static_cast<std::size_t>(selected)];
        if (subtitleDisplay_) {
            if (PEiStreamCtrlDemuxAddSubtextTS(engine_, track.trackId, 0, 0, 0, &track.attributes) != 0) {
                AppLog(" *** StreamVideoApp::toggleSubtitleDisplay: PEiStreamCtrlDemuxAddSubtextTS failed");
                // Nothing is shown: the flag says so.
                subtitleDisplay_ = false;
                return USR_EVENT_SUBPICTURE_OFF;
            }
        } else if (PEiStreamCtrlDemuxRemoveSubtext(engine_) != 0) {
            AppLog("*** StreamVideoApp::toggleSubtitleDisplay: PEiStreamCtrlDemuxRemoveSubtext failed !");
        }
    } else if (selected < total) {
        showExternalSubtitle(!subtitleDisplay_);
        subtitleDisplay_ = !subtitleDisplay_;
    } else {
        subtitleDisplay_ = false;
    }
    if (subtitleDisplay_) return USR_EVENT_SUBPICTURE_ON;
    tracks_.selectedSubtitle = kNoSubtitle;
    return USR_EVENT_SUBPICTURE_OFF;
}
