// The pool of equal-sized payload buffers shared by the reader, the
// demultiplexer, the packetizer and the consumers, and the small handle on a
// buffer that travels in stream messages. Several handles may point into one
// buffer; it is free again once the last of them has been released.
//
// The pool's calls do not lock: every caller brackets GetPayload, REF_PAYLOAD
// and ReleasePayload with OS_TaskLock/OS_TaskUnlock. Only the reference count
// is also read without that lock (GetPayloadStatus), hence atomic.
#pragma once

#include <atomic>
#include <cstdint>

#include "util/log.h"
#include "util/types.h"

class cPayloadManager;

// One record per buffer.
struct tPayloadBases {
    // The pool's users' own word: the CD prefetchers keep a sector position
    // here, the packetizer the link to the next buffer its parser may read.
    // Pointer-wide for that link.
    uintptr_t tag;
    cPayloadManager* owner;
    u32 handlePool;             // the manager's, so that a handle can be duplicated from the record alone
    std::atomic<u32> refCount;  // live handles on this buffer; 0 = free
    u8* data;
    u32 size;
};

// The data of a handle are [rd_ptr, wr_ptr); both stay within
// [data, data + size] of its buffer.
class cPayload {
public:
    u8* rd_ptr() const { return rd_; }
    u8* wr_ptr() const { return wr_; }
    tPayloadBases* buffer() const { return buffer_; }

    // A pointer outside the buffer is refused with a log line and the handle
    // keeps its old pointer: 0 accepted, -1 refused.
    i32 set_rd_ptr(u8* p) {
        if (!Inside(p)) {
            AppLog("cPayload::set_rd_ptr() - Attempt to set an invalid read pointer!");
            return -1;
        }
        rd_ = p;
        return 0;
    }
    i32 set_wr_ptr(u8* p) {
        if (!Inside(p)) {
            AppLog("cPayload::set_wr_ptr() - Attempt to set an invalid write pointer!");
            return -1;
        }
        wr_ = p;
        return 0;
    }
    i32 advance_wr_ptr(u32 n) {
        const uintptr_t end = reinterpret_cast<uintptr_t>(buffer_->data) + buffer_->size;
        if (n > end - reinterpret_cast<uintptr_t>(wr_)) {
            AppLog("\n%s, %d, ATTEMPT TO WRITE PAST END OF BUFFER!!!\n\n", __FILE__, __LINE__);
            return -1;
        }
        wr_ += n;
        return 0;
    }

private:
    friend class cPayloadManager;
    friend cPayload* REF_PAYLOAD(cPayload* source);

    bool Inside(const u8* p) const {
        const auto at = reinterpret_cast<uintptr_t>(p);
        const auto data = reinterpret_cast<uintptr_t>(buffer_->data);
        return at >= data && at - data <= buffer_->size;
    }

    u8* rd_;
    u8* wr_;
    tPayloadBases* buffer_;
};

class cPayloadManager {
public:
    // 0, or -1 after a logged failure with everything it made freed again.
    // The handle pool holds 32 handles per buffer: count x 32 x sizeof(cPayload)
    // bytes in blocks of sizeof(cPayload) (24 bytes here, 12 on a 32-bit target).
    [[nodiscard]] i32 Initialize(void* block, u32 count, u32 size, const char* name);
    // A handle on the lowest-numbered free buffer, both pointers at its
    // start; null when every buffer is in use or the handle pool is empty (the
    // buffer then stays free).
    [[nodiscard]] cPayload* GetPayload();
    // Null is ignored.
    void ReleasePayload(cPayload* handle);
    // Percentage of buffers in use (integer division); safe from any task.
    u32 GetPayloadStatus() const;

    tPayloadBases* bases = nullptr;
    u32 count = 0;
    u32 size = 0;
    u8* block = nullptr;  // the caller's memory, count x size bytes; not owned
    cPayloadManager* owner = nullptr;
    u32 handlePool = 0;
    char name[16] = {};
    u8* handleMemory = nullptr;
};

// The pool of the data path; created and deleted by the presentation engine,
// null outside that span. Users test it under OS_TaskLock.
extern cPayloadManager* globalPayloadManager;

// Null when the memory for the manager or its tables cannot be had.
[[nodiscard]] cPayloadManager* CreatePayloadMgr(void* block, u32 count, u32 size);
// Also with buffers still in use (their share is logged); null is ignored.
// The buffers' memory stays the caller's.
void DeletePayloadMgr(cPayloadManager* manager);

// A second handle on the source's buffer with the same data range; null when
// the handle pool is empty (the reference count is then unchanged) or the
// source is null.
[[nodiscard]] cPayload* REF_PAYLOAD(cPayload* source);

extern "C" {
int CreateStream(void);   // no effect; 0
void DeleteStream(void);  // no effect
}
