// The stand-in platform's life cycle (bdvd_init / bdvd_uninit), the core
// area's lock, log and call log, and its tear-down at uninit.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "decode_internal.h"
#include "os/os.h"
#include "standin_audio.h"
#include "standin_modules.h"
#include "sys/sys.h"

namespace standin::decode {

namespace {

// Holds the one Core object that the decoder area shares, and brings it up and down through the
// module registry. Functions that touch Core do so under the area's lock, usually through a Guard,
// which queues log lines and semaphore gives until the lock is dropped. bdvd_init and bdvd_uninit
// note the call under a Guard, close it, and only then run the modules, because AreaInit and
// AreaUninit take a Guard themselves. The inspection functions at the end return copies, so their
// callers need no lock.
constexpr size_t kCallLogLimit = 20000;

// Text beyond 1023 characters is cut off, in log lines and call-log entries alike.
std::string VFormat(const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

void Emit(const std::string& message) { SysLogLine("bdvd", message.c_str()); }

}  // namespace

std::mutex& AreaMutex() {
    static auto* m = new std::mutex;
    return *m;
}

Core& C() {
    static auto* c = new Core;
    return *c;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = VFormat(format, args);
    va_end(args);
    return s;
}

// Writes at once instead of queueing, so it suits places where no Guard is held, such as the
// failure path of bdvd_init.
void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string s = VFormat(format, args);
    va_end(args);
    Emit(s);
}

void Guard::log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logs_.push_back(VFormat(format, args));
    va_end(args);
}

// Unlike log, this stores its line immediately, while the lock is held, so the call log keeps the
// order in which calls got the lock.
void Guard::call(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AddCall(C(), VFormat(format, args));
    va_end(args);
}

// Unlocks first, so that slow logging does not hold up other threads and a woken task does not run
// straight into the lock. The queues are emptied into locals beforehand, so a second release has
// nothing left to write or give. Lines go out before the gives, ahead of whatever the woken tasks
// log.
void Guard::release() {
    if (lock_.owns_lock()) lock_.unlock();
    std::vector<std::string> logs;
    logs.swap(logs_);
    const std::array<u32, 8> gives = gives_;
    const size_t count = gives_count_;
    gives_count_ = 0;
    std::vector<u32> more;
    more.swap(more_gives_);
    for (const auto& line : logs) Emit(line);
    for (size_t i = 0; i < count; ++i) OS_SemGive(gives[i]);
    for (const u32 sem : more) OS_SemGive(sem);
}

void AddCall(Core& c, std::string line) {
    c.calls.push_back(std::move(line));
    while (c.calls.size() > kCallLogLimit) c.calls.pop_front();
}

// Compares addresses without reading through d, so a handle that has already been deleted can be
// passed. It takes no lock itself; the caller must hold it, or the list may change during the
// search.
bool ValidDecoder(const bdvd_decode* d) {
    if (!d) return false;
    for (const bdvd_decode* x : C().decoders)
        if (x == d) return true;
    return false;
}

bool ValidPlayback(const bdvd_playback* p) {
    return p && std::find(C().playbacks.begin(), C().playbacks.end(), p) != C().playbacks.end();
}

bool ValidPacket(const bdvd_packet* p) {
    return p && std::find(C().packets.begin(), C().packets.end(), p) != C().packets.end();
}

bool ValidDisplay(const bdvd_display* d) {
    if (!d) return false;
    for (const bdvd_display* x : C().displays)
        if (x == d) return true;
    return false;
}

bool ValidWindow(const bdvd_decode_window* w) { return WindowIndex(w) != 0; }

// Returns 1 to 3 for an open window and 0 for none; slot 0 is not searched. Null is turned away
// first because an empty slot is null too and would match.
u32 WindowIndex(const bdvd_decode_window* w) {
    if (!w) return 0;
    for (u32 i = 1; i < 4; ++i)
        if (C().windows[i] == w) return i;
    return 0;
}

// The join waits until the task function returns, so the task must have been told to quit and its
// semaphore given beforehand; a task asleep without a timeout would otherwise never end.
void EndTask(u32 task) {
    OS_TaskJoin(task);
    OS_TaskDelete(task);
}

