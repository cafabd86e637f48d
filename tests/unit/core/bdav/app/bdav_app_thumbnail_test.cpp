// Thumbnail requests through the interface on the rec tree: the refusals of
// a bad call (no status event), the failures answered 78 at once with kind,
// index and context, and a posted request answered once by the cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "bdav_app_fixture.h"

namespace {

using namespace bdavapptest;

// Answers() lets these two status types through: a finished picture and a failed or cancelled
// request.
constexpr u32 kReady = 77;
constexpr u32 kFailed = 78;

// Each test starts with directory 0 loaded and a complete request in info_, so a refusal comes
// from the argument a test changes and not from the record. The -5 case below relies on the
// playlists of directory 1 staying unloaded.
class AppThumbnails : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_EQ(BDAVAppLoadDirectory(0), 0);
        info_.kind = 3;
        // info_ keeps a raw pointer into pixels_, so the vector must not be resized after this.
        // Its size is 160 x 90 x 4 = 57600 bytes, four for each pixel of the requested picture.
        info_.buffer = pixels_.data();
        info_.bufferSize = static_cast<u32>(pixels_.size());
        info_.width = 160;
        info_.height = 90;
    }
    // Nothing is cleared here: answers pile up over a test, and a later call returns the earlier
    // ones first, in the order they came.
    std::vector<Status> Answers() {
        std::vector<Status> out;
        for (const Status& s : status_.All())
            if (s.type == kReady || s.type == kFailed) out.push_back(s);
        return out;
    }
    static uintptr_t Ctx(void* c) { return reinterpret_cast<uintptr_t>(c); }

    std::vector<unsigned char> pixels_ = std::vector<unsigned char>(160 * 90 * 4);
    tag_ZEBU_THUMBNAIL_INFO info_{};
    int context_ = 0;
    void* ctx_ = &context_;
};

TEST_F(AppThumbnails, BadCallsAreRefusedWithoutAStatusEvent) {
    // The lambdas capture nothing, since a plain function pointer has no room for it; the record
    // and the context therefore arrive as parameters.
    const struct {
        const char* name;
        int (*call)(tag_ZEBU_THUMBNAIL_INFO*, void*);
        int result;
    } cases[] = {
        {"directory 2", [](tag_ZEBU_THUMBNAIL_INFO* i, void* c) { return BDAVAppGetDirectoryThumbnail(2, i, c); }, -2},
        {"directory, no record", [](tag_ZEBU_THUMBNAIL_INFO*, void* c) { return BDAVAppGetDirectoryThumbnail(0, nullptr, c); }, -2},
        {"one past the last playlist",
         [](tag_ZEBU_THUMBNAIL_INFO* i, void* c) { return BDAVAppGetPlaylistThumbnail(0, PlaylistsIn(0), i, c); }, -2},
        {"playlist of BDAV1, not loaded",
         [](tag_ZEBU_THUMBNAIL_INFO* i, void* c) { return BDAVAppGetPlaylistThumbnail(1, 0, i, c); }, -5},
        {"playlist, no record", [](tag_ZEBU_THUMBNAIL_INFO*, void* c) { return BDAVAppGetPlaylistThumbnail(0, 0, nullptr, c); }, -2},
        {"mark 2 of two", [](tag_ZEBU_THUMBNAIL_INFO* i, void* c) { return BDAVAppGetMarkThumbnail(0, 0, 2, i, c); }, -2},
        {"mark of a playlist without marks",
         [](tag_ZEBU_THUMBNAIL_INFO* i, void* c) { return BDAVAppGetMarkThumbnail(0, 5, 0, i, c); }, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(&info_, ctx_), c.result);
    }
    // Draining comes before the check, so that an event still on its way would be counted.
    Drain();
    EXPECT_TRUE(Answers().empty());
}

