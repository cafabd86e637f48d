// The navigator adapter of recorded DVDs (DVD-VR): it sets the presentation
// engine and the disc reader up for two program-stream inputs, starts the
// DVD-VR navigator (vrm_app.h), which plays all programs at once, and
// translates between the host's codes and the navigator's.
#pragma once

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"

class cMediaNav_VRM : public cMediaNav {
public:
    // A failing step is logged and leaves the adapter not alive (IsAlive).
    cMediaNav_VRM(void* loader, void* dr, void* pe);
    ~cMediaNav_VRM() override;

    // With auto-play off, stops the navigator twice (back to its start state); 0.
    u32 NavStart() override;
    u32 NavStop() override;
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;

    static cMediaNav* Make(const MetaNavAdapterArgs& args);

private:
    bool Construct();
    // Detaches the reader streams attached here (1 before 0), then resets the
    // reader and the engine whatever failed before; 1 when any step failed.
    u32 StreamShutdown();

    u32 autoPlay_ = 0;
    bool mainAttached_ = false;
    bool secondaryAttached_ = false;
};

// A play rate (1000 normal, negative backward) as the other side names it:
// both use the same numbers, and a rate outside the table is 0.
u32 MediaNavVrmRate(i64 rate);

// The host's thumbnail request (NavGet 63), answered later by status events.
u32 MediaNavVrmRequestThumbnail(void* record, uintptr_t context);