bdvd_playback* PlaybackOf(bdvd_playback_index index) {
    for (bdvd_playback* p : C().playbacks)
        if (p->index == index) return p;
    return nullptr;
}

namespace {

// Decoders, displays and windows sit in fixed slots where null means closed, so the slots are
// tested one by one; the lists hold only open objects and their size is enough.
LiveCounts Count(const Core& c) {
    LiveCounts n;
    for (const auto* d : c.decoders) n.decoders += d ? 1 : 0;
    for (const auto* d : c.displays) n.displays += d ? 1 : 0;
    for (const auto* w : c.windows) n.windows += w ? 1 : 0;
    n.outputs = (c.component ? 1 : 0) + (c.composite ? 1 : 0) + (c.svideo ? 1 : 0);
    n.playbacks = static_cast<u32>(c.playbacks.size());
    n.packets = static_cast<u32>(c.packets.size());
    n.capture_buffers = static_cast<u32>(c.captures.size());
    n.playback_buffers = static_cast<u32>(c.playback_buffers.size());
    return n;
}

// Starts with fresh records but leaves the controls, the platform record and the call log alone:
// pacing may be chosen before bring-up, and bdvd_init has already noted its mode and call there.
int AreaInit() {
    Guard g;
    Core& c = C();
    c.up = true;
    for (auto& r : c.decoder_records) r = {};
    c.playback_records.clear();
    c.packet_records.clear();
    for (auto& r : c.display_records) r = {};
    for (auto& r : c.window_records) r = {};
    c.display_sets.clear();
    c.display_sequence = 0;
    c.outputs = {};
    c.audio_outputs[0] = {0, nullptr};
    c.audio_outputs[1] = {1, nullptr};
    return 0;
}

// Takes down every object still open: the tasks are told to end under the
// lock, then joined and their objects freed outside it.
void AreaUninit() {
    std::vector<bdvd_decode*> decoders;
    std::vector<bdvd_playback*> playbacks;
    std::vector<bdvd_packet*> packets;
    {
        Guard g;
        Core& c = C();
        // Must come before the lists are emptied, or LeftAtLastUninit would report nothing left
        // open.
        c.left = Count(c);
        // Blocks from bdvd_playback_alloc_buffer stay valid: the engine may
        // still free them; they are only counted.
        for (auto*& d : c.decoders) {
            if (!d) continue;
            d->quit = true;
            // The decoder task tests this before each callback, outside the lock, so events it has
            // already collected are dropped, apart from a callback already running.
            d->closing = true;
            d->record->open = false;
            g.give(d->wake);
            decoders.push_back(d);
            // d refers to the slot itself, so this clears it and ValidDecoder refuses the handle
            // from here on, while the local list keeps the object for the join.
            d = nullptr;
        }
        for (bdvd_playback* p : c.playbacks) {
            p->quit = true;
            p->record->open = false;
            g.give(p->wake);
            playbacks.push_back(p);
        }
        c.playbacks.clear();
        for (bdvd_packet* p : c.packets) {
            p->quit = true;
            c.packet_records[p->record_slot].open = false;
            g.give(p->wake);
            packets.push_back(p);
        }
        c.packets.clear();
        // Windows have no task to join and can go at once. A decoder task that wakes later sees
        // quit under the lock before it would look at its window.
        for (auto& w : c.windows) {
            if (w) w->record->open = false;
            delete w;
            w = nullptr;
        }
        for (u32 i = 0; i < 3; ++i) {
            if (c.displays[i]) c.display_records[i].open = false;
            delete c.displays[i];
            c.displays[i] = nullptr;
        }
        delete c.component;
        delete c.composite;
        delete c.svideo;
        c.component = nullptr;
        c.composite = nullptr;
        c.svideo = nullptr;
        for (auto* b : c.captures) delete b;
        c.captures.clear();
        c.up = false;
        const LiveCounts& l = c.left;
        // Outputs and playback buffers are not part of this sum, so they alone cause no log line.
        if (l.decoders + l.displays + l.windows + l.playbacks + l.packets + l.capture_buffers)
            g.log(
                "bdvd_uninit: tore down %u decoders, %u displays, %u windows, %u playbacks, %u packet "
                "channels, "
                "%u capture buffers left open",
                l.decoders, l.displays, l.windows, l.playbacks, l.packets, l.capture_buffers);
    }
    // The order matters: the task may still use its semaphore and its object until the join
    // returns. The join also needs the lock to be free, since the task takes it to read quit.
    for (bdvd_decode* d : decoders) {
        EndTask(d->task);
        OS_SemDelete(d->wake);
        standin::audio::ForgetDecoder(d);
        delete d;
    }
    for (bdvd_playback* p : playbacks) {
        EndTask(p->task);
        OS_SemDelete(p->wake);
        delete p;
    }
    for (bdvd_packet* p : packets) {
        EndTask(p->task);
        OS_SemDelete(p->wake);
        delete p;
    }
}

// The core comes up first and goes down last: the other areas may name its
// displays and decoders.
const bool kRegistered = [] {
    RegisterModule({"decode", 0, AreaInit, AreaUninit});
    return true;
}();

}  // namespace

