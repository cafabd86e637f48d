// The feature playlist of bdrom_play/ played from its first item to its end
// through the real reader, consumers and stand-in decoders, and what that
// play must have done: three items (the second joined seamlessly, the third
// after a break) with a chapter at each. Played on the virtual clock and,
// under ThreadSanitizer, on the real one.
#pragma once

#include "engine_calls_log.h"
#include "playlist_rig.h"

namespace pbcplay {

inline constexpr u32 kFeature = 1;
inline constexpr u16 kVideoPid = 0x1011;
inline constexpr u16 kEnglishAudioPid = 0x1100;

// Position of the first `code` at or after `from` in the event list, or npos.
inline size_t Find(const std::vector<u32>& codes, u32 code, size_t from = 0) {
    const auto it = std::find(codes.begin() + static_cast<std::ptrdiff_t>(std::min(from, codes.size())),
                              codes.end(), code);
    return it == codes.end() ? std::string::npos : static_cast<size_t>(it - codes.begin());
}

inline std::string PlaysText() {
    std::string out;
    for (const DrPlayCall& c : DrPlayCalls())
        out += "DRPlay stream " + std::to_string(c.stream) + " clip " + c.clip + " item " +
               std::to_string(c.playItem) + " at " + std::to_string(c.at) + "\n";
    return out;
}

class PlaylistFeature : public PlaylistTest {
protected:
    // Plays the feature to its end and checks what it did.
    void PlayFeatureAndCheck() {
        ClearDrPlayCalls();
        ASSERT_EQ(PlayCtrlPlayPLPlayItem(kFeature, 0), 0);
        ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, 1, 120000))
            << reports_.Text() << PlaysText() << PathText() << log_.text();

        // The start's events in their order, then one item change per item
        // begin and the completion last.
        const std::vector<u32> codes = reports_.PlayCtrlCodes();
        const size_t start = Find(codes, PLAYCTRL_EVENT_PLAYLIST_START);
        ASSERT_NE(start, std::string::npos);
        const size_t firstItem = Find(codes, PLAYCTRL_EVENT_PLAYITEM_CHANGE, start);
        ASSERT_NE(firstItem, std::string::npos);
        EXPECT_NE(Find(codes, PLAYCTRL_EVENT_APPLICATION_TYPE, firstItem), std::string::npos);
        EXPECT_EQ(codes.back(), PLAYCTRL_EVENT_PLAYLIST_COMPLETE);
        std::vector<u32> items;
        for (const Report& r : reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_PLAYITEM_CHANGE))
            items.push_back(r.value);
        // The start announces its item, and the first item's begin does again
        // (a new playlist always reports its first item).
        EXPECT_EQ(items, (std::vector<u32>{0, 0, 1, 2}));

        // The main path's begins of stream come item by item, and each item's
        // play command was given at the begin of stream of the item before it.
        std::vector<Report> begins;
        for (const Report& r : reports_.Of(Report::Pe, PE_EVENT_BEG_OF_STREAM))
            if (r.input == 0) begins.push_back(r);
        ASSERT_EQ(begins.size(), 3u);
        std::vector<DrPlayCall> mainPlays;
        for (const DrPlayCall& c : DrPlayCalls())
            if (c.stream == 0) mainPlays.push_back(c);
        ASSERT_EQ(mainPlays.size(), 3u);
        for (u32 i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(begins[i].item, i);
            EXPECT_EQ(mainPlays[i].playItem, i);
            EXPECT_EQ(mainPlays[i].clip, "0003" + std::to_string(1 + i));
            if (i > 0) {
                EXPECT_GE(mainPlays[i].at, begins[i - 1].at);
                EXPECT_LE(mainPlays[i].at, begins[i].at);
            }
        }

        // The decoders were given the selected streams: the video and the first
        // (English) audio.
        const sd::DecoderRecord primary = sd::Decoder(1);
        EXPECT_EQ(primary.video.pid, kVideoPid);
        EXPECT_GT(primary.video_feed.pes_pts.size(), 0u);
        EXPECT_EQ(primary.audio.pid, kEnglishAudioPid);

        // The chapter marks (one at the start of each item) were reported in
        // turn, each once its item was presenting; the playlist time the
        // location reports carried only went forward.
        const std::vector<Report> marks = reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_MARK);
        ASSERT_EQ(marks.size(), 3u);
        for (u32 i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(marks[i].value, i);
            EXPECT_GE(marks[i].at, begins[i].at);
            if (i < 2) {
                EXPECT_LT(marks[i].at, begins[i + 1].at + OS_GetTickRate());
            }
        }
        u32 last = 0;
        for (const Report& r : reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_TIME_UPDATE)) {
            EXPECT_GE(r.value, last);
            last = r.value;
        }
        EXPECT_GT(last, 10u * 45000) << "the time reports reached the last item";

        // The registers followed the presentation to the last item.
        EXPECT_EQ(Psr(6), kFeature);
        EXPECT_EQ(Psr(7) & 0xFFFF, 2u);
        EXPECT_EQ(Psr(5) & 0xFFFF, 3u);
    }
};

}  // namespace pbcplay
