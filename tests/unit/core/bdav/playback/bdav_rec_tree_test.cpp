// The clip model over the writer's rec tree: what it builds and sends for
// each playlist is held against the listing the writer wrote beside the tree.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bdav_model_fixture.h"
#include "unit/core/bdav/database/bdav_tree_expect.h"

namespace {

using bdav_layout::Record;
using bdavcalls::Play;

constexpr u32 kPresentationGraphics = 0x90;
// The listing's cc value for an item joined to the one before it through a bridge clip.
constexpr u32 kBridge = 3;

// Plays the tree through the playback classes and holds the results against listing(). Start()
// puts each handle into playlists_, so a test may start many playlists and leave the unloading to
// TearDown().
class BdavRecTree : public bdavtest::ModelTest {
protected:
    // host_ lets go of the manager first, or it would be left pointing at a destroyed object; the
    // manager then goes before the playlists it was loaded from, and the base fixture ends last.
    void TearDown() override {
        host_.clipManager = nullptr;
        clips_.reset();
        for (void* p : playlists_) BDAVPlaylistDBUnload(p);
        bdavtest::ModelTest::TearDown();
    }
    const bdav_layout::Layout& listing() { return disc_.listing(); }
    // Loads the playlist as the start of playback does: the playlist, then
    // the clip manager with the playlist's directory.
    BDAVPrimaryClipPath& Start(unsigned directory, const std::string& name) {
        void* handle = nullptr;
        // EXPECT rather than ASSERT, because a failing gtest ASSERT returns without a value and so
        // cannot stand in a function that has to return one.
        EXPECT_EQ(BDAVPlaylistDBLoad(static_cast<u8>(directory), name.c_str(), &handle), 0) << name;
        playlists_.push_back(handle);
        clips_->Load(handle, static_cast<u8>(directory));
        host_.clipManager = &*clips_;
        return *clips_->GetPrimaryClipPath();
    }
    std::vector<Record> Items(unsigned directory, const std::string& name) {
        return listing().All("item", {std::to_string(directory), name});
    }
    // The listed streams of the clip's program sequence p.
    std::vector<Record> Streams(unsigned directory, const std::string& clip, unsigned p) {
        return listing().All("stream", {std::to_string(directory), clip, std::to_string(p)});
    }
    // An entry point's time as the clip information holds it: its low 8 bits dropped.
    u32 EntryTime(unsigned directory, const std::string& clip, unsigned stream, unsigned k) {
        const Record e =
            listing().One("ep", {std::to_string(directory), clip, std::to_string(stream), std::to_string(k)});
        // A listed 0x12345 becomes 0x12300, so a point asked for may lie up to 255 ticks before
        // the listed time.
        return static_cast<u32>(e.U("time")) & ~0xFFu;
    }

    // The listed sub play items synchronised with a play item the playlist has.
    unsigned PlayableSubs(const std::vector<Record>& subs, std::size_t items) {
        // Items are numbered from 0: with 2 items a sub item tied to item 1 counts, one tied to
        // item 2 does not.
        unsigned n = 0;
        for (const Record& sub : subs)
            if (sub.U("sync_item") < items) ++n;
        return n;
    }

