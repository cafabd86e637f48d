// The one record of what a media navigator is doing. Commands and events
// write it on the messenger task; the navigator's queries read it on the
// host's threads, taking the state lock where they need several fields as
// one consistent set.
#pragma once

#include <atomic>
#include <mutex>

#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

typedef u32 MEDIA_PLAYBACK_STATE;
enum : u32 { MEDIA_PLAYBACK_STOPPED = 0, MEDIA_PLAYBACK_PLAYING = 1, MEDIA_PLAYBACK_PAUSED = 2 };

typedef u32 ZEBU_INFO_REPEAT;
enum : u32 {
    ZEBU_INFO_REPEAT_OFF = 0,
    ZEBU_INFO_REPEAT_ALL = 3,  // the whole playlist
    ZEBU_INFO_REPEAT_CHAPTER = 4,
    ZEBU_INFO_REPEAT_A = 5,   // point A set, B still to come
    ZEBU_INFO_REPEAT_AB = 6,
};

// A repeat end that no media time reaches.
inline constexpr unsigned int kMediaTimeOpenEnd = 0xFFFFFFFF;

class MediaStateManager {
public:
    MediaStateManager();
    MediaStateManager(const MediaStateManager&) = delete;
    MediaStateManager& operator=(const MediaStateManager&) = delete;
    virtual ~MediaStateManager();

    // Setters and getters store or return their field and take no lock.
    virtual void SetPlaybackState(MEDIA_PLAYBACK_STATE state) { state_ = state; }
    virtual MEDIA_PLAYBACK_STATE GetPlaybackState() { return state_; }
    virtual void SetPlaybackRate(_tagPE_ISTREAMCTRL_PLAYRATE rate);
    // A copy: changing it leaves the stored record alone.
    virtual _tagPE_ISTREAMCTRL_PLAYRATE GetPlaybackRate();
    virtual void SetAudioStream(unsigned char stream) { audioStream_ = stream; }
    virtual unsigned char GetAudioStream() { return audioStream_; }
    virtual void SetSubtitleStream(unsigned char stream) { subtitleStream_ = stream; }
    virtual unsigned char GetSubtitleStream() { return subtitleStream_; }
    virtual void SetSubtitleDisplay(int display) { subtitleDisplay_ = display; }
    virtual int GetSubtitleDisplay() { return subtitleDisplay_; }
    virtual void SetCurrentClip(unsigned int clip) { currentClip_ = clip; }
    virtual unsigned int GetCurrentClip() { return currentClip_; }
    virtual void SetCurrentClipPoint(unsigned int point) { currentClipPoint_ = point; }
    virtual unsigned int GetCurrentClipPoint() { return currentClipPoint_; }
    virtual void SetRepeatMode(ZEBU_INFO_REPEAT mode) { repeatMode_ = mode; }
    virtual ZEBU_INFO_REPEAT GetRepeatMode() { return repeatMode_; }
    virtual void SetRepeatStart(unsigned int start) { repeatStart_ = start; }
    virtual void SetRepeatEnd(unsigned int end) { repeatEnd_ = end; }
    virtual unsigned int GetRepeatStart() { return repeatStart_; }
    virtual unsigned int GetRepeatEnd() { return repeatEnd_; }
    // The media time of the stored clip and clip point, through the clip
    // manager's primary path; 0 (logged) when a step is missing. Takes no lock.
    virtual unsigned int GetMediaTime();

    // The state lock; not recursive. Without a lock both log and return.
    void TakeLock();
    void GiveLock();

private:
    u32 lock_ = 0;
    // Single words that other threads read without the state lock.
    std::atomic<MEDIA_PLAYBACK_STATE> state_{0};
    std::atomic<unsigned char> audioStream_{0};
    std::atomic<unsigned char> subtitleStream_{0};
    std::atomic<int> subtitleDisplay_{0};
    std::atomic<unsigned int> currentClip_{0};
    std::atomic<unsigned int> currentClipPoint_{0};
    std::atomic<ZEBU_INFO_REPEAT> repeatMode_{0};
    std::atomic<unsigned int> repeatStart_{0};
    std::atomic<unsigned int> repeatEnd_{0};
    // The play and stop commands write the eight-word rate record without the
    // state lock while a host query may copy it; the copy is taken whole
    // under a lock of its own, never held across a call.
    std::mutex rateGuard_;
    _tagPE_ISTREAMCTRL_PLAYRATE rate_{};
};
