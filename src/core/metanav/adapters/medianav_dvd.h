// The navigator adapter of DVD-Video and DVD-Audio discs: it sets the disc
// reader and the presentation engine up for one MPEG program stream, starts
// the DVD-Video navigator (dvd_app.h) and forwards host commands, queries and
// settings to it.
#pragma once

#include <atomic>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"

class cMediaNav_DVD : public cMediaNav {
public:
    // A failing step is logged and leaves the adapter not alive (IsAlive).
    cMediaNav_DVD(void* loader, void* dr, void* pe);
    ~cMediaNav_DVD() override;

    // Starts playback only when the auto-play flag (NavSet 15) is set; 0.
    u32 NavStart() override;
    // Ends the navigator with the reader and engine streams it drives; 0.
    u32 NavStop() override;
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;

    // The maker of the formats DVD-Audio and DVD-Video.
    static cMediaNav* Make(const MetaNavAdapterArgs& args);

private:
    bool Construct();

    // Set from any thread by NavSet, read by NavStart on the command task.
    std::atomic<u32> autoPlay_{0};
    // The reader was set up for DVD here and no navigator took it over: the
    // destructor gives it back as it found it.
    bool readerIdentified_ = false;
    bool readerStreamAttached_ = false;
};
