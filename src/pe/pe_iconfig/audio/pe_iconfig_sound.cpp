// Interactive sounds 2 to 9: the sound calls of the configuration interface
// and the state changes that the audio-output action task makes from the
// platform's reports.
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"

#include <mutex>

#include "decoder/bdvd_audio.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "util/log.h"

namespace {

// The path of this file as its log lines name it.
constexpr const char* kSourcePath = "src/pe/pe_iconfig/pe_iconfig_sound.cpp";

// Stop and close wait this many sleeps of 10 ms for the action task.
constexpr u32 kStateWaitSleeps = 25;
constexpr u32 kStateWaitMsec = 10;
// A push tries this often, waiting up to a tenth of a second between tries.
constexpr u32 kPushAttempts = 11;

constexpr u32 kPlayOnce = 1;

// Guards the use counts together with the fields a re-open and a closed
// report both change. Held only for plain memory writes, never across an OS
// call (the action task must not block behind the platform lock's holder).
std::mutex& UseLock() {
    static std::mutex m;
    return m;
}

bool IsSound(u32 id) { return id >= kPeSoundFirst && id <= kPeSoundLast; }

bool Made(u32 sem) { return sem != 0 && sem != OS_INVALID_HANDLE; }

// The checks every sound call makes first, each logged but the id's when
// `logParam` is false. 0 and the handle in *out, or the status.
u32 SoundChecks(void* pe, u32 id, const char* fn, tagICONFIGUREHANDLE** out, bool logParam = true) {
    switch (PeConfigCheck(pe, out)) {
        case PE_SUCCESS:
            break;
        case PE_INVALID_HANDLE:
            AppLog("%s -- PE_INVALID_HANDLE\n", fn);
            return PE_INVALID_HANDLE;
        default:
            AppLog("%s -- PE_INVALID_STATE\n", fn);
            return PE_INVALID_STATE;
    }
    if (!IsSound(id)) {
        if (logParam) AppLog("%s -- PE_INVALID_PARAM\n", fn);
        return PE_INVALID_PARAM;
    }
    return PE_SUCCESS;
}

// Polls, holding whatever the caller holds, until the action task has moved
// the sound to `target`; false when it did not within 250 ms.
bool WaitForState(const tagICONFIGUREHANDLE& h, u32 id, u32 target) {
    for (u32 sleeps = 0; h.soundState[id] != target; ++sleeps) {
        if (sleeps == kStateWaitSleeps) return false;
        (void)OS_TaskDelayMsec(kStateWaitMsec);
    }
    return true;
}

void SendSoundEvent(tagICONFIGUREHANDLE& h, u64 event, u32 id) {
    PeSoundEventData data{h.soundContext[id], id};
    (void)peSendEvent(h.pe, event, &data);
}

// With UseLock held: the semaphore of a sound that is closed in our books
// and has no closed report of ours still to come (taken out of the handle
// for the caller to delete), else 0.
u32 TakeSettledSem(tagICONFIGUREHANDLE& h, u32 id) {
    if (h.soundOpens[id] != h.soundClosesSeen[id] || h.soundState[id] != PE_SOUND_STATE_CLOSED) return 0;
    return h.soundBufferDoneSem[id].exchange(0);
}

bool InTables(const tagICONFIGUREHANDLE* h, u32 id, const char* fn) {
    if (h && id < kPeSoundSlots) return true;
    AppLog("%s: %s sound %u\n", fn, h ? "no such" : "no configuration for", id);
    return false;
}

}  // namespace

extern "C" {

u32 PEiConfigureAMOpenSound(void* pe, const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG* config, u32 id) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h)) return r;
    if (!config) {
        AppLog("%s -- PE_NULL_POINTER\n", __func__);
        return PE_NULL_POINTER;
    }
    PeConfigLock lock(PeBdvdMutexOf(pe));
    // Whatever the platform still had on this number goes first.
    (void)bdvd_audio_output_close_sound(id);

    const bool memory = config->data && config->size;
    u32 sem = 0;
    if (!memory) {
        sem = OS_SemBCreate(0, 1);
        if (!Made(sem)) {
            lock.Release();
            AppLog("%s -- OS_SemBCreate FAILED\n", __func__);
            return PE_FAILURE;
        }
    }
    const bdvd_audio_sound_settings settings{
        .data = memory ? config->data : nullptr,
        .size = memory ? config->size : 0,
        .bits_per_sample = config->bitsPerSample,
        .sampling_rate = config->samplingRate,
        .channels = config->channels,
        .flag = config->flag != 0,
        // No context: the platform reports every buffer-done of the sound to
        // the callback, which wakes the feeder through the semaphore.
        .buffer_done_context = nullptr,
    };
    if (bdvd_audio_output_open_sound(&settings, id) != bdvd_ok) {
        if (sem) (void)OS_SemDelete(sem);
        return PE_FAILURE;
    }
    u32 replaced = 0;
    {
        std::lock_guard use(UseLock());
        // A semaphore still here belongs to the use just closed, whose closed
        // report (if any is still to come) will now count as a late one.
        replaced = h->soundBufferDoneSem[id].exchange(sem);
        ++h->soundOpens[id];
        h->soundChannels[id] = config->channels;
        h->soundContext[id] = config->context;
        h->soundRestartPending[id] = 0;
        h->soundState[id] = PE_SOUND_STATE_OPEN;
    }
    if (replaced) (void)OS_SemDelete(replaced);
    return PE_SUCCESS;
}