    // Declared before clips_, so the tree is there when the manager is built and outlasts it.
    bdavtree::TreeInDrive disc_{"rec"};
    std::optional<BDAVClipManager> clips_{std::in_place};
    std::vector<void*> playlists_;
};

TEST_F(BdavRecTree, EveryPlaylistsClipsTakeTheirItemsShareOfTheTimeLine) {
    ASSERT_TRUE(disc_.inserted());
    for (const Record& table : listing().All("table")) {
        const unsigned directory = std::stoi(table.at[0]);
        const std::string name = table.S("name");
        SCOPED_TRACE(table.at[0] + "/" + name);
        BDAVPrimaryClipPath& path = Start(directory, name);
        const std::vector<Record> items = Items(directory, name);
        ASSERT_EQ(path.GetNumberOfClips(), items.size());
        // Running end of the time line so far. Items of 45000 and 90000 ticks would give clips at
        // 0 to 45000 and 45000 to 135000, whatever their IN times are.
        unsigned begin = 0;
        for (unsigned k = 0; k < items.size(); ++k) {
            BDAVPrimaryClip* clip = path.GetClip(k);
            EXPECT_EQ(std::string(clip->GetClipName(), 5), items[k].S("clip"));
            EXPECT_EQ(clip->GetBegin(), items[k].U("in"));
            EXPECT_EQ(clip->GetMediaBegin(), begin);
            begin += static_cast<unsigned>(items[k].U("out") - items[k].U("in"));
            EXPECT_EQ(clip->GetMediaEnd(), begin);
        }
        const std::vector<Record> subs = listing().All("sub", {table.at[0], name});
        // No sub play items means no audio sub path at all; with some listed, the path exists and
        // holds those whose play item exists, which may be fewer than the listing has.
        if (subs.empty()) {
            EXPECT_EQ(clips_->GetAudioSubpath(), nullptr);
        } else {
            ASSERT_NE(clips_->GetAudioSubpath(), nullptr);
            EXPECT_EQ(clips_->GetAudioSubpath()->GetNumberOfClips(), PlayableSubs(subs, items.size()));
        }
    }
    EXPECT_FALSE(log_.contains("Failed to preload clip info"));
}

TEST_F(BdavRecTree, TheVirtualPlaylistJoinsThroughItsBridgeClip) {
    ASSERT_TRUE(disc_.inserted());
    BDAVPrimaryClipPath& path = Start(0, "00002.vpls");
    const std::vector<Record> items = Items(0, "00002.vpls");
    ASSERT_EQ(path.GetNumberOfClips(), items.size());
    for (unsigned k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(k);
        bdavcalls::Clear();
        BDAVPrimaryClip* clip = path.GetClip(k);
        ASSERT_EQ(clip->Play(clip->GetBegin(), clip->GetEnd(), 0, 0, 0), 0);
        // An item's cc describes the join at its start, so a bridge can touch a clip on either
        // side: its own cc says it is entered through one, the next item's cc that it is left
        // through one.
        const bool thisBridged = items[k].U("cc") == kBridge;
        const bool nextBridged = k + 1 < items.size() && items[k + 1].U("cc") == kBridge;
        const std::string bridge = thisBridged   ? items[k].S("bridge")
                                   : nextBridged ? items[k + 1].S("bridge")
                                                 : "";
        // Of the two flags the first stands for a bridge on the way out, the second for one on the
        // way in. IN, OUT and STC id are expected exactly as the item lists them.
        const Play expected{0,
                            static_cast<u32>(items[k].U("cc")),
                            0,
                            items[k].S("clip"),
                            static_cast<u32>(items[k].U("in")),
                            static_cast<u32>(items[k].U("out")),
                            static_cast<u32>(items[k].U("stc")),
                            nextBridged ? 1u : 0u,
                            thisBridged ? 1u : 0u,
                            bridge,
                            0,
                            0,
                            clip};
        EXPECT_EQ(bdavcalls::Plays().at(0), expected);
    }
    // The record was cleared on each round, so this is the last item's play; with no item after
    // it, the name must come from its own join.
    EXPECT_EQ(bdavcalls::Plays().at(0).bridge, "01003") << "the listing's bridge clip";
    ASSERT_NE(clips_->GetAudioSubpath(), nullptr);
    ASSERT_EQ(clips_->GetAudioSubpath()->GetNumberOfClips(), 1u);
    BDAVAuxAudioClip* aux = clips_->GetAudioSubpath()->GetClip(0);
    const Record sub = listing().One("sub", {"0", "00002.vpls", "0"});
    EXPECT_EQ(std::string(aux->GetClipName(), 5), sub.S("clip"));
    EXPECT_EQ(aux->GetBegin(), sub.U("in"));
    EXPECT_EQ(aux->GetEnd(), sub.U("out"));
    // It starts on the media time line where its play item's clip reaches the
    // synchronisation time.
    BDAVPrimaryClip* synced = path.GetClip(static_cast<unsigned>(sub.U("sync_item")));
    ASSERT_NE(synced, nullptr);
    // If the synchronised clip starts at media time 45000 and the synchronisation time lies 9000
    // after its IN, the auxiliary clip starts at 54000; its own IN plays no part in that.
    EXPECT_EQ(aux->GetMediaBegin(), synced->GetMediaBegin() + sub.U("sync_time") - synced->GetBegin());
    EXPECT_EQ(aux->GetMediaEnd(), aux->GetMediaBegin() + sub.U("out") - sub.U("in"));
    EXPECT_FALSE(log_.contains("Sub play item synchronised with a play item the playlist lacks"));
    bdavcalls::Clear();
    ASSERT_EQ(aux->Play(aux->GetBegin(), aux->GetEnd(), 1, 0, 0), 0);
    EXPECT_EQ(bdavcalls::Plays().at(0).stream, 1u);
    EXPECT_EQ(bdavcalls::Plays().at(0).clip, sub.S("clip"));
    EXPECT_EQ(bdavcalls::Plays().at(0).in, sub.U("in"));
    BDAVStreamsArray* audio = aux->GetStreams(aux->GetBegin());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetNumberOfVideo(), 0);
    EXPECT_EQ(audio->GetVideoPID(0), 0xFFFFFFFFu);
    // The first flag says that the sub path plays, the second that trick play is on. In this state
    // a primary array leaves its audio out, while the sub path's array adds it on input 1.
    host_.state = BDAVSelectionState{true, false};
    bdavcalls::Clear();
    EXPECT_EQ(audio->GetAudioStream(0)->Select(), 0);
    EXPECT_EQ(bdavcalls::Named("AddAudio").at(0).args.at(0), Streams(0, sub.S("clip"), 0).at(0).U("pid"));
    EXPECT_EQ(bdavcalls::Named("AddAudio").at(0).args.at(1), 1u) << "engine input 1";
}

