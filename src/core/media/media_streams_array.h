// The video, audio and subtitle streams of one program of a clip. The base
// offers none; a navigator's array overrides the counts and getters and owns
// its streams.
#pragma once

#include <vector>

#include "util/types.h"

class MediaStream;

class MediaStreamsArray {
public:
    // Asks the engine to take out its primary video and audio streams; the
    // subtitle stream stays.
    virtual ~MediaStreamsArray();

    // Selects every stream of GetStreamsToSelect, all of them even when one
    // fails. 0, or -6 when any failed.
    virtual int SelectStreams();
    virtual unsigned char GetNumberOfVideo() { return 0; }
    virtual MediaStream* GetVideoStream(unsigned char index) {
        (void)index;
        return nullptr;
    }
    virtual unsigned char GetNumberOfAudio() { return 0; }
    virtual MediaStream* GetAudioStream(unsigned char index) {
        (void)index;
        return nullptr;
    }
    virtual unsigned char GetNumberOfSubtitle() { return 0; }
    virtual MediaStream* GetSubtitleStream(unsigned char index) {
        (void)index;
        return nullptr;
    }
    // Appends the first video stream, then the audio and the subtitle stream
    // the state manager names (the first when it names one out of range).
    virtual void GetStreamsToSelect(std::vector<MediaStream*>& list);
};
