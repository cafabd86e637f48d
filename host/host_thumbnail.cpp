#include "host_thumbnail.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "decoder/standin_graphics.h"
#include "host_bdav.h"
#include "host_events.h"
#include "host_names.h"
#include "host_output.h"

namespace {

constexpr u32 kMaxWidth = 1920, kMaxHeight = 1080;
constexpr auto kAnswerWait = std::chrono::seconds(10);

// The last request's number. Each request's answer names it by a number of
// its own: an address on this stack would be the next request's too, and a
// late answer of the one before would be taken for the next one's.
std::atomic<uintptr_t> gLastRequest{0};

}  // namespace

bool HostParseThumbnailCall(const std::vector<std::string>& words, size_t& i, HostThumbnailCall& call,
                            std::string& error) {
    const auto word = [&](size_t k) { return i + k < words.size() ? words[i + k] : std::string(); };
    const std::string kind = word(1);
    const auto number = HostNumber(word(2));
    // A BDAV playlist takes a directory and a number before the file.
    const bool bdav = kind == "dir" || kind == "mark" || (kind == "playlist" && HostNumber(word(3)));
    if (bdav) {
        if (!HostParseBdavThumbnail(words, i, call, error)) return false;
    } else if ((kind != "program" && kind != "playlist") || !number || *number == 0 || *number > 0xFF ||
               word(3).empty()) {
        error = "thumbnail: needs program|playlist N FILE [W H] (DVD-VR) or dir D | playlist D N | mark D N M "
                "FILE [W H] (BDAV)";
        return false;
    } else {
        call = HostThumbnailCall{};
        call.kind = kind == "program" ? 0u : 1u;
        call.number = *number;
        call.identification = {*number};
        call.subject = kind + " " + word(2);
        i += 2;
    }
    call.file = word(1);
    if (call.file.empty()) {
        error = "thumbnail: needs a file to write";
        return false;
    }
    ++i;
    const auto width = HostNumber(word(1));
    if (!width) return true;
    const auto height = HostNumber(word(2));
    if (!height || *width == 0 || *height == 0 || *width > kMaxWidth || *height > kMaxHeight) {
        error = "thumbnail: W H must be from 1 x 1 to 1920 x 1080";
        return false;
    }
    call.width = *width;
    call.height = *height;
    i += 2;
    return true;
}

bool HostRunThumbnail(cMetaNav& engine, const HostThumbnailCall& call, const std::function<bool()>& stop) {
    std::vector<u32> picture(static_cast<size_t>(call.width) * call.height);
    tag_ZEBU_THUMBNAIL_INFO info{};
    info.kind = call.kind;
    info.buffer = picture.data();
    info.bufferSize = static_cast<u32>(picture.size() * sizeof(u32));
    info.width = static_cast<u16>(call.width);
    info.height = static_cast<u16>(call.height);
    std::copy(call.identification.begin(), call.identification.end(), info.identification);
    void* const context = reinterpret_cast<void*>(++gLastRequest);
    const std::string what = "thumbnail " + call.subject;

    const size_t mark = HostEventMark();
    if (engine.RequestThumbnail(&info, context) != 0) {
        HostError(what + ": the navigator refused the request");
        return false;
    }
    u32 answer = 0;
    const bool came = HostAwaitEvent(
        mark,
        [&](const HostEvent& e) {
            const bool ours = (e.type == USR_EVENT_THUMBNAIL_READY || e.type == USR_EVENT_THUMBNAIL_FAILED) &&
                              e.p3 == reinterpret_cast<uintptr_t>(context);
            if (ours) answer = e.type;
            return ours;
        },
        kAnswerWait, stop);
    // The capture is closed whatever came, so that playback gets its stream back.
    (void)engine.CancelThumbnail();
    if (!came) {
        // A decode still under way may write into the buffer yet: it is kept.
        static std::vector<std::vector<u32>> abandoned;
        abandoned.push_back(std::move(picture));
        HostError(what + ": no answer");
        return false;
    }
    if (answer != USR_EVENT_THUMBNAIL_READY) {
        HostError(what + ": the capture failed");
        return false;
    }
    std::string why;
    if (!standin::graphics::WriteArgbPng(call.file, call.width, call.height, picture.data(), why)) {
        HostError(what + ": writing " + call.file + " failed: " + why);
        return false;
    }
    HostPrint(what + " " + std::to_string(call.width) + "x" + std::to_string(call.height) + " " + call.file);
    return true;
}
