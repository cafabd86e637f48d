// The results of the navigator's operations as the host's status events:
// the four that name the file (with the name's buffer and its size), the end
// of the playlist, and a failure's event 0 and stop 3500 ms apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/music/music_app.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "music_status_recorder.h"

namespace {

// Hands MUSIC_STATUS values straight to sendErrorStatus on a MusicApp that is never started, then
// compares the events the host callback received and the logged line. recorder_ is built before
// each test body and destroyed after it, so the user API is up and the callback registered for
// just that time. The events land in one static list that Events() exposes, so a step that counts
// them must start from an empty list.
class MusicErrors : public ::testing::Test {
protected:
    static std::vector<SeenStatus>& Events() { return MusicStatusRecorder::Seen(); }
    MusicStatusRecorder recorder_;
    // The strict less-than keeps a byte for the terminator, which the copy of size() + 1 takes
    // along.
    static void Locate(MusicApp& app, const std::string& location) {
        ASSERT_LT(location.size(), app.fileNameSize);
        std::memcpy(app.fileName, location.c_str(), location.size() + 1);
    }
};

TEST_F(MusicErrors, TheFileEventsCarryTheLastPartOfTheLocation) {
    OsLeakCheck leaks;
    {
        MusicApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
        const std::string longName(300, 'n');
        struct Case {
            MUSIC_STATUS status;
            u32 type;
            std::string location;
            std::string name;
        };
        // The last row cuts a name of 300 characters: 252 of them, three dots and the terminator
        // make 256, the buffer size that p3 reports.
        const Case cases[] = {
            {MUSIC_STATUS_UNSUPPORTED_CODEC, 86, "file:///mnt/removable/usba/music/track01.mp3", "track01.mp3"},
            {MUSIC_STATUS_UNSUPPORTED_FILE, 85, "http://10.0.0.2:8200/MediaItems/7.mp3", "7.mp3"},
            {MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE, 88, "song.m4a", "song.m4a"},
            {MUSIC_STATUS_FILE_ERROR, 87, "/mnt/usb/" + longName, std::string(252, 'n') + "..."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.type);
            Events().clear();
            Locate(app, c.location);
            LogCapture log;
            app.sendErrorStatus(c.status);
            ASSERT_EQ(Events().size(), 1u);
            EXPECT_EQ(Events()[0].type, c.type);
            EXPECT_EQ(Events()[0].name, c.name);
            EXPECT_EQ(Events()[0].p1, 0u);
            EXPECT_EQ(Events()[0].p3, 256u);
            EXPECT_EQ(log.count("sendErrorStatus: Error=" + std::to_string(c.type) + " File=" + c.name), 1u);
        }
    }
    leaks.expectNothingLeft();
}

TEST_F(MusicErrors, TheOtherResults) {
    MusicApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    // No clearing is needed between these two: the recorder's constructor emptied the list and
    // neither status may add to it.
    for (MUSIC_STATUS nothing : {MUSIC_STATUS_OK, static_cast<MUSIC_STATUS>(8)}) {
        LogCapture log;
        app.sendErrorStatus(nothing);
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(log.text(), "");
    }
    for (MUSIC_STATUS end : {MUSIC_STATUS_END_OF_PLAYLIST, MUSIC_STATUS_EMPTY_PLAYLIST}) {
        Events().clear();
        LogCapture log;
        app.sendErrorStatus(end);
        ASSERT_EQ(Events().size(), 1u);
        EXPECT_EQ(Events()[0].type, u32{USR_EVENT_STOPPED});
        EXPECT_EQ(log.count("sendErrorStatus: Error=3 File="), 1u);
    }
    Events().clear();
    app.sendErrorStatus(MUSIC_STATUS_FAILED);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].type, u32{USR_EVENT_PROHIBITED});
    EXPECT_EQ(Events()[1].type, u32{USR_EVENT_STOPPED});
    // The clock counts microseconds here, so 3500 ms is 3500000. An exact match needs the virtual
    // clock, where nothing but the wait itself moves the time.
    EXPECT_EQ(Events()[1].at - Events()[0].at, 3500000u);
}

}  // namespace