u32 PEiConfigureAMPlaySound(void* pe, u32 id) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h)) return r;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    if (bdvd_audio_output_start_sound(id, kPlayOnce, 0) != bdvd_ok) return PE_FAILURE;
    h->soundState[id] = PE_SOUND_STATE_PLAYING;
    return PE_SUCCESS;
}

u32 PEiConfigureAMPauseSound(void* pe, u32 id) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h)) return r;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    if (bdvd_audio_output_pause_sound(id) != bdvd_ok) return PE_FAILURE;
    h->soundState[id] = PE_SOUND_STATE_PAUSED;
    return PE_SUCCESS;
}

u32 PEiConfigureAMStopSound(void* pe, u32 id) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h)) return r;
    const u32 state = h->soundState[id];
    if (state != PE_SOUND_STATE_PAUSED && state != PE_SOUND_STATE_PLAYING) return PE_SUCCESS;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    h->soundState[id] = PE_SOUND_STATE_STOPPING;
    if (bdvd_audio_output_stop_sound(id) != bdvd_ok) return PE_FAILURE;
    if (!WaitForState(*h, id, PE_SOUND_STATE_OPEN)) {
        AppLog("%s() -- ERROR -- Sound %d timed out!\n", __func__, int(id));
        h->soundState[id] = PE_SOUND_STATE_OPEN;
    }
    return PE_SUCCESS;
}

u32 PEiConfigureAMCloseSound(void* pe, u32 id) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h, false)) return r;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    if (bdvd_audio_output_close_sound(id) != bdvd_ok) return PE_FAILURE;
    if (!WaitForState(*h, id, PE_SOUND_STATE_CLOSED)) {
        AppLog("%s() -- ERROR -- Sound %d timed out!\n", __func__, int(id));
        u32 sem = 0;
        {
            std::lock_guard use(UseLock());
            h->soundState[id] = PE_SOUND_STATE_CLOSED;
            h->soundChannels[id] = 0;
            // The semaphore stays for the closed report that is still to
            // come, unless that report was dropped on the way.
            sem = TakeSettledSem(*h, id);
        }
        if (sem) (void)OS_SemDelete(sem);
    }
    return PE_SUCCESS;
}

u32 PEiConfigureAMPushBuffer(void* pe, u32 id, const void* buffer, u32 size) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h)) return r;
    const u32 sem = h->soundBufferDoneSem[id];
    if (!sem) {
        AppLog("%s -- PE_INVALID_STATE\n", __func__);
        return PE_INVALID_STATE;
    }
    if (!buffer) {
        AppLog("%s -- PE_NULL_POINTER\n", __func__);
        return PE_NULL_POINTER;
    }
    for (u32 attempt = 1;; ++attempt) {
        // Only a buffer-done signal that comes after this add may end the wait below.
        (void)OS_SemTakeTrack(sem, OS_NO_WAIT, kSourcePath, __LINE__);
        bdvd_result added = bdvd_err_failed;
        {
            PeConfigLock lock(PeBdvdMutexOf(pe));
            added = bdvd_audio_output_add_sound_buffer(id, buffer, size);
            if (h->soundRestartPending[id] == 1) {
                if (bdvd_audio_output_start_sound(id, kPlayOnce, 0) != bdvd_ok)
                    AppLog("%s(line %d) - ERROR - Could not restart sound\n", kSourcePath, __LINE__);
                h->soundRestartPending[id] = 0;
            }
        }
        if (added == bdvd_ok) return PE_SUCCESS;
        if (added != bdvd_err_no_room) {
            AppLog("%s: bdvd_audio_output_add_sound_buffer failed!\n", __func__);
            return PE_FAILURE;
        }
        if (attempt == kPushAttempts) break;
        (void)OS_SemTakeTrack(sem, static_cast<i32>(OS_GetTickRate() / 10), kSourcePath, __LINE__);
    }
    AppLog("%s: bdvd_audio_output_add_sound_buffer after 1 sec!\n", __func__);
    return PE_FAILURE;
}

u32 PEiConfigureAMGetBufferDoneCount(void* pe, u32 id, u32* count) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h)) return r;
    if (!h->soundBufferDoneSem[id]) {
        AppLog("%s -- PE_INVALID_STATE\n", __func__);
        return PE_INVALID_STATE;
    }
    if (!count) return PE_NULL_POINTER;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_buffer_done_info info{};
    if (bdvd_audio_output_check_sound_buffers(id, &info) != bdvd_ok) return PE_FAILURE;
    *count = info.done_count;
    return PE_SUCCESS;
}

