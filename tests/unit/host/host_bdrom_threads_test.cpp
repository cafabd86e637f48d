// The reference host on the generated demonstration BD-ROM disc (hdmv_demo),
// on the real clock: First Playback, the Top Menu's two buttons as the IG
// plane shows them, title 1's chapters and its two subtitle streams as the
// PG plane shows them, the counts it prints against libbluray's tools, stop
// twice; and the README's main command on that disc.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"
#include "oracles/outside_programs.h"
#include "fixtures/png_file.h"

namespace {

const std::string kDemo = std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv_demo";

// Where the disc's README row puts things (tools/fixtures/bdmv/README.md).
// The Top Menu's buttons, 400x100: button 1 on top, button 2 below it.
constexpr std::array<u32, 4> kUpperButton{760, 1159, 440, 539};
constexpr std::array<u32, 4> kLowerButton{760, 1159, 580, 679};
// Title 1's PG caption: a 320x40 bar at (800,1000), shown from 0.5 s to 7.5 s.
constexpr std::array<u32, 4> kCaption{800, 1119, 1000, 1039};
// The text subtitles' region: 1600x160 at (160,80); the second dialog from 2.2 s to 7.5 s.
constexpr std::array<u32, 4> kDialogRegion{160, 1759, 80, 239};
// Title 1 plays playlist 00001 (movie object 2: PlayPL 1).
constexpr const char* kTitle1Playlist = "00001.mpls";

u32 Red(u32 rgba) { return rgba >> 24; }
u32 Green(u32 rgba) { return rgba >> 16 & 0xFF; }
u32 Blue(u32 rgba) { return rgba >> 8 & 0xFF; }
u32 Alpha(u32 rgba) { return rgba & 0xFF; }

std::string Describe(u32 rgba) {
    char text[32];
    std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%u)", Red(rgba), Green(rgba), Blue(rgba), Alpha(rgba));
    return text;
}

// A button's fill, at the middle of its rectangle: the normal state's grey,
// the selected state's yellow (the activated one is red).
enum class Fill { kNormal, kSelected, kOther };
Fill FillOf(const pngfile::Rgba& plane, const std::array<u32, 4>& box) {
    const u32 px =
        plane.pixels[static_cast<size_t>((box[2] + box[3]) / 2) * plane.width + (box[0] + box[1]) / 2];
    const auto near = [](u32 a, u32 b) { return (a > b ? a - b : b - a) < 24; };
    if (Alpha(px) != 255) return Fill::kOther;
    if (near(Red(px), Green(px)) && near(Green(px), Blue(px)) && Red(px) > 64 && Red(px) < 192)
        return Fill::kNormal;
    if (Red(px) > 160 && Green(px) > 160 && Blue(px) < 96) return Fill::kSelected;
    return Fill::kOther;
}

std::string FillsOf(const pngfile::Rgba& plane) {
    const auto at = [&](const std::array<u32, 4>& b) {
        return Describe(
            plane.pixels[static_cast<size_t>((b[2] + b[3]) / 2) * plane.width + (b[0] + b[1]) / 2]);
    };
    return "upper " + at(kUpperButton) + ", lower " + at(kLowerButton);
}

bool Inside(const std::array<u32, 4>& box, const std::array<u32, 4>& region) {
    return box[0] >= region[0] && box[1] <= region[1] && box[2] >= region[2] && box[3] <= region[3];
}

// libbluray keeps caches below the user's folders: its tools get a home of their own.
std::string BdTool(const std::string& tool, const std::string& tree, const TempDir& home) {
    return outside::Run("env HOME='" + home.path + "' XDG_CACHE_HOME='" + home.path +
                        "/c' XDG_CONFIG_HOME='" + home.path + "/f' XDG_DATA_HOME='" + home.path + "/d' " +
                        tool + " '" + tree + "' 2>/dev/null");
}

// bd_info's "HDMV titles" plus "BD-J titles".
std::optional<u32> BdInfoTitles(const std::string& out) {
    std::optional<u32> hdmv, bdj;
    for (const std::string& line : outside::Lines(out)) {
        unsigned n = 0;
        if (std::sscanf(line.c_str(), "HDMV titles : %u", &n) == 1) hdmv = n;
        if (std::sscanf(line.c_str(), "BD-J titles : %u", &n) == 1) bdj = n;
    }
    if (!hdmv || !bdj) return std::nullopt;
    return *hdmv + *bdj;
}

// The chapters bd_list_titles -l gives the playlist.
std::optional<u32> BdListChapters(const std::string& out, const std::string& playlist) {
    for (const std::string& line : outside::Lines(out)) {
        unsigned chapters = 0;
        if (line.find("(playlist: " + playlist + ")") != std::string::npos &&
            std::sscanf(line.c_str() + line.find("chapters:"), "chapters: %u", &chapters) == 1)
            return chapters;
    }
    return std::nullopt;
}

