// Inspection and control of the power-device stand-in, for tests and the
// host. The engine never calls these.
//
// GO_STANDBY takes the oldest queued wake-up and returns at once with its
// events; with none queued it waits (through the OS layer, so the virtual
// clock runs on) until Wake is called. The other requests return at once.
#pragma once

#include <vector>

#include "power/power_device.h"

namespace standin::powerdev {

// Creates the device file below the current platform root (so that opening
// the mapped "/dev/power" succeeds) and answers requests. 0, or -1 when the
// file cannot be made.
int Install();
// Removes the device file; requests are still answered for a descriptor
// already open.
void Uninstall();

// Forgets the requests, the queued wake-ups and the injected failure; wakes a
// waiting GO_STANDBY with no events.
void Reset();

// Every request in order, each as the record was when it arrived.
std::vector<PowerRequest> Requests();
void ClearRequests();

// Queues a wake-up: a waiting GO_STANDBY returns with these events, or the
// next one returns with them at once (a forced timer wake). Events 0 make a
// spurious wake-up.
void Wake(u32 events);
// True while a GO_STANDBY waits for a wake-up.
bool StandbyWaiting();

// Every request fails (-1, errno EIO) while set; it is still recorded.
void FailRequests(bool fail);

}  // namespace standin::powerdev
