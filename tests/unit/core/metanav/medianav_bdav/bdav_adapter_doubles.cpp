// The BDAV application interface as the adapter's tests see it: each call is
// answered from the script (bdav_adapter_doubles.h) and commands, settings
// and requests are kept, so no disc or messenger task is needed. The
// reader's and engine's calls go to the recorder of nav_engine_calls.h; the
// status events the adapter sends are kept too. No tests here.
#include "bdav_adapter_doubles.h"

#include <string>

#include "core/bdav/bdav_app.h"
#include "doubles/nav_engine_calls_impl.h"
#include "usrapi/usrapi.h"

// One global script serves all the doubles, so what a test leaves in it lasts until somebody
// assigns a fresh one.
BdavScript gBdav;

namespace {

// The call is kept before the scripted result is returned, so a setting that fails is still found
// in the list.
int Setting(std::string what) {
    gBdav.settings.push_back(std::move(what));
    return gBdav.setResult;
}

void Asked(std::string what) { gBdav.asked.push_back(std::move(what)); }

// The query is noted even when the mark does not exist. The pointer goes into gBdav.marks and
// holds only until that vector is changed; an index past the end gives null, which the callers
// turn into their own error codes.
const BdavMark* MarkAt(u32 mark, const char* query) {
    gBdav.markQueries.push_back(std::string(query) + " " + std::to_string(mark));
    return mark < gBdav.marks.size() ? &gBdav.marks[mark] : nullptr;
}

}  // namespace

