// The chapters of a playlist, on the media time line of its clips.
#pragma once

#include "util/types.h"

class MediaPlaymark {
public:
    virtual ~MediaPlaymark() = default;
    virtual unsigned int GetMediaTime() const = 0;

    // Position in its manager, from 0; the skip and repeat commands read it.
    unsigned int index = 0;
};

class MediaPlaymarkManager {
public:
    virtual ~MediaPlaymarkManager() = default;
    virtual unsigned int GetNumberOfPlaymarks() { return 0; }
    virtual MediaPlaymark* GetPlaymark(unsigned int index) {
        (void)index;
        return nullptr;
    }
    // The last playmark whose media time is not after the time; null before
    // the first.
    virtual MediaPlaymark* GetPlaymarkAtTime(unsigned int mediaTime) {
        (void)mediaTime;
        return nullptr;
    }
};
