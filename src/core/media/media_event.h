// What the disc reader and the presentation engine report about the playing
// clips, turned into the framework's next steps. The callbacks run on the
// reader's and the engine's tasks and only decide and post; what touches
// playback runs as a posted event on the messenger task, in order with the
// commands.
//
// The engine's records are those of its consumers: begin of stream carries
// tagPE_CONSUMER_EVENT_BOS, end of stream and the idle event
// tagPE_CONSUMER_EVENT_STREAM, decode done and presentation start their own
// records with the clip beside the decoder's word. The context of each is
// the MediaClip that went with the reader's play request.
#pragma once

#include <array>
#include <atomic>

#include "dr/dr_base/dr.h"
#include "message/messenger.h"
#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

class MediaClip;
class MediaClipPath;

// The engine's inputs, one table entry each.
inline constexpr u32 kMediaInputs = 4;
// The answer to the engine for an event that was not handed on.
inline constexpr u32 kMediaEventNotHandedOn = 0x80000001;

class MediaEventPE : public MessageBase {
public:
    MediaEventPE(MediaClip* clip, _tagPE_ISTREAMCTRL_INPUT input) : clip_(clip), input_(input) {}
    ~MediaEventPE() override = default;

    // Runs on the engine's callback; the result goes back to the consumer
    // that raised the event.
    virtual u32 Notify() = 0;

    MediaClip* GetClip() const { return clip_; }
    _tagPE_ISTREAMCTRL_INPUT GetInput() const { return input_; }

    // Posts this event to the messenger, asynchronously; false (logged) when
    // the post failed.
    bool Post();

protected:
    // Whether the clip is still one of the loaded playlist's, asked before a
    // posted event touches it on the messenger task: a playlist started
    // since has freed the clips of the one before. False is logged.
    bool ClipLoaded() const;

    // The clip after which playback in its direction has no more clips; a
    // clip without a path (logged) counts as the last.
    bool IsLastClip() const;

    MediaClip* clip_;
    _tagPE_ISTREAMCTRL_INPUT input_;
};

// A clip has begun to stream: the next clip is queued behind it.
class MediaEventBOS : public MediaEventPE {
public:
    using MediaEventPE::MediaEventPE;
    void operator()() override;
    u32 Notify() override;
};

// The end of a clip's stream reached the consumer.
class MediaEventEOS : public MediaEventPE {
public:
    using MediaEventPE::MediaEventPE;
    void operator()() override {}
    u32 Notify() override;
};

// The engine went idle on an input between clips that are not joined
// seamlessly: the input is flushed, the clip's streams selected and the
// engine resumed, once the data before it has been decoded.
class MediaEventIDLE : public MediaEventPE {
public:
    using MediaEventPE::MediaEventPE;
    void operator()() override;
    u32 Notify() override;
};

// A clip's presentation began: the playing clip and point are recorded.
class MediaEventPresStart : public MediaEventPE {
public:
    using MediaEventPE::MediaEventPE;
    void operator()() override {}
    u32 Notify() override;
};

// The decoder finished the data of an input: a parked idle event goes on,
// and the last clip ends playback or repeats.
class MediaEventDecodeDone : public MediaEventPE {
public:
    using MediaEventPE::MediaEventPE;
    void operator()() override;
    u32 Notify() override;
};

class MediaEventManager {
public:
    MediaEventManager() = default;
    MediaEventManager(const MediaEventManager&) = delete;
    MediaEventManager& operator=(const MediaEventManager&) = delete;
    // Releases the waiting events, and detaches both callbacks if
    // DetachEvents() has not.
    virtual ~MediaEventManager();

    // Records the presented clip and point and enforces the repeat range.
    virtual void UpdateLocation(unsigned int clipPoint, int clipChanged, unsigned int clip);
    // The base ignores reader events; the data of a clip-read event is freed.
    virtual u32 NotifyDREvent(_tagDR_EVENT_CODE code, void* data);
    virtual u32 NotifyPEEvent(u64 event, void* data);
    // The engine events registered for.
    virtual u64 GetPEEvents();
    // Whether the clip is one of the loaded playlist's: the pointer is only
    // compared, since an event may name a clip that is gone. The base knows
    // the primary path. Off the messenger task the caller keeps the paths
    // from being unloaded meanwhile.
    virtual bool IsLoadedClip(const MediaClip* clip);

