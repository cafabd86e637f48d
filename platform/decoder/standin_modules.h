// The stand-in platform's areas (decoders, displays, HDMI, CEC, audio,
// graphics, power) each keep their own state. bdvd_init brings them up in
// order and bdvd_uninit takes them down in reverse, so that no task, timer or
// buffer of any area outlives the platform.
#pragma once

namespace standin {

struct Module {
    const char* name;
    int order;          // lower first at init, last at uninit
    int (*init)();      // 0 on success
    void (*uninit)();
};

// Called from a static object in each area's file; takes effect at the next
// bdvd_init.
void RegisterModule(const Module& module);

// For bdvd_init / bdvd_uninit: every registered area, in order. Init stops at
// the first failure and undoes the areas already brought up.
int InitModules();
void UninitModules();

}  // namespace standin
