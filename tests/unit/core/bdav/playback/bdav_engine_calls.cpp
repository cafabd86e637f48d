/*
 * Stands in for the engine and reader functions at link time and records what the code under test
 * asks of them. Most doubles pass their name and arguments to Keep, which stores the call and
 * looks up the answer; DRPlay also copies its parameter record into a list of plays. The state is
 * global to the test binary, so Clear has to run between tests. One mutex guards all of it, and
 * the readers return copies.
 */
#include "bdav_engine_calls.h"

#include <cstring>
#include <map>
#include <mutex>

#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace bdavcalls {
namespace {

// It is not recursive: code that holds it must not call Keep or Calls.
std::mutex m;
std::vector<Call> calls;
std::vector<Play> plays;
std::map<std::string, u32> failures;
std::string channelText = "2/0";

// The call is stored before the answer is looked up, so failed calls are recorded too. An answer
// set by Fail holds until Clear; 0x80000001 comes back as a negative i32.
i32 Keep(const std::string& name, std::vector<u64> args) {
    std::lock_guard lock(m);
    calls.push_back({name, std::move(args)});
    const auto f = failures.find(name);
    return f == failures.end() ? 0 : static_cast<i32>(f->second);
}

}  // namespace

void Clear() {
    std::lock_guard lock(m);
    calls.clear();
    plays.clear();
    failures.clear();
    channelText = "2/0";
}

std::vector<Call> Calls() {
    std::lock_guard lock(m);
    return calls;
}

std::vector<Call> Named(const std::string& name) {
    std::vector<Call> out;
    // Calls takes the lock and returns a copy, so the filter runs without holding it.
    for (const Call& c : Calls())
        if (c.name == name) out.push_back(c);
    return out;
}

std::vector<Play> Plays() {
    std::lock_guard lock(m);
    return plays;
}

void Fail(const std::string& name, u32 result) {
    std::lock_guard lock(m);
    failures[name] = result;
}

void SetChannelText(const std::string& text) {
    std::lock_guard lock(m);
    channelText = text;
}

}  // namespace bdavcalls

using bdavcalls::Keep;

i32 DRPlay(void*, _tagDR_PARAMS_BDAV* p, void* context) {
    // Exactly five characters are copied, so the name needs no terminator; a null pointer gives an
    // empty name.
    const auto name = [](const char* n) { return n ? std::string(n, 5) : std::string(); };
    const bool bridged = p->bridgeBeforeNext || p->bridgeBeforeThis;
    // Keep locks the mutex itself, so it has to return before the lock below is taken. The play is
    // recorded even when the answer is a failure.
    const i32 r = Keep("DRPlay", {});
    std::lock_guard lock(bdavcalls::m);
    bdavcalls::plays.push_back({p->stream, p->connection, p->directory, name(p->clipName), p->inTime, p->outTime,
                                p->stcId, p->bridgeBeforeNext, p->bridgeBeforeThis,
                                bridged ? name(p->bridgeClipName) : std::string(), p->reverse, p->trickLevel, context});
    return r;
}

extern "C" {

i32 PEiStreamCtrlDemuxAddVideoTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE, u32, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return Keep("AddVideo", {pid, static_cast<u64>(input), static_cast<u64>(type)});
}

i32 PEiStreamCtrlDemuxAddAudioTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* a, _tagPE_ISTREAMCTRL_SYNC_MODE mode,
                                 u32 value) {
    return Keep("AddAudio", {pid, static_cast<u64>(input), static_cast<u64>(type), a->samplingFrequency, a->channels,
                             a->reserved2, static_cast<u64>(mode), value});
}

i32 PEiStreamCtrlDemuxAddPGTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input) {
    return Keep("AddPG", {pid, static_cast<u64>(input)});
}

i32 PEiStreamCtrlDemuxRemoveVideo(void*) { return Keep("RemoveVideo", {}); }
i32 PEiStreamCtrlDemuxRemoveAudio(void*) { return Keep("RemoveAudio", {}); }
i32 PEiStreamCtrlDemuxRemovePG(void*) { return Keep("RemovePG", {}); }

u32 PEiStreamCtrlGetAudChannels(void*, void* out) {
    std::lock_guard lock(bdavcalls::m);
    std::memset(out, 0, 16);
    // The text is cut at 16 bytes and the rest stays zero: "2/0" leaves 13 zero bytes, while a
    // full 16 leaves no terminator.
    std::memcpy(out, bdavcalls::channelText.data(), std::min<std::size_t>(16, bdavcalls::channelText.size()));
    return 0;
}

u32 PEiConfigureAMSetDualMonoMode(void*, u32 mode) { return static_cast<u32>(Keep("DualMono", {mode})); }

}  // extern "C"

// This query is answered with cleared attributes and is not recorded, so it does not show up in
// the calls a test compares.
extern "C" u32 PEiStreamCtrlGetDefaultVideoAttributes(void*, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    *attributes = {};
    return 0;
}
