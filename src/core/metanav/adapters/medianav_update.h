// The navigator adapter of firmware updates (a disc, a file-system medium or
// a URL): it owns one update navigator (core/update/update_app.h) and
// forwards the start, the stop, the host's commands and the state query to
// it. It uses neither the disc reader nor the presentation engine.
#pragma once

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"

class cMediaNav_UPDATE : public cMediaNav {
public:
    // path: the URL of a network update, or null.
    cMediaNav_UPDATE(void* loader, void* dr, void* pe, ZEBU_MEDIUM_INFO updateMedium, char* path,
                     ZEBU_MEDIUM_INFO storageMedium, int allowRollback, int ignoreDeviceName);
    ~cMediaNav_UPDATE() override;

    u32 NavStart() override;
    u32 NavStop() override;
    // A failed command is logged and answered 0.
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    // Always 0: the play state (2), whether a navigator runs (14), the time
    // display (24, always 1); every other id gives 0.
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;

    static cMediaNav* Make(const MetaNavAdapterArgs& args);

private:
    void* handle_ = nullptr;
};
