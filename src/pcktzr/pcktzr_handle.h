// The packetizer's handle and what its calls and its header task share.
#pragma once

#include <atomic>

#include "cPEStreamMessage.h"
#include "cStream.h"
#include "pcktzr/pcktzr.h"
#include "pcktzr/pcktzr_parser_list.h"

inline constexpr const char* kPcktzrFile = "src/pcktzr/pcktzr_app";

enum PcktzrState : u32 {
    kPcktzrNone = 0,
    kPcktzrCollecting = 1,  // the header is not parsed yet
    kPcktzrHeaderPushed = 2,
    kPcktzrParserEnding = 3,
};

// An entry of the parser queue: word 0 is 1 (data or the end was linked) or
// 0 (stop).
struct PcktzrParserEntry {
    u32 word0;
    u32 word1;
};
static_assert(sizeof(PcktzrParserEntry) == 8);
inline constexpr u32 kPcktzrEntryLinked = 1;
inline constexpr u32 kPcktzrEntryStop = 0;

struct PcktzrHandle {
    explicit PcktzrHandle(const _tagPCKTZR_PARAMS& p, u64 parseLimit)
        : stream(p.stream),
          resumeLevel(p.resumeLevel),
          fullLevel(p.fullLevel),
          resumeCallback(p.resumeCallback),
          fullCallback(p.fullCallback),
          eventCallback(p.eventCallback),
          context(p.context),
          parser(parseLimit) {}

    cStream* stream;
    std::atomic<u32> state{kPcktzrNone};
    u32 mutex = 0;   // guards every field below that is not atomic
    u32 notify = 0;  // "PCKTZR::NotifyFull"
    u32 resumeLevel;
    u32 fullLevel;
    // Read without the mutex by the stream's level notification, which runs
    // on the consumer's thread.
    std::atomic<PCKTZR_LEVEL_CALLBACK> resumeCallback;
    std::atomic<PCKTZR_LEVEL_CALLBACK> fullCallback;
    std::atomic<PE_EVENT_CALLBACK> eventCallback;
    std::atomic<u32> callbacksEnabled{0};
    void* context;
    cPEStreamMessage message{};  // the template of the current buffer's message
    cPayload* current = nullptr;
    // Counts the buffers taken, so that the one-second check knows a buffer
    // it saw before even when a new handle lands at the same address.
    u64 currentSerial = 0;
    u64 lastSeenSerial = 0;
    u32 feedParser = 0;
    u32 queue = 0;
    u32 task = 0;
    PcktzrParserList parser;
    // Set first thing by PCKTZRDelete: every wait for a buffer or a message
    // gives up, so the delete never waits behind a stalled stream.
    std::atomic<bool> deleting{false};
};

void PcktzrLock(PcktzrHandle* h);
void PcktzrUnlock(PcktzrHandle* h);
// Sends the current buffer (mutex held); 0, or -1 with the buffer dropped.
[[nodiscard]] i32 PcktzrSendStream(PcktzrHandle* h, bool wait);
// The task "PCKTZR::HeaderParsingTask".
u32 PcktzrHeaderParsingTask(void* handle);
