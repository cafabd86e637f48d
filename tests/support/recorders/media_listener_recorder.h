// A media navigator's listener as the tests hear it: the ends of playback
// counted and every thumbnail answer kept in order, from whichever thread
// the framework calls on.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <vector>

#include "core/media/media_listener.h"

namespace mediatest {

struct ThumbnailAnswer {
    u64 event;
    tag_ZEBU_THUMBNAIL_TYPE kind;
    int index;
    uintptr_t context;
    bool operator==(const ThumbnailAnswer&) const = default;
};

inline void PrintTo(const ThumbnailAnswer& a, std::ostream* out) {
    *out << "{0x" << std::hex << a.event << ", " << std::dec << a.kind << ", " << a.index << ", 0x" << std::hex
         << a.context << std::dec << "}";
}

class RecordingListener : public MediaListener {
public:
    void NotifyPlaybackComplete() override { ++completed; }
    void NotifyThumbnailComplete(u64 event, tag_ZEBU_THUMBNAIL_TYPE kind, int index, uintptr_t context) override {
        std::lock_guard hold(thumbnailLock_);
        thumbnails_.push_back({event, kind, index, context});
    }
    std::vector<ThumbnailAnswer> Thumbnails() {
        std::lock_guard hold(thumbnailLock_);
        return thumbnails_;
    }
    std::atomic<int> completed{0};

private:
    std::mutex thumbnailLock_;
    std::vector<ThumbnailAnswer> thumbnails_;
};

}  // namespace mediatest
