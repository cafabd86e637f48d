// The callbacks' handling without an engine: the position from presented
// time stamps, the engine events' answers, and the file name of the error events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pe/pe_app/pe_events.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "recorders/log_capture.h"
#include "unit/core/stream_video/stream_video_app/stream_video_probe.h"
#include "usrapi/usrapi.h"

namespace {

using Probe = StreamVideoAppProbe;

// At a positive rate only a later stamp moves the position, at a negative rate only an earlier
// one, and at rate 0 none does. A pending jump accepts a stamp in either direction and is then
// cleared. The stamps 0 and 0xFFFFFFFF are ignored even then, and the jump stays pending for the
// next usable stamp.
TEST(StreamVideoEvents, PositionFollowsThePlayDirection) {
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    struct Row {
        i32 rate;
        u32 position;
        bool jump;
        u32 stamp;
        u32 after;
        bool jumpAfter;
    };
    // For example, at rate 1000 and position 900 a stamp of 800 is dropped, but with a jump
    // pending it becomes the position and the flag goes off.
    const Row rows[] = {
        {1000, 900, false, 1000, 1000, false},  {1000, 900, false, 800, 900, false},
        {1000, 900, true, 800, 800, false},     {-2000, 900, false, 800, 800, false},
        {-2000, 900, false, 1000, 900, false},  {-2000, 900, true, 1000, 1000, false},
        {0, 900, false, 1000, 900, false},      {0, 900, true, 1000, 1000, false},
        {1000, 900, false, 900, 900, false},    {1000, 900, true, 0, 900, true},
        {1000, 900, true, 0xFFFFFFFF, 900, true}, {-500, 900, true, 0xFFFFFFFF, 900, true},
    };
    for (const Row& row : rows) {
        // The rows share one app, so rate, position and flag are all set again and no row depends
        // on the one before.
        Probe::SetRate(app, row.rate);
        Probe::SetPosition(app, row.position);
        Probe::SetPositionJump(app, row.jump);
        app.updateLastVsyncTime(row.stamp);
        EXPECT_EQ(Probe::Position(app), row.after) << row.rate << " " << row.stamp << " jump " << row.jump;
        EXPECT_EQ(Probe::PositionJump(app), row.jumpAfter) << row.rate << " " << row.stamp;
    }
}

TEST(StreamVideoEvents, EngineAndReaderAnswers) {
    LogCapture log;
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    tagPE_ISTREAMCTRL_PTS_RECORD pts{};
    pts.pts = 45000;
    tagPE_EVENT_STREAM_NOTICE notice{4, nullptr};
    struct Row {
        u64 event;
        void* data;
        u32 result;
    };
    const Row rows[] = {
        {PE_EVENT_BEG_OF_STREAM, nullptr, 0},     {PE_EVENT_END_OF_STREAM, nullptr, 8},
        {PE_EVENT_STREAM_HOOK, nullptr, 0},       {PE_EVENT_ASYNC_PREFILL, nullptr, 0},
        {PE_EVENT_PTS, &pts, 0},                  {PE_EVENT_DECODE_DONE, nullptr, 0},
        {PE_EVENT_STREAM_NOTICE, &notice, 0},     {PE_EVENT_NAV_PACK, nullptr, 0x80000001u},
        {PE_EVENT_THUMBNAIL_FAILED, nullptr, 0x80000001u},
    };
    // No task: every post fails, is logged and the answer stays.
    for (const Row& row : rows) EXPECT_EQ(app.peEvent(row.event, row.data), row.result) << row.event;
    EXPECT_EQ(log.count("*** ERROR (line: 2988): Unknown event = 32"), 1u);
    EXPECT_EQ(log.count("StreamVideoApp::peEvent -- OS_MsgQSend FAILED"), 2u);  // end of stream, prefill
    // The position moved although no task exists, so the time stamp is handled in the callback
    // itself and not through the queue.
    EXPECT_EQ(Probe::Position(app), 45000u);
    EXPECT_EQ(app.drEvent(5, nullptr), 0);
    EXPECT_EQ(app.drEvent(6, nullptr), -1);
    // For this event the data pointer holds a number and not an address; the log shows it as -3.
    EXPECT_EQ(app.drEvent(DR_EVENT_ERROR, reinterpret_cast<void*>(intptr_t{-3})), 0);
    EXPECT_TRUE(log.contains("drEvent(1218): Unknown DR event = 6"));
    EXPECT_TRUE(log.contains("drEvent(1235): DR event = 0x00000002 info -3"));
}

// Collects the type and file name of each status event. The name is copied into a string during
// the callback, so the test does not rely on the event's buffer afterwards.
struct Names {
    std::vector<std::string> names;
    std::vector<u32> types;
    static i32 On(ZEBU_STATUS_EVENT* event, void* self) {
        auto* me = static_cast<Names*>(self);
        me->types.push_back(event->type);
        me->names.emplace_back(reinterpret_cast<const char*>(event->p2));
        EXPECT_EQ(event->p3, 256u);
        return 0;
    }
};

TEST(StreamVideoEvents, ErrorEventsNameTheFile) {
    ASSERT_EQ(UsrInitialize(), 0);
    // Declared at the top of the test so that it outlives UsrUninitialize, since the callback is
    // registered with its address.
    Names seen;
    ASSERT_EQ(UsrRegisterCallback(&Names::On, &seen), 0);
    LogCapture log;
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    const std::string longName(300, 'n');
    // The name is what follows the last slash, so a location ending in one gives an empty name.
    // The 300 letters are cut to 252 plus three dots, which is 255 characters and, with the
    // terminator, the 256 reported in p3.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"/mnt/removable/usba/clip.avi", "clip.avi"},
        {"clip.avi", "clip.avi"},
        {"/mnt/removable/usba/", ""},
        {"/x/" + longName, std::string(252, 'n') + "..."},
    };
    for (const auto& [location, name] : rows) {
        Probe::SetLocation(app, location);
        Probe::SendError(app, StreamVideoApp::UNSUPPORTED_STREAM);
        // Read straight after sending, which works because the callback runs before the send
        // returns.
        EXPECT_EQ(seen.names.back(), name) << location;
    }
    Probe::SendError(app, StreamVideoApp::AUDIO_NOT_PLAYABLE);
    // Not an error kind: it is logged and sends no event, so the list below has five types for six
    // calls.
    Probe::SendError(app, StreamVideoApp::DECODE_DONE);
    EXPECT_EQ(seen.types, (std::vector<u32>{85, 85, 85, 85, 86}));
    EXPECT_TRUE(log.contains("StreamVideoApp::sendErrorNotification -- Unexpected type "));
    (void)UsrUninitialize();
}

}  // namespace