TEST_F(AppThumbnails, FailuresBeforeThePostAreAnsweredAtOnce) {
    tagBDAV_INFO_UIAPP* ui = nullptr;
    ASSERT_EQ(BDAVInfoDBGetUIAppInfo(1, &ui), 0);
    // ui points at the record the thumbnail call reads, so the old index is kept and put back for
    // whatever runs later.
    const u16 keptIndex = ui->menu_thumbnail_index;
    ui->menu_thumbnail_index = 0xFFFF;
    EXPECT_EQ(BDAVAppGetDirectoryThumbnail(1, &info_, ctx_), 0) << "no picture: answered, not an error";
    ui->menu_thumbnail_index = keptIndex;

    EXPECT_EQ(BDAVAppGetPlaylistThumbnail(0, 5, &info_, ctx_), -1) << "00006.rpls is DV";
    EXPECT_TRUE(log_.contains("DV Stream not supported"));

    char* name = nullptr;
    ASSERT_EQ(BDAVAppGetMarkName(0, 1, 0, &name), 0);
    // The returned name lies inside the mark's own record. Stepping back by the offset of the name
    // member gives the start of that record, which makes its play_item writable. This holds as
    // long as the call hands out the stored name and not a copy.
    auto& mark = *reinterpret_cast<tagBDAV_PLS_PLAYLIST_MARK*>(name - offsetof(tagBDAV_PLS_PLAYLIST_MARK, name));
    const u16 keptItem = mark.play_item;
    mark.play_item = 5;  // 00002.vpls has two
    EXPECT_EQ(BDAVAppGetMarkThumbnail(0, 1, 0, &info_, ctx_), -6);
    mark.play_item = keptItem;
    EXPECT_TRUE(log_.contains("Mark has invalid playitem ID"));

    Drain();
    // The return codes differ (0, -1, -6), yet each call leaves one 78. The fields are type, kind,
    // index and context; for the mark the index is the mark's 0, not its playlist's 1.
    EXPECT_EQ(Answers(), (std::vector<Status>{{kFailed, 2, 1, Ctx(ctx_)},
                                              {kFailed, 3, 5, Ctx(ctx_)},
                                              {kFailed, 4, 0, Ctx(ctx_)}}));
}

// The engine never answers here: the pending requests are answered 78 by
// the cancel, each once, and the one answered at once is not answered again.
TEST_F(AppThumbnails, EveryRequestIsAnsweredOnceByItsCancel) {
    int other = 0;
    EXPECT_EQ(BDAVAppGetDirectoryThumbnail(0, &info_, ctx_), 0);         // stored picture
    EXPECT_EQ(BDAVAppGetMarkThumbnail(0, 0, 1, &info_, &other), 0);      // the menu family's picture 1
    EXPECT_EQ(BDAVAppGetPlaylistThumbnail(0, 5, &info_, &other), -1);    // DV: at once
    Drain();
    // The two posted requests are still open here, so the DV playlist's answer stands alone.
    EXPECT_EQ(Answers(), (std::vector<Status>{{kFailed, 3, 5, Ctx(&other)}}));
    ASSERT_EQ(BDAVAppCancelThumbnailRequest(), 0);
    Drain();
    std::vector<Status> answers = Answers();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1].type, kFailed);
    EXPECT_EQ(answers[2].type, kFailed);
    std::vector<Status> cancelled{answers[1], answers[2]};
    // The order in which the cancel answers is left open. Sorting on p1 puts the directory's
    // answer before the mark's.
    std::sort(cancelled.begin(), cancelled.end(), [](const Status& a, const Status& b) { return a.p1 < b.p1; });
    EXPECT_EQ(cancelled, (std::vector<Status>{{kFailed, 2, 0, Ctx(ctx_)}, {kFailed, 4, 1, Ctx(&other)}}));
}

TEST_F(AppThumbnails, TheListenerSendsSeventySevenOnlyForTheEnginesDone) {
    MediaListener* listener = BDAVManager::Instance()->GetMediaListener();
    // The first argument decides the type: 0x40000000 gives 77, while 0x80000000 and 0 give 78.
    // Kind, index and context pass through unchanged, even a context of 7 that is no pointer.
    listener->NotifyThumbnailComplete(0x40000000, 4, 3, Ctx(ctx_));
    listener->NotifyThumbnailComplete(0x80000000, 3, 1, Ctx(ctx_));
    listener->NotifyThumbnailComplete(0, 2, 0, 7);
    EXPECT_EQ(Answers(), (std::vector<Status>{{kReady, 4, 3, Ctx(ctx_)}, {kFailed, 3, 1, Ctx(ctx_)}, {kFailed, 2, 0, 7}}));
}

}  // namespace
