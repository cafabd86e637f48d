// The doubles of queries_doubles.h. The dynamic linker prefers these
// definitions to the engine's and the stand-ins', so the queries' calls land
// here.
#include "queries_doubles.h"

#include <mutex>
#include <sstream>

#include "bdj/bdj.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "doubles/next_symbol.h"

namespace queriestest {
namespace {

// The doubles share one State: a test fills in the script, and each double looks there first.
// While its result is unset, it finds the next definition of the same symbol once, keeps it in a
// static and passes the call on. Once the result is set, the double answers from the script, and
// the IG model and disc-unbound doubles also note the call for Calls() to return. Reset() empties
// both script and notes.
struct State {
    std::mutex lock;
    Script script;
    std::vector<std::string> calls;
};

State& S() {
    static State state;
    return state;
}

void Note(const std::string& call) {
    std::lock_guard hold(S().lock);
    S().calls.push_back(call);
}

}  // namespace

void Reset() {
    std::lock_guard hold(S().lock);
    S().script = Script{};
    S().calls.clear();
}

Script& Scripted() { return S().script; }

std::vector<std::string> Calls() {
    std::lock_guard hold(S().lock);
    return S().calls;
}

}  // namespace queriestest

using queriestest::Scripted;

extern "C" {

u32 PEiStreamCtrlGetIGUserInterfaceModel(void* pe, u32* model) {
    if (!Scripted().igModelResult) {
        static auto next = NextSymbol<u32 (*)(void*, u32*)>("PEiStreamCtrlGetIGUserInterfaceModel");
        return next(pe, model);
    }
    std::ostringstream call;
    call << "PEiStreamCtrlGetIGUserInterfaceModel(" << pe << ")";
    queriestest::Note(call.str());
    *model = Scripted().igModel;
    return *Scripted().igModelResult;
}

int BDJ_IsDiscUnboundApp(BDJ_HANDLE handle, u32* discUnboundApp) {
    if (!Scripted().unboundResult) {
        static auto next = NextSymbol<int (*)(BDJ_HANDLE, u32*)>("BDJ_IsDiscUnboundApp");
        return next(handle, discUnboundApp);
    }
    queriestest::Note("BDJ_IsDiscUnboundApp(" + std::to_string(handle) + ")");
    // The store comes before the answer is handed back, so the query under test finds the flag
    // changed between its call and the module's return.
    if (Scripted().taskStoresDuringCall) modmgr::Write(disc_unbound_app, *Scripted().taskStoresDuringCall);
    // A nonzero result leaves the caller's variable untouched, as a failed call would.
    if (*Scripted().unboundResult == 0) *discUnboundApp = Scripted().unbound;
    return *Scripted().unboundResult;
}

u8 PlayCtrlGetCurrentApplicationType() {
    if (!Scripted().applicationType) {
        static auto next = NextSymbol<u8 (*)()>("PlayCtrlGetCurrentApplicationType");
        return next();
    }
    return *Scripted().applicationType;
}
}
