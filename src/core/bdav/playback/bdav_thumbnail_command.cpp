/*
 * Runs the navigator's thumbnail requests, by decoding a stored picture or by playing a short
 * piece of a recording into an opened capture. A request waits in the state manager's pending
 * queue as a BDAVThumbnailClip until it is answered. The clip is queued before the engine is
 * started and taken back if the engine refuses. Decode and Capture only return an error, and the
 * command's call operator then sends the failure answer. Cancelling and starting a new capture
 * both empty the queue through FailPending.
 */
#include <memory>

#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/bdav/playback/bdav_thumbnail.h"
#include "core/media/media_log.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr char kSource[] = "src/core/bdav/playback/bdav_command";
constexpr unsigned int kNoTimeStamp = 0xFFFFFFFF;

BDAVStateManager* StateManager() {
    BDAVManager* manager = BDAVManager::Instance();
    return manager != nullptr ? manager->GetStateManager() : nullptr;
}

void* Engine() {
    BDAVManager* manager = BDAVManager::Instance();
    return manager != nullptr ? manager->GetPE() : nullptr;
}

// Answers each pending request as failed, oldest first, and destroys it; a
// capture's clearing logs each one as stale.
void FailPending(BDAVStateManager& state, bool stale) {
    // Taking a clip removes it from the queue and hands over ownership. It is deleted after the
    // answer, which still reads its kind, index and context.
    while (BDAVThumbnailClip* clip = state.TakeOldestThumbnail()) {
        if (stale) AppLog("%s: ***** Removing a stale thumbnail ***** \n", "clearStaleThumbnails");
        bdavAnswerThumbnail(kBDAVThumbnailFailed, clip->GetKind(), clip->GetRequestIndex(), clip->GetContext());
        delete clip;
    }
}

// Where a capture is taken: the play item and its number in the playlist,
// and the clip point. The mark's play item comes from the disc and is checked
// against the playlist's items.
struct CapturePoint {
    tagBDAV_PLS_PLAYITEM* playItem;
    int playItemNumber;
    unsigned int point;
};

bool FindCapturePoint(const tagBDAV_PLS_PLAYLIST& playlist, const tagBDAV_PLS_PLAYLIST_MARK* mark,
                      CapturePoint& at) {
    const unsigned int item = mark != nullptr ? mark->play_item : 0;
    // The comparison also rejects an empty playlist: without a mark the item is 0, and 0 >= 0
    // holds.
    if (playlist.play_items == nullptr || item >= playlist.number_of_play_items) {
        MediaLog(kSource, __LINE__, "Thumbnail mark names a play item the playlist lacks");
        return false;
    }
    at.playItem = &playlist.play_items[item];
    if (mark != nullptr && mark->time_stamp != kNoTimeStamp) {
        at.playItemNumber = static_cast<int>(item);
        at.point = mark->time_stamp;
    } else {
        at.playItemNumber = 0;
        at.point = at.playItem->IN_time;
    }
    return true;
}

}  // namespace

// Without a media manager or a listener the answer is dropped silently.
void bdavAnswerThumbnail(u64 event, tag_ZEBU_THUMBNAIL_TYPE kind, int index, uintptr_t context) {
    MediaManager* manager = MediaManager::Instance();
    if (MediaListener* listener = manager != nullptr ? manager->GetMediaListener() : nullptr)
        listener->NotifyThumbnailComplete(event, kind, index, context);
}

BDAVPlayThumbnailCommand::BDAVPlayThumbnailCommand(uintptr_t context, unsigned char* picture,
                                                   tagBDAV_THUMB_HEADER* header,
                                                   const tag_ZEBU_THUMBNAIL_INFO& description,
                                                   tag_ZEBU_THUMBNAIL_TYPE kind, int index)
    : context_{context}, picture_{picture}, header_{header}, description_{description}, kind_{kind}, index_{index} {}

BDAVPlayThumbnailCommand::BDAVPlayThumbnailCommand(uintptr_t context, const tagBDAV_PLS_PLAYLIST* playlist,
                                                   unsigned char directory, const tagBDAV_PLS_PLAYLIST_MARK* mark,
                                                   const tag_ZEBU_THUMBNAIL_INFO& description,
                                                   tag_ZEBU_THUMBNAIL_TYPE kind, int index)
    : context_{context},
      playlist_{playlist},
      directory_{directory},
      mark_{mark},
      description_{description},
      kind_{kind},
      index_{index} {}

// A request that never ran was dropped from the messenger's queue (a
// capture's stop empties it) or never posted: the host still waits on its
// buffer.
BDAVPlayThumbnailCommand::~BDAVPlayThumbnailCommand() {
    if (executed.load() == 0) bdavAnswerThumbnail(kBDAVThumbnailFailed, kind_, index_, context_);
}

