// The HDMI transmitter of the stand-in platform and the virtual TV on its
// cable. Callbacks into the engine run on the task "standin_hdmi".
#include <algorithm>
#include <cstring>
#include <mutex>

#include "decoder/bdvd_hdmi.h"
#include "decoder/hdmi_edid.h"
#include "decoder/hdmi_internal.h"
#include "decoder/periph_log.h"
#include "decoder/periph_task.h"
#include "decoder/standin_hdmi.h"
#include "decoder/standin_modules.h"
#include "os/os.h"

struct bdvd_output_hdmi {
    u32 tag;
};

namespace standin::hdmi {
namespace {

constexpr int kModuleOrder = 60;
// Post does not wait for room, so once this many events are pending, further ones are dropped and
// logged.
constexpr u32 kQueueDepth = 64;

enum class EventKind : u32 { Hotplug, Disconnect, CecConnect, CecDisconnect, Exit };
struct Event {
    EventKind kind;
};

// The one handle that is given out. IsOpenHandle compares addresses, so a copy of this struct is
// not accepted as a handle.
bdvd_output_hdmi g_transmitter{0x48444D49};

bdvd_output_hdmi_settings DefaultSettings() {
    bdvd_output_hdmi_settings s{};
    s.colorimetry = bdvd_video_colorimetry_auto;
    s.color_depth = bdvd_video_color_depth_24bit;
    s.pixel_repetition = bdvd_pixel_repetition_none;
    s.audio.coding = bdvd_edid_audio_none;
    // Also the highest digital mode that bdvd_output_hdmi_set accepts.
    s.audio.digital_out_mode = 6;
    return s;
}

// Everything here except the task is read and written under m. Init resets the transmitter's part
// but leaves the TV's part alone, so a TV plugged in before start-up is still there afterwards.
struct State {
    std::mutex m;
    // The TV.
    std::vector<u8> edid;
    bool plugged = false;
    // The transmitter.
    bool up = false;
    bool opened = false;
    bdvd_output_hdmi_settings settings = DefaultSettings();
    u32 hotplugInFlight = 0;  // hot-plug events queued or running
    // Counts the reads made with no TV plugged in as well.
    u32 capabilityReads = 0;
    // Counts callbacks called, not events queued: an event that finds no callback installed leaves
    // it unchanged.
    CallbacksMade made;
    CallbackInFlight running;
    std::vector<SpdInfoFrame> spd;
    std::vector<AudioInfoFrame> audio;
    PeriphTask task;
};

// Created on first use and never deleted, so it can be used during static initialisation and until
// the process ends.
State& S() {
    static auto* s = new State;
    return *s;
}

// Queues the events outside the lock; a hot-plug counts as in flight from here.
void Post(EventKind kind) {
    State& s = S();
    const Event e{kind};
    if (s.task.post(&e, sizeof e)) return;
    PeriphLog("standin_hdmi: event %u dropped, the event queue is full", static_cast<unsigned>(kind));
    // The caller raised the count before posting, so a dropped hot-plug has to take it back, or
    // bdvd_output_hdmi_hotplug_handler_active would go on answering 1. The zero test keeps the
    // count from wrapping if Init or Uninit cleared it in between.
    if (kind == EventKind::Hotplug) {
        std::lock_guard lk(s.m);
        if (s.hotplugInFlight) --s.hotplugInFlight;
    }
}

// Takes one event at a time: picks the callback under the lock, calls it without the lock, then
// takes the lock again to mark the run as over. A failed receive ends the task just as Exit does.
u32 HdmiTask(void*) {
    State& s = S();
    for (;;) {
        Event e{};
        if (OS_MsgQReceive(s.task.queue(), &e, sizeof e, OS_WAIT_FOREVER) != 0) break;
        if (e.kind == EventKind::Exit) break;
        bdvd_hdmi_callback_fn fn = nullptr;
        void* context = nullptr;
        {
            // The callback is looked up on delivery, not when the event was queued, so one
            // replaced in the meantime is not called. The lookup and running.begin share one
            // locked block: a concurrent bdvd_output_hdmi_set either changes the settings first or
            // finds the run already marked and waits for it.
            std::lock_guard lk(s.m);
            const bdvd_output_hdmi_settings& cur = s.settings;
            switch (e.kind) {
                case EventKind::Hotplug:
                    fn = cur.hotplug, context = cur.hotplug_context;
                    break;
                case EventKind::Disconnect:
                    fn = cur.disconnect, context = cur.disconnect_context;
                    break;
                case EventKind::CecConnect:
                    fn = cur.cec_connect, context = cur.cec_connect_context;
                    break;
                case EventKind::CecDisconnect:
                    fn = cur.cec_disconnect, context = cur.cec_disconnect_context;
                    break;
                case EventKind::Exit:
                    break;
            }
            if (fn) {
                switch (e.kind) {
                    case EventKind::Hotplug:
                        ++s.made.hotplug;
                        break;
                    case EventKind::Disconnect:
                        ++s.made.disconnect;
                        break;
                    case EventKind::CecConnect:
                        ++s.made.cec_connect;
                        break;
                    case EventKind::CecDisconnect:
                        ++s.made.cec_disconnect;
                        break;
                    case EventKind::Exit:
                        break;
                }
                s.running.begin(fn, context);
            }
        }
        // Called without the lock, because the callback may itself call functions here that take
        // the same non-recursive mutex.
        if (fn) fn(context);
        {
            std::lock_guard lk(s.m);
            s.running.end();
            // Lowered even when no callback was installed, since the event was counted when it was
            // queued. Waiting until after the call keeps the handler reported as active while it
            // runs.
            if (e.kind == EventKind::Hotplug && s.hotplugInFlight) --s.hotplugInFlight;
        }
    }
    return 0;
}

// Returns 0 at once when already up, keeping the current settings and records. The task is started
// outside the lock because a failed start writes a log line.
int Init() {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        if (s.up) return 0;
        s.opened = false;
        s.settings = DefaultSettings();
        s.hotplugInFlight = 0;
        s.capabilityReads = 0;
        s.made = {};
        s.spd.clear();
        s.audio.clear();
    }
    if (!s.task.start("standin_hdmi", kQueueDepth, sizeof(Event), HdmiTask, nullptr)) return -1;
    std::lock_guard lk(s.m);
    // Set only once the task exists. Until then Plug just remembers the TV and posts nothing, and
    // bdvd_output_hdmi_open returns null.
    s.up = true;
    return 0;
}

void Uninit() {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        if (!s.up) return;
        // Cleared before the task is stopped, so Plug and Unplug queue nothing more and the handle
        // stops being usable.
        s.up = false;
        s.opened = false;
    }
    const Event exit{EventKind::Exit};
    // Must run without the lock: stop joins the task, which may need the lock to finish its
    // current event.
    s.task.stop(&exit, sizeof exit);
    std::lock_guard lk(s.m);
    // Exit overtakes the events still queued, so their hot-plugs never run and would otherwise
    // stay counted.
    s.hotplugInFlight = 0;
}

