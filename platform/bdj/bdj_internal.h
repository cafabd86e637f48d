// What the parts of the BD-J module stand-in share: its one state record,
// the script thread's body and the log line.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bdj/bdj_control.h"
#include "decoder/periph_task.h"

namespace standin::bdj::detail {

enum : u32 { kExit = 0, kRun = 1 };
struct Wake {
    u32 what;
    u64 generation;
};

struct Module {
    std::mutex m;
    bool open = false;
    BDJ_CALLBACK callback = nullptr;
    std::map<std::string, ObjectConfig> objects;
    bool loaded = false;
    std::string loadedPath;
    ObjectConfig current;  // the loaded object's configuration
    int terminateResult = 0;
    int runResult = 0;
    int failOpens = 0;
    std::vector<std::string> calls;
    std::vector<Event> events;
    std::vector<std::string> stepLog;
    unsigned finished = 0;
    // Bumped by every run, load, terminate and close: a script runs while
    // the generation it was started with is current.
    u64 generation = 0;
    std::deque<u32> unclaimedTypes;  // system events the running script's waits may take
    u32 wakeSem = 0;                 // given on each system event and each stop
    std::thread::id thread;
    PeriphTask task;
};

Module& M();

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The stand-in's thread.
u32 ScriptTask(void*);

// A script's number: decimal or 0x hex, no sign, within 32 bits.
bool ParseU32(const std::string& word, u32& out);

// ---- rt steps ----

// An LPCM buffer an RT_ParseLPCM step made, numbered from 1 in the run.
struct RtBuffer {
    unsigned char* object = nullptr;
    unsigned long size = 0;
    int channels = 0;
    std::vector<long> slots;  // effect slots the run started it in and has not stopped
};

// What the rt steps of one script run keep between steps.
struct RtState {
    i64 last = 0;  // the last result, for "$"
    std::vector<RtBuffer> buffers;
    std::string folder;
    const RtBuffer* Buffer(i64 number) const;  // null for none or freed
    RtBuffer* Buffer(i64 number);
};

// An LPCM image file is at most this large.
constexpr size_t kMaxImageSize = 16 * 1024 * 1024;

// The words after "rt" into a step; relative file names belong to `folder`.
bool ParseRtStep(const std::vector<std::string>& words, const std::string& folder, Step& step,
                 std::string& why);
// Runs one rt step; its step-log line.
std::string RunRtStep(const Step& step, RtState& state);
// Stops the sounds a run left playing from its buffers, then frees the
// buffers: a slot must never play freed samples.
void FreeRtBuffers(RtState& state);
// A buffer service on buffer number w[0]: its log text.
std::string BufferCall(void* fn, const std::vector<std::string>& w, RtState& s);
// Reads an image file: a player path, or a plain name in `folder`.
bool ReadImage(const std::string& file, const std::string& folder, std::vector<unsigned char>& out,
               std::string& why);

}  // namespace standin::bdj::detail
