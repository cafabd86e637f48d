// The navigator adapter of Video CD and Super Video CD discs: it sets the
// presentation engine and the disc reader up for one MPEG program stream,
// sets up the Video CD navigator (vcd_app.h), starts it and forwards host
// commands, queries and settings to it.
#pragma once

#include <atomic>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"

class cMediaNav_VCD : public cMediaNav {
public:
    // streamType: 1 for a Video CD, 0 for a Super Video CD. A failing step is
    // logged and leaves the adapter not alive (IsAlive).
    cMediaNav_VCD(void* loader, void* dr, void* pe, unsigned int streamType);
    ~cMediaNav_VCD() override;

    // Starts "VCDTask" playing; 1 when no task could be made.
    u32 NavStart() override;
    // Ends the navigator and resets the engine's streams; 0.
    u32 NavStop() override;
    // A play-location command (6) that comes before any start starts the
    // navigator first.
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;

    // The maker of the formats Video CD and Super Video CD (MetaNavAdapterArgs::vcd).
    static cMediaNav* Make(const MetaNavAdapterArgs& args);

private:
    bool Construct(unsigned int streamType);
    // The navigator's start, once per adapter: a second "VCDTask" would
    // take over the first one's queue.
    u32 StartOnce();

    // The engine resumes a saved location with ZEBU_COMMAND_PLAY_LOCATION instead of NavStart.
    std::atomic<bool> started_{false};
    // The reader was set up for Video CD here and no navigator took it over:
    // the destructor gives it back as it found it.
    bool readerIdentified_ = false;
    bool readerStreamAttached_ = false;
    // NavStop reset stream control: the destructor leaves it alone.
    bool streamCtrlReset_ = false;
};
