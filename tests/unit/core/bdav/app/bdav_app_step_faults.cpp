// The interposers behind bdav_app_step_faults.h. No tests here.
#include "bdav_app_step_faults.h"

#include <mutex>

#include "core/bdav/database/bdav_clpinfodb.h"
#include "core/bdav/database/bdav_infodb.h"
#include "core/bdav/database/bdav_playlistdb.h"
#include "core/bdav/database/bdav_thumbdb.h"
#include "doubles/next_symbol.h"

namespace bdavappfault {
namespace {

// Makes one chosen database call fail while the others go through. Fail() arms a function name, a
// code and a count; each interposer below asks Hit() under its own name and either returns the
// code or calls the real function. One arming is held at a time, for the whole binary, and the
// lock guards it because calls may come from several threads.
std::mutex gLock;
std::string gName;
int gCode = 0;
// Calls of the armed function still to let through; below 0 nothing is armed.
int gLeft = -1;
bool gFired = false;

}  // namespace

// True (with the code) when this call is the armed one.
bool Hit(const char* name, int& code) {
    std::lock_guard hold(gLock);
    if (gLeft < 0 || gName != name) return false;
    // With nth 2 the count goes 2, 1, 0: two calls pass and the third fires. The decrement then
    // leaves -1, so the step fails just once.
    if (gLeft-- > 0) return false;
    gFired = true;
    code = gCode;
    return true;
}

void Fail(const std::string& name, int code, int nth) {
    std::lock_guard hold(gLock);
    gName = name;
    gCode = code;
    gLeft = nth;
    gFired = false;
}

// Also resets what Fired() reports, so ask that first.
void Clear() { Fail("", 0, -1); }

bool Fired() {
    std::lock_guard hold(gLock);
    return gFired;
}

}  // namespace bdavappfault

// Each interposer answers the armed code or calls the database.
#define BDAVAPP_STEP(name, params, args)                                      \
    extern "C" int name params {                                             \
        static const auto real = NextSymbol<int(*) params>(#name);           \
        int code = 0;                                                         \
        return bdavappfault::Hit(#name, code) ? code : real args;             \
    }

// Parameters and arguments each come in their own parentheses, which keeps their commas inside one
// macro argument. The parameter types must match the database function's, since the real one is
// called through a pointer of that type.
BDAVAPP_STEP(BDAVInfoDBInitialize, (), ())
BDAVAPP_STEP(BDAVPlaylistDBInitialize, (), ())
BDAVAPP_STEP(BDAVThumbDBInitialize, (), ())
BDAVAPP_STEP(BDAVClpiDBManagerCreate, (), ())
BDAVAPP_STEP(BDAVInfoDBGetNumberOfBDAV, (unsigned char* count), (count))
BDAVAPP_STEP(BDAVInfoDBLoad, (unsigned char d), (d))
BDAVAPP_STEP(BDAVThumbDBLoadHeaders, (unsigned char d, tagBDAV_THUMBNAIL_TYPE t), (d, t))
BDAVAPP_STEP(BDAVInfoDBGetUIAppInfo, (unsigned char d, tagBDAV_INFO_UIAPP** out), (d, out))
BDAVAPP_STEP(BDAVThumbDBGetHeader,
             (unsigned char d, tagBDAV_THUMBNAIL_TYPE t, unsigned short i, tagBDAV_THUMB_HEADER** h), (d, t, i, h))
BDAVAPP_STEP(BDAVThumbDBCopyPicture,
             (unsigned char d, tagBDAV_THUMBNAIL_TYPE t, unsigned short i, unsigned long n, unsigned char* b),
             (d, t, i, n, b))
BDAVAPP_STEP(BDAVInfoDBGetPlaylistTable, (unsigned char d, tagBDAV_INFO_PLAYLIST_TABLE** out), (d, out))
BDAVAPP_STEP(BDAVPlaylistDBLoad, (unsigned char d, const char* name, void** handle), (d, name, handle))
BDAVAPP_STEP(BDAVThumbDBCachePictures, (unsigned char d, tagBDAV_THUMBNAIL_TYPE t), (d, t))