u32 PEiConfigureAMSetSoundPosition(void* pe, u32 id, u32 position) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h)) return r;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return bdvd_audio_output_set_sound_play_pos(id, position) == bdvd_ok ? PE_SUCCESS : PE_FAILURE;
}

u32 PEiConfigureAMGetSoundPosition(void* pe, u32 id, u32* position) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h)) return r;
    if (!position) return PE_NULL_POINTER;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_audio_sound_position record{};
    if (bdvd_audio_output_get_sound_play_pos(id, &record) != bdvd_ok) return PE_FAILURE;
    *position = record.position;
    return PE_SUCCESS;
}

u32 PEiConfigureAMGetSoundState(void* pe, u32 id, u32* state) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 r = SoundChecks(pe, id, __func__, &h)) return r;
    if (!state) {
        AppLogBare("PEiConfigureAMGetSoundState -- PE_NULL_POINTER\n");
        return PE_NULL_POINTER;
    }
    *state = h->soundState[id];
    return PE_SUCCESS;
}

// ---- the action task's side ------------------------------------------------------

bool peiConfigSoundIsStreamed(const tagICONFIGUREHANDLE* handle, u32 id) {
    return handle && IsSound(id) && handle->soundBufferDoneSem[id] != 0;
}

void peiConfigSoundBufferDone(tagICONFIGUREHANDLE* handle, u32 id) {
    if (!handle || !IsSound(id)) return;
    if (const u32 sem = handle->soundBufferDoneSem[id]) (void)OS_SemGive(sem);
}

void peiConfigSoundEnded(tagICONFIGUREHANDLE* handle, u32 id) {
    if (!InTables(handle, id, __func__)) return;
    {
        std::lock_guard use(UseLock());
        // With no use of ours open on the number the report is of a sound
        // someone else played there (stream control's short silence plays on
        // the platform directly): taken as ours it would leave a closed sound
        // open, and the next close would wait for a closed report that never
        // comes.
        if (handle->soundOpens[id] == handle->soundClosesSeen[id] &&
            handle->soundState[id] == PE_SOUND_STATE_CLOSED)
            return;
        handle->soundState[id] = PE_SOUND_STATE_OPEN;
    }
    SendSoundEvent(*handle, PE_EVENT_SOUND_ENDED, id);
}

void peiConfigSoundRestartOnNextPush(tagICONFIGUREHANDLE* handle, u32 id) {
    if (!InTables(handle, id, __func__)) return;
    handle->soundRestartPending[id] = 1;
}

void peiConfigSoundClosed(tagICONFIGUREHANDLE* handle, u32 id) {
    if (!InTables(handle, id, __func__)) return;
    bool current = false;
    u32 sem = 0;
    {
        std::lock_guard use(UseLock());
        // Uses are closed in the order they were opened, one report each.
        // With none of ours unreported the report is of a sound someone else
        // had on this number; with more than one, it is an earlier use's.
        const u32 unreported = handle->soundOpens[id] - handle->soundClosesSeen[id];
        if (unreported != 0) ++handle->soundClosesSeen[id];
        current = unreported == 1;
        if (current) {
            handle->soundState[id] = PE_SOUND_STATE_CLOSED;
            handle->soundChannels[id] = 0;
            sem = handle->soundBufferDoneSem[id].exchange(0);
        }
    }
    if (sem) (void)OS_SemDelete(sem);
    if (current) SendSoundEvent(*handle, PE_EVENT_SOUND_CLOSED, id);
}

void peiConfigSoundCloseDropped(tagICONFIGUREHANDLE* handle, u32 id) {
    if (!InTables(handle, id, __func__)) return;
    u32 sem = 0;
    {
        std::lock_guard use(UseLock());
        // Counted as the action task would have counted it, so that the
        // reports after it are matched to their own uses. The fields stay:
        // reports queued ahead of this one are still to be taken, and a
        // close waiting for it times out and closes them itself.
        if (handle->soundOpens[id] != handle->soundClosesSeen[id]) ++handle->soundClosesSeen[id];
        sem = TakeSettledSem(*handle, id);
    }
    if (sem) (void)OS_SemDelete(sem);
}

void peiConfigSoundsRelease(tagICONFIGUREHANDLE* handle) {
    if (!handle) return;
    for (u32 id = 0; id < kPeSoundSlots; ++id) {
        u32 sem = 0;
        {
            std::lock_guard use(UseLock());
            sem = handle->soundBufferDoneSem[id].exchange(0);
            handle->soundClosesSeen[id] = handle->soundOpens[id];
            handle->soundState[id] = PE_SOUND_STATE_CLOSED;
            handle->soundChannels[id] = 0;
        }
        if (sem) (void)OS_SemDelete(sem);
    }
}

}  // extern "C"
