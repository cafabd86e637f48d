/*
 * Builds the BDAV playback manager and publishes it both as the BDAV instance and as the clip
 * model's host. The create methods supply the BDAV managers to the framework, and the getters hand
 * the same objects back under their BDAV types. The event manager reaches the state manager
 * through a callback into this object, so the manager has to outlive it.
 */
#include "core/bdav/playback/bdav_manager.h"

BDAVManager* BDAVManager::Create(void* pe, void* dr, MediaListener* listener) {
    if (BDAVManager* living = Instance(); living != nullptr) return living;
    // Nothing is stored here because the constructor publishes the new manager itself.
    return new BDAVManager(pe, dr, listener);
}

BDAVManager::BDAVManager(void* pe, void* dr, MediaListener* listener) : MediaManager(pe, dr, listener) {
    m_Instance.store(this, std::memory_order_release);
    BDAVModelHost::Register(this);
}

BDAVManager::~BDAVManager() {
    if (BDAVModelHost::Instance() == this) BDAVModelHost::Register(nullptr);
    BDAVManager* self = this;
    // Clears the instance only if it still names this object; a manager constructed later stays
    // published. The host registration above is tested the same way.
    m_Instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

// The factories below made every part, so the fields hold the BDAV types.
BDAVClipManager* BDAVManager::GetClipManager() {
    return static_cast<BDAVClipManager*>(MediaManager::GetClipManager());
}

BDAVPlaymarkManager* BDAVManager::GetPlaymarkManager() {
    return static_cast<BDAVPlaymarkManager*>(MediaManager::GetPlaymarkManager());
}

BDAVStateManager* BDAVManager::GetStateManager() {
    return static_cast<BDAVStateManager*>(MediaManager::GetStateManager());
}

BDAVEventManager* BDAVManager::GetEventManager() {
    return static_cast<BDAVEventManager*>(MediaManager::GetEventManager());
}

MediaClipManager* BDAVManager::CreateClipManager() { return new BDAVClipManager(); }
MediaPlaymarkManager* BDAVManager::CreatePlaymarkManager() { return new BDAVPlaymarkManager(); }
MediaStateManager* BDAVManager::CreateStateManager() { return new BDAVStateManager(); }

// The flag is looked up at each use, so that a manager without a state
// manager reads as null rather than as a stale pointer.
MediaEventManager* BDAVManager::CreateEventManager() {
    auto* events = new BDAVEventManager([this]() -> BDAVAuxiliaryAudioFlag* { return GetStateManager(); });
    // Registration waits until the object is complete, so virtual calls made during it reach the
    // BDAV overrides.
    events->RegisterEvents();
    return events;
}

std::optional<BDAVSelectionState> BDAVManager::GetSelectionState() {
    BDAVStateManager* state = GetStateManager();
    if (state == nullptr) return std::nullopt;
    return BDAVSelectionState{state->GetAuxiliaryAudioRunning() != 0,
                              state->GetPlaybackRate().trickFlag != 0};
}

void BDAVManager::ResetPositionTracking() {
    if (BDAVEventManager* events = GetEventManager(); events != nullptr) events->ResetPositionTracking();
}
