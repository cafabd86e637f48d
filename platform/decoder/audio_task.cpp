// The task "standin_audio": plays the sounds on the OS clock and calls the
// engine's audio-output action callback, one action at a time, in order.
#include <limits>

#include "decoder/audio_state.h"
#include "decoder/periph_log.h"
#include "decoder/standin_modules.h"
#include "os/os.h"

namespace standin::audio {
namespace {

constexpr int kModuleOrder = 70;
constexpr u32 kQueueDepth = 16;
constexpr u64 kNever = std::numeric_limits<u64>::max();
// A wait longer than this is cut; the task looks again when it ends.
constexpr u64 kLongestWaitUs = 1000000000ull;

enum class Wakeup : u32 { Look, Exit };

// What CallbackInFlight keeps as the function of a run: the action callback
// has another type, and a run is told by its context.
void ActionCallbackRun(void*) {}
void TapRun(void*) {}

// Hands a played buffer to the sound tap, if one is set.
void Tap(State& s, const PendingAction& a) {
    SoundTap tap = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lk(s.m);
        tap = s.tap;
        context = s.tapContext;
        if (!tap) return;
        s.tapRunning.begin(TapRun, context);
    }
    tap(context, a.sound.sound, a.settings, a.pcm.data(), static_cast<u32>(a.pcm.size()));
    std::lock_guard lk(s.m);
    s.tapRunning.end();
}

// Delivers one action of a batch taken with (fn, context) installed, unless
// the outputs were closed (or given another callback) since: their close may
// free the context as soon as it returns.
void Deliver(State& s, PendingAction& a, bdvd_audio_output_action_fn fn, void* context, u64 now) {
    if (!a.pcm.empty()) Tap(s, a);  // before the notice, as the samples played before it
    {
        std::lock_guard lk(s.m);
        const bool installed = fn && s.action == fn && s.context == context;
        s.actions.push_back({a.action, now, installed, a.sound, a.hdmi, a.codec});
        if (!installed) return;
        s.running.begin(ActionCallbackRun, context);
    }
    void* data = nullptr;
    switch (a.action) {
        case bdvd_audio_output_action_hdmi_status_change:
            data = &a.hdmi;
            break;
        case bdvd_audio_output_action_codec_error:
            data = &a.codec;
            break;
        case bdvd_audio_output_action_none:
            break;
        default:
            data = &a.sound;
            break;
    }
    fn(a.action, data, context);
    std::lock_guard lk(s.m);
    s.running.end();
}

u32 AudioTask(void*) {
    State& s = S();
    for (;;) {
        const bool instant = InstantSounds();
        const u64 now = OS_GetTicks64();
        u64 due = kNever;
        std::deque<PendingAction> batch;
        bdvd_audio_output_action_fn fn = nullptr;
        void* context = nullptr;
        {
            std::lock_guard lk(s.m);
            due = AdvanceSounds(s, now, instant);
            batch.swap(s.pending);
            fn = s.action;
            context = s.context;
        }
        for (PendingAction& a : batch) Deliver(s, a, fn, context, now);
        if (!batch.empty()) continue;  // the callbacks may have changed what is due
        i32 wait = OS_WAIT_FOREVER;
        if (due != kNever) {
            const u64 later = OS_GetTicks64();
            wait = due <= later ? 0 : static_cast<i32>(std::min(due - later, kLongestWaitUs));
        }
        Wakeup w = Wakeup::Look;
        const int r = OS_MsgQReceive(s.task.queue(), &w, sizeof w, wait);
        if (r == 0 && w == Wakeup::Exit) break;
        if (r != 0 && r != OS_TIMEOUT) break;
    }
    return 0;
}

int Init() {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        if (s.up) return 0;
        ResetPlatformSide(s);
    }
    if (!s.task.start("standin_audio", kQueueDepth, sizeof(Wakeup), AudioTask, nullptr)) return -1;
    std::lock_guard lk(s.m);
    s.up = true;
    return 0;
}

void Uninit() {
    State& s = S();
    u32 sounds = 0;
    bool outputs = false;
    {
        std::lock_guard lk(s.m);
        if (!s.up) return;
        s.up = false;
        for (const SoundSlot& sd : s.sounds) sounds += sd.open ? 1 : 0;
        outputs = s.opened;
    }
    const Wakeup exit = Wakeup::Exit;
    s.task.stop(&exit, sizeof exit);
    if (sounds || outputs)
        PeriphLog("standin_audio: shut down with %u sound(s) open%s", sounds,
                  outputs ? " and the outputs open" : "");
    std::lock_guard lk(s.m);
    DropAllSounds(s);
    s.opened = false;
    s.action = nullptr;
    s.context = nullptr;
    s.pending.clear();
}

[[maybe_unused]] const bool g_registered = [] {
    RegisterModule({"audio", kModuleOrder, Init, Uninit});
    return true;
}();

}  // namespace

State& S() {
    static auto* s = new State;
    return *s;
}

void Raise(State& s, const PendingAction& a) { s.pending.push_back(a); }

void RaiseSound(State& s, bdvd_audio_output_action_e action, u32 sound, u32 restart) {
    PendingAction a;
    a.action = action;
    a.sound.sound = sound;
    a.sound.restart = restart;
    if (action == bdvd_audio_output_action_buffer_done && ValidSound(sound))
        a.sound.context = s.sounds[sound].settings.buffer_done_context;
    Raise(s, a);
}

void Wake() {
    const Wakeup w = Wakeup::Look;
    S().task.post(&w, sizeof w);  // a full queue already holds a wake-up
}

bool ValidSound(u32 sound) { return sound >= BDVD_AUDIO_SOUND_FIRST && sound <= BDVD_AUDIO_SOUND_LAST; }

std::vector<ActionRecord> Actions() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.actions;
}

void InjectHdmiStatusChange(const bdvd_audio_output_hdmi_status& status) {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        PendingAction a;
        a.action = bdvd_audio_output_action_hdmi_status_change;
        a.hdmi = status;
        Raise(s, a);
    }
    Wake();
}

void InjectCodecError(const bdvd_audio_output_codec_error& error) {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        PendingAction a;
        a.action = bdvd_audio_output_action_codec_error;
        a.codec = error;
        Raise(s, a);
    }
    Wake();
}

void InjectSoundEvent(bdvd_audio_output_action_e action, u32 sound, u32 restart) {
    State& s = S();
    {
        std::lock_guard lk(s.m);
        RaiseSound(s, action, sound, restart);
    }
    Wake();
}

}  // namespace standin::audio
