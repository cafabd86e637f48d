// The playback information of an item from the host's media library: a
// local file at once, DLNA answers as scripted, a refusal, an invalid answer,
// the 30 s bound, and a late answer that must not pass for the next one.
#include "core/stream_video/stream_video_app/media_nav_playback_info.h"

#include <gtest/gtest.h>

#include "doubles/scripted_library.h"
#include "fixtures/media_tree.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

// Builds an answer that is valid unless the caller clears the flag afterwards; the size is signed
// so that a test can script a negative one.
cds::PlaybackInfo Served(const char* url, i64 size, bool ranges) {
    cds::PlaybackInfo info;
    info.url = url;
    info.protocol = "http-get:*:audio/mpeg:*";
    info.fileSize = size;
    info.valid = true;
    info.rangeSupport = ranges;
    return info;
}

// The tree is a member, so it is built before SetUp and removed after TearDown, and its files
// exist for as long as the scanner does.
class MediaNavPlaybackInfo : public ::testing::Test {
protected:
    void SetUp() override { cds::Scanner::Create(); }
    void TearDown() override { cds::Scanner::Destroy(); }
    MediaTree tree;
};

TEST_F(MediaNavPlaybackInfo, AnswersAndRefusals) {
    tree.file("/mnt/removable/usb/a.mp3");
    // Taken before the inner block so that the final check also covers what the library and the
    // semaphore created, and the last call made after both are gone.
    OsLeakCheck leaks;
    {
        ScriptedLibrary library;
        library.Script("64", Served("http://server/64.mp3", 4000000, true));
        library.Script("65", Served("http://server/65.mp3", -5, false));
        cds::PlaybackInfo notValid = Served("http://server/66.mp3", 1, true);
        notValid.valid = false;
        library.Script("66", notValid);
        // One semaphore, created empty, serves all the cases, so a give that one case leaves
        // behind would look like the answer to the next.
        const u32 sem = OS_SemBCreate(0, 0);
        struct Case {
            const char* what;
            std::string uri;
            MediaNavInfoResult result;
            const char* url;
            i64 size;
            const char* logged;
        };
        // A null url skips the check of the output and an empty logged text skips the check of the
        // log. The local file's URI has a double slash before its name, yet the expected path has
        // one, and its size stays 0.
        const Case cases[] = {
            {"a local file", "file:///mnt/removable/usb//a.mp3", MediaNavInfoResult::Ready,
             "/mnt/removable/usb/a.mp3", 0, ""},
            {"a DLNA item", ScriptedLibrary::Uri("64"), MediaNavInfoResult::Ready, "http://server/64.mp3",
             4000000, ""},
            {"a negative size is unknown", ScriptedLibrary::Uri("65"), MediaNavInfoResult::Ready,
             "http://server/65.mp3", 0, "Who: getPlaybackInfo size -5 taken as unknown"},
            {"not valid", ScriptedLibrary::Uri("66"), MediaNavInfoResult::Invalid, nullptr, 0,
             "Who: getPlaybackInfo Failed! (dlna:uuid:1//root//66)"},
            {"unknown to the library", ScriptedLibrary::Uri("67"), MediaNavInfoResult::Refused, nullptr, 0,
             "Who: sendPlaybackInfoAction Failed! (dlna:uuid:1//root//67)"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            LogCapture log;
            cds::PlaybackInfo info;
            // A Ready result that left the url untouched would fail the comparison below instead
            // of passing on an empty string.
            info.url = "stale";
            EXPECT_EQ(mediaNavGetPlaybackInfo(c.uri, cds::OBJECT_MUSIC, sem, info, "Who"), c.result);
            if (c.url) {
                EXPECT_EQ(info.url, c.url);
                EXPECT_EQ(info.fileSize, c.size);
            }
            if (*c.logged) {
                EXPECT_EQ(log.count(c.logged), 1u) << log.text();
            }
            // The take does not wait and has to fail: answered or refused, a request must hand the
            // semaphore back empty.
            EXPECT_NE(OS_SemTakeMsec(sem, OS_NO_WAIT), OS_OK) << "a give left behind";
        }
        LogCapture log;
        cds::PlaybackInfo info;
        // Item 64 was answered above, so the zero semaphore alone accounts for this refusal.
        EXPECT_EQ(mediaNavGetPlaybackInfo(ScriptedLibrary::Uri("64"), cds::OBJECT_MUSIC, 0, info, "Who"),
                  MediaNavInfoResult::Refused);
        (void)OS_SemDelete(sem);
    }
    LogCapture log;
    cds::PlaybackInfo info;
    // A local file needs the library object too, although the answer does not come from its
    // script. The handle is non-zero, which keeps this apart from the zero-semaphore case.
    EXPECT_EQ(mediaNavGetPlaybackInfo("file:///a.mp3", cds::OBJECT_MUSIC, 1, info, "Who"),
              MediaNavInfoResult::Refused);  // no media library
    EXPECT_EQ(log.count("Who: sendPlaybackInfoAction Failed! (file:///a.mp3)"), 1u);
    leaks.expectNothingLeft();
}

// An answer that never comes ends the wait after 30 s; when it comes later,
// its give is still on the semaphore at the next request and must not be
// taken for that one's answer.
TEST_F(MediaNavPlaybackInfo, BoundedWaitAndALateAnswer) {
    OsLeakCheck leaks;
    {
        ScriptedLibrary library;
        library.Script("64", Served("http://server/64.mp3", 100, true));
        library.Script("70", Served("http://server/70.mp3", 200, false));
        const u32 sem = OS_SemBCreate(0, 0);
        LogCapture log;
        // Held answers stay back until Release, so the request below can only end by its time
        // limit.
        library.Hold();
        cds::PlaybackInfo info;
        const u64 before = OS_GetTicks64();
        EXPECT_EQ(mediaNavGetPlaybackInfo(ScriptedLibrary::Uri("64"), cds::OBJECT_MUSIC, sem, info, "Who"),
                  MediaNavInfoResult::TimedOut);
        // The division truncates, so the wait may run over by less than a millisecond: 30000999
        // ticks still give 30000, 30001000 would not.
        EXPECT_EQ((OS_GetTicks64() - before) / 1000, kMediaNavPlaybackInfoWaitMsec);
        EXPECT_EQ(log.count("Who: getPlaybackInfo timed out after 30000 ms (dlna:uuid:1//root//64)"), 1u)
            << log.text();
        library.Release();  // the late answer gives the semaphore
        // Holding again means that item 70 gets no answer of its own; the only give around is the
        // late one for item 64. TimedOut therefore proves that the old give was discarded, where
        // Ready would mean it had been mistaken for the new answer.
        library.Hold();
        EXPECT_EQ(mediaNavGetPlaybackInfo(ScriptedLibrary::Uri("70"), cds::OBJECT_MUSIC, sem, info, "Who"),
                  MediaNavInfoResult::TimedOut);
        library.Release();
        // The release just above left another late give, this time for the same item. With nothing
        // held now, the request must still end with its own answer.
        EXPECT_EQ(mediaNavGetPlaybackInfo(ScriptedLibrary::Uri("70"), cds::OBJECT_MUSIC, sem, info, "Who"),
                  MediaNavInfoResult::Ready);
        EXPECT_EQ(info.url, "http://server/70.mp3");
        // Item 64 was scripted with range support and item 70 without, so this also tells the two
        // answers apart.
        EXPECT_FALSE(info.rangeSupport);
        // The two requests that timed out count as well, since they did reach the library.
        EXPECT_EQ(library.requests(), 3);
        (void)OS_SemDelete(sem);
    }
    leaks.expectNothingLeft();
}

}  // namespace
