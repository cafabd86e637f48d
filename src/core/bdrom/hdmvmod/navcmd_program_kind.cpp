// The handle and program-kind checks of the commands restricted to movie or
// button programs.
#include "core/bdrom/hdmvmod/navcmd_program_kind.h"

#include "util/log.h"

namespace navcmd {

namespace {

int CheckState(const char* name, const tagCMDPROC_HANDLE& h, u32 state) {
    return h.state == state ? 0 : NotAllowed(name);
}

}  // namespace

int CheckRunsIn(const char* name, const tagCMDPROC_HANDLE* h, u32 state) {
    if (!h) {
        AppLog("%s: Invalid handle!\n", name);
        return -3;
    }
    return CheckState(name, *h, state);
}

int CheckRunsIn(const char* name, const tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32 state) {
    if (const int r = CheckHandleAndCommand(name, h, cmd); r != 0) return r;
    return CheckState(name, *h, state);
}

}  // namespace navcmd
