#include "core/stream_video/stream_video_app/media_nav_file_source.h"

#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "dr/dr_base/drdi.h"

namespace {

constexpr u32 kMediaFileSource = 3;

// The file layer's 64-bit words are the fixed-width types, the sources' the
// long long of their own interface: one pass-through per width.
template <int (*Seek)(int, int, long long)>
i32 SeekOf(i32 file, i32 origin, i64 offset) {
    return Seek(file, origin, offset);
}
template <int (*Tell)(int, unsigned long long*)>
i32 TellOf(i32 file, u64* position) {
    unsigned long long at = 0;
    const int rc = Tell(file, &at);
    if (position) *position = at;
    return rc;
}

DRDI_CONFIG ConfigOf(MediaNavSourceSet set) {
    if (set == MediaNavSourceSet::Download)
        return {0, kMediaFileSource, mediaNavOpenTask, mediaNavCloseTask, mediaNavReadTask,
                SeekOf<mediaNavSeekTask>, TellOf<mediaNavTellTask>};
    return {0, kMediaFileSource, mediaNavOpen, mediaNavClose, mediaNavRead, SeekOf<mediaNavSeek>,
            TellOf<mediaNavTell>};
}

}  // namespace

i32 MediaNavFileSource::Install(void* loader, MediaNavSourceSet set) {
    mediaNavLoaderHandle = loader;
    if (set == installed_) return DRDI_SUCCESS;
    Remove();
    if (set == MediaNavSourceSet::None) return DRDI_SUCCESS;
    const DRDI_CONFIG config = ConfigOf(set);
    const i32 rc = DRDIInitialize(kMediaFileSource, &config);
    if (rc == DRDI_SUCCESS) installed_ = set;
    return rc;
}

void MediaNavFileSource::Remove() {
    if (installed_ == MediaNavSourceSet::None) return;
    (void)DRDIUninitialize();
    installed_ = MediaNavSourceSet::None;
}
