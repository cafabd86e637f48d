// The titles of hdmv_mini/ as the module manager reports them while each
// one runs, against libbluray's bd_info on the same disc tree: First
// Playback and Top Menu present, and as many HDMV and BD-J titles, each of
// the kind bd_info counts it as.
#include <map>
#include <sstream>

#include "modmgr_play_rig.h"
#include "oracles/outside_programs.h"

namespace modmgrplay {
namespace {

// bd_info's "Name   : value" lines.
std::map<std::string, std::string> BdInfo(const std::string& tree) {
    std::map<std::string, std::string> out;
    for (const std::string& line : outside::Lines(outside::Run("bd_info '" + tree + "' 2>/dev/null"))) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon), value = line.substr(colon + 1);
        name.erase(name.find_last_not_of(' ') + 1);
        value.erase(0, value.find_first_not_of(' '));
        out[name] = value;
    }
    return out;
}

constexpr u32 kHdmvBit = 0x1, kBdjBit = 0x2;
constexpr u32 kFirstPlaybackBit = 0x10000, kTopMenuBit = 0x20000, kTitleBit = 0x40000;

class TitlesOracle : public ModMgrPlay {
protected:
    // Posts `code` and reads the title information once the host has heard
    // that the operation succeeded and `title` is the title in force: the
    // success heard may still be the previous title's, late on its way.
    u32 InfoAfter(tagMODMGR_COMMAND code, u32 parameter, const Status& success, u32 title) {
        notes_.ClearStatuses();
        Post(code, parameter);
        EXPECT_TRUE(WaitForStatus(success, 60000)) << "code " << code << "\n" << Story();
        EXPECT_TRUE(WaitUntil([&] { return ModMgrGetTitle() == title; }, 60000))
            << "code " << code << ": title " << ModMgrGetTitle() << ", not " << title << "\n" << Story();
        return ModMgrGetTitleInfo();
    }
};

TEST_F(TitlesOracle, EachTitleReportsTheKindBdInfoCountsItAs) {
    ASSERT_EQ(outside::Missing("bd_info"), "");
    // The movie title's object plays on without ending its title: a title end
    // of its own, on its way as the next title search comes, would end the
    // next title before its kind is read.
    SetBdjScript("call PlayCtrlPlayPLPlayItem 2 0\n");
    const auto oracle = BdInfo(Tree());
    ASSERT_EQ(oracle.count("HDMV titles"), 1u) << "bd_info gave no title counts";

    // First Playback runs for its two-second intro once play is handled.
    std::map<u32, u32> info;  // title number -> title information
    info[kModMgrFirstPlayback] = InfoAfter(MODMGR_PLAY, 0, {USR_EVENT_PLAYING, 0, 0}, kModMgrFirstPlayback);
    ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 1)) << Story();
    const u16* count = IndexGetNumberOfTitles();
    ASSERT_NE(count, nullptr);
    for (u32 title = 1; title <= *count; ++title)
        info[title] = InfoAfter(MODMGR_TITLE_SEARCH, title, {USR_EVENT_PLAYING, 0, 0}, title);
    info[kModMgrTopMenu] = InfoAfter(MODMGR_MENU_CALL, 0, {USR_EVENT_PLAYING, 24, 0}, kModMgrTopMenu);
    const std::pair<u32, u32> where[] = {
        {kModMgrFirstPlayback, kFirstPlaybackBit}, {kModMgrTopMenu, kTopMenuBit}, {1, kTitleBit}};
    for (const auto& [title, bit] : where) EXPECT_NE(info[title] & bit, 0u) << "title " << title;

    auto yes = [](u32 bits) { return bits & (kHdmvBit | kBdjBit) ? std::string("yes") : std::string("no"); };
    EXPECT_EQ(yes(info[kModMgrFirstPlayback]), oracle.at("First Play supported"));
    EXPECT_EQ(yes(info[kModMgrTopMenu]), oracle.at("Top menu supported"));
    u32 hdmv = 0, bdj = 0;
    for (u32 title = 1; title <= *count; ++title) {
        SCOPED_TRACE(title);
        const u32 bits = info[title];
        EXPECT_NE(!(bits & kHdmvBit), !(bits & kBdjBit)) << std::hex << bits << ": HDMV or BD-J, not both";
        hdmv += (bits & kHdmvBit) != 0;
        bdj += (bits & kBdjBit) != 0;
    }
    std::ostringstream kinds;
    for (const auto& [title, bits] : info) kinds << "title " << title << ": " << std::hex << bits << std::dec << "\n";
    SCOPED_TRACE(kinds.str() + Story());
    EXPECT_EQ(std::to_string(hdmv), oracle.at("HDMV titles"));
    EXPECT_EQ(std::to_string(bdj), oracle.at("BD-J titles"));
    EXPECT_EQ(hdmv + bdj, *count) << "every title counted";
}

}  // namespace
}  // namespace modmgrplay
