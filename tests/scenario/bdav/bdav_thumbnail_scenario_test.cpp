// BDAV thumbnails through the real reader, consumer and stand-in decoder on
// the writer's rec tree: a stored picture of each thumbnail family decoded
// into the host's buffer as ffmpeg decodes the writer's JPEG, a frame
// captured at a mark as ffmpeg decodes the frame the capture starts from,
// an audio-only recording and a buffer too small refused with 78.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bdav_nav_rig.h"
#include "core/bdav/database/bdav_thumbdb.h"
#include "core/bdav/playback/bdav_thumbnail.h"
#include "decoder/standin_graphics.h"
#include "oracles/ffmpeg_psnr.h"
#include "oracles/m2ts_frame_reference.h"
#include "recorders/log_capture.h"

namespace {

using bdavnav::ThumbnailAnswer;

constexpr u16 kWidth = 160, kHeight = 90;
// The engine's decoder and scaler against ffmpeg's: the same picture, with
// the small differences of two scalers on sharp test patterns.
constexpr double kSamePicture = 20.0;

class BdavThumbnailScenario : public bdavnav::BdavNavRig {
protected:
    void SetUp() override {
        BdavNavRig::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(BDAVThumbDBInitialize(), 0);
        thumbnails_ = true;
        for (tagBDAV_THUMBNAIL_TYPE family : {BDAV_THUMBNAIL_MENU, BDAV_THUMBNAIL_MARK}) {
            ASSERT_EQ(BDAVThumbDBLoadHeaders(0, family), 0);
            ASSERT_EQ(BDAVThumbDBCachePictures(0, family), 0);
        }
    }
    void TearDown() override {
        // Whatever is still pending is answered before the managers go.
        if (manager_) (void)Process(new BDAVCancelThumbnailCommand);
        for (void* p : loaded_) BDAVPlaylistDBUnload(p);
        loaded_.clear();
        if (thumbnails_) {
            for (tagBDAV_THUMBNAIL_TYPE family : {BDAV_THUMBNAIL_MARK, BDAV_THUMBNAIL_MENU}) {
                (void)BDAVThumbDBClearCache(0, family);
                (void)BDAVThumbDBUnloadHeaders(0, family);
            }
            EXPECT_EQ(BDAVThumbDBUninitialize(), 0);
        }
        BdavNavRig::TearDown();
    }

    tag_ZEBU_THUMBNAIL_INFO Description(tag_ZEBU_THUMBNAIL_TYPE kind, u32 bytes) {
        return {kind, pixels_.data(), bytes, kWidth, 0, kHeight, 0, {}};
    }
    tag_ZEBU_THUMBNAIL_INFO Description(tag_ZEBU_THUMBNAIL_TYPE kind) {
        return Description(kind, static_cast<u32>(pixels_.size() * 4));
    }

    // A stored picture of the directory's thumbnail files, with its bytes.
    struct Stored {
        unsigned char* picture = nullptr;
        tagBDAV_THUMB_HEADER* header = nullptr;
    };
    Stored Picture(tagBDAV_THUMBNAIL_TYPE family, unsigned short index) {
        Stored s;
        EXPECT_EQ(BDAVThumbDBGetHeader(0, family, index, &s.header), 0);
        EXPECT_EQ(BDAVThumbDBGetCachedPicture(0, family, index, &s.picture), 0);
        return s;
    }
    tagBDAV_PLS_PLAYLIST* Playlist(const std::string& name, tagBDAV_PLS_PLAYLIST_MARK_TABLE** marks = nullptr,
                                   u8 directory = 0) {
        void* handle = nullptr;
        EXPECT_EQ(BDAVPlaylistDBLoad(directory, name.c_str(), &handle), 0) << name;
        loaded_.push_back(handle);
        tagBDAV_PLS_PLAYLIST* record = nullptr;
        EXPECT_EQ(BDAVPlaylistDBGetPlaylist(handle, &record), 0);
        if (marks) {
            EXPECT_EQ(BDAVPlaylistDBGetPlaylistMarkTable(handle, marks), 0);
        }
        return record;
    }

    // Posted as the application interface posts it; true once answered.
    bool Answered(BDAVPlayThumbnailCommand* command, size_t count = 1) {
        EXPECT_EQ(Process(command, false), 0);
        return WaitUntil([&] { return listener_.Thumbnails().size() >= count; }, 30000);
    }

