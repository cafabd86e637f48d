// What the DVD and DVD-VR consumers share in setting up and taking down
// their streams, demultiplexer and tasks, in running, stopping and flushing,
// and in routing a sub-picture stream: written once over the consumer class,
// with the class's names, depths and log lines in its profile.
#pragma once

#include <array>
#include <atomic>

#include "cStream.h"
#include "demux/demux.h"
#include "demux/demux_output_message.h"
#include "util/types.h"

class cPEConsumer_DVD;
class cPEConsumer_VRM;
struct _tagPE_CONSUMER_CONFIG_INFO;

template <class C>
struct DvdFamilyStream {
    const char* name;
    i32 depth;
    u32 messageSize;
    const char* failure;  // logged when the stream cannot be made
    cStream* C::*stream;
    void* C::*memory;
};

template <class C>
struct DvdFamilyTask {
    const char* name;
    u32 priority;
    u32 stack;
    u32 (*entry)(void*);
    u32 C::*handle;
    cStream* C::*input;          // where Reset posts its terminate message
    std::atomic<u32> C::*ended;  // set by the task on its way out
};

inline constexpr u32 kDvdFamilyMaxStreams = 5;
inline constexpr u32 kDvdFamilyMaxTasks = 3;

template <class C>
struct DvdFamilyProfile {
    std::array<DvdFamilyStream<C>, kDvdFamilyMaxStreams> streams;  // in creation order
    u32 streamCount;
    std::array<u32, kDvdFamilyMaxStreams> deleteOrder;       // indexes into `streams`
    std::array<DvdFamilyTask<C>, kDvdFamilyMaxTasks> tasks;  // in spawn (and join) order
    u32 taskCount;
    const char* demuxName;
    const char* semDmxMsgName;
    const char* semPackStateName;
    // Reset's release of what only the class has, before the demultiplexer goes; may be null.
    void (*releaseExtras)(C&);
    u8 packSubStreamId;
    tagOUTPUT_STREAM_TYPE packKind;
    // Log lines.
    const char* noStreams;       // Configure: the streams failed
    const char* noDemux;         // Configure: the demultiplexer failed
    const char* noPackOutput;    // Configure: the pack output was refused
    const char* noSemDmxMsg;     // "%s" format, CreatePSDemux
    const char* noSemPackState;  // "%s" format, CreatePSDemux
    const char* noDemuxCreate;   // "%s" format, CreatePSDemux
    const char* noSubpicOutput;  // DemuxAddSubpicPS
};

// Configure's steps up to the demultiplexer (base Configure, streams,
// demultiplexer): 0, the base's result, or 0x80000001.
template <class C>
[[nodiscard]] u32 dvdFamilyConfigureStart(C& self, const DvdFamilyProfile<C>& profile,
                                          _tagPE_CONSUMER_CONFIG_INFO* config);
// Configure's last steps: the pack output, then the class's tasks.
template <class C>
[[nodiscard]] u32 dvdFamilyConfigureFinish(C& self, const DvdFamilyProfile<C>& profile);

template <class C>
u32 dvdFamilyCreateStreams(C& self, const DvdFamilyProfile<C>& profile);
template <class C>
u32 dvdFamilyDeleteStreams(C& self, const DvdFamilyProfile<C>& profile);
template <class C>
u32 dvdFamilyCreatePSDemux(C& self, const DvdFamilyProfile<C>& profile);
template <class C>
u32 dvdFamilyDeletePSDemux(C& self);

// Reset after the state check: base Reset, the tasks ended and joined, the
// sub-picture decoder detached, the class's extras released, the
// demultiplexer and the streams deleted. Returns the base's result.
template <class C>
u32 dvdFamilyReset(C& self, const DvdFamilyProfile<C>& profile);

// Run's shared first steps on a consumer that is not running: the
// demultiplexer and the sub-picture decoder started.
template <class C>
void dvdFamilyRunStart(C& self);
// The ESTD marks, the sub-picture clock mode and the BOS hold cleared.
template <class C>
void dvdFamilyClearStopState(C& self);

// The demultiplexer restarted and both tasks' flush markers awaited.
template <class C>
u32 dvdFamilyFlushSubTasks(C& self);
template <class C>
u32 dvdFamilyFlushGraphics(C& self);

template <class C>
u32 dvdFamilyAddSubpic(C& self, const DvdFamilyProfile<C>& profile, int streamId, int subStreamId,
                       void* decoder, unsigned int (*syncCallback)(void*, long long, long long*));
template <class C>
u32 dvdFamilyRemoveSubpic(C& self);
template <class C>
u32 dvdFamilyGetSubpic(const C& self, int* streamId, int* subStreamId, int* active);
