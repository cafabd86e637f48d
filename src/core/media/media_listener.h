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
    // The context is the host's own pointer, handed back as it came.
    virtual void NotifyThumbnailComplete(uintptr_t context, tag_ZEBU_THUMBNAIL_TYPE type, int result,
                                         unsigned int size) {
        (void)context, (void)type, (void)result, (void)size;
    }

protected:
    ~MediaListener() = default;
};
