// The navigator adapter of audio CDs: it sets the disc reader and the
// presentation engine up for CD-DA, starts the audio CD navigator
// (cdda_app.h) playing or stopped by the auto-play flag, and forwards host
// commands, queries and settings to it.
#pragma once

#include <atomic>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"

class cMediaNav_CDDA : public cMediaNav {
public:
    // A failing step is logged and leaves the adapter not alive (IsAlive).
    cMediaNav_CDDA(void* loader, void* dr, void* pe);
    ~cMediaNav_CDDA() override;

    // Starts the navigator playing when the auto-play flag (NavSet 15) is
    // set, else stopped on the first track; 1 when it does not start.
    u32 NavStart() override;
    // Ends the navigator and resets the engine's streams; 0.
    u32 NavStop() override;
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;

    static cMediaNav* Make(const MetaNavAdapterArgs& args);

private:
    bool Construct();

    // Set from any thread by NavSet, read by NavStart on the command task.
    std::atomic<u32> autoPlay_{0};
    // The reader was set up for CD-DA here and no navigator took it over:
    // the destructor gives it back as it found it.
    bool readerIdentified_ = false;
    bool readerStreamAttached_ = false;
};