extern "C" {

// The three arguments are dropped; a test scripts only whether the initialisation succeeds.
int BDAVAppInitialize(void*, void*, void*) { return gBdav.initResult; }
// Counted before the result is given, so a failing call counts too.
int BDAVAppUninitialize(void) {
    ++gBdav.uninitCalls;
    return gBdav.uninitResult;
}
// The command is stored as a plain number beside its parameter, which lets a test compare whole
// sequences such as {5, 0}, {7, 0}.
int BDAVAppSendPlaybackCommand(ZEBU_COMMAND code, u32 parameter) {
    gBdav.commands.push_back({static_cast<u32>(code), parameter});
    return gBdav.commandResult;
}
int BDAVAppEnableAuxiliaryAudio(int enable) { return Setting("aux " + std::to_string(enable)); }
int BDAVAppGetEnableAuxiliaryAudio(int* enabled) {
    *enabled = gBdav.auxiliary;
    return 0;
}
int BDAVAppLoadDirectory(unsigned char d) { return Setting("load " + std::to_string(d)); }
int BDAVAppUnloadDirectory(unsigned char d) { return Setting("unload " + std::to_string(d)); }
int BDAVAppEnableProtected(unsigned char d, int enable) {
    return Setting("protected " + std::to_string(d) + " " + std::to_string(enable));
}
int BDAVAppGetEnableProtected(unsigned char, int* enabled) {
    *enabled = gBdav.enabled;
    return 0;
}
int BDAVAppGetDirectoryProtectedMode(unsigned char, int* mode) {
    *mode = gBdav.protectedMode;
    return 0;
}
// With a failing pinResult the caller's four bytes stay untouched. Otherwise they are characters,
// '1' and not 1, as the script holds them, with no terminating zero.
int BDAVAppGetPIN(unsigned char, unsigned char pin[4]) {
    if (gBdav.pinResult != 0) return gBdav.pinResult;
    for (int i = 0; i < 4; ++i) pin[i] = gBdav.pin[i];
    return 0;
}
// A null name in the script means the directory has none: the answer is -2 and the caller's
// pointer is not written. Otherwise the caller gets the script's own string and not a copy; the
// cast only satisfies the interface, so nobody may write through it.
int BDAVAppGetDirectoryName(unsigned char d, char** name) {
    gBdav.namesAsked.push_back("directory " + std::to_string(d));
    if (gBdav.directoryName == nullptr) return -2;
    *name = const_cast<char*>(gBdav.directoryName);
    return 0;
}
int BDAVAppGetPlaylistName(unsigned char d, u32 playlist, char** name) {
    gBdav.namesAsked.push_back("playlist " + std::to_string(d) + " " + std::to_string(playlist));
    if (gBdav.playlistName == nullptr) return -2;
    *name = const_cast<char*>(gBdav.playlistName);
    return 0;
}
// Directory and playlist are ignored, as the script has a single list of marks.
int BDAVAppGetNumberOfMarks(unsigned char, u32, u32* count) {
    if (gBdav.markCountResult != 0) return gBdav.markCountResult;
    *count = static_cast<u32>(gBdav.marks.size());
    return 0;
}
// The default -1 of markTypeFailsAt matches no existing mark. A scripted index, such as 2, lets
// the marks before it succeed, so a test can stop a walk over the marks halfway.
int BDAVAppGetMarkType(unsigned char, u32, u32 mark, u32* type) {
    const BdavMark* m = MarkAt(mark, "type");
    if (m == nullptr || static_cast<int>(mark) == gBdav.markTypeFailsAt) return -6;
    *type = m->type;
    return 0;
}
// A mark that does not exist answers -2 even when markTimeResult scripts another failure.
int BDAVAppGetMarkTime(unsigned char, u32, u32 mark, u32* seconds) {
    const BdavMark* m = MarkAt(mark, "time");
    if (m == nullptr || gBdav.markTimeResult != 0) return m == nullptr ? -2 : gBdav.markTimeResult;
    *seconds = m->seconds;
    return 0;
}
// A mark without a name and a missing mark look the same to the caller: -2, with the pointer not
// written.
int BDAVAppGetMarkName(unsigned char, u32, u32 mark, char** name) {
    const BdavMark* m = MarkAt(mark, "name");
    if (m == nullptr || m->name == nullptr) return -2;
    *name = const_cast<char*>(m->name);
    return 0;
}
int BDAVAppGetPlaylistDuration(unsigned char d, u32 playlist, u32* duration) {
    Asked("duration " + std::to_string(d) + " " + std::to_string(playlist));
    *duration = gBdav.playlistDuration;
    return 0;
}
// The count is written before queryResult is returned, so a failing query still leaves 7 behind.
int BDAVAppGetNumberOfPlaylists(unsigned char d, u32* count) {
    Asked("playlists " + std::to_string(d));
    *count = 7;
    return gBdav.queryResult;
}
int BDAVAppGetCharSet(unsigned char d, u32 playlist, unsigned char* charset) {
    Asked("charset " + std::to_string(d) + " " + std::to_string(playlist));
    *charset = 0x10;
    return gBdav.queryResult;
}
// The year is filled in even when queryResult is a failure, so a test can tell whether the
// caller's record arrived regardless of the code returned.
int BDAVAppGetPlaylistRecordTime(unsigned char d, u32 playlist, tagZEBU_DATE_TIME* time) {
    Asked("record time " + std::to_string(d) + " " + std::to_string(playlist));
    if (time != nullptr) time->year = 2009;
    return gBdav.queryResult;
}
// The mode is added to the answer, so mode 5 gives 45 and a test sees that the right byte arrived.
u32 BDAVAppGetPlayTime(unsigned char mode) {
    Asked("play time " + std::to_string(mode));
    return 40u + mode;
}
// A missing record fails like a scripted error, and either one becomes -1 whatever queryResult
// holds.
int BDAVAppGetPrimaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attr) {
    Asked("audio " + std::to_string(stream));
    return attr != nullptr && gBdav.queryResult == 0 ? 0 : -1;
}
// The leading number is the request's kind, 2 for a directory, 3 for a playlist and 4 for a mark;
// indexes the kind does not have are stored as 0. The info pointer is kept as given, so a test can
// check its identity.
int BDAVAppGetDirectoryThumbnail(unsigned char d, tag_ZEBU_THUMBNAIL_INFO* info, void* context) {
    gBdav.thumbnails.push_back({2, d, 0, 0, info, context});
    return 0;
}
int BDAVAppGetPlaylistThumbnail(unsigned char d, u32 playlist, tag_ZEBU_THUMBNAIL_INFO* info, void* context) {
    gBdav.thumbnails.push_back({3, d, playlist, 0, info, context});
    return 0;
}
int BDAVAppGetMarkThumbnail(unsigned char d, u32 playlist, u32 mark, tag_ZEBU_THUMBNAIL_INFO* info,
                            void* context) {
    gBdav.thumbnails.push_back({4, d, playlist, mark, info, context});
    return 0;
}
int BDAVAppCancelThumbnailRequest(void) {
    ++gBdav.cancels;
    return 0;
}

// Takes the place of the real event call, so what the adapter reports to the host ends up in the
// script.
i32 UsrSendStatusEvent(u32 type, uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    gBdav.events.push_back({type, p1, p2, p3});
    return 0;
}

}  // extern "C"
