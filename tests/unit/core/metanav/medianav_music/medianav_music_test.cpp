// The music adapter's answers as tables: before the start and after the
// stop everything answers 2 and leaves the output; started, each query id
// and setting id gets its row's answer (the navigator idle, without an engine).
#include "core/metanav/adapters/medianav_music.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/metanav/adapters/medianav_factory.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "usrapi/usrapi.h"

namespace {

// Holds an adapter made by the factory over a playlist of two items and not yet started; each test
// starts and stops it itself. No engine object is involved, so what is checked is the adapter's
// own state.
class MediaNavMusic : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        playlist_ = std::make_unique<StreamingPlaylist>();
        for (const char* name : {"a.mp3", "b.wma"})
            playlist_->addItem(std::string("file:///mnt/removable/usba/") + name, STREAMING_MEDIA_MP3);
        MetaNavAdapterArgs args;
        args.format = MEDIA_FORMAT_MUSIC;
        // Handed over as a plain pointer: the fixture owns the playlist and must keep it alive as
        // long as the adapter.
        args.location = playlist_.get();
        nav_.reset(MetaNavMakeAdapter(args));
        ASSERT_NE(nav_, nullptr);
    }
    void TearDown() override {
        // The adapter goes first, while the playlist it was given still exists.
        nav_.reset();
        playlist_.reset();
        (void)UsrUninitialize();
    }
    struct Deleter {
        void operator()(cMediaNav* nav) const { delete nav; }
    };
    std::unique_ptr<StreamingPlaylist> playlist_;
    std::unique_ptr<cMediaNav, Deleter> nav_;
};

TEST_F(MediaNavMusic, NothingIsAnsweredBeforeTheStartOrAfterTheStop) {
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // 45 and 67 answer 4 once started, but 2 here, so the state is looked at before the id.
        for (u32 id : {2u, 3u, 5u, 35u, 45u, 66u, 67u, 200u}) {
            u32 out = 0xDEADu;
            EXPECT_EQ(nav_->NavGet(static_cast<_tagNAVGET>(id), &out, nullptr, 0), 2u) << id;
            EXPECT_EQ(out, 0xDEADu) << id;
        }
        // Settings 1 and 16, known once started, and 15, unknown, get the same 2.
        for (u32 id : {1u, 15u, 16u, 40u}) EXPECT_EQ(nav_->NavSet(static_cast<_tagNAVSET>(id), 1, nullptr), 2u) << id;
        EXPECT_EQ(nav_->NavCommandHandler(ZEBU_COMMAND_PLAY, 0), 2u);
    };
    check("before the start");
    ASSERT_EQ(nav_->NavStart(), 0u);
    ASSERT_EQ(nav_->NavStop(), 0u);
    check("after the stop");
}

TEST_F(MediaNavMusic, QueryIdsWhileStarted) {
    ASSERT_EQ(nav_->NavStart(), 0u);
    struct Row {
        u32 id;
        uintptr_t parameter;
        u32 code;
        // A query refused with 4 still writes 0 here, whereas an adapter that is not started
        // leaves the output alone.
        u32 out;
    };
    const Row rows[] = {
        {2, 0, 0, USR_EVENT_STOPPED}, {3, 0, 0, 1000}, {5, 0, 0, 0}, {5, 5, 0, 0}, {6, 0, 0, 0},  {7, 0, 0, 0},
        {8, 0, 0, 2},  {9, 0, 0, 0},   {10, 0, 0, 2},  {24, 0, 0, 1}, {28, 0, 0, 0}, {29, 0, 0, 1}, {30, 0, 0, 1},
        {44, 0, 0, 0}, {45, 0, 4, 0},  {0, 0, 4, 0},   {1, 0, 4, 0},  {4, 0, 4, 0},  {11, 0, 4, 0}, {67, 0, 4, 0},
        {80, 0, 4, 0}, {500, 0, 4, 0},
    };
    for (const Row& r : rows) {
        u32 out = 0xDEADu;
        // A fresh capture for each row, so that the count for id 45 covers its own query only.
        LogCapture log;
        EXPECT_EQ(nav_->NavGet(static_cast<_tagNAVGET>(r.id), &out, nullptr, r.parameter), r.code) << r.id;
        EXPECT_EQ(out, r.out) << r.id;
        if (r.id == 45) {
            EXPECT_EQ(log.count("Command CUSTOM Not Implemented"), 1u);
        }
    }
    // The pointer arguments: the audio record (the stream number is not
    // looked at) and the URI of the item last handed out, none yet.
    tagZEBU_AUDIO_ATTR attributes{7, 7, 7, 7};
    u32 out = 0xDEADu;
    EXPECT_EQ(nav_->NavGet(NAVGET_PRIMARY_AUDIO_ATTRIBUTES, &out, &attributes, 9), 0u);
    EXPECT_EQ(out, 0u);
    // The 7 put in before is replaced, which shows the record was filled.
    EXPECT_EQ(attributes.reserved, 99u);
    // Filled first, so that the empty answer is seen to be written.
    std::string uri = "kept";
    EXPECT_EQ(nav_->NavGet(NAVGET_ACTIVE_MEDIUM, &out, &uri, 0), 0u);
    EXPECT_EQ(uri, "");
    // A missing record or string is refused rather than written through.
    EXPECT_EQ(nav_->NavGet(NAVGET_PRIMARY_AUDIO_ATTRIBUTES, &out, nullptr, 0), 1u);
    EXPECT_EQ(nav_->NavGet(NAVGET_ACTIVE_MEDIUM, &out, nullptr, 0), 1u);
    ASSERT_EQ(nav_->NavStop(), 0u);
}

TEST_F(MediaNavMusic, SettingsAndCommandsWhileStarted) {
    ASSERT_EQ(nav_->NavStart(), 0u);
    for (u32 id = 0; id <= 24; ++id) {
        LogCapture log;
        EXPECT_EQ(nav_->NavSet(static_cast<_tagNAVSET>(id), 1, nullptr), 0u) << id;
        // Unknown ids (0, 15 and 17 to 24) are answered 0 like the known ones; only the log line
        // tells them apart.
        const bool known = (id >= 1 && id <= 14) || id == 16;
        EXPECT_EQ(log.count("cMediaNav_Music::NavSet cmd=" + std::to_string(id) + " UNKNOWN"), known ? 0u : 1u) << id;
    }
    LogCapture log;
    // The command number goes into the log line, and the 2 of the adapter that is not started has
    // become 0.
    EXPECT_EQ(nav_->NavCommandHandler(static_cast<ZEBU_COMMAND>(100), 0), 0u);
    EXPECT_EQ(log.count("cMediaNav_Music::NavCommandHandler processing=100"), 1u);
    ASSERT_EQ(nav_->NavStop(), 0u);
}

}  // namespace
