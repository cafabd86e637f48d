// Test doubles of the navigation tests: a recording navigator adapter that
// the factory builds for every format, and interposed calls that record what
// the engine asks of the output configuration, the medium and the drive (the
// allocation failure and the scripted play rate: engine_fault_doubles.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/adapters/medianav_factory.h"
#include "core/metanav/output/metanav_output_types.h"
#include "doubles/engine_fault_doubles.h"

namespace navtest {

// What the next adapters built do; Reset() puts the defaults back.
struct Script {
    u32 alive = 1;          // 0: the construction fails
    u32 startResult = 0;    // NavStart
    u32 unbound = 0;        // NavGet 14 answers this
    u32 unboundResult = 0;  // ... with this result
    u32 videoFormat = 0;    // NavGet 33 fills word 1 with this
    u32 attributesResult = 0;
    std::string uri;  // NavGet 66 writes this
    u32 uriResult = 0;
    u32 setResult = 0;  // every NavSet
};

// How the adapters answer one NavGet id once it is scripted with ScriptGet;
// this replaces the Script's answers above for that id. An id left alone
// keeps those (14, 33, 66), and any other writes 0 and answers 4.
struct GetAnswer {
    u32 result = NAVGET_OK;
    bool writesOut = true;  // false: `out` is left as the engine set it
    u32 out = 0;
    // The parameter (or argument) is the address of a record this long: the
    // call keeps a copy of its bytes.
    std::size_t parameterBytes = 0;
    std::size_t argumentBytes = 0;
};
void ScriptGet(_tagNAVGET id, const GetAnswer& answer);

// One NavGet as the adapter saw it.
struct GetCall {
    _tagNAVGET id;
    u32 outOnEntry;  // what `out` held when the engine called
    void* argument;
    uintptr_t parameter;
    std::vector<u8> parameterBytes;  // per the script's parameterBytes
    std::vector<u8> argumentBytes;
};
// Every NavGet since the last Reset or ClearJournal, in order.
std::vector<GetCall> GetCalls();

// Clears the journal and the scripts; every adapter slot gets the recording maker.
void Reset();
// Puts the engine's own makers back (a slot whose class is not built is empty).
void RemoveMakers();
Script& script();

// Every adapter call in order: "new 0x10", "set 15=1", "start", "stop",
// "command 6=<value>", "get 14", "delete".
std::vector<std::string> Journal();
void ClearJournal();  // and the NavGet calls
// Only the entries beginning with `prefix`.
std::vector<std::string> JournalOf(const std::string& prefix);
// The arguments the last adapter was built with.
MetaNavAdapterArgs LastArgs();

class RecordingNav : public cMediaNav {
public:
    explicit RecordingNav(const MetaNavAdapterArgs& args);
    ~RecordingNav() override;
    u32 NavStart() override;
    u32 NavStop() override;
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override;
    u32 NavSet(_tagNAVSET id, u32 value, void* pointer) override;
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override;
};

// ---- interposed calls ----

// PEiConfigureScaleSourceWindowToDestination: every call is recorded and
// answered with the armed result (0 by default) without the real call.
struct ScaleCall {
    u32 window;
    _tagZEBU_SCALING_RECT source;
    _tagZEBU_SCALING_RECT destination;
};
std::vector<ScaleCall> ScaleCalls();
void SetScaleResult(u32 result);

// PEiConfigureAMSetSPDIFCategory (passed on to the real one).
std::vector<u32> SpdifCategories();

// cMetaNav::SetLoaderStartStopUnit, cMedium::AdjustHybridLayer and
// cMedium::SendCommand: recorded as "startstop 1", "hybrid 0x2",
// "medium 3"; passed on to the real ones unless the stand-in is on (answers
// 0: for an engine without drive and medium tasks).
std::vector<std::string> DeviceCalls();
void StandInForDevices(bool on);

}  // namespace navtest
