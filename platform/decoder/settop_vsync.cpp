// The settop service of the output configuration: the missed-vsync warning switch.
#include "decode_internal.h"
#include "decoder/bsettop.h"

using namespace standin::decode;

extern "C" void bsettop_isr_enable_missed_vsync_warning(bool on) {
    Guard g;
    g.call("bsettop_isr_enable_missed_vsync_warning(%d)", on);
    C().global.missed_vsync_warning = on;
    ++C().global.missed_vsync_calls;
}
