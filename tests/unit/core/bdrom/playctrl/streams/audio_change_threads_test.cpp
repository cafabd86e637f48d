// Audio changes while generated playlists play through the real reader,
// consumers and paced stand-in decoders: the decoder is given the other
// stream's PID and keeps decoding it, a stream on a sub path is read by
// reader stream 1, and a choice made while stopped is what the playlist
// starts with.
#include "unit/core/bdrom/playctrl/playlist/playlist_feature.h"

namespace pbcplay {
namespace {

constexpr u16 kEnglishPid = 0x1100;
constexpr u16 kFrenchPid = 0x1101;

class AudioChange : public PlaylistTest {
protected:
    // Started (at a playlist time in seconds, else at its start) and
    // presenting its first item.
    void StartFeature(int seconds = -1) {
        ASSERT_EQ(
            seconds < 0 ? PlayCtrlPlayPLPlayItem(1, 0) : PlayCtrlPlayPLTime(1, static_cast<u32>(seconds), 0),
            0);
        ASSERT_TRUE(WaitUntil([&] { return (Psr(7) & 0xFFFF) == 0 && Psr(8) != 0xFFFFFFFF; }, 60000))
            << Story();
        ASSERT_TRUE(WaitUntil([&] { return sd::Decoder(1).audio_feed.bytes > 0; }, 60000)) << Story();
    }
    std::vector<u32> AudioEvents() const {
        std::vector<u32> out;
        for (const Report& r : reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_AUDIO_CHANGE))
            out.push_back(r.value);
        return out;
    }
    // The decoder takes in more of its audio from now on.
    bool AudioGoesOn() {
        const u64 before = sd::Decoder(1).audio_feed.bytes;
        return WaitUntil([&] { return sd::Decoder(1).audio_feed.bytes > before; }, 30000);
    }
};

// bdrom_play/'s feature: English on 0x1100, French on 0x1101 in the main
// clips of items 0 and 1. The decoder has been fed ahead, so the French
// audio it decodes comes with the data still to be read: the next item's,
// which the reader's queued context takes with the new choice. Started 2 s
// before item 0 ends.
TEST_F(AudioChange, TheDecoderTakesTheOtherStreamsPidAndPsr1Follows) {
    StartFeature(5);
    ASSERT_EQ(sd::Decoder(1).audio.pid, kEnglishPid);
    reports_.Clear();

    ASSERT_EQ(PlayCtrlAudioChange(2), 0);
    EXPECT_EQ(Psr(1) & 0xFF, 2u);
    EXPECT_EQ(sd::Decoder(1).audio.pid, kFrenchPid);
    EXPECT_EQ(AudioEvents(), std::vector<u32>{2});

    // A number the item has no stream for, the stream in force and 0 change
    // nothing and tell nothing.
    reports_.Clear();
    EXPECT_EQ(PlayCtrlAudioChange(3), 0);
    EXPECT_EQ(PlayCtrlAudioChange(2), 0);
    EXPECT_EQ(PlayCtrlAudioChange(0), -1);
    EXPECT_EQ(Psr(1) & 0xFF, 2u);
    EXPECT_EQ(sd::Decoder(1).audio.pid, kFrenchPid);
    EXPECT_TRUE(AudioEvents().empty());

    const u64 fed = sd::Decoder(1).audio_feed.bytes;
    ASSERT_TRUE(WaitUntil([&] { return (Psr(7) & 0xFFFF) == 1; }, 60000)) << Story();
    EXPECT_EQ(Psr(1) & 0xFF, 2u);
    EXPECT_EQ(sd::Decoder(1).audio.pid, kFrenchPid);
    EXPECT_TRUE(WaitUntil([&] { return sd::Decoder(1).audio_feed.bytes > fed; }, 30000)) << Story();
}

TEST_F(AudioChange, AChoiceWhileStoppedIsTheOneThePlaylistStartsWith) {
    ASSERT_EQ(PlayCtrlAudioChange(2), 0);
    EXPECT_EQ(Psr(1) & 0xFF, 2u);
    EXPECT_EQ(AudioEvents(), std::vector<u32>{2});
    ASSERT_EQ(PlayCtrlAudioChange(2), 0);
    EXPECT_EQ(AudioEvents(), std::vector<u32>{2}) << "no event when the register keeps its value";

    StartFeature();
    EXPECT_EQ(sd::Decoder(1).audio.pid, kFrenchPid);
}

class SubPathAudioChange : public AudioChange {
protected:
    std::string Tree() const override { return TreePath("hdmv"); }
};

// hdmv/'s feature: the third audio stream is the commentary clip 00004 on a
// synchronous sub path of item 0; the reader's stream 1 reads it from where
// the item presents, and the decoder is given its PID.
TEST_F(SubPathAudioChange, AStreamOnASubPathIsReadByTheSecondaryInput) {
    StartFeature();
    tagPLAYITEM_db* item = nullptr;
    ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
    ASSERT_GE(item->STN_table.number_of_primary_audio_stream_entries, 3);
    const u16 commentaryPid = item->STN_table.primary_audio[2].stream_entry.stream_PID;
    ClearDrPlayCalls();
    const u32 presented = Psr(8);

    ASSERT_EQ(PlayCtrlAudioChange(3), 0);
    EXPECT_EQ(Psr(1) & 0xFF, 3u);
    std::vector<DrPlayCall> secondary;
    for (const DrPlayCall& c : DrPlayCalls())
        if (c.stream == 1) secondary.push_back(c);
    ASSERT_EQ(secondary.size(), 1u) << PlaysText();
    EXPECT_EQ(secondary[0].clip, "00004");
    EXPECT_GE(secondary[0].inTime, presented);
    EXPECT_EQ(sd::Decoder(1).audio.pid, commentaryPid);
    EXPECT_TRUE(AudioGoesOn()) << Story();
}

}  // namespace
}  // namespace pbcplay
