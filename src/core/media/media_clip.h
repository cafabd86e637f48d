// The playlist as the framework sees it: a primary path of clips laid end to
// end on the media time line. A navigator implements these for its format.
//
// A clip hands itself to the disc reader as the play context of its request;
// the presentation engine gives that pointer back in the records of its
// stream and decoder events, which is how an event finds its clip.
#pragma once

#include <atomic>

#include "util/types.h"

class MediaClipPath;
class MediaStreamsArray;

class MediaClip {
public:
    virtual ~MediaClip() = default;

    // Plays [start, end] (clip points) through the disc reader. freshStart is
    // 1 for a start of playback, 0 for a continuation queued at the previous
    // clip's begin of stream. 0, or -6.
    virtual int Play(unsigned int start, unsigned int end, int freshStart, int reverse, unsigned char trickLevel) = 0;
    virtual unsigned int GetBegin() = 0;
    virtual unsigned int GetEnd() = 0;
    virtual unsigned int MediaTimeToClipPoint(unsigned int mediaTime) = 0;
    virtual unsigned int ClipPointToMediaTime(unsigned int clipPoint) = 0;
    virtual MediaStreamsArray* GetStreams(unsigned int clipPoint) = 0;
    // A clip that does not say otherwise is joined non-seamlessly: its input
    // is flushed and its streams selected again at its idle event.
    virtual bool IsSeamless() { return false; }

    // The range of the last Play request and how it was asked for. The
    // messenger task writes them while the engine's callbacks may still read
    // them for an event of the clip's previous request.
    std::atomic<unsigned int> start{0};
    std::atomic<unsigned int> end{0};
    std::atomic<int> reverse{0};
    std::atomic<unsigned char> trickLevel{0};
    std::atomic<int> freshStart{0};
    // The clip's streams are set up in the presentation engine.
    std::atomic<int> streamsSelected{0};
    // Position in its path, from 0, and the path; set by the implementing class.
    unsigned int index = 0;
    MediaClipPath* path = nullptr;
};

class MediaClipPath {
public:
    virtual ~MediaClipPath() = default;
    virtual unsigned int GetNumberOfClips() = 0;
    // Null for an index out of range.
    virtual MediaClip* GetClip(unsigned int index) = 0;
    // The clip whose share of the time line holds the time; null past the end.
    virtual MediaClip* GetClipAtTime(unsigned int mediaTime) = 0;
};

class MediaClipManager {
public:
    virtual ~MediaClipManager() = default;
    // Readies what playback from the time will need. 0 (or the navigator's
    // failure, which stops the play command).
    virtual int Preload(unsigned int mediaTime) {
        (void)mediaTime;
        return 0;
    }
    virtual MediaClipPath* GetPrimaryClipPath() = 0;
};
