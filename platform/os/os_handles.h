// Handle tables: 32-bit ids whose top nibble names the kind of object, so that
// an id of one kind is never taken for another and 0 and 0xFFFFFFFF never occur.
// Each table has a lock of its own, held only while it is looked at: the
// objects it holds are guarded by theirs. On the real clock a thread looks in
// a few entries of its own first, so that tasks working on different objects
// do not meet at the table's lock either.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "os/os_types.h"
#include "os_sched.h"

namespace os {

enum class Kind : u32 { Task = 1, Queue = 2, Semaphore = 3, Timer = 4, Pool = 5, File = 6, Directory = 7 };

template <class T>
class HandleTable {
public:
    explicit HandleTable(Kind kind) : tag_{static_cast<u32>(kind) << 28} {}

    u32 add(std::shared_ptr<T> object) {
        std::lock_guard<std::mutex> lk(m_);
        next_ = (next_ % 0x0FFFFFFEu) + 1;  // 1 .. 0x0FFFFFFE
        const u32 id = tag_ | next_;
        objects_[id] = std::move(object);
        return id;
    }
    std::shared_ptr<T> find(u32 id) const {
        std::lock_guard<std::mutex> lk(m_);
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : it->second;
    }
    // The object of `id` as the calling thread last found it, else as the table
    // holds it now. It may have been deleted since: the caller looks at its
    // `gone` under its lock and then forgets it here and asks again.
    std::shared_ptr<T> findCached(u32 id) const {
        Slot& slot = Slots()[id % kSlots];
        if (slot.id == id && slot.object) return slot.object;
        std::shared_ptr<T> found = find(id);
        if (found) {
            slot.id = id;
            slot.object = found;
        }
        return found;
    }
    void forgetCached(u32 id) const {
        Slot& slot = Slots()[id % kSlots];
        if (slot.id == id) slot.object.reset();
    }
    bool remove(u32 id) {
        std::lock_guard<std::mutex> lk(m_);
        return objects_.erase(id) != 0;
    }
    u32 size() const {
        std::lock_guard<std::mutex> lk(m_);
        return static_cast<u32>(objects_.size());
    }
    // `f` must not call back into the table.
    template <class F>
    void each(F&& f) const {
        std::lock_guard<std::mutex> lk(m_);
        for (const auto& [id, object] : objects_) f(object);
    }

private:
    // One table per kind of object, so the slots of a thread can be per kind.
    static constexpr u32 kSlots = 8;
    struct Slot {
        u32 id = 0;
        std::shared_ptr<T> object;
    };
    static Slot* Slots() {
        thread_local Slot slots[kSlots] __attribute__((tls_model("initial-exec")));  // as tCurrent
        return slots;
    }

    mutable std::mutex m_;
    u32 tag_;
    u32 next_ = 0;
    std::unordered_map<u32, std::shared_ptr<T>> objects_;
};

// A call on one object of a table: the object (null when the id names none),
// the calling thread, and the object's lock held (see MutexOf).
template <class T>
struct Entered {
    Lock lk;
    ThreadCtx* self = nullptr;
    std::shared_ptr<T> object;
};

// On the real clock the object is looked up first and locked after, so a
// delete may come in between: every object marks itself `gone` under its lock
// when it leaves its table, and such an object is taken as never found.
template <class T>
Entered<T> EnterObject(const HandleTable<T>& table, u32 id) {
    Entered<T> e;
    if (IsVirtual()) {
        e.lk = Acquire();
        e.self = Point(e.lk);
        e.object = table.find(id);
        return e;
    }
    Order();
    e.self = Self(e.lk);
    for (int look = 0; look < 2; ++look) {
        e.object = table.findCached(id);
        if (!e.object) return e;
        e.lk = Lock(e.object->mutex);
        if (!e.object->gone) return e;
        e.lk = Lock();
        table.forgetCached(id);
    }
    e.object = nullptr;
    return e;
}

}  // namespace os