[[maybe_unused]] const bool g_registered = [] {
    RegisterModule({"hdmi", kModuleOrder, Init, Uninit});
    return true;
}();

// Checks the handle; logs the failure with the caller's name.
bool Usable(const char* call, const bdvd_output_hdmi* hdmi) {
    // IsOpenHandle locks m and the failure is logged, so callers make this check before they take
    // the lock themselves.
    if (IsOpenHandle(hdmi)) return true;
    PeriphLog("%s: %s", call, hdmi ? "not an open HDMI output" : "null HDMI output");
    return false;
}

// The context is part of the identity: the same function with another context counts as a new
// callback.
bool SameCallback(bdvd_hdmi_callback_fn a, void* ac, bdvd_hdmi_callback_fn b, void* bc) {
    return a == b && ac == bc;
}

}  // namespace

bool IsOpenHandle(const bdvd_output_hdmi* hdmi) {
    State& s = S();
    std::lock_guard lk(s.m);
    return hdmi == &g_transmitter && s.up && s.opened;
}

bool CableConnected() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.plugged;
}

void ResetTv() {
    // Goes first and outside the lock, because Unplug takes the lock itself and posts the
    // disconnect events if a TV was plugged in.
    Unplug();
    State& s = S();
    std::lock_guard lk(s.m);
    s.edid.clear();
}

// Posts no event, even with the TV plugged in; the next bdvd_output_hdmi_get_capabilities decodes
// the new bytes.
void SetTvEdid(std::span<const u8> edid) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.edid.assign(edid.begin(), edid.end());
}

std::vector<u8> TvEdid() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.edid;
}

void Plug() {
    State& s = S();
    bool hotplug = false, cec = false;
    {
        std::lock_guard lk(s.m);
        // A second Plug without an Unplug between them raises no second hot-plug.
        if (s.plugged) return;
        s.plugged = true;
        // With the platform down the TV is only remembered. Its hot-plug comes later, when
        // bdvd_output_hdmi_set installs a callback and finds plugged set.
        if (!s.up) return;
        hotplug = s.settings.hotplug != nullptr;
        cec = s.settings.cec_connect != nullptr;
        // Counted in the same locked block that sets plugged, so nobody can see the TV plugged in
        // while its hot-plug still looks idle.
        if (hotplug) ++s.hotplugInFlight;
    }
    if (hotplug) Post(EventKind::Hotplug);
    if (cec) Post(EventKind::CecConnect);
}

