#include "host_events.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/metanav/engine/metanav_types.h"
#include "host_names.h"
#include "host_output.h"
#include "host_update.h"

namespace {
std::mutex g_lock;
std::condition_variable g_arrived;
std::vector<HostEvent> g_events;

// Text parameters are read while the event is delivered, and never past this.
constexpr std::size_t kMaxText = 256;

// The text at `address`, copied no further than `size` bytes (at most kMaxText).
std::string CopiedText(uintptr_t address, uintptr_t size) {
    const std::size_t limit = size > 0 && size <= kMaxText ? size : kMaxText;
    const char* text = reinterpret_cast<const char*>(address);
    return std::string(text, strnlen(text, limit));
}
}  // namespace

std::string HostFormatEvent(const HostEvent& event, const std::string& text) {
    const HostEventName* row = HostFindEvent(event.type);
    std::string line = "event " + std::to_string(event.type) + " " + (row ? row->name : "UNNAMED");
    const auto kind = row ? row->params : HostEventName::kPlain;
    // The update's records are described as they were delivered; their address means nothing later.
    if (kind == HostEventName::kUpdate) return line + " p1=" + std::to_string(event.p1) + " " + text;
    if (kind == HostEventName::kFormats)
        line += " p1=" + HostHex(static_cast<u32>(event.p1));
    else if (kind == HostEventName::kText)
        line += " p1=\"" + text + "\"";
    else
        line += " p1=" + std::to_string(event.p1);
    // The file name's address means nothing once the event was delivered.
    if (kind == HostEventName::kFileName)
        return line + " p2=0 p3=" + std::to_string(event.p3) + " file=" + text;
    line += " p2=" + std::to_string(event.p2) + " p3=" + std::to_string(event.p3);
    switch (kind) {
        case HostEventName::kFormats:
            // The same value reports a medium where nothing known was found and a failed start.
            line +=
                " formats=" +
                (event.p1 == MEDIA_FORMAT_NOTHING_FOUND ? std::string("nothing-found-or-start-failed")
                                                        : HostDescribeFormats(static_cast<u32>(event.p1))) +
                " medium=" + HostDescribeMedium(static_cast<u32>(event.p2));
            break;
        case HostEventName::kMedium:
            line += " medium=" + HostDescribeMedium(static_cast<u32>(event.p1));
            break;
        default:
            break;
    }
    return line;
}

i32 HostStatusCallback(ZEBU_STATUS_EVENT* event, void*) {
    if (!event) return -1;
    HostEvent copy{event->type, event->p1, event->p2, event->p3};
    std::string text;
    const HostEventName* row = HostFindEvent(event->type);
    if (row && row->params == HostEventName::kText && event->p1 != 0) {
        // p2 is the length with its terminator.
        text = CopiedText(event->p1, event->p2);
        copy.p1 = 0;  // the pointer is not kept past the callback
    }
    if (row && row->params == HostEventName::kFileName && event->p2 != 0) {
        // p3 is the size of the name's buffer.
        text = CopiedText(event->p2, event->p3);
        copy.p2 = 0;
    }
    if (row && row->params == HostEventName::kUpdate) {
        text = HostDescribeUpdateEvent(event->p1, event->p2, event->p3);
        copy.p2 = 0;  // the record lives only during the callback
    }
    HostPrint(HostFormatEvent(HostEvent{event->type, event->p1, event->p2, event->p3}, text));
    {
        std::lock_guard lock(g_lock);
        g_events.push_back(copy);
    }
    g_arrived.notify_all();
    return 0;
}

size_t HostEventMark() {
    std::lock_guard lock(g_lock);
    return g_events.size();
}

bool HostAwaitEvent(size_t mark, const std::function<bool(const HostEvent&)>& match,
                    std::chrono::milliseconds timeout, const std::function<bool()>& stop) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(g_lock);
    size_t seen = mark;
    bool last = false;
    for (;;) {
        for (; seen < g_events.size(); ++seen)
            if (match(g_events[seen])) return true;
        if (last) return false;
        // Not under the lock: `stop` may query a navigator whose task is
        // delivering an event meanwhile.
        lock.unlock();
        last = stop() || std::chrono::steady_clock::now() >= deadline;
        lock.lock();
        // Short slices: the stop request comes from a signal, which does not notify.
        if (!last) g_arrived.wait_for(lock, std::chrono::milliseconds(50));
    }
}