TEST_F(BdavRecTree, AClipsStreamsAreTheListedOnes) {
    ASSERT_TRUE(disc_.inserted());
    for (unsigned directory : {0u, 1u}) {
        SCOPED_TRACE(directory);
        BDAVPrimaryClip* clip = Start(directory, "00001.rpls").GetClip(0);
        BDAVStreamsArray* a = clip->GetStreams(clip->GetBegin());
        ASSERT_NE(a, nullptr) << "the clip information of the playlist's own directory";
        std::vector<u64> video, pg;
        unsigned audio = 0;
        for (const Record& s : Streams(directory, "01001", 0)) {
            const u64 coding = s.U("coding");
            if (coding == 1 || coding == 2 || coding == 0x1B) video.push_back(s.U("pid"));
            if (coding == kPresentationGraphics) pg.push_back(s.U("pid"));
            if (coding == 0x81) ++audio;
        }
        ASSERT_EQ(a->GetNumberOfVideo(), video.size());
        EXPECT_EQ(a->GetVideoPID(0), video.at(0));
        EXPECT_EQ(a->GetVideoCodec(0), 0) << "MPEG-2";
        EXPECT_EQ(a->GetNumberOfSubtitle(), pg.size());
        // The count below holds for a lone audio stream: it is kept as one object per dual-mono
        // mode but offered once unless the engine reports dual mono.
        ASSERT_EQ(audio, 1u);
        EXPECT_EQ(a->GetNumberOfAudio(), 1) << "the only audio stream, offered once";
        bdavcalls::Clear();
        ASSERT_EQ(clip->Play(clip->GetBegin(), clip->GetEnd(), 1, 0, 0), 0);
        EXPECT_EQ(bdavcalls::Plays().at(0).directory, directory);
        clips_->Unload();
    }
}