void BDAVPlayThumbnailCommand::operator()() {
    // Comes before anything that can fail. The destructor answers for a command that is not
    // marked, so marking later could let a failed request be answered twice.
    MarkExecuted();
    if (StateManager() == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get state manager");
        Fail();
        return;
    }
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{description_.buffer, description_.bufferSize, description_.width,
                                             description_.height};
    // A stored picture needs both its bytes and its table entry. Otherwise the request is treated
    // as a capture, which in turn fails if there is no playlist.
    const int result = picture_ != nullptr && header_ != nullptr ? Decode(image) : Capture(image);
    // Both paths return nonzero without having answered and with their clip no longer queued, so
    // this is the single failure answer.
    if (result != 0) Fail();
    else SetResult(0);
}

void BDAVPlayThumbnailCommand::Fail() {
    SetResult(-6);
    bdavAnswerThumbnail(kBDAVThumbnailFailed, kind_, index_, context_);
}

int BDAVPlayThumbnailCommand::Decode(_tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE& image) {
    // The call operator has already returned if there was no state manager, so the pointer is not
    // tested again.
    BDAVStateManager* state = StateManager();
    auto* clip = new BDAVThumbnailClip(context_, kind_, index_);
    // Queued first: the engine may answer before the call returns.
    state->PushThumbnail(clip);
    // The clip's own address travels with the request as a MediaClip pointer, the type in which
    // BDAVEventThumbnail takes the clip of an answer.
    if (PEiStreamCtrlDecodeImage(Engine(), picture_, header_->picture_size, &image, static_cast<MediaClip*>(clip)) == 0) return 0;
    // A refused decode is never answered by the engine.
    MediaLog(kSource, __LINE__, "Failed to decode thumbnail image");
    // The clip leaves the queue before the caller reports the failure; left there, a later
    // FailPending would answer the same request again.
    delete state->TakeThumbnail(clip);
    return -6;
}

int BDAVPlayThumbnailCommand::Capture(_tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE& image) {
    if (playlist_ == nullptr) {
        MediaLog(kSource, __LINE__, "Thumbnail request without a picture or a playlist");
        return -6;
    }
    (void)StopPlayback();
    CapturePoint at{};
    if (!FindCapturePoint(*playlist_, mark_, at)) return -6;
    // Held by a unique_ptr until it is queued, so the early returns below free it and leave the
    // pending queue untouched. A capture at point 90000 covers 90000 to 93000.
    auto clip = std::make_unique<BDAVThumbnailClip>(context_, kind_, index_, at.playItem, at.playItemNumber,
                                                    directory_, at.point, at.point + kBDAVCaptureTicks);
    if (clip->LoadPrograms() != 0) {
        MediaLog(kSource, __LINE__, "Failed to load programs");
        return -6;
    }
    BDAVStreamsArray* streams = clip->GetStreams(at.point);
    if (streams == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get interface to stream array");
        return -6;
    }
    // Tested before stream 0 is fetched, so that an audio-only recording gets its own log message
    // instead of an invalid stream number.
    if (streams->GetNumberOfVideo() == 0) {
        MediaLog(kSource, __LINE__, "Audio only playlist, cannot create thumbnail");
        return -6;
    }
    // GetVideoStream returns the general MediaStream, while OpenCapture is called on the
    // transport-stream video type.
    auto* video = dynamic_cast<MediaVideoStreamTS*>(streams->GetVideoStream(0));
    if (video == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get interface to video stream");
        return -6;
    }
    // The capture has to be open before Play, since the piece played is only 3000 ticks long and
    // its picture goes into this buffer.
    if (video->OpenCapture(&image) != 0) {
        MediaLog(kSource, __LINE__, "Failed to open video capture");
        return -6;
    }
    // The earlier requests are answered before this one is queued, and this
    // one is queued before it plays: the engine may answer at once.
    clearStaleThumbnails();
    BDAVStateManager* state = StateManager();
    // From here the pending queue is responsible for the clip, and the plain pointer serves for
    // playing it or taking it back.
    BDAVThumbnailClip* queued = clip.release();
    state->PushThumbnail(queued);
    if (queued->Play(at.point, at.point + kBDAVCaptureTicks, 1, 0, 0) != 0) {
        MediaLog(kSource, __LINE__, "Failed to play clip");
        delete state->TakeThumbnail(queued);
        return -6;
    }
    (void)PEiStreamCtrlRun(Engine());
    return 0;
}

// Called by Capture before its own clip is pushed; afterwards it would answer the new request as
// failed too.
void BDAVPlayThumbnailCommand::clearStaleThumbnails() {
    BDAVStateManager* state = StateManager();
    if (state == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get state manager");
        return;
    }
    FailPending(*state, true);
}

void BDAVCancelThumbnailCommand::operator()() {
    // The capture is closed before the answers go out, and also when no state manager is found.
    MarkExecuted();
    (void)PEiStreamCtrlCloseCaptureVideo(Engine());
    BDAVStateManager* state = StateManager();
    if (state == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get state manager");
        SetResult(-6);
        return;
    }
    FailPending(*state, false);
    // Cancelling with nothing pending is a success as well.
    SetResult(0);
}