    double PsnrAgainst(const std::string& reference) {
        const std::string ours = Scratch() + "/ours.png";
        std::string why;
        EXPECT_TRUE(standin::graphics::WriteArgbPng(ours, kWidth, kHeight, pixels_.data(), why)) << why;
        return ffpsnr::AveragePsnr(ours, reference);
    }
    // ffmpeg's decode of the stored picture's bytes, as the writer put them on the disc.
    std::string JpegReference(const Stored& s) {
        const std::string jpeg = Scratch() + "/stored.jpg", png = Scratch() + "/stored.png";
        std::ofstream(jpeg, std::ios::binary)
            .write(reinterpret_cast<const char*>(s.picture), static_cast<std::streamsize>(s.header->picture_size));
        ffpsnr::ScaledReference(jpeg, "", kWidth, kHeight, png);
        return png;
    }
    // ffmpeg's decode of the frame a capture at clip point `point` starts from.
    std::string FrameReference(const std::string& clip, u32 point, const std::string& folder = "BDAV") {
        const std::string png = Scratch() + "/frame.png";
        EXPECT_TRUE(m2tsref::FrameAt(bdav_layout::TreePath(METANAV_FIXTURES_DIR, "rec") + "/" + folder + "/STREAM/" +
                                         clip + ".m2ts",
                                     point, kWidth, kHeight, png))
            << "ffprobe (package ffmpeg)";
        return png;
    }

    LogCapture log_;
    std::vector<u32> pixels_ = std::vector<u32>(kWidth * kHeight);
    int host_ = 0;  // the host's context: its address comes back whole
    uintptr_t Context() const { return reinterpret_cast<uintptr_t>(&host_); }

private:
    bool thumbnails_ = false;
    std::vector<void*> loaded_;
};

// The directory's menu picture and a mark-family picture: decoded, not captured.
TEST_F(BdavThumbnailScenario, AStoredPictureIsTheWritersJpegAsFfmpegDecodesIt) {
    struct Case {
        const char* name;
        tagBDAV_THUMBNAIL_TYPE family;
        unsigned short index;
        tag_ZEBU_THUMBNAIL_TYPE kind;
    };
    const Case cases[] = {
        {"directory 0's menu picture", BDAV_THUMBNAIL_MENU, 0, ZEBU_THUMBNAIL_DIRECTORY},
        {"a menu picture of the second file", BDAV_THUMBNAIL_MENU, 3, ZEBU_THUMBNAIL_PLAYLIST},
        {"a mark picture", BDAV_THUMBNAIL_MARK, 1, ZEBU_THUMBNAIL_MARK},
    };
    size_t answers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Stored s = Picture(c.family, c.index);
        ASSERT_NE(s.picture, nullptr);
        std::fill(pixels_.begin(), pixels_.end(), 0u);
        ASSERT_TRUE(Answered(new BDAVPlayThumbnailCommand(Context(), s.picture, s.header, Description(c.kind), c.kind,
                                                          c.index),
                             ++answers));
        EXPECT_EQ(listener_.Thumbnails().back(), (ThumbnailAnswer{kBDAVThumbnailDone, c.kind, c.index, Context()}));
        EXPECT_GE(PsnrAgainst(JpegReference(s)), kSamePicture);
        EXPECT_TRUE(bdavplays::All().empty()) << "a stored picture plays nothing";
    }
}

// A playlist whose first mark has no stored picture is captured at that
// mark, in its own play item.
TEST_F(BdavThumbnailScenario, ACaptureIsTheFrameAtTheMarkAsFfmpegDecodesIt) {
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    const tagBDAV_PLS_PLAYLIST* vpls = Playlist("00002.vpls", &marks);
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->number_of_marks, 2u);
    size_t answers = 0;
    for (u16 m = 0; m < marks->number_of_marks; ++m) {
        SCOPED_TRACE(m);
        const tagBDAV_PLS_PLAYLIST_MARK& mark = marks->marks[m];
        std::fill(pixels_.begin(), pixels_.end(), 0u);
        ASSERT_TRUE(Answered(new BDAVPlayThumbnailCommand(Context(), vpls, 0, &mark, Description(ZEBU_THUMBNAIL_MARK),
                                                          ZEBU_THUMBNAIL_MARK, m),
                             ++answers));
        EXPECT_EQ(listener_.Thumbnails().back(),
                  (ThumbnailAnswer{kBDAVThumbnailDone, ZEBU_THUMBNAIL_MARK, m, Context()}));
        const std::string clip(vpls->play_items[mark.play_item].clip_name, 5);
        EXPECT_GE(PsnrAgainst(FrameReference(clip, mark.time_stamp)), kSamePicture) << clip;
    }
}

