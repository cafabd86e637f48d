/*
 * Puts scripted answers in front of four platform calls and hands every other call on to the next
 * definition of the same symbol. Tests arm a status or a failure, and the interposed functions
 * look at that state under one mutex, since they may run on the platform's or the action task's
 * thread. An armed status keeps answering until it is disarmed, while an armed failure is used up
 * by one call.
 */
#include "audio_doubles.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "decoder/bdvd_audio.h"
#include "doubles/next_symbol.h"

namespace audio_doubles {
namespace {

std::mutex g_lock;
std::optional<bdvd_decode_status> g_status;
std::vector<u32> g_bdav;
bool g_failOpen = false;
bool g_failStart = false;
std::optional<std::thread::id> g_failConfigRead;

// Takes the armed failure, if any.
bool Take(bool& flag) {
    // Reading and clearing under one lock lets a single caller take the failure, even when two
    // threads make the call at the same moment.
    std::lock_guard lock(g_lock);
    const bool armed = flag;
    flag = false;
    return armed;
}

}  // namespace

void ArmStatus(const bdvd_decode_status& status) {
    std::lock_guard lock(g_lock);
    g_status = status;
}

void ArmChannelText(const std::string& text) {
    bdvd_decode_status status{};
    // Text beyond the field's size is cut off, and shorter text is followed by the zeros of the
    // initialised status.
    std::memcpy(status.audio_channels_text, text.data(),
                std::min(text.size(), sizeof status.audio_channels_text));
    ArmStatus(status);
}

void FailNextSoundOpen() {
    std::lock_guard lock(g_lock);
    g_failOpen = true;
}

void FailNextSoundStart() {
    std::lock_guard lock(g_lock);
    g_failStart = true;
}

void FailNextConfigReadHere() {
    std::lock_guard lock(g_lock);
    // Remembers the calling thread, so reads by other threads neither fail nor use up the failure.
    g_failConfigRead = std::this_thread::get_id();
}

void DisarmStatus() {
    std::lock_guard lock(g_lock);
    g_status.reset();
}

std::vector<u32> BdavCalls() {
    std::lock_guard lock(g_lock);
    return g_bdav;
}

void ClearBdavCalls() {
    std::lock_guard lock(g_lock);
    g_bdav.clear();
}

}  // namespace audio_doubles

extern "C" bdvd_result bdvd_decode_get_status(bdvd_decode* decoder, bdvd_decode_status* status) {
    {
        // The lock ends with this block, so the real function is never called while it is held.
        std::lock_guard lock(audio_doubles::g_lock);
        if (audio_doubles::g_status && decoder && status) {
            *status = *audio_doubles::g_status;
            return bdvd_ok;
        }
    }
    static const auto real =
        NextSymbol<bdvd_result (*)(bdvd_decode*, bdvd_decode_status*)>("bdvd_decode_get_status");
    return real(decoder, status);
}

extern "C" bdvd_result bdvd_audio_output_open_sound(const bdvd_audio_sound_settings* settings, u32 sound) {
    static const auto real =
        NextSymbol<bdvd_result (*)(const bdvd_audio_sound_settings*, u32)>("bdvd_audio_output_open_sound");
    return audio_doubles::Take(audio_doubles::g_failOpen) ? bdvd_err_failed : real(settings, sound);
}

extern "C" bdvd_result bdvd_audio_output_start_sound(u32 sound, u32 repeat, u32 reserved) {
    static const auto real = NextSymbol<bdvd_result (*)(u32, u32, u32)>("bdvd_audio_output_start_sound");
    return audio_doubles::Take(audio_doubles::g_failStart) ? bdvd_err_failed : real(sound, repeat, reserved);
}

int audio_doubles::RecordBdavLayout(i32 channels) {
    std::lock_guard lock(audio_doubles::g_lock);
    // A negative layout is kept as its unsigned image: -1 is recorded as 0xFFFFFFFF.
    audio_doubles::g_bdav.push_back(static_cast<u32>(channels));
    return 0;
}

extern "C" bdvd_result bdvd_audio_output_get_config(bdvd_audio_output_config* config) {
    {
        std::lock_guard lock(audio_doubles::g_lock);
        // An empty optional never equals a thread id, so with nothing armed this falls through to
        // the real call.
        if (audio_doubles::g_failConfigRead == std::this_thread::get_id()) {
            audio_doubles::g_failConfigRead.reset();
            return bdvd_err_failed;
        }
    }
    static const auto real =
        NextSymbol<bdvd_result (*)(bdvd_audio_output_config*)>("bdvd_audio_output_get_config");
    return real(config);
}