// The number a "get NAME" line answers: "titles: 2" -> 2.
std::optional<u32> Answer(const HostRun& run, const std::string& name) {
    const int at = run.find(name + ": ", run.find("command get " + name));
    if (at < 0) return std::nullopt;
    return static_cast<u32>(std::stoul(run.lines[static_cast<size_t>(at)].substr(name.size() + 2)));
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

using HostBdrom = ::testing::Test;

TEST_F(HostBdrom, PlaysTheDemoDiscThroughItsMenuChaptersAndSubtitles) {
    for (const char* tool : {"bd_info", "bd_list_titles"}) ASSERT_EQ(outside::Missing(tool), "");
    TempDir dir;
    const std::string top = dir.path + "/menu_top.png", down = dir.path + "/menu_down.png";
    const std::string pg = dir.path + "/pg.png", text = dir.path + "/text.png";
    // Every step waits for the state the one before it leads to; the
    // generous limits are for a loaded machine.
    const HostRun run =
        RunHost(Words("--disc " + kDemo +
                      " start bd play"
                      " await-title top-menu 30000 await-button 1 30000 wait 300 png ig " +
                      top + " down await-button 2 10000 wait 300 png ig " + down +
                      " select await-title 1 10000 subtitle 1 subtitle-display on"
                      " await-time 1 10000 wait 300 png pg " +
                      pg + " next await-chapter 2 10000 subtitle 2 await-time 3 10000 png pg " + text +
                      " get titles 0 get chapters"
                      " stop await STOPPED 10000 stop await STOPPED 10000"),
                "", false, {}, std::chrono::seconds(180));
    ASSERT_EQ(run.status, 0) << run.dump();

    // First Playback, then the Top Menu with its default button selected;
    // down selects the lower button, and select runs its JumpTitle 1.
    EXPECT_TRUE(
        run.inOrder({"event 14 MEDIUM_FORMATS p1=0x00000010", "host navigation BD-ROM on disc: running",
                     "position title first-playback", "position title top-menu", "menu page 0 button 1",
                     "png ig " + top, "command down", "menu page 0 button 2", "png ig " + down,
                     "command select", "position title 1 chapter 1"}))
        << run.dump();
    // Next chapter moves to chapter 2 (two seconds in); stop twice ends
    // playback: first with a resume point, then without.
    EXPECT_TRUE(
        run.inOrder({"command next", "event 10 CHAPTER_CHANGE", "position title 1 chapter 2", "command stop",
                     "event 3 STOPPED p1=0", "command stop", "event 3 STOPPED p1=1", "host down"}))
        << run.dump();
    EXPECT_EQ(run.err.find("metanav-host:"), std::string::npos) << run.dump();

    // The IG plane: both buttons at their rectangles; at first the upper one
    // selected, after down the lower one selected and the upper one normal.
    const pngfile::Rgba menuTop = pngfile::Read(top), menuDown = pngfile::Read(down);
    for (const pngfile::Rgba* plane : {&menuTop, &menuDown})
        EXPECT_EQ(Visible(*plane),
                  (std::array<u32, 4>{kUpperButton[0], kLowerButton[1], kUpperButton[2], kLowerButton[3]}));
    EXPECT_EQ(FillOf(menuTop, kUpperButton), Fill::kSelected) << FillsOf(menuTop);
    EXPECT_EQ(FillOf(menuTop, kLowerButton), Fill::kNormal) << FillsOf(menuTop);
    EXPECT_EQ(FillOf(menuDown, kUpperButton), Fill::kNormal) << FillsOf(menuDown);
    EXPECT_EQ(FillOf(menuDown, kLowerButton), Fill::kSelected) << FillsOf(menuDown);

    // The PG plane: with stream 1, the caption where its display set puts
    // it; with stream 2, the text subtitle's ink inside the dialog's region
    // only (the caption gone).
    EXPECT_EQ(Visible(pngfile::Read(pg)), kCaption);
    const std::array<u32, 4> ink = Visible(pngfile::Read(text));
    EXPECT_NE(ink, (std::array<u32, 4>{})) << "no text subtitle on the plane";
    EXPECT_TRUE(Inside(ink, kDialogRegion)) << ink[0] << "-" << ink[1] << ", " << ink[2] << "-" << ink[3];

    // The counts it prints agree with libbluray's tools on the same tree.
    TempDir home;
    const auto titles = BdInfoTitles(BdTool("bd_info", kDemo, home));
    const auto chapters = BdListChapters(BdTool("bd_list_titles -l", kDemo, home), kTitle1Playlist);
    ASSERT_TRUE(titles && chapters) << "bd_info or bd_list_titles gave nothing: "
                                    << outside::Install("libbluray-bin");
    EXPECT_EQ(Answer(run, "titles"), titles) << run.dump();
    EXPECT_EQ(Answer(run, "chapters"), chapters) << run.dump();
}

}  // namespace

namespace {

TEST_F(HostBdrom, TheReadmesMainCommandPlaysTheDemoDiscMenuAndTitle1) {
    const std::string command = ReadmeHostCommand("bdmv/hdmv_demo");
    ASSERT_FALSE(command.empty()) << "README.md holds no main command on hdmv_demo";
    // .ci/run runs the README's main commands, this one second.
    const std::vector<std::string> ci = CiHostCommands();
    ASSERT_GE(ci.size(), 3u) << ".ci/run runs the README's main commands";
    EXPECT_EQ(ci[1], command) << ".ci/run runs the README's command on hdmv_demo second";
    TempDir dir;
    const HostRun run = RunHost(HostArguments(command, dir.path), "", false, {}, std::chrono::seconds(180));
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.inOrder(
        {"host navigation BD-ROM on disc: running", "position title first-playback",
         "position title top-menu", "menu page 0 button 1", "command down", "menu page 0 button 2",
         "png ig " + dir.path + "/bd_menu.png", "command select", "position title 1 chapter 1",
         "position title 1 chapter 2", "png pg " + dir.path + "/bd_title1.png", "command next",
         "event 10 CHAPTER_CHANGE", "position title 1 chapter 3", "command quit", "host down"}))
        << run.dump();
    const pngfile::Rgba menu = pngfile::Read(dir.path + "/bd_menu.png");
    EXPECT_EQ(FillOf(menu, kUpperButton), Fill::kNormal) << FillsOf(menu);
    EXPECT_EQ(FillOf(menu, kLowerButton), Fill::kSelected) << FillsOf(menu);
    EXPECT_EQ(Visible(pngfile::Read(dir.path + "/bd_title1.png")), kCaption);
}

}  // namespace