TEST_F(BdavRecTree, TheProgramOfTheTwoProgramClipChangesWhereItsListingSays) {
    ASSERT_TRUE(disc_.inserted());
    BDAVPrimaryClip* clip = Start(0, "00003.rpls").GetClip(0);
    const u32 in = clip->GetBegin();
    const Record second = listing().One("program", {"0", "01004", "1"});
    // The playlist's first clip begins at media time 0, so a time on the clip minus IN is its
    // media time. GetStreams() takes the former, the program sequence queries the latter.
    const u32 inFirst = EntryTime(0, "01004", 0, 1) - in;
    EXPECT_EQ(clip->IsLastProgramSequence(0), 1);
    EXPECT_EQ(clip->IsLastProgramSequence(inFirst), 0);
    EXPECT_EQ(clip->GetStartTimeOfNextProgramSequence(inFirst), EntryTime(0, "01004", 1, 0) - in)
        << "the first entry point of the second program's video";
    BDAVStreamsArray* before = clip->GetStreams(in + inFirst);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetVideoPID(0), Streams(0, "01004", 0).at(0).U("pid"));
    EXPECT_EQ(before->GetSPNStart(), listing().One("program", {"0", "01004", "0"}).U("spn"));
    // The second program begins a second STC sequence while the play item
    // names the first (01008 changes its program inside one): its points are
    // asked in the second STC sequence, and a play from its first entry point
    // names it, so that the reader's window starts at the change.
    const Record stc = listing().One("stc", {"0", "01004", "0", "1"});
    EXPECT_GE(second.U("spn"), stc.U("spn"));
    EXPECT_EQ(clip->GetSTCid(), 0u);
    // Third entry point of the second program's video, far enough in to lie past the end of the
    // first STC sequence, so its time cannot be taken for one on the first clock.
    const u32 late = EntryTime(0, "01004", 1, 2);
    ASSERT_GT(late, listing().One("stc", {"0", "01004", "0", "0"}).U("end")) << "a point of the second clock only";
    BDAVStreamsArray* after = clip->GetStreams(late);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetVideoPID(0), Streams(0, "01004", 1).at(0).U("pid"));
    EXPECT_EQ(after->GetSPNStart(), second.U("spn"));
    EXPECT_EQ(clip->IsLastProgramSequence(late - in), 1);
    bdavcalls::Clear();
    ASSERT_EQ(clip->Play(EntryTime(0, "01004", 1, 0), clip->GetEnd(), 1, 0, 0), 0);
    const Play restart = bdavcalls::Plays().at(0);
    EXPECT_EQ(restart.stc, 1u);
    // Replays what the engine was handed: a reader loads clip 01004 from directory 0 and sets the
    // window that Play() recorded. The start packet must be that of the second program's first
    // entry point.
    BDAV_ClpInfo reader;
    ASSERT_EQ(reader.Load(0, 1004), 0);
    ASSERT_EQ(reader.SetInOut(static_cast<u8>(restart.stc), restart.in, restart.out), 0);
    EXPECT_EQ(reader.GetSPNStart(), listing().One("ep", {"0", "01004", "1", "0"}).U("spn"));
    EXPECT_GE(reader.GetSPNEnd(), reader.GetSPNStart());
    EXPECT_FALSE(log_.contains("Failed to set in/out time"));
}

TEST_F(BdavRecTree, AProgramChangeInsideOneStcSequenceGivesTheSecondProgramPastIt) {
    ASSERT_TRUE(disc_.inserted());
    // With one STC sequence the STC id cannot tell the programs apart; the packet numbers of the
    // entry points have to.
    ASSERT_EQ(listing().One("atc", {"0", "01008", "0"}).U("stcs"), 1u);
    BDAVPrimaryClip* clip = Start(0, "00007.rpls").GetClip(0);
    const u32 in = clip->GetBegin();
    const u64 change = listing().One("program", {"0", "01008", "1"}).U("spn");
    // The first entry point of the second program, and the one before it.
    u32 past = 0, before = 0;
    // Stream 0 lists entry points of both programs, taken here in rising packet order. With a
    // change at packet 700 and entries at 100, 500 and 900, before ends as the time of the entry
    // at 500 and past as that of the one at 900.
    for (const Record& e : listing().All("ep", {"0", "01008", "0"})) {
        if (e.U("spn") >= change) {
            past = static_cast<u32>(e.U("time")) & ~0xFFu;
            break;
        }
        before = static_cast<u32>(e.U("time")) & ~0xFFu;
    }
    // A program without an entry point would leave its variable at 0, and one of these two checks
    // then fails. The second also keeps before - in above 0.
    ASSERT_GT(past, before) << "entry points on both sides of the change";
    ASSERT_GT(before, in);
    BDAVStreamsArray* first = clip->GetStreams(before);
    BDAVStreamsArray* second = clip->GetStreams(past);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetSPNStart(), listing().One("program", {"0", "01008", "0"}).U("spn"));
    EXPECT_EQ(second->GetSPNStart(), change);
    EXPECT_EQ(second->GetVideoPID(0), Streams(0, "01008", 1).at(0).U("pid")) << "the video stays";
    EXPECT_EQ(clip->IsLastProgramSequence(before - in), 0);
    EXPECT_EQ(clip->IsLastProgramSequence(past - in), 1);
    EXPECT_FALSE(log_.contains("Failed to set in/out time"));
    EXPECT_FALSE(log_.contains("Failed to find streams"));
}

}  // namespace
