// The doubles of appset_doubles.h. The dynamic linker prefers these
// definitions to the engine's, so the application's calls land here.
#include "appset_doubles.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "doubles/next_symbol.h"

namespace appsettest {
namespace {

struct State {
    std::mutex lock;
    // Keyed by the function's bare name. A name that is missing here means that the call is
    // forwarded.
    std::map<std::string, Answer> answers;
    std::vector<std::string> calls;
    // Borrowed from the test, never freed here; it has to stay valid for as long as calls may hand
    // it out.
    tagPLAYITEM_db* playItem = nullptr;
};

State& S() {
    static State state;
    return state;
}

// Notes the call; the scripted answer, if there is one.
std::optional<i64> Called(const char* name, std::optional<u32> argument) {
    // A longer text would be cut off by snprintf, not overrun the buffer, but it would then no
    // longer equal what a test expects.
    char text[96];
    // An argument of 0 is still an argument: it gives "name(0x0)", while a call that takes none
    // gives "name()".
    if (argument)
        std::snprintf(text, sizeof text, "%s(0x%x)", name, *argument);
    else
        std::snprintf(text, sizeof text, "%s()", name);
    Answer answer;
    {
        std::lock_guard hold(S().lock);
        // Noted before the lookup, so forwarded calls appear in the list as well as scripted ones.
        S().calls.push_back(text);
        auto it = S().answers.find(name);
        if (it == S().answers.end()) return std::nullopt;
        answer = it->second;
    }
    return answer(argument.value_or(0));
}

}  // namespace

// Replaces nothing in the engine: symbols already looked up for forwarding stay valid, and only
// the script and the notes go.
void Reset() {
    std::lock_guard hold(S().lock);
    S().answers.clear();
    S().calls.clear();
    S().playItem = nullptr;
}

// A second answer for the same name replaces the first; the calls noted so far are kept.
void Script(const std::string& name, Answer answer) {
    std::lock_guard hold(S().lock);
    S().answers[name] = std::move(answer);
}

// The item is stored before the answer is set, so a call that gets 0 finds it in place. The inner
// scope releases the lock first, because Script takes it again.
void ScriptPlayItem(tagPLAYITEM_db* item) {
    {
        std::lock_guard hold(S().lock);
        S().playItem = item;
    }
    Script("MPLSGetPlayItem", [item](u32) { return item ? 0 : -1; });
}

tagPLAYITEM_db* ScriptedPlayItem() {
    std::lock_guard hold(S().lock);
    return S().playItem;
}

// Returns a copy, so the caller can walk it while further calls are being noted.
std::vector<std::string> Calls() {
    std::lock_guard hold(S().lock);
    return S().calls;
}

// Comparing one character past the name, the parenthesis, keeps "ModMgrGetTitle" from also
// matching "ModMgrGetTitleInfo()". The lock is taken inside Calls only.
std::vector<std::string> CallsOf(const std::string& name) {
    std::vector<std::string> of;
    for (const std::string& call : Calls())
        if (call.compare(0, name.size() + 1, name + "(") == 0) of.push_back(call);
    return of;
}

}  // namespace appsettest

using appsettest::Called;

// Written by hand because the result goes through a pointer. It is set only for a scripted 0; for
// any other answer the caller's pointer keeps its old value.
extern "C" int MPLSGetPlayItem(u16 n, tagPLAYITEM_db** out) {
    if (auto answer = Called("MPLSGetPlayItem", n)) {
        if (*answer == 0) *out = appsettest::ScriptedPlayItem();
        return int(*answer);
    }
    // Looked up on the first forwarded call and kept from then on, so a test that scripts every
    // call never needs the engine's symbol.
    static auto next = NextSymbol<int (*)(u16, tagPLAYITEM_db**)>("MPLSGetPlayItem");
    return next(n, out);
}

