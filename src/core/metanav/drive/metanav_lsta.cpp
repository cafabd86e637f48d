// The drive self-test, run by the self-test service: the engine passes calls
// through and turns the service's notifications into status events.
#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "drive/loader.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

// Forwards the engine's self-test calls to the LstApp service and reduces most of its results to 0
// for success and 1 for failure. Creation hands the service the loader handle and a callback;
// through that callback its notifications come back and go out as user status events. No test
// state is kept here, so the order of create, start, read and destroy rests with the host.
constexpr u32 kStatusNone = 1;  // no valid status
constexpr u32 kStatusLast = 4;

}  // namespace

u32 cMetaNav::LstaCreate(char* parameter) {
    if (LstAppCreate(Loader(), metanavLstAppCallback, parameter) != LOADER_SUCCESS) {
        AppLog("%s::%s() -- Unable to create LSTA \n", kMetaNavLogPath, "LstaCreate");
        return 1;
    }
    return 0;
}

u32 cMetaNav::LstaStart() {
    if (LstAppStart() != LOADER_SUCCESS) {
        AppLog("%s::%s() -- Unable to start LSTA \n", kMetaNavLogPath, "LstaStart");
        return 1;
    }
    return 0;
}

// The output is set to 1 before the service is asked, so a failed query leaves "no valid status"
// there and not the caller's old value.
u32 cMetaNav::LstaGetStatus(tagZEBU_LST_TEST_STATUS* status) {
    if (!status) {
        AppLog("%s::%s() NULL parameter\n", kMetaNavLogPath, "LstaGetStatus");
        return 1;
    }
    *status = kStatusNone;
    u32 s = 0;
    if (LstAppGetStatus(&s) != LOADER_SUCCESS) {
        AppLog("%s::%s() -- Unable to get LSTA status\n", kMetaNavLogPath, "LstaGetStatus");
        return 1;
    }
    // A value above 4 is dropped: 3 is stored as 3, while 9 leaves the 1 set above, and the call
    // still returns 0.
    if (s <= kStatusLast) *status = s;
    return 0;
}

u32 cMetaNav::LstaReadResult() {
    if (LstAppReadResult() != LOADER_SUCCESS) {
        AppLog("%s::%s() -- Unable to read LSTA result\n", kMetaNavLogPath, "LstaReadResult");
        return 1;
    }
    return 0;
}

u32 cMetaNav::LstaRecordValid(int* a, int* b, int* c, int* d) {
    if (LstAppRecordValid(a, b, c, d) != LOADER_SUCCESS) {
        AppLog("%s::%s() -- Unable to check LSTA result\n", kMetaNavLogPath, "LstaRecordValid");
        return 1;
    }
    return 0;
}

// A failure here is told only by the return value; nothing is logged.
u32 cMetaNav::LstaGetColumn(tagZEBU_LST_COLUMN_ID column, int* value, u32* extra) {
    return LstAppGetColumn(column, value, extra) != LOADER_SUCCESS ? 1 : 0;
}

int cMetaNav::LstaSeek(tagZEBU_LST_WHENCE_ID whence, int a, int b) {
    // Any whence other than set or end becomes LSTAPP_SEEK_CUR, so an unknown value never reaches
    // the service.
    const u32 w = whence == LSTAPP_SEEK_SET   ? LSTAPP_SEEK_SET
                  : whence == LSTAPP_SEEK_END ? LSTAPP_SEEK_END
                                              : LSTAPP_SEEK_CUR;
    // The service's own result goes back unchanged, not reduced to 0 or 1.
    return LstAppSeek(w, a, b);
}

u32 cMetaNav::LstaSave(char* path) {
    if (LstAppSave(path) != LOADER_SUCCESS) {
        AppLog("%s::%s() -- Unable to save LSTA result\n", kMetaNavLogPath, "LstaSave");
        return 1;
    }
    return 0;
}

const char* cMetaNav::LstaGetTestMode() { return LstAppGetTestName(); }

const char* cMetaNav::LstaGetDiscName() { return LstAppGetDiscName(); }

u32 cMetaNav::LstaDestroy() {
    if (LstAppDestroy() != LOADER_SUCCESS) {
        AppLog("%s::%s() -- Unable to close LSTA \n", kMetaNavLogPath, "LstaDestroy");
        return 1;
    }
    return 0;
}

// The service passes no context pointer, so this is a free function that needs no engine object.
void metanavLstAppCallback(u32 kind, u32 p1, u32 p2, u32 p3) {
    u32 type = USR_EVENT_PROHIBITED;  // what an unknown kind goes out as
    switch (kind) {
        case LSTAPP_EVENT_STARTED:
            type = USR_EVENT_SELFTEST_STARTED;
            break;
        case LSTAPP_EVENT_PROGRESS:
            type = USR_EVENT_SELFTEST_PROGRESS;
            break;
        case LSTAPP_EVENT_FINISHED:
            type = USR_EVENT_SELFTEST_FINISHED;
            break;
        default:
            break;
    }
    // An unknown kind is sent too, with its three parameters unchanged.
    if (UsrSendStatusEvent(type, p1, p2, p3) != 0)
        AppLog("%s::%s() -- Unable to send LST event\n", kMetaNavLogPath, "metanavLstAppCallback");
}
