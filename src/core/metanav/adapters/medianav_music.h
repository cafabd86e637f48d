// The navigator adapter of music files: it holds the music navigator
// (core/music/music_app.h) for the host's playlist, starts and stops it,
// forwards every host command and maps the host's queries onto the
// navigator's queries. Before its start, and again from its stop on, it
// answers 2 to every command, setting and query.
#pragma once

#include <atomic>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"
#include "core/music/music_app.h"

class cMediaNav_Music : public cMediaNav {
public:
    // `playlist`: the StreamingPlaylist the host gave StartNav (may be null).
    cMediaNav_Music(void* loader, void* dr, void* pe, void* playlist);
    ~cMediaNav_Music() override = default;

    u32 NavStart() override;
    u32 NavStop() override;
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;

    static cMediaNav* Make(const MetaNavAdapterArgs& args);

private:
    // Set and cleared on the engine's command task, read by the host's threads.
    std::atomic<u32> started_{0};
    MusicApp app_;
};
