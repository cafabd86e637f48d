// Test doubles around the playback engine: faults injected into the calls
// its creation makes, a record of its presentation-engine registrations and
// of what it reports, and scripted stand-ins for the handlers it runs. The
// interposers are in engine_doubles_impl.h, which exactly one source file of
// a binary includes.
#pragma once

#include <functional>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"

namespace engine_doubles {

// The call of creation that fails: the `nth` (from 1) call of it on the
// thread that armed the fault.
enum class Fault {
    None,
    DrAttach,
    PeRegister,
    MemAlloc,
    SemBCreate,
    MsgQCreate,
    TaskSpawn,
    TimerCreate,
    TimerRepeat
};
void ArmFault(Fault fault, u32 nth = 1);

struct PeRegistration {
    void* pe;
    u64 mask;
    void* context;
};
// The presentation-engine callbacks registered and not detached.
std::vector<PeRegistration> PeRegistrations();
u32 StillOffCalls();
// Whether the reader holds a handler attached through DRAttachEventHandler.
bool ReaderHandlerAttached(void* dr);

// Every event raised, in order, with the value a rate change points at.
struct RaisedEvent {
    PLAYCTRL_EVENT event;
    u32 value;
};
std::vector<RaisedEvent> Events();
u32 EventCount(PLAYCTRL_EVENT event);

struct Completion {
    u32 reason;
    u16 playItem;
    u32 time;
};
std::vector<Completion> Completions();

// Stand-ins for handlers, used while set (the library's own otherwise).
using CommandFn = std::function<int(PbcParam p1, PbcParam p2, PbcParam p3)>;
void SetAudioChange(CommandFn fn);  // engine code 22
using StreamFn = std::function<int(tagPBC_HANDLE*, bool begin, tagPBC_STREAM_CONTEXT*, u32 input, u32 retry)>;
void SetStreamHandler(StreamFn fn);
using ClipFn = std::function<int(u32* ready)>;
void SetClipEnabled(ClipFn fn);  // both the play-item and the sub-play-item check

// Back to no fault, no stand-in and empty records.
void Reset();

}  // namespace engine_doubles
