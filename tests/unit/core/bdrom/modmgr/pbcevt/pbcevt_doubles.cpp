// This binary's stand-ins for the calls of pbcevt_doubles.h, interposed over
// the library's own definitions.
#include "pbcevt_doubles.h"

#include <mutex>

#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/modmgr/manager/modmgr.h"

namespace pbcevt {
namespace {

// Notes the calls the callback makes to the doubles and answers them from a table the test sets. A
// test calls Reset, raises events, then reads copies of the notes through Calls, Programs and
// Completed. The records are written and copied under gMutex, but Current hands out gAnswers
// without it, so answers must be set before the events that use them are raised.
std::mutex gMutex;
Answers gAnswers;
void* gPe = nullptr;
std::vector<std::string> gCalls;
std::vector<Program> gPrograms;
std::vector<void*> gCompleted;
int gOutstanding = 0;
// Each allocation hands out this same array, so only one program can be held at a time.
tagMVOBJ_NAV_COMMAND gBuffer[kHdmvModMaxButtonCommands];

// Takes gMutex itself, and std::mutex is not recursive, so a double must call this before taking
// its own lock.
void Note(std::string call) {
    std::lock_guard hold(gMutex);
    gCalls.push_back(std::move(call));
}

std::string Pe(void* pe) { return pe == gPe ? "pe" : "other"; }

}  // namespace

void Reset(const Answers& answers, void* pe) {
    std::lock_guard hold(gMutex);
    // The fixture's Forget passes Current() back in, so this can be a self-assignment: the answers
    // stay and only the records are emptied.
    gAnswers = answers;
    gPe = pe;
    gCalls.clear();
    gPrograms.clear();
    gCompleted.clear();
    gOutstanding = 0;
}

Answers& Current() { return gAnswers; }

std::vector<std::string> Calls() {
    std::lock_guard hold(gMutex);
    return gCalls;
}

std::vector<Program> Programs() {
    std::lock_guard hold(gMutex);
    return gPrograms;
}

std::vector<void*> Completed() {
    std::lock_guard hold(gMutex);
    return gCompleted;
}

int BuffersOutstanding() {
    std::lock_guard hold(gMutex);
    return gOutstanding;
}

}  // namespace pbcevt

using namespace pbcevt;

extern "C" {

u32 HdmvModGetState(void) { return Current().hdmvState; }

i32 HdmvModPlaybackComplete(void) {
    Note("HdmvModPlaybackComplete()");
    return Current().playbackComplete;
}

i32 HdmvModNavTimerExpire(void) {
    Note("HdmvModNavTimerExpire()");
    return Current().navTimerExpire;
}

i32 HdmvModAllocBobjBuffer(tagMVOBJ_NAV_COMMAND** buffer, u32 count) {
    Note("HdmvModAllocBobjBuffer(" + std::to_string(count) + ")");
    // The size limit is checked before the test's answer, so an oversized request gives -3
    // whatever alloc holds.
    if (count > kHdmvModMaxButtonCommands) return -3;
    // A refusal leaves *buffer untouched and counts nothing as outstanding.
    if (Current().alloc != 0) return Current().alloc;
    std::lock_guard hold(gMutex);
    *buffer = gBuffer;
    ++gOutstanding;
    return 0;
}

i32 HdmvModProcessBobj(tagMVOBJ_NAV_COMMAND* buffer, u32 count, u32 sound, void* activation) {
    Note("HdmvModProcessBobj(" + std::to_string(count) + ", " + std::to_string(sound) + ")");
    Program program;
    program.hadBuffer = buffer != nullptr;
    program.count = count;
    program.sound = sound;
    program.activation = activation;
    // Copied now because the next allocation reuses gBuffer.
    if (buffer) program.commands.assign(buffer, buffer + count);
    const int result = Current().processBobj;
    std::lock_guard hold(gMutex);
    gPrograms.push_back(program);
    // Only success takes the buffer over; after a failure it stays outstanding until
    // HdmvModFreeBobjBuffer gets it.
    if (result == 0 && buffer) --gOutstanding;
    return result;
}

i32 HdmvModFreeBobjBuffer(tagMVOBJ_NAV_COMMAND* buffer) {
    Note("HdmvModFreeBobjBuffer");
    std::lock_guard hold(gMutex);
    if (buffer == gBuffer) --gOutstanding;
    return 0;
}

int PlayCtrlActivateButtonComplete(void* activation) {
    Note("PlayCtrlActivateButtonComplete");
    std::lock_guard hold(gMutex);
    gCompleted.push_back(activation);
    return 0;
}

i32 PEiStreamCtrlStop(void* pe, u32 mode) {
    Note("PEiStreamCtrlStop(" + Pe(pe) + ", " + std::to_string(mode) + ")");
    return Current().streamStop;
}

u32 PEiConfigureSetVideoPlaneVisible(void* pe, u32 window, u32 visible) {
    Note("PEiConfigureSetVideoPlaneVisible(" + Pe(pe) + ", " + std::to_string(window) + ", " +
         std::to_string(visible) + ")");
    return 0;
}

u32 ModMgrGetTitle(void) { return Current().title; }

}  // extern "C"
