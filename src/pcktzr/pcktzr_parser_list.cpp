/*
 * Keeps a singly linked chain of referenced payloads and serves it as one seekable byte stream.
 * Link appends at the tail and End writes the closing mark, while Read walks from the head and
 * copies across entry borders, calling its wait callback whenever it meets a zero link. Entries
 * stay chained after being read, so Seek can move backwards until ReleaseAll drops them.
 */
#include "pcktzr/pcktzr_parser_list.h"

#include <algorithm>
#include <cstring>

#include "dr/dr_base/dr_prefetch.h"
#include "os/os.h"
#include "util/log.h"

namespace {

u64 BytesOf(const cPayload* p) { return static_cast<u64>(p->wr_ptr() - p->rd_ptr()); }

}  // namespace

void PcktzrParserList::Link(cPayload* sent) {
    if (ended_) {
        AppLog("%s: Parser linked list is already terminated!\n", "pcktzrLinkPayload");
        return;
    }
    // Tested before the new size is added, so the last entry may cross the limit: with limit 100
    // and entries of 60, the second is kept (60 < 100) and a third is dropped.
    if (!sent || linked_ >= limit_) return;
    cPayload* ref = nullptr;
    if (OS_TaskLock() == 0) {
        ref = REF_PAYLOAD(sent);
        OS_TaskUnlock();
    }
    if (!ref) {
        AppLog("%s, %d REF_PAYLOAD failed\n", __FILE__, __LINE__);
        return;
    }
    // Cleared before the entry becomes reachable, or a reader could follow a leftover link word.
    ref->buffer()->tag = 0;
    const auto word = reinterpret_cast<uintptr_t>(ref);
    if (tail_)
        tail_->buffer()->tag = word;
    else
        head_ = word;
    tail_ = ref;
    linked_ += BytesOf(ref);
}

void PcktzrParserList::End() {
    if (ended_) return;
    ended_ = true;
    // With nothing linked, the head itself takes the mark, so a first Read stops without waiting.
    if (tail_)
        tail_->buffer()->tag = kPcktzrListEnd;
    else
        head_ = kPcktzrListEnd;
}

u32 PcktzrParserList::Read(void* out, u32 length, WaitForMore wait, void* argument) {
    if (position_ < 0 || static_cast<u64>(position_) >= limit_) {
        AppLog("%s: parsing already cancelled\n", "pcktzrParserRead");
        return 0;
    }
    const u64 want = std::min<u64>(length, limit_ - static_cast<u64>(position_));
    auto* to = static_cast<u8*>(out);
    u64 copied = 0;
    u64 start = 0;  // where the entry named by *link begins in the pushed data
    bool stopped = false;
    // Reread after every wait: the pusher links while the reader waits.
    const uintptr_t* link = &head_;
    while (copied < want) {
        const uintptr_t word = *link;
        if (word == kPcktzrListEnd) {
            stopped = true;
            break;
        }
        if (word == 0) {
            if (!wait || !wait(argument)) {
                stopped = true;
                break;
            }
            continue;
        }
        const auto* entry = reinterpret_cast<const cPayload*>(word);
        const u64 size = BytesOf(entry);
        const u64 at = static_cast<u64>(position_) + copied;
        // Entries wholly before the position are skipped, as are empty ones. At position 70 with
        // entries of 50 and 40 bytes, the second starts at 50 and is copied from its byte 20.
        if (at < start + size) {
            const u64 from = at - start;
            const u64 n = std::min(size - from, want - copied);
            std::memcpy(to + copied, entry->rd_ptr() + from, n);
            copied += n;
        }
        start += size;
        link = &entry->buffer()->tag;
    }
    if (stopped)
        position_ = static_cast<i64>(limit_);
    else
        position_ += static_cast<i64>(copied);
    return static_cast<u32>(copied);
}

i64 PcktzrParserList::Seek(i64 offset, int origin) {
    if (position_ < 0 || static_cast<u64>(position_) >= limit_) return -1;
    i64 base = 0;
    switch (origin) {
        case 0:
            break;
        case 1:
            base = position_;
            break;
        case 2:
            base = static_cast<i64>(limit_);
            break;
        default:
            return -1;
    }
    i64 target = 0;
    // The limit itself is a valid target, but standing there makes later reads give 0 and later
    // seeks -1.
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || static_cast<u64>(target) > limit_)
        return -1;
    position_ = target;
    return target;
}

int PcktzrParserList::Bounds(i64* first, i64* last) const {
    if (first) *first = 0;
    if (last) *last = position_ >= 0 && static_cast<u64>(position_) < limit_ ? static_cast<i64>(limit_) : 0;
    return 0;
}

void PcktzrParserList::ReleaseAll() {
    uintptr_t word = head_;
    while (word != 0 && word != kPcktzrListEnd) {
        auto* entry = reinterpret_cast<cPayload*>(word);
        // The link is fetched before the release, since the buffer may be reused afterwards.
        word = entry->buffer()->tag;
        DRPrefetch::ReleasePayloadLocked(entry);
    }
    head_ = 0;
    tail_ = nullptr;
    ended_ = false;
    linked_ = 0;
}
