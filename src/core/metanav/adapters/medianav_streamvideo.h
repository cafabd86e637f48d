// The navigator adapter of video files: it owns the video-file navigator
// (stream_video_app.h), which plays the host's streaming playlist, and
// forwards host commands, settings and queries to it.
#pragma once

#include <atomic>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"
#include "core/stream_video/stream_video_app/stream_video_app.h"

class cMediaNav_StreamVideo : public cMediaNav {
public:
    cMediaNav_StreamVideo(void* loader, void* dr, void* pe, void* playlist);
    ~cMediaNav_StreamVideo() override;

    u32 NavStart() override;
    u32 NavStop() override;
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    // Refused (1) until the navigator runs; the language settings reach it.
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    // Refused (1), `out` untouched, until the navigator runs and for ids it does not answer.
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;

    static cMediaNav* Make(const MetaNavAdapterArgs& args);

private:
    // Written by the command task, read by the host's query threads.
    std::atomic<u32> started_{0};
    StreamVideoApp app_;
    void* playlist_;
};
