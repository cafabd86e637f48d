// The BDAV event manager: the framework's clip sequencing plus what recorded
// Blu-ray playback needs beside it. It follows the presented position from
// the engine's position events (media time, chapter and repeat range stay
// current between clip starts, and across seamless joins, where the engine
// raises no presentation start), restarts playback where the program of the
// playing clip changes, times the auxiliary audio sub path on input 1, and
// hands the engine's thumbnail answers on.
//
// The callbacks run on the reader's and the engine's tasks; what changes
// playback is posted to "KRVMessengerTask".
#pragma once

#include <atomic>
#include <functional>

#include "core/media/media_event.h"

class BDAVClip;
class BDAVStreamsArray;

// The auxiliary-audio running flag of the BDAV state manager, as the event
// manager sets and clears it. The BDAV state manager implements it.
class BDAVAuxiliaryAudioFlag {
public:
    virtual void SetAuxiliaryAudioRunning(int running) = 0;

protected:
    ~BDAVAuxiliaryAudioFlag() = default;
};

// No video PID or stamp recorded.
inline constexpr unsigned int kBDAVNoStamp = 0xFFFFFFFF;

class BDAVEventManager : public MediaEventManager {
public:
    // The BDAV state manager's auxiliary-audio flag, looked up at each use;
    // null while there is no state manager.
    using AuxiliaryAudioFlagSource = std::function<BDAVAuxiliaryAudioFlag*()>;

    explicit BDAVEventManager(AuxiliaryAudioFlagSource auxiliaryAudioFlag);
    ~BDAVEventManager() override = default;

    void UpdateLocation(unsigned int clipPoint, int clipChanged, unsigned int clip) override;
    // Reader event 5 (a clip read reached a point) restarts there; its data
    // is freed here.
    u32 NotifyDREvent(_tagDR_EVENT_CODE code, void* data) override;
    u32 NotifyPEEvent(u64 event, void* data) override;
    // The base's events, the position event and the thumbnail answers.
    u64 GetPEEvents() override;
    // A clip of the primary path or of the audio sub path.
    bool IsLoadedClip(const MediaClip* clip) override;

    // Restarts playback where the video program at the presented position
    // changes, or where the position has stalled and the second stamp shows
    // another program.
    void UpdateProgramSequenceInfo(unsigned int first, unsigned int second);

    // A new play request starts the tracking over: no PID, no stamp, count 0.
    void ResetPositionTracking();

    // The auxiliary-audio flag, or null (logged as a missing state manager).
    BDAVAuxiliaryAudioFlag* GetAuxiliaryAudioFlag();

    // The tracked position.
    unsigned int GetRecordedVideoPID() const { return recordedPID_.load(); }
    unsigned int GetRecordedStamp() const { return recordedStamp_.load(); }
    unsigned int GetSameStampCount() const { return sameStampCount_.load(); }

    // The primary path's clip at the media time, or null (logged).
    static BDAVClip* PlayingClip(unsigned int mediaTime);

    // Posts a go-to-time command for the media time to the messenger, with
    // no IsAllowed() and no status event.
    static void Restart(unsigned int mediaTime);

private:
    // Position event 0x4000.
    u32 UpdatePosition(const void* data);
    // The clip presenting for a position record: its context, else the
    // clip whose range holds the point. Null when none.
    BDAVClip* PresentedClip(void* context, unsigned int point);

    AuxiliaryAudioFlagSource auxiliaryAudioFlag_;
    // Written on the engine's callback, reset on the messenger task.
    std::atomic<unsigned int> recordedPID_{kBDAVNoStamp};
    std::atomic<unsigned int> recordedStamp_{0};
    std::atomic<unsigned int> sameStampCount_{0};
};

// Idle of the auxiliary input: parked until the main playback reaches the
// auxiliary clip's begin time. Other inputs: the framework's.
class BDAVEventIDLE : public MediaEventIDLE {
public:
    using MediaEventIDLE::MediaEventIDLE;
    u32 Notify() override;
};

// Decode done of the auxiliary input gives the main audio back unless the
// next auxiliary clip begins within a second; the last main clip outside
// its last program sequence goes on at the next one.
class BDAVEventDecodeDone : public MediaEventDecodeDone {
public:
    using MediaEventDecodeDone::MediaEventDecodeDone;
    void operator()() override;
    u32 Notify() override;
};
