// Handle tables: 32-bit ids whose top nibble names the kind of object, so that
// an id of one kind is never taken for another and 0 and 0xFFFFFFFF never occur.
// Used under the layer's one lock.
#pragma once

#include <memory>
#include <unordered_map>

#include "os/os_types.h"

namespace os {

enum class Kind : u32 { Task = 1, Queue = 2, Semaphore = 3, Timer = 4, Pool = 5, File = 6, Directory = 7 };

template <class T>
class HandleTable {
public:
    explicit HandleTable(Kind kind) : tag_{static_cast<u32>(kind) << 28} {}

    u32 add(std::shared_ptr<T> object) {
        next_ = (next_ % 0x0FFFFFFEu) + 1;  // 1 .. 0x0FFFFFFE
        const u32 id = tag_ | next_;
        objects_[id] = std::move(object);
        return id;
    }
    std::shared_ptr<T> find(u32 id) const {
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : it->second;
    }
    bool remove(u32 id) { return objects_.erase(id) != 0; }
    u32 size() const { return static_cast<u32>(objects_.size()); }
    template <class F>
    void each(F&& f) const {
        for (const auto& [id, object] : objects_) f(object);
    }

private:
    u32 tag_;
    u32 next_ = 0;
    std::unordered_map<u32, std::shared_ptr<T>> objects_;
};

}  // namespace os
