// What a media navigator is told by the framework: the end of a playlist
// and the end of a thumbnail request.
#pragma once

#include <cstdint>

#include "util/types.h"

// The thumbnail kinds a BDAV navigator is asked for.
typedef u32 tag_ZEBU_THUMBNAIL_TYPE;
enum : u32 { ZEBU_THUMBNAIL_DIRECTORY = 2, ZEBU_THUMBNAIL_PLAYLIST = 3, ZEBU_THUMBNAIL_MARK = 4 };

// Not owned by the framework and never destroyed through it, hence no virtual
// destructor.
class MediaListener {
public:
    // The last clip has been decoded and no repeat range applies.
    virtual void NotifyPlaybackComplete() {}
    // A thumbnail request has ended: the engine's answer (0x40000000 the
    // picture is in the host's buffer, anything else failed), the request's
    // kind and index, and the host's own context, handed back as it came.
    virtual void NotifyThumbnailComplete(u64 event, tag_ZEBU_THUMBNAIL_TYPE kind, int index, uintptr_t context) {
        (void)event, (void)kind, (void)index, (void)context;
    }

protected:
    ~MediaListener() = default;
};
