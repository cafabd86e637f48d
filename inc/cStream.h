// A named queue of fixed-size messages between tasks. The stream owns no
// message memory: its creator hands it a block of depth x message size bytes
// and frees the block after the stream is gone. Messages travel as pointers
// through two host queues (free list and full list), so every message is in
// exactly one place: the free list, the full list, or the hands of one task.
//
// Creators allocate the object with OS_MemAlloc (plain `new cStream` does so)
// and end it with StreamTearDown, which runs the owner's tear-down in the one
// order that is safe for a partly built stream.
#pragma once

#include <cstddef>
#include <cstring>

#include "os/os.h"
#include "util/log.h"
#include "util/types.h"

using StreamCallback = u32 (*)(void*);

class cStream {
public:
    cStream() = default;
    // Releases nothing but the object: the owner's tear-down frees the rest.
    virtual ~cStream() = default;

    cStream(const cStream&) = delete;
    cStream& operator=(const cStream&) = delete;

    // Every creator allocates the object from host memory; the deleting
    // destructor gives it back there. noexcept: a failed allocation yields null.
    static void* operator new(std::size_t size) noexcept { return OS_MemAlloc(static_cast<u32>(size)); }
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* object) noexcept { OS_MemFree(object); }
    static void operator delete(void*, void*) noexcept {}

    // 0 when the stream is usable, -1 after a logged failure (the steps after
    // the failing one are not done). Callers may rely on the log line alone.
    i32 Initialize(u8* block, u32 messageSize, i32 depth, const char* name) {
        if (!block || messageSize == 0 || depth <= 0) {
            AppLog("%s, %d, Initialize: invalid parameters\n", __FILE__, __LINE__);
            return -1;
        }
        emptySem_ = OS_SemBCreateNamed(0, 1, "emptySem");
        if (!emptySem_) {
            AppLog("%s, %d, Initialize: Could not create semaphore\n", __FILE__, __LINE__);
            return -1;
        }
        fullSem_ = OS_SemBCreateNamed(0, 1, "fullSem");
        if (!fullSem_) {
            AppLog("%s, %d, Initialize: Could not create semaphore\n", __FILE__, __LINE__);
            return -1;
        }
        fullLevelSem_ = OS_SemBCreateNamed(0, 1, "fullLevelSem");
        if (!fullLevelSem_) {
            AppLog("%s, %d, Initialize: Could not create semaphore\n", __FILE__, __LINE__);
            return -1;
        }
        const u64 tableBytes = static_cast<u64>(depth) * sizeof(u8*);
        if (tableBytes <= 0xFFFFFFFFu)
            msgTable_ = static_cast<u8**>(OS_MemAlloc(static_cast<u32>(tableBytes)));
        if (!msgTable_) {
            AppLog("%s, %d, Initialize: Could not create message buffer\n", __FILE__, __LINE__);
            return -1;
        }
        fullList_ = OS_MsgQCreate(static_cast<u32>(depth), sizeof(u8*), 0);
        if (fullList_) freeList_ = OS_MsgQCreate(static_cast<u32>(depth), sizeof(u8*), 0);
        if (!fullList_ || !freeList_) {
            AppLog("%s, %d, Initialize: Could not create message queue\n", __FILE__, __LINE__);
            return -1;
        }
        block_ = block;
        msgSize_ = messageSize;
        depth_ = depth;
        const char* from = name ? name : "";
        const std::size_t length = strnlen(from, sizeof name_ - 1);
        std::memcpy(name_, from, length);
        name_[length] = '\0';
        i32 result = 0;
        for (i32 i = 0; i < depth; ++i) {
            msgTable_[i] = block + static_cast<std::size_t>(i) * messageSize;
            if (OS_MsgQSend(freeList_, &msgTable_[i], sizeof(u8*), 0, 0) != 0) {
                AppLog("%s, %d, Initialize: depth=%d, i=%d, OS_MsgQSend error\n", __FILE__, __LINE__, depth,
                       i);
                result = -1;
            }
        }
        releaseCallback_ = nullptr;
        sendCallback_ = nullptr;
        levelCallback_ = nullptr;
        return result;
    }

    // A free message, or null when none came in time. The caller clears it
    // (message size bytes) before filling it.
    [[nodiscard]] u8* GetMsg(i32 timeout) { return Take(freeList_, timeout); }

    // 0 when queued; a pointer that is not one of this stream's messages is
    // refused (-1) and stays with the sender, as does one whose post failed.
    [[nodiscard]] i32 SendMsg(u8* message, i32 timeout) {
        u8** entry = Find(message);
        if (!entry) return -1;
        const int posted = OS_MsgQSend(fullList_, entry, sizeof(u8*), timeout, 0);
        if (posted != 0) return posted;
        OS_SemTakeTrack(fullSem_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        Fire(sendCallback_, sendArgument_);
        OS_SemGive(fullSem_);
        return 0;
    }

    // The oldest sent message, or null when none came in time.
    [[nodiscard]] u8* ReceiveMsg(i32 timeout) { return Take(fullList_, timeout); }

    // Returns a message to the free list; foreign pointers are ignored. Fires
    // the release notification and, once the full list holds no more than the
    // threshold, the level notification.
    void ReleaseMsg(u8* message);

    // Arms the one-shot level notification: it fires (on the releasing
    // thread) after the first release that leaves at most `threshold`
    // messages queued, or at once, here, when that already holds.
    void SetLevelCallback(StreamCallback callback, void* argument, u32 threshold) {
        OS_SemTakeTrack(fullLevelSem_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        levelCallback_ = callback;
        levelThreshold_ = threshold;
        levelArgument_ = argument;
        if (NumFull() <= levelThreshold_) Fire(levelCallback_, levelArgument_);
        OS_SemGive(fullLevelSem_);
    }

    // Sent and not yet received messages.
    u32 MessageSize() const { return msgSize_; }
    u32 NumFull() const { return static_cast<u32>(OS_MsgQNumMsgs(fullList_)); }

    // Owned by the creator; public because owners tear the stream down and
    // flushers drain the full list directly.
    u8* block_ = nullptr;
    u32 msgSize_ = 0;
    i32 depth_ = 0;
    u8** msgTable_ = nullptr;
    char name_[16] = {};
    u32 emptySem_ = 0;      // guards the release notification
    u32 fullSem_ = 0;       // guards the send notification
    u32 fullLevelSem_ = 0;  // guards the level notification and its threshold
    // One-shot notifications, armed by storing function and argument. Each
    // runs on the triggering thread while it holds the guarding binary
    // semaphore: a callback must be short and must not touch the same
    // notification of the same stream.
    StreamCallback releaseCallback_ = nullptr;
    StreamCallback sendCallback_ = nullptr;
    StreamCallback levelCallback_ = nullptr;
    void* releaseArgument_ = nullptr;
    void* sendArgument_ = nullptr;
    void* levelArgument_ = nullptr;
    u32 levelThreshold_ = 0;
    u32 fullList_ = 0;  // pointer-sized entries, first in first out
    u32 freeList_ = 0;

private:
    u8* Take(u32 list, i32 timeout) {
        u8* message = nullptr;
        if (OS_MsgQReceive(list, &message, sizeof message, timeout) != 0) return nullptr;
        return message;
    }
    // The table entry itself is what travels, so the lists never carry a
    // pointer that is not one of ours.
    u8** Find(const u8* message) {
        if (!msgTable_ || !message) return nullptr;
        for (i32 i = 0; i < depth_; ++i)
            if (msgTable_[i] == message) return &msgTable_[i];
        return nullptr;
    }
    // Cleared before the call: each arming fires at most once.
    static void Fire(StreamCallback& callback, void* argument) {
        if (!callback) return;
        const StreamCallback armed = callback;
        callback = nullptr;
        armed(argument);
    }
};

// The owner's tear-down, in order: both lists, the callbacks, the message
// table, the three semaphores (each only if it exists), the object, then the
// message block (OS_MemFree). Either argument may be null, so a partly built
// stream goes the same way.
void StreamTearDown(cStream* stream, u8* block);