// ---- inspection of the life cycle ---------------------------------------------

void SetPacing(Pacing pacing) {
    Guard g;
    C().controls.pacing = pacing;
}

Pacing GetPacing() {
    Guard g;
    return C().controls.pacing;
}

void SetDigesting(bool on) {
    Guard g;
    C().controls.digesting = on;
}

// Returns false and changes nothing while the platform is up, because open objects still point
// into these records.
bool ResetForTests() {
    Guard g;
    Core& c = C();
    if (c.up) return false;
    c.controls = {};
    c.calls.clear();
    c.platform = {};
    c.left = {};
    c.global = {};
    for (auto& r : c.decoder_records) r = {};
    c.playback_records.clear();
    c.packet_records.clear();
    for (auto& r : c.display_records) r = {};
    for (auto& r : c.window_records) r = {};
    c.display_sets.clear();
    c.outputs = {};
    return true;
}

PlatformRecord Platform() {
    Guard g;
    PlatformRecord r = C().platform;
    r.up = C().up;
    return r;
}

LiveCounts Live() {
    Guard g;
    return Count(C());
}

LiveCounts LeftAtLastUninit() {
    Guard g;
    return C().left;
}

std::vector<std::string> CallLog() {
    Guard g;
    return {C().calls.begin(), C().calls.end()};
}

}  // namespace standin::decode

using namespace standin::decode;

extern "C" {

bdvd_result bdvd_init(bdvd_init_mode_e mode) {
    bool bring_up = false;
    {
        Guard g;
        Core& c = C();
        // The raw number is noted before it is checked, so unknown modes also appear in the record
        // and the call log.
        const u32 raw = Raw(mode);
        c.platform.init_modes.push_back(static_cast<int>(raw));
        g.call("bdvd_init(%u)", raw);
        switch (raw) {
            case bdvd_init_engine:
            case bdvd_init_playback_device:
                // A repeated bring-up succeeds without running the modules again and leaves
                // displays_suspended as it was.
                if (c.up) return bdvd_ok;
                bring_up = true;
                break;
            case bdvd_init_resume_display:
                if (!c.up) {
                    g.log("bdvd_init: resume display (mode 3) before the platform was brought up");
                    return bdvd_err_failed;
                }
                c.platform.displays_suspended = false;
                return bdvd_ok;
            default:
                g.log("bdvd_init: unknown mode %u", raw);
                return bdvd_err_failed;
        }
    }
    if (bring_up && standin::InitModules() != 0) {
        Log("bdvd_init: bringing up the platform failed");
        return bdvd_err_failed;
    }
    Guard g;
    // The engine brings the platform up with its displays blank until its
    // first real output configuration resumes them; the playback device has
    // no such step.
    C().platform.displays_suspended = Raw(mode) == bdvd_init_engine;
    return bdvd_ok;
}

void bdvd_uninit(void) {
    bool up = false;
    {
        Guard g;
        g.call("bdvd_uninit()");
        ++C().platform.uninit_calls;
        // Copied out so that the modules can be taken down without the lock. A call while the
        // platform is down is still logged and counted, but does nothing more.
        up = C().up;
    }
    if (!up) return;
    standin::UninitModules();
    Guard g;
    C().platform.displays_suspended = false;
}

}  // extern "C"
