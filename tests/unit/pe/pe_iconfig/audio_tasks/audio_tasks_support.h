// What the audio tests share: a recorder of the sound events the action task
// sends, and a BDAV engine built on a whole configuration (stream control
// configured for BDAV with test consumers standing in for the BDAV class,
// both inputs attached, optionally running).
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "cPEStreamMessage.h"
#include "cStream.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "pe/pe_istreamctrl/pe_consumer_factory.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "rigs/pe_config_env.h"

namespace audio_tests {

struct SoundEvent {
    u64 event;
    u32 context;
    u32 sound;
    bool operator==(const SoundEvent&) const = default;
};

// Records PE_EVENT_SOUND_ENDED and PE_EVENT_SOUND_CLOSED. While held, the
// callback waits (through the OS layer) before it returns, which holds the
// action task inside its handling of one message.
class SoundEvents {
public:
    static constexpr u64 kMask = PE_EVENT_SOUND_ENDED | PE_EVENT_SOUND_CLOSED;

    SoundEvents() : release_{OS_SemBCreate(0, 0)} {}
    ~SoundEvents() { Close(); }
    // Deletes the semaphore (before a leak check that began before it).
    void Close() {
        if (release_) OS_SemDelete(release_);
        release_ = 0;
    }

    static u32 OnEvent(void* context, u64 event, void* data) {
        auto* self = static_cast<SoundEvents*>(context);
        const auto* d = static_cast<const PeSoundEventData*>(data);
        bool hold = false;
        {
            std::lock_guard lock(self->m_);
            self->events_.push_back({event, d ? d->context : 0xDEAD, d ? d->sound : 0xDEAD});
            hold = self->hold_;
        }
        if (hold) OS_SemTakeTrack(self->release_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        return 0;
    }

    std::vector<SoundEvent> All() const {
        std::lock_guard lock(m_);
        return events_;
    }
    void Hold() {
        std::lock_guard lock(m_);
        hold_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(m_);
            hold_ = false;
        }
        OS_SemGive(release_);
    }

private:
    mutable std::mutex m_;
    std::vector<SoundEvent> events_;
    bool hold_ = false;
    u32 release_;
};

// A consumer that takes data and does nothing with it.
class QuietConsumer : public cPEConsumer {
public:
    u32 processData(cPEStreamMessage*) override { return 0; }
};
inline cPEConsumer* MakeQuietConsumer(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new QuietConsumer;
}

// Stream control configured for BDAV, with its two inputs attached.
class BdavEngine {
public:
    explicit BdavEngine(void* pe) : pe_{pe} {
        previous_ = peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDAV, &MakeQuietConsumer);
    }
    ~BdavEngine() {
        Reset();
        peiStrmSetConsumerMaker(PE_ISTREAMCTRL_STREAM_TYPE_BDAV, previous_);
    }
    BdavEngine(const BdavEngine&) = delete;
    BdavEngine& operator=(const BdavEngine&) = delete;

    // Configured (state 1): the consumers exist.
    [[nodiscard]] bool Configure() {
        return PEiStreamCtrlConfigure(pe_, PE_ISTREAMCTRL_STREAM_TYPE_BDAV, 1) == 0;
    }
    // Configured, both inputs attached and running (state 3).
    [[nodiscard]] bool Play() {
        if (!Configure() || PEiStreamCtrlSetGraphicsMode(pe_, 10) != 0) return false;
        for (u32 input : {0u, 1u}) {
            blocks_[input] = static_cast<u8*>(OS_MemAlloc(8 * kStreamMessageSize));
            inputs_[input] = new cStream;
            if (inputs_[input]->Initialize(blocks_[input], kStreamMessageSize, 8, input ? "pg" : "main") !=
                    0 ||
                PEiStreamCtrlAttachInputStream(pe_, inputs_[input],
                                               static_cast<_tagPE_ISTREAMCTRL_INPUT>(input)) != 0)
                return false;
        }
        return PEiStreamCtrlRun(pe_) == 0 && State() == PE_ENGINE_STATE_RUNNING;
    }
    [[nodiscard]] bool Stop() { return PEiStreamCtrlStop(pe_, 0) == 0; }
    void Reset() {
        if (State() == PE_ENGINE_STATE_RUNNING) (void)Stop();
        if (State() > 0) (void)PEiStreamCtrlReset(pe_);
        for (u32 input : {0u, 1u}) {
            if (inputs_[input] || blocks_[input]) StreamTearDown(inputs_[input], blocks_[input]);
            inputs_[input] = nullptr;
            blocks_[input] = nullptr;
        }
    }

    i32 State() const {
        i32 state = -1;
        PEiStreamCtrlGetState(pe_, &state);
        return state;
    }
    tagISTREAMCTRLHANDLE* Control() const { return static_cast<tagPEHANDLE*>(pe_)->hIStreamCtrl; }
    cPEConsumer* Consumer(u32 input) const { return Control()->consumer[input]; }

private:
    void* pe_;
    PEConsumerMaker previous_ = nullptr;
    cStream* inputs_[2] = {};
    u8* blocks_[2] = {};
};

}  // namespace audio_tests
