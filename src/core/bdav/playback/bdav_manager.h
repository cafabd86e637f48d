// The BDAV navigator's media manager: the framework's manager with the BDAV
// clip, playmark, state and event managers plugged in, and a command factory
// that builds the BDAV commands (auxiliary audio, EP-map checks). While it
// lives it is also the clip model's host, so clips and streams reach its
// clip manager and selection state.
//
// Life: Create(pe, dr, listener); CreateInterfaces(); commands from
// GetCommand or built by the application interface, run through
// ProcessCommand; pending thumbnails cancelled; DeleteInterfaces(); delete.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>

#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_event.h"
#include "core/bdav/playback/bdav_model_host.h"
#include "core/bdav/playback/bdav_playmark.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"

class BDAVThumbnailClip;

// The framework's playback state plus the auxiliary-audio flags and the
// thumbnail requests waiting for the engine's answer.
class BDAVStateManager : public MediaStateManager, public BDAVAuxiliaryAudioFlag {
public:
    BDAVStateManager() = default;
    ~BDAVStateManager() override;

    // The user's choice whether a playlist's auxiliary audio sub path plays.
    void SetAuxiliaryAudioEnabled(int enabled) { auxEnabled_ = enabled; }
    int GetAuxiliaryAudioEnabled() const { return auxEnabled_; }
    // Set while the sub path's audio replaces the main path's.
    void SetAuxiliaryAudioRunning(int running) override { auxRunning_ = running; }
    int GetAuxiliaryAudioRunning() const { return auxRunning_; }

    // The queue has its own lock, held only for the queue operation itself:
    // the messenger task pushes and the engine's callback takes.
    void PushThumbnail(BDAVThumbnailClip* clip);
    // The oldest request, taken out of the queue; null when none waits.
    BDAVThumbnailClip* TakeOldestThumbnail();
    // The request whose clip the engine's answer names, taken out of the
    // queue; null when no pending request has that clip.
    BDAVThumbnailClip* TakeThumbnail(const MediaClip* clip);
    std::size_t GetThumbnailCount();

private:
    // Written on the messenger task and the engine's callback without the
    // state lock.
    std::atomic<int> auxEnabled_{1};
    std::atomic<int> auxRunning_{0};
    std::mutex thumbnailGuard_;
    std::deque<BDAVThumbnailClip*> thumbnails_;  // newest at the front
};

class BDAVManager : public MediaManager, public BDAVModelHost {
public:
    // The living manager unchanged (arguments unused), or a new one.
    static BDAVManager* Create(void* pe, void* dr, MediaListener* listener);
    // Null before Create and after the manager's destruction.
    static BDAVManager* Instance() { return m_Instance.load(std::memory_order_acquire); }

    BDAVManager(void* pe, void* dr, MediaListener* listener);
    // Leaves the interfaces alone: DeleteInterfaces() comes first.
    ~BDAVManager() override;

    BDAVClipManager* GetClipManager() override;
    BDAVPlaymarkManager* GetPlaymarkManager() override;
    BDAVStateManager* GetStateManager() override;
    BDAVEventManager* GetEventManager() override;
    MediaCommand* GetCommand(ZEBU_COMMAND code, unsigned int parameter) override;
    MediaClipManager* CreateClipManager() override;
    MediaPlaymarkManager* CreatePlaymarkManager() override;
    MediaStateManager* CreateStateManager() override;
    MediaEventManager* CreateEventManager() override;

    // The clip model's host.
    std::optional<BDAVSelectionState> GetSelectionState() override;
    void ResetPositionTracking() override;

private:
    static inline std::atomic<BDAVManager*> m_Instance{nullptr};
};
