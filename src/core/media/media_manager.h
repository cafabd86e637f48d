// The hub of the media command framework: the one manager of the present
// media navigation. It holds the engine's and the disc reader's handles, owns
// the messenger task on which every media command and posted media event
// runs one at a time, owns the clip, playmark, state and event managers and
// keeps the navigator's listener.
//
// A navigator derives its own manager and overrides the factories it needs.
// Its life: construct; CreateInterfaces(); per host command GetCommand, a
// reference, ProcessCommand, the reference dropped; DeleteInterfaces();
// destroy.
#pragma once

#include <atomic>

#include "core/metanav/engine/metanav_types.h"
#include "message/messenger.h"
#include "util/types.h"

class MediaClipManager;
class MediaCommand;
class MediaEventManager;
class MediaListener;
class MediaPlaymarkManager;
class MediaStateManager;
class MediaStreamsArray;

class MediaManager {
public:
    MediaManager(void* pe, void* dr, MediaListener* listener);
    MediaManager(const MediaManager&) = delete;
    MediaManager& operator=(const MediaManager&) = delete;
    virtual ~MediaManager() = 0;

    virtual CommandMessenger<unsigned int>* GetMessenger() { return messenger_; }
    virtual MediaClipManager* GetClipManager() { return clipManager_; }
    virtual MediaPlaymarkManager* GetPlaymarkManager() { return playmarkManager_; }
    virtual MediaStateManager* GetStateManager() { return stateManager_; }
    virtual MediaEventManager* GetEventManager() { return eventManager_; }
    virtual MediaListener* GetMediaListener() { return listener_; }
    // A new command (reference count 0) for the host command, or null for a
    // code without one.
    virtual MediaCommand* GetCommand(ZEBU_COMMAND code, unsigned int parameter);
    // 0 done, 1 not allowed, -2 no command, -6 not posted or dropped unrun,
    // or a synchronous command's own nonzero result. Every refusal but the
    // null command sends one prohibited event.
    virtual int ProcessCommand(MediaCommand* command, bool sync);
    virtual CommandMessenger<unsigned int>* CreateMessenger();
    virtual MediaClipManager* CreateClipManager() { return nullptr; }
    virtual MediaPlaymarkManager* CreatePlaymarkManager() { return nullptr; }
    virtual MediaStateManager* CreateStateManager();
    virtual MediaEventManager* CreateEventManager();
    virtual void DeleteMessenger();
    virtual void DeleteClipManager();
    virtual void DeletePlaymarkManager();
    virtual void DeleteStateManager();
    virtual void DeleteEventManager();

    // The manager constructed last, null when there is none.
    static MediaManager* Instance() { return m_Instance.load(std::memory_order_acquire); }
    void* GetPE() const { return pe_; }
    void* GetDR() const { return dr_; }
    // 0, or -6 (logged) when the messenger could not be made: the navigator's
    // start then fails, and DeleteInterfaces still tidies what was made.
    [[nodiscard]] int CreateInterfaces();
    void DeleteInterfaces();
    // The streams of the primary path's clip at the time; null when the path,
    // the clip or its streams are missing.
    MediaStreamsArray* GetStreamsAtTime(unsigned int mediaTime);

private:
    // Set by construction and cleared by destruction while no command runs,
    // but read by the engine's callbacks and the host's queries.
    static inline std::atomic<MediaManager*> m_Instance{nullptr};

    void* pe_;
    void* dr_;
    CommandMessenger<unsigned int>* messenger_ = nullptr;
    MediaClipManager* clipManager_ = nullptr;
    MediaPlaymarkManager* playmarkManager_ = nullptr;
    MediaStateManager* stateManager_ = nullptr;
    MediaEventManager* eventManager_ = nullptr;
    MediaListener* listener_;
};
