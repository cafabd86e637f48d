// The engine's own presentation-engine events: HDMI hot-plug and display
// changes go to the host; a changed display also redraws the graphics.
#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_app/pe_status.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

// Passes two presentation-engine events on to the host as status events. Initialize registers the
// callback with the engine object as its context, and the data is read as an array of 32-bit words
// whose meaning depends on the event. A display change redraws the graphics before the host hears
// of it.
constexpr u32 kDisplayChangeWord = 3;

}  // namespace

u32 metanavPEEventCallback(void* context, u64 event, void* data) {
    static constexpr const char* fn = "metanavPEEventCallback";
    // The switch looks at the low 32 bits alone. Without this test, an event with a high bit set
    // could pass for a hot-plug once it is cut down.
    if (event >> 32) return 0;
    auto* engine = static_cast<cMetaNav*>(context);
    const auto* words = static_cast<const u32*>(data);
    switch (static_cast<u32>(event)) {
        case PE_EVENT_HDMI_HOTPLUG:
            if (!words) {
                AppLog("%s: PE HDMI Hotplug info is missing\n", fn);
                return PE_FAILURE;
            }
            if (!UsrIsInitialized()) {
                AppLog("%s -- Could not send HDMI Hotplug event, USR is not up yet!\n", fn);
                return 0;
            }
            if (UsrSendStatusEvent(USR_EVENT_HDMI_HOTPLUG, words[0]) != 0)
                AppLog("%s -- Could not send HDMI Hotplug event to USR!\n", fn);
            return 0;
        case PE_EVENT_DISP_STATUS_CHG: {
            if (!words) {
                AppLog("%s: PE Display Change info is missing\n", fn);
                return PE_FAILURE;
            }
            const u32 change = words[kDisplayChangeWord];
            // A change word of 0 skips the redraw but is still sent to the host. A failed redraw
            // returns here, so the host is not told.
            if (change && (!engine || engine->RefreshGraphics() != 0)) {
                AppLog("%s: cMetaNav::RefreshGraphics failed\n", fn);
                return 1;
            }
            if (!UsrIsInitialized()) {
                AppLog("%s -- Could not send event, USR is not up yet!\n", fn);
                return 0;
            }
            if (UsrSendStatusEvent(USR_EVENT_DISPLAY_CHANGED, change) != 0) {
                AppLog("%s: UsrEventHandler failed\n", fn);
                return 1;
            }
            return 0;
        }
        default:
            return 0;
    }
}