// The counterpart of Plug, but disconnects are not counted in flight. An Unplug with no TV plugged
// in does nothing.
void Unplug() {
    State& s = S();
    bool disconnect = false, cec = false;
    {
        std::lock_guard lk(s.m);
        if (!s.plugged) return;
        s.plugged = false;
        if (!s.up) return;
        disconnect = s.settings.disconnect != nullptr;
        cec = s.settings.cec_disconnect != nullptr;
    }
    if (disconnect) Post(EventKind::Disconnect);
    if (cec) Post(EventKind::CecDisconnect);
}

bool TvPlugged() { return CableConnected(); }

bool Opened() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.opened;
}

bdvd_output_hdmi_settings Settings() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.settings;
}

u32 CapabilityReads() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.capabilityReads;
}

CallbacksMade Callbacks() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.made;
}

// A vendor name that fills all 8 characters has no terminating zero, so the length is capped:
// "ABC" padded with zeros gives 3 characters, a full field gives 8.
std::string SpdInfoFrame::vendorText() const { return std::string(vendor.data(), strnlen(vendor.data(), 8)); }
std::string SpdInfoFrame::descriptionText() const {
    return std::string(description.data(), strnlen(description.data(), 16));
}

std::vector<SpdInfoFrame> SpdInfoFrames() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.spd;
}

std::vector<AudioInfoFrame> AudioInfoFrames() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.audio;
}

}  // namespace standin::hdmi

using namespace standin;
using namespace standin::hdmi;

// Opening again returns the same handle and keeps the settings; opens are not counted.
extern "C" bdvd_output_hdmi* bdvd_output_hdmi_open(u32 index) {
    if (index != 1) {
        PeriphLog("bdvd_output_hdmi_open: no HDMI output %u", index);
        return nullptr;
    }
    State& s = S();
    {
        std::lock_guard lk(s.m);
        if (s.up) {
            s.opened = true;
            return &g_transmitter;
        }
    }
    PeriphLog("bdvd_output_hdmi_open: the platform is not initialised");
    return nullptr;
}

