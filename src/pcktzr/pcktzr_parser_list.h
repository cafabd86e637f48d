// The bytes the header parser may read: the sent buffers flagged for it, in
// push order, each held by a reference of its own. The entries are chained
// through the link word of each buffer's base record: 0 while no further
// entry is linked, the next entry's handle, or kPcktzrListEnd once the stream
// ended. The parser reads no further than the parse limit.
#pragma once

#include <cstdint>

#include "cPayload.h"
#include "util/types.h"

inline constexpr uintptr_t kPcktzrListEnd = UINTPTR_MAX;

class PcktzrParserList {
public:
    // Asked when the reader needs an entry that is not linked yet: true when
    // more may have come (look again), false to stop reading.
    using WaitForMore = bool (*)(void* argument);

    explicit PcktzrParserList(u64 limit) : limit_(limit) {}

    // Takes a reference on the sent buffer's bytes. A list that has ended
    // refuses with a log line; bytes past the limit are not kept, since no
    // read reaches them and their buffers would stay out of the pool.
    void Link(cPayload* sent);
    void End();
    // Copies up to `length` bytes from the read position, never past the
    // limit. Returns the bytes copied: all that were asked for (cut at the
    // limit), or fewer once the stream ended or `wait` said stop, after which
    // the position stands at the limit and every later read gives 0.
    u32 Read(void* out, u32 length, WaitForMore wait, void* argument);
    // Origin 0 start, 1 current position, 2 the limit. The new position, or
    // -1 once reading has stopped, for a target before 0 or past the limit.
    i64 Seek(i64 offset, int origin);
    // first 0; last the limit while reading goes on, else 0.
    int Bounds(i64* first, i64* last) const;
    // Gives every reference back; the list is empty and open again.
    void ReleaseAll();

    u64 limit() const { return limit_; }
    i64 position() const { return position_; }
    bool ended() const { return ended_; }
    bool empty() const { return head_ == 0; }

private:
    uintptr_t head_ = 0;  // 0 empty, an entry, or kPcktzrListEnd
    cPayload* tail_ = nullptr;
    bool ended_ = false;
    u64 linked_ = 0;  // bytes of every linked entry
    i64 position_ = 0;
    u64 limit_;
};
