// Thumbnail requests of the BDAV navigator: the host lends a picture buffer
// and the presentation engine draws a directory's, playlist's or mark's
// picture into it, either by decoding a stored picture of the directory's
// thumbnail files or by capturing a frame from a short piece of the
// recording. The engine answers later with its thumbnail event; the request
// whose clip the event names is answered through the navigator's listener
// (host status 77, or 78 when it failed).
//
// Every request is answered exactly once: by its completion, by a capture
// that finds it still pending (stale), by a cancel, by a failure before it is
// queued, or, when it never runs (dropped from the messenger's queue by a
// capture's stop, or never posted), by its command's destructor.
#pragma once

#include <cstdint>

#include "core/bdav/database/bdav_playlistdb.h"
#include "core/bdav/database/bdav_thumbdb.h"
#include "core/bdav/playback/bdav_command.h"
#include "core/media/media_event.h"
#include "core/media/media_listener.h"
#include "core/metanav/facade/metanav_facade_types.h"

class BDAVThumbnailClip;

// The engine's answers, as the listener receives them.
inline constexpr u64 kBDAVThumbnailDone = 0x40000000;
inline constexpr u64 kBDAVThumbnailFailed = 0x80000000;

// One 45 kHz fifteenth of a second is played for a frame capture.
inline constexpr unsigned int kBDAVCaptureTicks = 3000;

class BDAVPlayThumbnailCommand : public BDAVCommand {
public:
    // A stored picture: its bytes (from the thumbnail database's cache or the
    // directory's copy) and its thumbnail-table entry.
    BDAVPlayThumbnailCommand(uintptr_t context, unsigned char* picture, tagBDAV_THUMB_HEADER* header,
                             const tag_ZEBU_THUMBNAIL_INFO& description, tag_ZEBU_THUMBNAIL_TYPE kind, int index);
    // A frame capture from a playlist of the directory: at the mark or, with
    // none, at the first play item's IN time. The mark's play item is looked
    // up in the playlist when the command runs.
    BDAVPlayThumbnailCommand(uintptr_t context, const tagBDAV_PLS_PLAYLIST* playlist, unsigned char directory,
                             const tagBDAV_PLS_PLAYLIST_MARK* mark, const tag_ZEBU_THUMBNAIL_INFO& description,
                             tag_ZEBU_THUMBNAIL_TYPE kind, int index);
    // A command that never ran answers its request as failed.
    ~BDAVPlayThumbnailCommand() override;

    // Result 0 when the request is queued, -6 when it failed at once (the
    // failure has then been answered).
    void operator()() override;
    // Answers every pending request as failed and drops it.
    void clearStaleThumbnails();

private:
    int Decode(_tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE& image);
    int Capture(_tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE& image);
    void Fail();

    uintptr_t context_;
    const tagBDAV_PLS_PLAYLIST* playlist_ = nullptr;
    unsigned char directory_ = 0;
    const tagBDAV_PLS_PLAYLIST_MARK* mark_ = nullptr;
    unsigned char* picture_ = nullptr;
    tagBDAV_THUMB_HEADER* header_ = nullptr;
    tag_ZEBU_THUMBNAIL_INFO description_;
    tag_ZEBU_THUMBNAIL_TYPE kind_;
    int index_;
};

// Closes the frame capture and answers every pending request as failed.
class BDAVCancelThumbnailCommand : public BDAVCommand {
public:
    void operator()() override;
};

// The engine's answer to a request: made on the engine's callback and never
// posted.
class BDAVEventThumbnail : public MediaEventPE {
public:
    BDAVEventThumbnail(MediaClip* clip, _tagPE_ISTREAMCTRL_INPUT input, u64 event)
        : MediaEventPE(clip, input), event_(event) {}
    ~BDAVEventThumbnail() override = default;

    void operator()() override {}
    // 0, or 0x80000001 without a state manager.
    u32 Notify() override;

private:
    u64 event_;
};

// The event manager's handling of a thumbnail answer: the engine's record
// (play context, input) read and a BDAVEventThumbnail notified.
u32 bdavNotifyThumbnailEvent(u64 event, const void* data);

// Answers a request through the navigator's listener, when there is one.
void bdavAnswerThumbnail(u64 event, tag_ZEBU_THUMBNAIL_TYPE kind, int index, uintptr_t context);
