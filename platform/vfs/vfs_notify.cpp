// The BD virtual file system stand-in's notifications: one registered
// callback, called on the layer's own thread (an OS task, so the virtual
// clock schedules it) with what a test posts.
#include <deque>
#include <mutex>
#include <thread>

#include "decoder/periph_task.h"
#include "os/os.h"
#include "vfs/ns_vfs.h"
#include "vfs/vfs_control.h"
#include "vfs/vfs_internal.h"

namespace {

constexpr u32 kQueueDepth = 16;

enum : u32 { kExit = 0, kDeliver = 1 };
struct Wake {
    u32 what;
};

struct Notify {
    std::mutex m;
    NS_VFS::nav_callback_t callback = nullptr;
    void* context = nullptr;
    std::deque<standin::vfs::NavEvent> pending;
    unsigned delivered = 0;
    std::thread::id thread;  // the task's, while it runs
    standin::PeriphTask task;
    bool running = false;
};

Notify& N() {
    static Notify n;
    return n;
}

NS_VFS::nav_callback_info_t InfoOf(const standin::vfs::NavEvent& e) {
    NS_VFS::nav_callback_info_t info{};
    switch (e.code) {
        case NS_VFS::NAV_CB_LOCAL_STORAGE_CHANGED:
            info.localStorage = {e.words[0], e.words[1], e.words[2]};
            break;
        case NS_VFS::NAV_CB_DELETE_LIST_1:
        case NS_VFS::NAV_CB_DELETE_LIST_2:
            info.deleteList = {e.language.c_str(), e.message.c_str()};
            break;
        default:
            break;
    }
    return info;
}

// Hands every pending notification to the callback, one at a time and
// without the lock, so that the callback may call the layer.
void DeliverPending(Notify& n) {
    for (;;) {
        standin::vfs::NavEvent event;
        NS_VFS::nav_callback_t callback = nullptr;
        void* context = nullptr;
        {
            std::lock_guard lock(n.m);
            if (n.pending.empty() || !n.callback) return;
            event = std::move(n.pending.front());
            n.pending.pop_front();
            callback = n.callback;
            context = n.context;
            ++n.delivered;
        }
        NS_VFS::nav_callback_info_t info = InfoOf(event);
        callback(static_cast<NS_VFS::eNavCallbackCode>(event.code), &info, context);
    }
}

u32 NotifyTask(void*) {
    Notify& n = N();
    {
        std::lock_guard lock(n.m);
        n.thread = std::this_thread::get_id();
    }
    for (;;) {
        Wake wake{};
        if (OS_MsgQReceive(n.task.queue(), &wake, sizeof wake, OS_WAIT_FOREVER) != 0 || wake.what == kExit)
            break;
        DeliverPending(n);
    }
    return 0;
}

// Ends the thread, unless called on it (a callback withdrawing itself): it
// then stays until the next call from another thread.
void StopTask(Notify& n) {
    {
        std::lock_guard lock(n.m);
        if (!n.running || n.thread == std::this_thread::get_id()) return;
        n.running = false;
    }
    const Wake exit{kExit};
    n.task.stop(&exit, sizeof exit);
    std::lock_guard lock(n.m);
    n.thread = {};
}

// No callback and nothing pending from now on.
void Withdraw(Notify& n) {
    {
        std::lock_guard lock(n.m);
        n.callback = nullptr;
        n.context = nullptr;
        n.pending.clear();
    }
    StopTask(n);
}

}  // namespace

namespace NS_VFS {

void RegisterNavCallback(nav_callback_t callback, void* context) {
    standin::vfs::detail::Record("RegisterNavCallback(" + std::string(callback ? "callback" : "null") + ", " +
                                 std::to_string(reinterpret_cast<uintptr_t>(context)) + ")");
    Notify& n = N();
    bool start = false;
    {
        std::lock_guard lock(n.m);
        n.callback = callback;
        n.context = context;
        start = callback && !n.running;
        if (start) n.running = true;
    }
    if (start && !n.task.start("standin_vfs", kQueueDepth, sizeof(Wake), NotifyTask, nullptr)) {
        std::lock_guard lock(n.m);
        n.running = false;
    }
}

void UnregisterNavCallback() {
    standin::vfs::detail::Record("UnregisterNavCallback()");
    Withdraw(N());
}

}  // namespace NS_VFS

namespace standin::vfs {

bool PostNavEvent(const NavEvent& event) {
    Notify& n = N();
    {
        std::lock_guard lock(n.m);
        if (!n.callback || !n.running) return false;
        n.pending.push_back(event);
    }
    // A full queue already holds wake-ups that will deliver this one too.
    const Wake wake{kDeliver};
    (void)n.task.post(&wake, sizeof wake);
    return true;
}

unsigned NavEventsDelivered() {
    Notify& n = N();
    std::lock_guard lock(n.m);
    return n.delivered;
}

namespace detail {

void ResetNavigation() {
    Notify& n = N();
    Withdraw(n);
    std::lock_guard lock(n.m);
    n.delivered = 0;
}

}  // namespace detail
}  // namespace standin::vfs