extern "C" bdvd_result bdvd_output_hdmi_get(bdvd_output_hdmi* hdmi, bdvd_output_hdmi_settings* settings) {
    if (!Usable("bdvd_output_hdmi_get", hdmi)) return bdvd_err_failed;
    if (!settings) {
        PeriphLog("bdvd_output_hdmi_get: null settings");
        return bdvd_err_failed;
    }
    State& s = S();
    std::lock_guard lk(s.m);
    *settings = s.settings;
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_output_hdmi_set(bdvd_output_hdmi* hdmi,
                                            const bdvd_output_hdmi_settings* settings) {
    if (!Usable("bdvd_output_hdmi_set", hdmi)) return bdvd_err_failed;
    if (!settings) {
        PeriphLog("bdvd_output_hdmi_set: null settings");
        return bdvd_err_failed;
    }
    // Compared as unsigned values, so a negative enum value turns into a huge one and fails the
    // upper-bound checks too.
    const auto colorimetry = static_cast<u32>(settings->colorimetry);
    const auto depth = static_cast<u32>(settings->color_depth);
    const auto repetition = static_cast<u32>(settings->pixel_repetition);
    if (colorimetry > bdvd_video_colorimetry_xvycc_709 || depth > bdvd_video_color_depth_36bit ||
        repetition > bdvd_pixel_repetition_4x || settings->audio.coding > bdvd_edid_audio_none ||
        settings->audio.digital_out_mode > 6) {
        PeriphLog(
            "bdvd_output_hdmi_set: value out of range (colorimetry %u, depth %u, repetition %u, audio "
            "coding %u, digital mode %u)",
            colorimetry, depth, repetition, settings->audio.coding, settings->audio.digital_out_mode);
        return bdvd_err_failed;
    }
    State& s = S();
    bool hotplug = false, cec = false;
    {
        std::lock_guard lk(s.m);
        // The old settings are kept to tell a new callback from one that was already installed.
        const bdvd_output_hdmi_settings old = s.settings;
        s.settings = *settings;
        // With a TV already plugged in, a newly installed callback gets its event now, as no plug
        // will follow. Setting the same function and context again, say to change only the colour
        // depth, does not repeat it.
        if (s.plugged) {
            hotplug = settings->hotplug && !SameCallback(old.hotplug, old.hotplug_context, settings->hotplug,
                                                         settings->hotplug_context);
            cec =
                settings->cec_connect && !SameCallback(old.cec_connect, old.cec_connect_context,
                                                       settings->cec_connect, settings->cec_connect_context);
        }
        if (hotplug) ++s.hotplugInFlight;
    }
    // Waits without the lock until a run of a callback that is no longer installed has ended. The
    // pair counts as installed while any of the four slots holds it. The test runs under the lock,
    // so it can read the settings directly.
    s.running.awaitWithdrawn(s.m, [&s](bdvd_hdmi_callback_fn fn, void* context) {
        const bdvd_output_hdmi_settings& cur = s.settings;
        return SameCallback(cur.hotplug, cur.hotplug_context, fn, context) ||
               SameCallback(cur.disconnect, cur.disconnect_context, fn, context) ||
               SameCallback(cur.cec_connect, cur.cec_connect_context, fn, context) ||
               SameCallback(cur.cec_disconnect, cur.cec_disconnect_context, fn, context);
    });
    // Posted after the wait, so a replaced callback's run is over before the new one's event is
    // queued. When called from inside that callback there is no wait, and the event runs after it
    // returns.
    if (hotplug) Post(EventKind::Hotplug);
    if (cec) Post(EventKind::CecConnect);
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_output_hdmi_get_capabilities(bdvd_output_hdmi* hdmi,
                                                         bdvd_hdmi_capabilities* capabilities) {
    if (!Usable("bdvd_output_hdmi_get_capabilities", hdmi)) return bdvd_err_failed;
    if (!capabilities) {
        PeriphLog("bdvd_output_hdmi_get_capabilities: null capabilities");
        return bdvd_err_failed;
    }
    State& s = S();
    // The bytes are copied under the lock so that decoding and logging can happen without it.
    std::vector<u8> edid;
    bool plugged = false;
    {
        std::lock_guard lk(s.m);
        ++s.capabilityReads;
        plugged = s.plugged;
        if (plugged) edid = s.edid;
    }
    if (!plugged) {
        edid::SafeRecord(*capabilities);
        PeriphLog("bdvd_output_hdmi_get_capabilities: no sink connected");
        return bdvd_err_no_edid;
    }
    const edid::Decoded decoded = edid::Decode(edid);
    for (const std::string& line : decoded.problems) PeriphLog("%s", line.c_str());
    *capabilities = decoded.caps;
    return decoded.result;
}

extern "C" bdvd_result bdvd_output_hdmi_set_spd_info(bdvd_output_hdmi* hdmi, const char vendor[8],
                                                     const char description[16]) {
    if (!Usable("bdvd_output_hdmi_set_spd_info", hdmi)) return bdvd_err_failed;
    if (!vendor || !description) {
        PeriphLog("bdvd_output_hdmi_set_spd_info: null text");
        return bdvd_err_failed;
    }
    SpdInfoFrame frame;
    // Copies the whole fixed-size field, so the caller's buffer must be readable to its full
    // length; no terminating zero is needed.
    std::memcpy(frame.vendor.data(), vendor, frame.vendor.size());
    std::memcpy(frame.description.data(), description, frame.description.size());
    State& s = S();
    std::lock_guard lk(s.m);
    s.spd.push_back(frame);
    return bdvd_ok;
}

// Answers 1 from the moment a hot-plug is counted until its callback has returned, so also when
// asked from inside that callback.
extern "C" int bdvd_output_hdmi_hotplug_handler_active(bdvd_output_hdmi* hdmi) {
    if (!Usable("bdvd_output_hdmi_hotplug_handler_active", hdmi)) return 0;
    State& s = S();
    std::lock_guard lk(s.m);
    return s.hotplugInFlight != 0;
}

extern "C" bdvd_result bdvd_display_set_hdmi_audio(bdvd_display* display, bdvd_output_hdmi* hdmi) {
    if (!Usable("bdvd_display_set_hdmi_audio", hdmi)) return bdvd_err_failed;
    if (!display) {
        PeriphLog("bdvd_display_set_hdmi_audio: null display");
        return bdvd_err_failed;
    }
    State& s = S();
    std::lock_guard lk(s.m);
    // Records the audio settings held at this moment, so bdvd_output_hdmi_set has to come first
    // for its values to show here.
    s.audio.push_back({display, s.settings.audio});
    return bdvd_ok;
}
