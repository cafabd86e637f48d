#include "core/media/media_manager.h"

#include "core/media/media_clip.h"
#include "core/media/media_command.h"
#include "core/media/media_event.h"
#include "core/media/media_log.h"
#include "core/media/media_playmark.h"
#include "core/media/media_state.h"
#include "usrapi/usrapi.h"

namespace {

constexpr char kSource[] = "src/core/media/media_manager";

constexpr char kMessengerTask[] = "KRVMessengerTask";
constexpr u32 kMessengerPriority = 128;
constexpr u32 kMessengerStack = 8192;
constexpr u32 kMessengerDepth = 10;

template <class Object>
void Destroy(Object*& field) {
    delete field;
    field = nullptr;
}

}  // namespace

MediaManager::MediaManager(void* pe, void* dr, MediaListener* listener) : pe_(pe), dr_(dr), listener_(listener) {
    m_Instance.store(this, std::memory_order_release);
}

MediaManager::~MediaManager() {
    // A later manager may already have taken the place.
    MediaManager* self = this;
    m_Instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

int MediaManager::CreateInterfaces() {
    messenger_ = CreateMessenger();
    clipManager_ = CreateClipManager();
    playmarkManager_ = CreatePlaymarkManager();
    stateManager_ = CreateStateManager();
    eventManager_ = CreateEventManager();
    if (messenger_ != nullptr) return 0;
    MediaLog(kSource, __LINE__, "Failed to create messenger");
    return -6;
}

void MediaManager::DeleteInterfaces() {
    // No callback may reach a manager half gone, so the event manager goes
    // first. The messenger goes next: commands and events still queued run
    // before its task ends, and they use the state, playmark and clip
    // managers, which must outlive them.
    DeleteEventManager();
    DeleteMessenger();
    DeleteStateManager();
    DeletePlaymarkManager();
    DeleteClipManager();
}

CommandMessenger<unsigned int>* MediaManager::CreateMessenger() {
    auto* messenger = new CommandMessenger<unsigned int>();
    if (MessengerStart(messenger, kMessengerTask, kMessengerPriority, kMessengerStack, kMessengerDepth) == 0)
        return messenger;
    delete messenger;
    return nullptr;
}

MediaStateManager* MediaManager::CreateStateManager() { return new MediaStateManager(); }

MediaEventManager* MediaManager::CreateEventManager() {
    auto* events = new MediaEventManager();
    events->RegisterEvents();
    return events;
}

void MediaManager::DeleteMessenger() {
    // Ends and joins the task, frees what is left queued, deletes the messenger.
    MessengerStop(messenger_);
    messenger_ = nullptr;
}

void MediaManager::DeleteClipManager() { Destroy(clipManager_); }
void MediaManager::DeletePlaymarkManager() { Destroy(playmarkManager_); }
void MediaManager::DeleteStateManager() { Destroy(stateManager_); }
void MediaManager::DeleteEventManager() {
    if (eventManager_ != nullptr) eventManager_->DetachEvents();
    Destroy(eventManager_);
}

MediaStreamsArray* MediaManager::GetStreamsAtTime(unsigned int mediaTime) {
    if (clipManager_ == nullptr) return nullptr;
    MediaClipPath* path = clipManager_->GetPrimaryClipPath();
    if (path == nullptr) return nullptr;
    MediaClip* clip = path->GetClipAtTime(mediaTime);
    if (clip == nullptr) return nullptr;
    return clip->GetStreams(clip->MediaTimeToClipPoint(mediaTime));
}

int MediaManager::ProcessCommand(MediaCommand* command, bool sync) {
    if (command == nullptr) return -2;
    if (!command->IsAllowed()) {
        (void)UsrSendProhibitedEvent(0, 0);
        return 1;
    }
    if (messenger_ == nullptr || messenger_->SendMsg(command, sync) != 0) {
        MediaLog(kSource, __LINE__, "Failed to send command to messenger");
        (void)UsrSendProhibitedEvent(0, 0);
        return -6;
    }
    if (sync) {
        if (command->executed == 0) {
            (void)UsrSendProhibitedEvent(0, 0);
            return -6;
        }
        if (const int result = command->GetResult(); result != 0) {
            (void)UsrSendProhibitedEvent(0, 0);
            return result;
        }
    }
    command->SendStatus();
    return 0;
}
