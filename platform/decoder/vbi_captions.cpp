// The stand-in's closed-caption switches, kept as a record.
#include <mutex>

#include "decoder/standin_modules.h"
#include "decoder/standin_vbi.h"

namespace standin::vbi {
namespace {

struct Store {
    std::mutex m;
    Captions captions;
};

// Never freed, so the record can still be read while the process exits.
Store& S() {
    static auto* s = new Store;
    return *s;
}

int Init() {
    Store& s = S();
    std::lock_guard lk(s.m);
    // Clears the call counts together with the switches.
    s.captions = {};
    return 0;
}

// Registers during static initialisation; the null uninit is skipped at teardown, as there is
// nothing to release.
[[maybe_unused]] const bool g_registered = [] {
    RegisterModule({"vbi", 81, Init, nullptr});
    return true;
}();

}  // namespace

Captions State() {
    Store& s = S();
    std::lock_guard lk(s.m);
    return s.captions;
}

}  // namespace standin::vbi

extern "C" bdvd_result bdvd_enable_cc(bool enable) {
    auto& s = standin::vbi::S();
    std::lock_guard lk(s.m);
    s.captions.enabled = enable;
    // Counts calls, not changes: switching on twice adds two.
    ++s.captions.enable_calls;
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_vbi_cc_mute(bool mute) {
    auto& s = standin::vbi::S();
    std::lock_guard lk(s.m);
    s.captions.muted = mute;
    ++s.captions.mute_calls;
    return bdvd_ok;
}
