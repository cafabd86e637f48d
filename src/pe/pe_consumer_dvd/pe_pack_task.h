// The pack task of the DVD-family consumers ("PENavPck", "PERdiPck"): it takes
// one pack at a time off the consumer's pack stream, checks it, holds it until
// the decoders present it (pe_pack_wait.h), hands it to the navigator and
// records the pack sync state that the next wait and the sub-picture clock
// start from. The packets are two handles (DVD: PCI and DSI part) or one
// (DVD-VR) on the pack's pool buffer, never a copy. On the DVD consumer the
// task also reports the end of stream, after every pack before it.
#pragma once

#include "util/types.h"

// What differs between the two tasks' lines and events.
struct tPackTaskProfile {
    const char* taskName;  // in the task's log lines
    const char* source;    // the source named in the invalid-pack lines
    u64 event;             // raised for every delivered pack
};

// The task body; returns 0 once it has taken its termination message.
template <class Consumer>
u32 PackTaskRun(Consumer& consumer, const tPackTaskProfile& profile);
