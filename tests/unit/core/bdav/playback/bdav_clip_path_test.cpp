/*
 * Checks how a loaded playlist becomes clip paths: play items form the primary path, sub play
 * items an audio sub path, and both are placed on one media time line that starts at 0. Each test
 * describes its playlist in model structs; the fixture's `Load` turns it into a playlist record
 * and hands that to a `BDAVClipManager`, whose paths and log lines are then compared. Tests that
 * need streams write their clips before `Load`, because the manager preloads clip information at
 * that point. The manager must go before the playlist record it was loaded from.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "bdav_model_fixture.h"
#include "core/bdav/playback/bdav_clip.h"

namespace {

using bdavpls::PlayItem;
using bdavpls::SubPlayItem;

// Not zero, so that clip time and media time differ and a mix-up of the two shows in the expected
// values.
constexpr u32 kIn = 0x10000;

// `length` is the distance from IN to OUT: 1000 gives IN 0x10000 and OUT 0x103E8.
PlayItem Item(const char* clip, u32 length, u8 condition = 1) {
    return PlayItem{clip, "M2TS", condition, 0, kIn, kIn + length};
}

// One small clip of one program, video and audio, whose EP map covers [IN, IN + 10 s].
bdavclpi::Clip SmallClip() {
    std::vector<bdavclpi::Entry> entries;
    // The step of 45056 is 0xB000, a little over a second at 45 kHz. Its low 8 bits are zero, as
    // are those of `kIn`, so the EP map, which drops these bits, keeps the times exactly. The last
    // entry, at packet 450, stays within the 500 packets of the clip.
    for (u32 i = 0; i < 10; ++i) entries.push_back({kIn + i * 45056, i * 50, 1});
    return bdavtest::ClipOf(
        kIn, kIn + 450000,
        {bdavtest::ProgramOf(0, {{0x1011, 0x02, {0x31, 0x00}}, {0x1100, 0x81, {0x31, 0x00}}})},
        {bdavclpi::EpStream{0x1011, 1, bdavclpi::Grouped(entries)}}, 500);
}

class BdavClipPaths : public bdavtest::ModelTest {
protected:
    void Load(bdavpls::Playlist p, const std::vector<SubPlayItem>& subs = {}, unsigned directory = 0) {
        // Sub play items belong to virtual playlists, so passing some is enough to get the .vpls
        // name; a test sets `isVirtual` itself only when it has none.
        const bool isVirtual = p.isVirtual || !subs.empty();
        playlist_ = LoadPlaylist(directory, isVirtual ? "00001.vpls" : "00001.rpls", p, subs);
        clips_->Load(playlist_, static_cast<u8>(directory));
    }
    void TearDown() override {
        // The manager is destroyed first, while the playlist record still exists; then the record
        // is released, and the base class cleans up last.
        clips_.reset();
        if (playlist_) BDAVPlaylistDBUnload(playlist_);
        bdavtest::ModelTest::TearDown();
    }
    // For use after `Load` only: before dereferencing there is no check, and after `Unload` the
    // manager returns a null path.
    BDAVPrimaryClipPath& Primary() { return *clips_->GetPrimaryClipPath(); }

    // An optional, so that `TearDown` can end the manager's life at a chosen point instead of
    // leaving it to the destruction of the fixture.
    std::optional<BDAVClipManager> clips_{std::in_place};
    void* playlist_ = nullptr;
};

TEST_F(BdavClipPaths, PlayItemsLieEndToEndOnTheMediaTimeLine) {
    bdavpls::Playlist p;
    p.items = {Item("00001", 1000), Item("00002", 2000), Item("00003", 3000)};
    Load(p);
    ASSERT_EQ(Primary().GetNumberOfClips(), 3u);
    // Each range starts where the one before ends and is as long as its item: 0 + 1000, 1000 +
    // 2000, 3000 + 3000.
    const std::pair<unsigned, unsigned> ranges[] = {{0, 1000}, {1000, 3000}, {3000, 6000}};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(Primary().GetClip(i)->index, i);
        EXPECT_EQ(Primary().GetClip(i)->path, &Primary());
        EXPECT_EQ(Primary().GetClip(i)->GetMediaBegin(), ranges[i].first);
        EXPECT_EQ(Primary().GetClip(i)->GetMediaEnd(), ranges[i].second);
    }
    // The times on both sides of each border show that a range includes its begin and excludes its
    // end: 999 is still clip 0, 1000 is already clip 1.
    const std::pair<unsigned, unsigned> at[] = {{0, 0}, {999, 0}, {1000, 1}, {2999, 1}, {3000, 2}, {5999, 2}};
    for (const auto& [time, clip] : at)
        EXPECT_EQ(Primary().GetClipAtTime(time), Primary().GetClip(clip)) << time;
    EXPECT_EQ(Primary().GetClipAtTime(6000), nullptr);
    EXPECT_TRUE(log_.contains("src/core/bdav/playback/bdav_clip_path, "));
    EXPECT_TRUE(log_.contains(": Failed to find clip"));
    EXPECT_EQ(Primary().GetClip(3), nullptr);
    EXPECT_TRUE(log_.contains("Invalid clip ID"));
    EXPECT_EQ(clips_->GetAudioSubpath(), nullptr) << "a real playlist has no sub path";
}

TEST_F(BdavClipPaths, SubPlayItemsStartWhereTheyAreSynchronised) {
    bdavpls::Playlist p;
    p.items = {Item("00001", 1000), Item("00002", 4000)};
    const std::vector<SubPlayItem> subs = {
        SubPlayItem{"00003", "M2TS", 0x500, 0x500 + 800, 1, kIn + 500},
        SubPlayItem{"00004", "M2TS", 0x100, 0x100 + 300, 0, kIn},
    };
    Load(p, subs);
    BDAVAudioSubpath* sub = clips_->GetAudioSubpath();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->GetNumberOfClips(), 2u);
    EXPECT_EQ(sub->GetClip(0)->GetMediaBegin(), 1500u);
    EXPECT_EQ(sub->GetClip(0)->GetMediaEnd(), 2300u);
    EXPECT_EQ(sub->GetClip(1)->GetMediaBegin(), 0u);
    EXPECT_EQ(sub->GetClip(1)->GetMediaEnd(), 300u);
    // -1 stands for no clip. The sub path may have gaps, here from 300 to 1500, and its clips keep
    // the order of the playlist even though the second one plays first.
    const std::pair<unsigned, int> at[] = {{0, 1},    {299, 1},  {300, -1}, {1499, -1},
                                           {1500, 0}, {2299, 0}, {2300, -1}};
    for (const auto& [time, clip] : at)
        EXPECT_EQ(sub->GetClipAtTime(time), clip < 0 ? nullptr : sub->GetClip(clip)) << time;
    EXPECT_FALSE(log_.contains("Failed to find clip")) << "the sub path's gaps are not failures";
    // Clip points count from the sub play item's own IN time, not from that of the play item it is
    // synchronised with.
    EXPECT_EQ(sub->GetClip(0)->MediaTimeToClipPoint(1500), 0x500u);
}

TEST_F(BdavClipPaths, ASubPlayItemSynchronisedWithAMissingPlayItemMakesNoClip) {
    bdavpls::Playlist p;
    p.items = {Item("00001", 1000), Item("00002", 1000)};
    // With two play items, 0 and 1, the reference to 2 has no target. That sub play item is
    // dropped, and the one after it moves up to index 0.
    Load(p, {SubPlayItem{"00003", "M2TS", 0, 100, 2, kIn}, SubPlayItem{"00004", "M2TS", 0, 100, 1, kIn}});
    BDAVAudioSubpath* sub = clips_->GetAudioSubpath();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->GetNumberOfClips(), 1u);
    EXPECT_EQ(std::string(sub->GetClip(0)->GetClipName(), 5), "00004");
    EXPECT_EQ(sub->GetClip(0)->index, 0u);
    EXPECT_EQ(sub->GetClip(0)->GetMediaBegin(), 1000u);
    EXPECT_TRUE(log_.contains("Sub play item synchronised with a play item the playlist lacks"));
}

TEST_F(BdavClipPaths, ABackwardItemTakesNoShareOfTheTimeLine) {
    bdavpls::Playlist p;
    // OUT lies 500 before IN, which would wrap to a huge length in unsigned arithmetic. The item
    // counts as empty instead: it begins and ends at 1000, and the third item follows directly.
    p.items = {Item("00001", 1000), PlayItem{"00002", "M2TS", 1, 0, kIn + 500, kIn}, Item("00003", 1000)};
    Load(p);
    EXPECT_EQ(Primary().GetClip(1)->GetMediaBegin(), 1000u);
    EXPECT_EQ(Primary().GetClip(1)->GetMediaEnd(), 1000u);
    EXPECT_EQ(Primary().GetClip(2)->GetMediaEnd(), 2000u);
    // An empty range contains no time, so the search at 1000 passes over clip 1.
    EXPECT_EQ(Primary().GetClipAtTime(1000), Primary().GetClip(2));
}

TEST_F(BdavClipPaths, EveryClipAndBridgeClipIsPreloadedFromThePlaylistsDirectory) {
    WriteClip(1, 1, SmallClip());
    WriteClip(1, 2, SmallClip());
    bdavpls::Playlist p;
    p.isVirtual = true;
    p.items = {Item("00001", 45000), PlayItem{"00002", "M2TS", 3, 0, kIn, kIn + 45000, "00009", "M2TS"}};
    Load(p, {}, 1);
    // Three preloads are due: 00001 and 00002 were written to directory 1 and succeed, and the
    // bridge clip 00009 was not.
    EXPECT_EQ(log_.count("Failed to preload clip info"), 1u) << "only the missing bridge clip";
    ASSERT_EQ(Primary().GetNumberOfClips(), 2u) << "no clip object for the bridge";
    for (unsigned i = 0; i < 2; ++i) {
        BDAVStreamsArray* a = Primary().GetClip(i)->GetStreams(kIn);
        ASSERT_NE(a, nullptr) << "clip information of BDAV1, not of BDAV";
        EXPECT_EQ(a->GetVideoPID(0), 0x1011u);
    }
    BDAV_ClpInfo fromBdav;
    // Clips are kept by directory and number, so clip 1 of directory 1 does not answer for clip 1
    // of directory 0.
    EXPECT_NE(fromBdav.Load(0, 1), 0);
}

TEST_F(BdavClipPaths, UnloadForgetsTheClipsAndTheirClipInformation) {
    WriteClip(0, 1, SmallClip());
    bdavpls::Playlist p;
    p.items = {Item("00001", 45000)};
    Load(p);
    BDAV_ClpInfo info;
    EXPECT_EQ(info.Load(0, 1), 0);
    // Loaded again without an `Unload` in between: the clip count must stay 1 and not grow to 2.
    clips_->Load(playlist_, 0);
    ASSERT_EQ(Primary().GetNumberOfClips(), 1u) << "a second load rebuilds the same paths";
    ASSERT_NE(Primary().GetClip(0)->GetStreams(kIn), nullptr);
    clips_->Unload();
    EXPECT_EQ(clips_->GetPrimaryClipPath(), nullptr);
    // The same call returned 0 above, so the clip information went with the paths, although the
    // clip itself is still on the disc.
    EXPECT_NE(info.Load(0, 1), 0) << "the database was reset";
    EXPECT_FALSE(log_.contains("Failed to unload clip info"));
}

TEST_F(BdavClipPaths, EPMapsAreAvailableForPlaylistsOfType1) {
    EXPECT_EQ(clips_->IsEPMapAvailable(), 0);
    EXPECT_TRUE(log_.contains("Failed to get playlist info"));
    // Both playlists are without items, so the answer can only come from the playlist type.
    for (const auto& [type, expected] : {std::pair<u8, int>{1, 1}, {2, 0}}) {
        bdavpls::Playlist p;
        p.playListType = type;
        Load(p);
        EXPECT_EQ(clips_->IsEPMapAvailable(), expected) << int{type};
        clips_->Unload();
        // The application releases the record after the unload.
        EXPECT_EQ(clips_->IsEPMapAvailable(), 0) << "after the unload, " << int{type};
        BDAVPlaylistDBUnload(playlist_);
        // Cleared so that `TearDown` does not unload the same record a second time.
        playlist_ = nullptr;
    }
}

TEST_F(BdavClipPaths, APlaylistThatCannotBeReadGivesAnEmptyPath) {
    clips_->Load(nullptr, 0);
    // A failed load still builds a primary path, with no clips in it, whereas `Unload` leaves none
    // at all.
    ASSERT_NE(clips_->GetPrimaryClipPath(), nullptr);
    EXPECT_EQ(Primary().GetNumberOfClips(), 0u);
    EXPECT_EQ(Primary().GetClipAtTime(0), nullptr);
    EXPECT_EQ(clips_->GetAudioSubpath(), nullptr);
    EXPECT_EQ(log_.count("Failed to get playlist info"), 1u);
}

}  // namespace