// A stand-in of `R name()`.
#define APPSET_DOUBLE0(R, name)                                           \
    extern "C" R name(void) {                                             \
        if (auto answer = Called(#name, std::nullopt)) return R(*answer); \
        static auto next = NextSymbol<R (*)()>(#name);                    \
        return next();                                                    \
    }
// A stand-in of `R name(u32)`.
#define APPSET_DOUBLE1(R, name)                                       \
    extern "C" R name(u32 argument) {                                 \
        if (auto answer = Called(#name, argument)) return R(*answer); \
        static auto next = NextSymbol<R (*)(u32)>(#name);             \
        return next(argument);                                        \
    }
// A stand-in of an attribute getter: a scripted 0 fills the record with
// 0xA5 bytes, so a test sees that the caller's record was the one filled.
#define APPSET_ATTRIBUTES(name, Record)                                   \
    extern "C" i32 name(u32 stream, Record* out) {                        \
        if (auto answer = Called(#name, stream)) {                        \
            if (*answer == 0 && out) std::memset(out, 0xA5, sizeof *out); \
            return i32(*answer);                                          \
        }                                                                 \
        static auto next = NextSymbol<i32 (*)(u32, Record*)>(#name);      \
        return next(stream, out);                                         \
    }

// In each line below, the name is at once the exported symbol, the key for Script, the text noted
// and the symbol looked up for forwarding, so it must match the engine's spelling exactly. The
// type matters too: a scripted answer is 64 bits wide and is cast to it, so -1 from a u32 query
// comes back as 0xFFFFFFFF.
APPSET_DOUBLE1(i32, ModMgrConfigMenuLanguage)
APPSET_DOUBLE1(i32, ModMgrConfigAudioLanguage)
APPSET_DOUBLE1(i32, ModMgrConfigPGandSTLanguage)
APPSET_DOUBLE1(i32, ModMgrConfigCountryCode)
APPSET_DOUBLE1(i32, ModMgrConfigParentalLevel)
APPSET_DOUBLE1(i32, ModMgrSetAspectRatio)
APPSET_DOUBLE1(i32, ModMgrSetVideoFormat)
APPSET_DOUBLE1(i32, ModMgrConfigBDLiveStorage)

APPSET_DOUBLE0(u32, MogMgrGetPlayState)
APPSET_DOUBLE0(i32, MogMgrGetPlayRate)
APPSET_DOUBLE0(u32, ModMgrGetTitle)
APPSET_DOUBLE0(u32, ModMgrGetTitleInfo)
APPSET_DOUBLE0(u32, ModMgrGetChapter)
APPSET_DOUBLE0(u32, ModMgrGetNumberOfChapters)
APPSET_DOUBLE0(u32, ModMgrGetNumberOfPGTextST)
APPSET_DOUBLE0(u32, ModMgrGetNumberOfPipPGTextST)
APPSET_DOUBLE1(u32, ModMgrIsPipPGTextSTSelectable)
APPSET_DOUBLE0(u32, ModMgrIsPopupOn)
APPSET_DOUBLE0(u32, ModMgrIsUnbound)
APPSET_DOUBLE0(u32, ModMgrGetPGTextSTDisplayState)
APPSET_DOUBLE0(u32, ModMgrIsPipPGTextSTValid)
APPSET_DOUBLE0(u32, ModMgrGetCurrentPGTextST)
APPSET_DOUBLE0(u32, ModMgrGetCurrentPipPGTextST)
APPSET_DOUBLE0(u32, ModMgrGetNumberOfTextSubtitleStyles)
APPSET_DOUBLE0(u32, ModMgrGetCurrentTextSTUserStyle)
APPSET_DOUBLE1(u32, ModMgrGetPGTextSTLanguageCode)
APPSET_DOUBLE0(u32, ModMgrIsPGTextSTDisplayProhibited)
APPSET_DOUBLE0(u32, ModMgrIsTimeDisplayProhibited)
APPSET_DOUBLE0(u32, ModMgrGetNumberOfAngles)
APPSET_DOUBLE0(u32, ModMgrGetCurrentAngle)
APPSET_DOUBLE0(u32, ModMgrGetRepeatMode)
APPSET_DOUBLE0(u32, ModMgrGetNumberOfAudio)
APPSET_DOUBLE0(u32, ModMgrGetCurrentAudio)
APPSET_DOUBLE1(u32, ModMgrGetPrimaryAudioLanguageCode)
APPSET_DOUBLE1(u32, ModMgrGetSecondaryAudioLanguageCode)
APPSET_DOUBLE0(u32, ModMgrGetNumberOfSecondaryVideo)
APPSET_DOUBLE0(u32, ModMgrGetCurrentSecondaryVideo)
APPSET_DOUBLE0(u32, ModMgrIsSecondaryVideoOn)
APPSET_DOUBLE0(u32, ModMgrGetNumberOfSecondaryAudio)
APPSET_DOUBLE0(u32, ModMgrGetCurrentSecondaryAudio)
APPSET_DOUBLE0(u32, ModMgrIsSecondaryAudioOn)
APPSET_DOUBLE0(u32, ModMgrGetPlayItem)
APPSET_DOUBLE0(u32, ModMgrGetRawPTS)
APPSET_DOUBLE0(u32, ModMgrGetPlayTime)
APPSET_DOUBLE0(u32, ModMgrGetTitleDuration)

APPSET_ATTRIBUTES(ModMgrGetPrimaryVideoAttributes, tagZEBU_VIDEO_ATTR)
APPSET_ATTRIBUTES(ModMgrGetSecondaryVideoAttributes, tagZEBU_VIDEO_ATTR)
APPSET_ATTRIBUTES(ModMgrGetPrimaryAudioAttributes, tagZEBU_AUDIO_ATTR)
APPSET_ATTRIBUTES(ModMgrGetSecondaryAudioAttributes, tagZEBU_AUDIO_ATTR)

APPSET_DOUBLE1(int, PlayCtrlSetForce2D)
APPSET_DOUBLE0(int, IndexCheckForMisAuthoredDisk)

// Noted with the size as its argument; a scripted 0 marks the caller's block
// filled.
extern "C" i32 ModMgrGetLocation(tagMODMGR_LOCATION* location, u32 size) {
    // Only the size is noted, not the pointer, whose value a test couldn't predict. A size of
    // 0x4220 reads "ModMgrGetLocation(0x4220)".
    if (auto answer = Called("ModMgrGetLocation", size)) {
        // Just this one field is written; the rest of the block keeps what the caller had in it.
        if (*answer == 0 && location) location->valid = 1;
        return i32(*answer);
    }
    static auto next = NextSymbol<i32 (*)(tagMODMGR_LOCATION*, u32)>("ModMgrGetLocation");
    return next(location, size);
}

// Two words: noted as mode << 4 | deferApply.
extern "C" int PlayCtrlSetOutputMode(u32 mode, u32 deferApply) {
    // Mode 1 with deferApply 1 is noted as 0x11, and mode 0 with deferApply 1 as 0x1. The two stay
    // apart only while deferApply is below 16.
    if (auto answer = Called("PlayCtrlSetOutputMode", mode << 4 | deferApply)) return int(*answer);
    static auto next = NextSymbol<int (*)(u32, u32)>("PlayCtrlSetOutputMode");
    return next(mode, deferApply);
}
