/*
 * Replaces the decoder and presentation controller functions with ones that do no work and pass
 * through Record, which journals the call and looks up its result. The journal, the chosen
 * failures and the release counts are shared by the whole process, so Reset has to run between
 * tests.
 */
#include "parts_double.h"

#include <algorithm>
#include <map>

#include "textst/textst_decoder.h"
#include "textst/textst_presctrl.h"

namespace parts_double {
namespace {

// A static inside the function is built on first use, so it is ready whenever the first call
// comes.
std::map<std::string, int>& Failures() {
    static std::map<std::string, int> failures;
    return failures;
}
std::map<const tag_TextSTCompInfo*, int>& Releases() {
    static std::map<const tag_TextSTCompInfo*, int> releases;
    return releases;
}

// The entry is written before the failure is looked up, so a call made to fail still shows in the
// journal.
int Record(const std::string& name, const std::string& args = "") {
    Journal().push_back(args.empty() ? name : name + "(" + args + ")");
    const auto failure = Failures().find(name);
    return failure == Failures().end() ? 0 : failure->second;
}

}  // namespace

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> out;
    std::copy_if(Journal().begin(), Journal().end(), std::back_inserter(out),
                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    return out;
}

void Fail(const std::string& name, int result) { Failures()[name] = result; }

void Reset() {
    Journal().clear();
    Failures().clear();
    // Counts are keyed by address, and a later composition may reuse one; stale counts would be
    // taken for its own.
    Releases().clear();
}

int ReleasedTimes(const tag_TextSTCompInfo* comp) {
    const auto it = Releases().find(comp);
    return it == Releases().end() ? 0 : it->second;
}

}  // namespace parts_double

using parts_double::Record;

int TextSTDecoderCreate(tag_TextSTInfo*) { return Record("DecoderCreate"); }
int TextSTDecoderDelete() { return Record("DecoderDelete"); }
int TextSTDecoderStart(u32 first, u32 last) {
    return Record("DecoderStart", std::to_string(first) + "," + std::to_string(last));
}
int TextSTDecoderStop() { return Record("DecoderStop"); }
int TextSTDecoderUnloadFonts() { return Record("DecoderUnloadFonts"); }

int TextSTPresCtrlCreate(tag_TextSTInfo*) { return Record("PresCtrlCreate"); }
int TextSTPresCtrlDelete() { return Record("PresCtrlDelete"); }
int TextSTPresCtrlFlushCompQ() { return Record("FlushCompQ"); }
int TextSTPresCtrlPresentNextDPS() { return Record("PresentNextDPS"); }
int TextSTPresCtrlSuspend() { return Record("Suspend"); }
int TextSTPresCtrlResume() { return Record("Resume"); }
int TextSTPresCtrlErase(u32 flip) { return Record("Erase", std::to_string(flip)); }
int TextSTPresCtrlDisplayDPS(tag_TextSTCompInfo* comp) {
    return Record("DisplayDPS", comp ? std::to_string(comp->dialogIndex) : "null");
}
int TextSTPresCtrlReleaseCompInfo(tag_TextSTCompInfo* comp) {
    // A null release succeeds without a journal entry, even when Release is set to fail.
    if (!comp) return 0;
    // Counted before the result is chosen, so a failing release counts too.
    ++parts_double::Releases()[comp];
    return Record("Release", std::to_string(comp->dialogIndex));
}
int TextSTPresCtrlSetPalette(_IDirectFBPalette*) { return Record("SetPalette"); }
int TextSTPresCtrlLoadPalette(const tag_TextSTPaletteDef* def, _IDirectFBPalette*) {
    return Record("LoadPalette", std::to_string(def ? def->length : 0));
}
