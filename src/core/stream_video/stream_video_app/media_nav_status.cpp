#include "core/stream_video/stream_video_app/media_nav_status.h"

#include <cstring>
#include <string_view>

#include "usrapi/usrapi.h"

namespace {

constexpr std::size_t kLongName = 255;
constexpr std::size_t kKeptOfLongName = 252;
constexpr std::string_view kEllipsis = "...";

}  // namespace

void mediaNavStatusFileName(const char* location, MediaNavStatusName& name) {
    std::memset(name, 0, sizeof name);
    std::string_view part = location ? std::string_view(location) : std::string_view();
    if (const std::size_t slash = part.rfind('/'); slash != std::string_view::npos) part.remove_prefix(slash + 1);
    if (part.size() >= kLongName) {
        std::memcpy(name, part.data(), kKeptOfLongName);
        std::memcpy(name + kKeptOfLongName, kEllipsis.data(), kEllipsis.size());
        return;
    }
    if (!part.empty()) std::memcpy(name, part.data(), part.size());
}

i32 mediaNavSendFileStatus(u32 type, uintptr_t value, const char* location, MediaNavStatusName& name) {
    mediaNavStatusFileName(location, name);
    return UsrSendStatusEvent(type, value, reinterpret_cast<uintptr_t>(name), sizeof name);
}