    // Attaches the reader's and the engine's callbacks; a failure is logged
    // and the manager works without that source.
    void RegisterEvents();
    // Detaches both callbacks and waits for the calls in flight. The owner
    // calls it before the delete: a call still arriving while a derived
    // manager is destroyed would run its handlers on members already gone.
    void DetachEvents();
    void SetReceivedDone(int flag, _tagPE_ISTREAMCTRL_INPUT input);
    int GetReceivedDone(_tagPE_ISTREAMCTRL_INPUT input);
    // Plain stores and loads: references are the caller's.
    void SetWaitingForDone(MediaEventPE* event, _tagPE_ISTREAMCTRL_INPUT input);
    MediaEventPE* GetWaitingForDone(_tagPE_ISTREAMCTRL_INPUT input);
    // Parks an idle event of the input until its decode done, with a
    // reference of its own; one already parked there is released first.
    void ParkUntilDone(MediaEventPE* event, _tagPE_ISTREAMCTRL_INPUT input);
    // Takes the idle event parked on the input, with the table's reference,
    // or null.
    MediaEventPE* TakeWaitingForDone(_tagPE_ISTREAMCTRL_INPUT input);
    void SetWaitingForTime(MediaEventPE* event, unsigned int mediaTime, _tagPE_ISTREAMCTRL_INPUT input);
    // The parked event once the time is at or past its own; the entry stays.
    MediaEventPE* GetWaitingForTime(unsigned int mediaTime, _tagPE_ISTREAMCTRL_INPUT input);
    // Takes the event parked for a time on the input once `mediaTime` is at
    // or past its time, with the table's reference, or null. Only one of a
    // take and ReleaseWaitingEvents() gets a parked event.
    MediaEventPE* TakeWaitingForTime(unsigned int mediaTime, _tagPE_ISTREAMCTRL_INPUT input);
    // Parks an event for a time with a reference of its own; the one parked
    // there before comes back with the table's reference, for the caller to
    // log and drop, or null.
    MediaEventPE* ExchangeWaitingForTime(MediaEventPE* event, unsigned int mediaTime,
                                         _tagPE_ISTREAMCTRL_INPUT input);
    // Drops the table's reference of every parked event and clears the
    // entries; the received-done flags and wait times stay.
    void ReleaseWaitingEvents();

    static u32 DRCallback(void* context, _tagDR_EVENT_CODE code, void* data);
    static u32 PECallback(void* context, u64 event, void* data);

protected:
    // The base's events, for a derived manager that adds its own.
    static constexpr u64 kMediaEvents = 0x1060006;

    // The events whose record names a clip: begin and end of stream, decode
    // done, presentation start and idle.
    static bool IsClipEvent(u64 event);
    // Whether the clip is one of the path's; a null path holds none.
    static bool IsClipOf(MediaClipPath* path, const MediaClip* clip);
    // Reads the clip and input of the engine's record of the event; false
    // (logged) for a record without data, clip or valid input.
    static bool ReadRecord(u64 event, const void* data, MediaClip*& clip,
                           _tagPE_ISTREAMCTRL_INPUT& input);
    // Runs Notify() of a fresh event under a reference of its own.
    static u32 NotifyOnce(MediaEventPE* event);

private:
    // The engine's callbacks and the messenger task use the tables without a
    // lock.
    std::array<std::atomic<int>, kMediaInputs> receivedDone_{};
    std::array<std::atomic<MediaEventPE*>, kMediaInputs> waitingForDone_{};
    std::array<std::atomic<MediaEventPE*>, kMediaInputs> waitingForTime_{};
    std::array<std::atomic<unsigned int>, kMediaInputs> waitTime_{};
    // Registered and detached on the owner's thread only.
    bool attached_ = false;
};