// BDAV1's recording has a clip of its own under the same number: the
// capture reads that directory's clip, at its first play item's IN time.
TEST_F(BdavThumbnailScenario, ACaptureOfAnotherDirectoryReadsThatDirectorysClip) {
    const tagBDAV_PLS_PLAYLIST* other = Playlist("00001.rpls", nullptr, 1);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(Answered(new BDAVPlayThumbnailCommand(Context(), other, 1, nullptr,
                                                      Description(ZEBU_THUMBNAIL_PLAYLIST), ZEBU_THUMBNAIL_PLAYLIST,
                                                      0)));
    EXPECT_EQ(listener_.Thumbnails(),
              (std::vector<ThumbnailAnswer>{{kBDAVThumbnailDone, ZEBU_THUMBNAIL_PLAYLIST, 0, Context()}}));
    const std::string clip(other->play_items[0].clip_name, 5);
    const double own = PsnrAgainst(FrameReference(clip, other->play_items[0].IN_time, "BDAV1"));
    EXPECT_GE(own, kSamePicture);
    EXPECT_LT(PsnrAgainst(FrameReference(clip, other->play_items[0].IN_time)), own)
        << "directory 0's clip of that number is another picture";
}

TEST_F(BdavThumbnailScenario, AnAudioOnlyRecordingIsRefusedAtOnce) {
    const tagBDAV_PLS_PLAYLIST* radio = Playlist("00004.rpls");
    ASSERT_TRUE(Answered(new BDAVPlayThumbnailCommand(Context(), radio, 0, nullptr,
                                                      Description(ZEBU_THUMBNAIL_PLAYLIST), ZEBU_THUMBNAIL_PLAYLIST,
                                                      3)));
    EXPECT_EQ(listener_.Thumbnails(),
              (std::vector<ThumbnailAnswer>{{kBDAVThumbnailFailed, ZEBU_THUMBNAIL_PLAYLIST, 3, Context()}}));
    EXPECT_TRUE(log_.contains("Audio only playlist, cannot create thumbnail"));
    EXPECT_TRUE(bdavplays::All().empty());
}

// Stream control refuses a buffer smaller than width x height x 4 bytes:
// answered 78 at once, nothing written past it.
TEST_F(BdavThumbnailScenario, ABufferTooSmallForThePictureIsRefused) {
    const u32 short_ = kWidth * kHeight * 4 - 4;
    pixels_.back() = 0x5A5A5A5Au;
    const Stored s = Picture(BDAV_THUMBNAIL_MENU, 0);
    ASSERT_TRUE(Answered(new BDAVPlayThumbnailCommand(Context(), s.picture, s.header,
                                                      Description(ZEBU_THUMBNAIL_DIRECTORY, short_),
                                                      ZEBU_THUMBNAIL_DIRECTORY, 0)));
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    const tagBDAV_PLS_PLAYLIST* vpls = Playlist("00002.vpls", &marks);
    ASSERT_TRUE(Answered(new BDAVPlayThumbnailCommand(Context(), vpls, 0, &marks->marks[0],
                                                      Description(ZEBU_THUMBNAIL_MARK, short_), ZEBU_THUMBNAIL_MARK,
                                                      0),
                         2));
    EXPECT_EQ(listener_.Thumbnails(),
              (std::vector<ThumbnailAnswer>{{kBDAVThumbnailFailed, ZEBU_THUMBNAIL_DIRECTORY, 0, Context()},
                                            {kBDAVThumbnailFailed, ZEBU_THUMBNAIL_MARK, 0, Context()}}));
    EXPECT_TRUE(log_.contains("Failed to open video capture"));
    EXPECT_EQ(pixels_.back(), 0x5A5A5A5Au);
}

// A capture stops the playlist that plays; it is answered, the capture is
// closed by the cancel, and a playlist started afterwards plays to its end.
TEST_F(BdavThumbnailScenario, ACaptureDuringPlaybackStopsItAndPlaybackStartsAgainAfter) {
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    ASSERT_TRUE(WaitUntil([&] { return MediaTime() > 0; }, 30000)) << "the playlist never presented";
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    const tagBDAV_PLS_PLAYLIST* rpls = Playlist("00001.rpls", &marks);
    ASSERT_NE(marks, nullptr);
    ASSERT_TRUE(Answered(new BDAVPlayThumbnailCommand(Context(), rpls, 0, &marks->marks[1],
                                                      Description(ZEBU_THUMBNAIL_MARK), ZEBU_THUMBNAIL_MARK, 1)));
    EXPECT_EQ(listener_.Thumbnails(),
              (std::vector<ThumbnailAnswer>{{kBDAVThumbnailDone, ZEBU_THUMBNAIL_MARK, 1, Context()}}));
    EXPECT_EQ(listener_.completed.load(), 0) << "a stopped playlist does not end";
    ASSERT_EQ(Process(new BDAVCancelThumbnailCommand), 0);
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    EXPECT_TRUE(WaitForEnd());
    EXPECT_EQ(listener_.Thumbnails().size(), 1u) << "the cancel found nothing left to answer";
}

}  // namespace
