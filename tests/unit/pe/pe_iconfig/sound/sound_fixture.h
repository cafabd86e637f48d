// A whole configuration for the sound and mixer tests, with the events it
// sends recorded. Its own audio-output callback and action task answer the
// platform's sound reports; tests that need the reports late or not at all
// put a stand-in for both in their place (ReportsTest): it answers through
// the configuration's peiConfigSound* calls the way the action task does,
// and can be told to keep quiet, to hold the closed reports back or to drop
// them the way the callback does when the action queue is full, so that stop
// and close time out and late or lost reports come when a test wants them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "os/os.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "rigs/pe_config_env.h"

struct RecordedEvent {
    u64 event = 0;
    u32 words[2] = {0, 0};  // the event data's two words, as sent
};

class EventLog {
public:
    static u32 Callback(void* self, u64 event, void* data) {
        auto* log = static_cast<EventLog*>(self);
        RecordedEvent e{event, {0, 0}};
        if (data) std::memcpy(e.words, data, sizeof e.words);
        std::lock_guard lk(log->m_);
        log->events_.push_back(e);
        return 0;
    }
    std::vector<RecordedEvent> Of(u64 event) const {
        std::lock_guard lk(m_);
        std::vector<RecordedEvent> out;
        for (const RecordedEvent& e : events_)
            if (e.event == event) out.push_back(e);
        return out;
    }
    void Clear() {
        std::lock_guard lk(m_);
        events_.clear();
    }

private:
    mutable std::mutex m_;
    std::vector<RecordedEvent> events_;
};

// Runs on the platform's audio task, like the real callback; the reports it
// answers at once are those the action task would answer from its queue.
class SoundReports {
public:
    void Install(tagICONFIGUREHANDLE* handle) {
        handle_ = handle;
        bdvd_audio_output_open_settings settings{};
        ASSERT_EQ(bdvd_audio_output_get_config(&settings.config), bdvd_ok);
        settings.action = &SoundReports::Callback;
        settings.context = this;
        ASSERT_EQ(bdvd_audio_output_open(&settings), bdvd_ok);
    }
    // No answer to any sound report (the action task is busy or gone).
    void Silence(bool on) { silent_ = on; }
    // Closed reports are kept until Deliver.
    void HoldClosed(bool on) { hold_ = on; }
    // Closed reports are dropped as they come (peiConfigSoundCloseDropped).
    void DropClosed(bool on) { drop_ = on; }
    // The most recent held report is dropped instead of delivered.
    void DropLastHeld() {
        u32 id = 0;
        {
            std::lock_guard lk(m_);
            ASSERT_FALSE(held_.empty());
            id = held_.back();
            held_.pop_back();
        }
        peiConfigSoundCloseDropped(handle_, id);
    }
    void DeliverHeld() {
        std::vector<u32> held;
        {
            std::lock_guard lk(m_);
            held.swap(held_);
        }
        for (u32 id : held) peiConfigSoundClosed(handle_, id);
    }
    size_t Held() const {
        std::lock_guard lk(m_);
        return held_.size();
    }

private:
    static void Callback(bdvd_audio_output_action_e action, void* data, void* context) {
        auto* self = static_cast<SoundReports*>(context);
        if (!data || action == bdvd_audio_output_action_hdmi_status_change ||
            action == bdvd_audio_output_action_codec_error)
            return;
        const auto& event = *static_cast<const bdvd_audio_output_sound_event*>(data);
        tagICONFIGUREHANDLE* h = self->handle_;
        const u32 id = event.sound;
        switch (action) {
            case bdvd_audio_output_action_buffer_done:
                peiConfigSoundBufferDone(h, id);
                return;
            case bdvd_audio_output_action_sound_finished:
            case bdvd_audio_output_action_sound_stopped: {
                if (self->silent_) return;
                const u32 state = h->soundState[id];
                const bool running = state != PE_SOUND_STATE_OPEN && state != PE_SOUND_STATE_STOPPING;
                if (peiConfigSoundIsStreamed(h, id) && (running || event.restart))
                    peiConfigSoundRestartOnNextPush(h, id);
                else
                    peiConfigSoundEnded(h, id);
                return;
            }
            case bdvd_audio_output_action_sound_closed:
                if (self->silent_) return;
                if (self->drop_) {
                    peiConfigSoundCloseDropped(h, id);
                    return;
                }
                if (self->hold_) {
                    std::lock_guard lk(self->m_);
                    self->held_.push_back(id);
                    return;
                }
                peiConfigSoundClosed(h, id);
                return;
            default:
                return;
        }
    }

    tagICONFIGUREHANDLE* handle_ = nullptr;
    std::atomic<bool> silent_{false};
    std::atomic<bool> hold_{false};
    std::atomic<bool> drop_{false};
    mutable std::mutex m_;
    std::vector<u32> held_;
};

class SoundTest : public ::testing::Test {
protected:
    virtual PeConfigEnv::Options Options() {
        PeConfigEnv::Options o;
        o.events = &EventLog::Callback;
        o.eventContext = &events_;
        // No CEC: its address acquisition makes its timers whenever the bus
        // gets to it, which a leak check around a sound would count.
        o.env = {{"pe_disable_cec", "y"}};
        return o;
    }
    // True: the stand-in answers the reports instead of the configuration's task.
    virtual bool StandInReports() const { return false; }
    void SetUp() override {
        ASSERT_TRUE(env_.Up(Options()));
        if (StandInReports()) reports_.Install(env_.config());
    }
    void TearDown() override {
        reports_.Silence(false);
        reports_.HoldClosed(false);
        reports_.DropClosed(false);
        reports_.DeliverHeld();
        for (u32 id = kPeSoundFirst; id <= kPeSoundLast; ++id) (void)PEiConfigureAMCloseSound(pe(), id);
        reports_.DeliverHeld();
        env_.Down();
        env_.ExpectNothingLeft();
    }

    void* pe() const { return env_.pe(); }
    tagICONFIGUREHANDLE& h() const { return *env_.config(); }
    static u64 NowUs() { return OS_GetTicks64(); }

    // 48 kHz, 16-bit, stereo: 192 bytes a millisecond.
    static _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG Streamed(u32 context = 0) {
        return {nullptr, 0, 16, 48000, 2, 0, context};
    }
    static _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG Memory(const std::vector<u8>& samples, u32 context = 0) {
        return {const_cast<u8*>(samples.data()), static_cast<u32>(samples.size()), 16, 48000, 2, 0, context};
    }
    static constexpr u32 kBytesPerMs = 192;

    // Members in this order: the reports outlive the configuration, whose
    // teardown closes the outputs that call them.
    EventLog events_;
    SoundReports reports_;
    PeConfigEnv env_;
};

class ReportsTest : public SoundTest {
protected:
    bool StandInReports() const override { return true; }
};
