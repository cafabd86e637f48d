// Jumps to a media time on the bridged playlist 00002.vpls: 01001, then
// 01002 joined through the bridge clip 01003 with connection condition 3.
// Each jump is a fresh start of the item that holds its target, at the
// target's clip point, and the media time runs on from there.
#include <string>
#include <vector>

#include "bdav_nav_rig.h"
#include "recorders/log_capture.h"

namespace {

constexpr char kBridgedPlaylist[] = "00002.vpls";
constexpr unsigned int kBridgeCondition = 3;

// The two items' windows and the bridge's parts from the listing, 45 kHz.
// The bridge's first part carries the first item's clock from its exit to
// its OUT; its second the second item's from its IN to the entry.
struct BridgedItems {
    unsigned int firstIn, firstOut, secondIn, secondOut;
    unsigned int exit, entry;  // clip points where the bridge leaves 01001 and enters 01002
    unsigned int firstLength() const { return firstOut - firstIn; }
    unsigned int length() const { return firstLength() + secondOut - secondIn; }
    // The media time of a clip point of either item.
    unsigned int InFirst(unsigned int point) const { return point - firstIn; }
    unsigned int InSecond(unsigned int point) const { return firstLength() + point - secondIn; }

    static BridgedItems Read() {
        const bdav_layout::Layout listing = bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec");
        const auto item = [&](const char* k) { return listing.One("item", {"0", kBridgedPlaylist, k}); };
        BridgedItems r{};
        r.firstIn = static_cast<unsigned int>(item("0").U("in"));
        r.firstOut = static_cast<unsigned int>(item("0").U("out"));
        r.secondIn = static_cast<unsigned int>(item("1").U("in"));
        r.secondOut = static_cast<unsigned int>(item("1").U("out"));
        r.exit = static_cast<unsigned int>(listing.One("stc", {"0", "01003", "0", "0"}).U("start"));
        r.entry = static_cast<unsigned int>(listing.One("stc", {"0", "01003", "1", "0"}).U("end"));
        return r;
    }
};

// The plays in a line each, for a failure's message.
std::string Described(const std::vector<bdavplays::Play>& plays) {
    std::string out;
    for (const bdavplays::Play& p : plays)
        out += "\n  " + p.clip + " cc=" + std::to_string(p.connection) + " in=" + std::to_string(p.in) +
               " out=" + std::to_string(p.out) + " bridge next/this=" + std::to_string(p.bridgeBeforeNext) +
               "/" + std::to_string(p.bridgeBeforeThis);
    return out;
}

// Paced, so that a jump lands while the playlist plays.
class BdavBridgeTimePlays : public bdavnav::BdavNavRig {
protected:
    standin::decode::Pacing DecoderPacing() const override { return standin::decode::Pacing::Paced; }
    void SetUp() override {
        BdavNavRig::SetUp();
        items_ = BridgedItems::Read();
    }
    // Started, and paused once the first item presents and its continuation
    // is queued: every play recorded after this is the jump's.
    void StartPaused() {
        ASSERT_EQ(StartPlaylist(0, kBridgedPlaylist), 0);
        ASSERT_TRUE(WaitUntil([&] {
            MediaStateManager* state = manager_->GetStateManager();
            const unsigned int point = state->GetCurrentClipPoint();
            return state->GetCurrentClip() == 0 && point >= items_.firstIn && point < items_.firstIn + 9000;
        })) << "the first item never presented";
        ASSERT_EQ(Host(ZEBU_COMMAND_PAUSE_ON), 0);
        ASSERT_TRUE(WaitUntil([] { return bdavplays::OnStream(0).size() >= 2; }))
            << "the second item was never queued";
        bdavplays::Clear();
        log_.clear();
    }
    BridgedItems items_{};
    LogCapture log_;
};

TEST_F(BdavBridgeTimePlays, JumpsStartTheItemHoldingTheirTargetAfresh) {
    struct Case {
        const char* name;
        unsigned int (*target)(const BridgedItems&);
    };
    // A picture is 1501 ticks; the key frames of 01001 are 22522 or 22523 apart.
    const Case cases[] = {
        {"one second into the first item", [](const BridgedItems&) { return 45000u; }},
        {"three seconds, a picture before the exit", [](const BridgedItems&) { return 135000u; }},
        {"the exit into the bridge", [](const BridgedItems& i) { return i.InFirst(i.exit); }},
        {"inside the bridge's first part", [](const BridgedItems& i) { return i.InFirst(i.exit) + 4500; }},
        {"past the bridge's second key frame",
         [](const BridgedItems& i) { return i.InFirst(i.exit) + 27000; }},
        {"four seconds, just before the second item", [](const BridgedItems&) { return 180000u; }},
        {"the second item's start", [](const BridgedItems& i) { return i.firstLength(); }},
        {"inside the bridge's second part", [](const BridgedItems& i) { return i.firstLength() + 1501; }},
        {"the entry from the bridge", [](const BridgedItems& i) { return i.InSecond(i.entry); }},
        {"five seconds, inside the second item", [](const BridgedItems&) { return 225000u; }},
        {"six seconds, near the end", [](const BridgedItems&) { return 270000u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartPaused());
        const unsigned int target = c.target(items_);
        ASSERT_EQ(Host(ZEBU_COMMAND_GOTO_TIME, target), 0);
        const bool reached = WaitForMediaTimePast(target);
        std::vector<unsigned int> times = MediaTimesToEnd();
        EXPECT_TRUE(reached) << "the media time never passed the jump's target";
        listener_.completed = 0;

        const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
        ASSERT_FALSE(plays.empty());
        SCOPED_TRACE(Described(plays));
        const bool second = target >= items_.firstLength();
        EXPECT_EQ(plays[0].clip, second ? "01002" : "01001");
        EXPECT_EQ(plays[0].connection, 0u) << "a jump starts afresh";
        const unsigned int point =
            second ? target - items_.firstLength() + items_.secondIn : target + items_.firstIn;
        EXPECT_EQ(plays[0].in, point) << "the reader starts at the target's clip point";
        EXPECT_EQ(plays[0].bridgeBeforeNext, second ? 0u : 1u);
        EXPECT_EQ(plays[0].bridgeBeforeThis, second ? 1u : 0u);
        EXPECT_EQ(plays[0].bridgeClip, "01003");
        if (!second) {
            ASSERT_EQ(plays.size(), 2u);
            EXPECT_EQ(plays[1].clip, "01002");
            EXPECT_EQ(plays[1].connection, kBridgeCondition) << "on through the bridge";
            EXPECT_EQ(plays[1].in, items_.secondIn);
        } else {
            EXPECT_EQ(plays.size(), 1u);
        }
        // The reader found something to read from the target on: no empty
        // or inverted window, so no error for the decoder to recover from.
        EXPECT_FALSE(log_.contains("larger than spnLast"));
        EXPECT_FALSE(log_.contains("ProcessErrorDiscontinuity"));
        for (size_t k = 1; k < times.size(); ++k)
            EXPECT_GE(times[k], times[k - 1]) << "the media time ran back after the jump, sample " << k;
        ASSERT_FALSE(times.empty());
        EXPECT_GE(times.front(), target - 1501);
        EXPECT_LE(times.back(), items_.length());
        EXPECT_EQ(manager_->GetStateManager()->GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
        bdavplays::Clear();
    }
}

TEST_F(BdavBridgeTimePlays, JumpPastTheEndIsRefusedAndPlaybackGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartPaused());
    EXPECT_EQ(Host(ZEBU_COMMAND_GOTO_TIME, items_.length() + 45000), -6);
    EXPECT_TRUE(bdavplays::All().empty()) << "a refused jump leaves the reader alone";
    ASSERT_EQ(Host(ZEBU_COMMAND_PAUSE_OFF), 0);
    ASSERT_TRUE(WaitForEnd()) << "the playlist never ended after the refused jump";
}

}  // namespace
