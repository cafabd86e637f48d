// The host's status callback: every event becomes one line
//   event <type> <NAME> p1=<..> p2=<..> p3=<..> [decoded parameters]
// and is kept, so that the host can wait for the events it needs.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "usrapi/usrapi.h"
#include "util/types.h"

// A copy of an event as it was delivered (text parameters copied too).
struct HostEvent {
    u32 type;
    uintptr_t p1, p2, p3;
};

// The line printed for an event; `text` is the string a text parameter points to.
std::string HostFormatEvent(const HostEvent& event, const std::string& text);

// Registered with UsrRegisterCallback; context unused.
i32 HostStatusCallback(ZEBU_STATUS_EVENT* event, void* context);

// Number of events seen so far: a mark for HostAwaitEvent.
size_t HostEventMark();
// Waits until an event after `mark` satisfies `match`, `timeout` passes or
// `stop()` answers true; true when the event came.
bool HostAwaitEvent(size_t mark, const std::function<bool(const HostEvent&)>& match,
                    std::chrono::milliseconds timeout, const std::function<bool()>& stop);
