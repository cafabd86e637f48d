// The subtitle files beside a video on real folders: which names a search
// takes and in what order, the ninth file, the location forms; the start
// of a mapped file through the real side-file engine and SRT reader (the
// size limit, the skip, the refusals), the stop and the free, which leave
// no allocation, descriptor or task behind.
#include "core/stream_video/stream_video_app/external_subtitle.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "pe/pe_app/pe_app.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"

namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names of `folder` that are in `wanted`, in the order the directory
// gives them: the order a search must keep.
std::vector<std::string> InDirectoryOrder(const std::string& folder, const std::set<std::string>& wanted) {
    std::vector<std::string> out;
    DIR* d = opendir(folder.c_str());
    if (!d) return out;
    while (const dirent* e = readdir(d))
        if (wanted.count(e->d_name)) out.push_back(e->d_name);
    closedir(d);
    return out;
}

struct Found {
    std::string path;
    int type;
    bool operator==(const Found& o) const { return path == o.path && type == o.type; }
};
std::ostream& operator<<(std::ostream& os, const Found& f) { return os << f.path << " (" << f.type << ")"; }

std::vector<Found> Entries(const ExternalSubtitles& s, int n) {
    std::vector<Found> out;
    for (int i = 0; i < n; ++i) out.push_back({s.entries[i].path ? s.entries[i].path : "(null)", s.entries[i].type});
    return out;
}

// A search on a folder below a root of its own; the table's paths are freed
// at the end, and the test fails if any allocation is left.
class ExternalSubtitleSearch : public ::testing::Test {
protected:
    void TearDown() override {
        subs_.freeDivX_ExtSubtitle();
        leaks_.expectNothingLeft();
    }
    void Files(const std::string& folder, const std::vector<std::string>& names) {
        for (const std::string& n : names) Write(root_.host(folder + "/" + n), "x");
    }
    int Find(const char* location, bool http = false) {
        std::string copy = location;
        subs_.count = subs_.findDivX_ExtSubtitle(copy.data(), http);
        return subs_.count;
    }

    TempRoot root_{"extsub"};
    OsLeakCheck leaks_;
    ExternalSubtitles subs_;
};

TEST_F(ExternalSubtitleSearch, TakesTheNamesThatHoldTheBaseNameAndATypeInDirectoryOrder) {
    Files("/m", {"Film.avi", "Film.srt", "Film.en.ssa", "film.srt", "Other.srt"});
    ASSERT_EQ(Find("/m/Film.avi"), 2);
    std::vector<Found> expected;
    for (const std::string& n : InDirectoryOrder(root_.host("/m"), {"Film.srt", "Film.en.ssa"}))
        expected.push_back({"/m/" + n, static_cast<int>(n == "Film.srt" ? EXTST_TYPE_SRT : EXTST_TYPE_SSA)});
    EXPECT_EQ(Entries(subs_, 2), expected);
    EXPECT_EQ(subs_.entries[2].type, kExternalSubtitleEmptyType);
    EXPECT_EQ(subs_.entries[2].path, nullptr);
    EXPECT_EQ(subs_.selected, kExternalSubtitleNone);
}

TEST_F(ExternalSubtitleSearch, TheFirstSubstringOfTheTableGivesTheType) {
    struct Row {
        const char* name;
        int type;
    };
    const Row rows[] = {
        {"Film.srt.txt", EXTST_TYPE_TXT}, {"Film.ass", EXTST_TYPE_SSA},   {"Film.smi", EXTST_TYPE_SMI},
        {"Film.sami", EXTST_TYPE_SMI},    {"Filmsmi.srt", EXTST_TYPE_SMI}, {"Film.sub", EXTST_TYPE_SUB},
        {"Film.ssa.srt", EXTST_TYPE_SSA},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(root_.host("/t"));
        Files("/t", {"Film.avi", row.name});
        ASSERT_EQ(Find("/t/Film.avi"), 1);
        EXPECT_EQ(Entries(subs_, 1), (std::vector<Found>{{std::string("/t/") + row.name, row.type}}));
        subs_.freeDivX_ExtSubtitle();
    }
}

TEST_F(ExternalSubtitleSearch, ANinthFileEndsTheScanWithEight) {
    std::vector<std::string> names{"Film.avi"};
    for (int i = 1; i <= 9; ++i) names.push_back("Film." + std::to_string(i) + ".srt");
    Files("/m", names);
    LogCapture log;
    ASSERT_EQ(Find("/m/Film.avi"), 8);
    const std::vector<std::string> order =
        InDirectoryOrder(root_.host("/m"), std::set<std::string>(names.begin() + 1, names.end()));
    ASSERT_EQ(order.size(), 9u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(subs_.entries[i].path, "/m/" + order[i]);
    EXPECT_EQ(log.count("MaxSubtitle files exceed! File>" + order[8] + "< not used"), 1u) << log.text();
}

TEST_F(ExternalSubtitleSearch, LocationForms) {
    // No extension: the whole file name is the base name, whatever dots the
    // folder has.
    Files("/m/clips.2010", {"Film", "Film.srt", "clips.srt"});
    ASSERT_EQ(Find("/m/clips.2010/Film"), 1);
    EXPECT_EQ(Entries(subs_, 1), (std::vector<Found>{{"/m/clips.2010/Film.srt", EXTST_TYPE_SRT}}));
    subs_.freeDivX_ExtSubtitle();

    // No '/': the current folder, and the whole location, extension
    // included, must be inside the subtitle's name.
    Files("/cwd", {"Film.avi", "Film.srt", "Film.avi.srt"});
    const fs::path before = fs::current_path();
    fs::current_path(root_.host("/cwd"));
    const int n = Find("Film.avi");
    fs::current_path(before);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(Entries(subs_, 1), (std::vector<Found>{{"./Film.avi.srt", EXTST_TYPE_SRT}}));
}

TEST_F(ExternalSubtitleSearch, RefusalsFindNothing) {
    Files("/m", {"Film.avi", "Film.srt"});
    LogCapture log;
    EXPECT_EQ(Find("/m/Film.avi", true), 0);
    EXPECT_TRUE(log.contains("http files not supported!"));
    EXPECT_EQ(subs_.findDivX_ExtSubtitle(nullptr, false), 0);
    EXPECT_TRUE(log.contains("Subtitle NULL FileName!"));
    EXPECT_EQ(Find("/nowhere/Film.avi"), 0);
    EXPECT_TRUE(log.contains("Subtitle opendir Failed!"));
}

// ---- start, stop and free ---------------------------------------------------------

const std::string kSrt =
    "1\r\n00:00:01,500 --> 00:00:02,500\r\nHello\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:04,000\r\nWorld\r\n\r\n"
    "3\r\n00:00:05,000 --> 00:00:07,000\r\nThird one\r\n\r\n";

constexpr u32 Ms45k(u32 ms) { return ms * 45; }

// The side-file engine as the navigator has it: the box fonts below the
// root, the sub-picture layer open; no video time (no PE handle), so the
// parser waits for a time that never comes.
class ExternalSubtitleStart : public ::testing::Test {
protected:
    void SetUp() override {
        LinkBoxFonts();
        pDfb = bdvd_dfb_ext_open(256);
        dfb_spu_graphics_layer = pDfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture) : nullptr;
        ASSERT_NE(dfb_spu_graphics_layer, nullptr);
        leaks_.emplace();
        ASSERT_EQ(subs_.initDivX_ExtSubtitle(), 0);
    }
    void TearDown() override {
        subs_.freeDivX_ExtSubtitle();
        EXPECT_EQ(subs_.engine, nullptr);
        EXPECT_EQ(subs_.uninitDivX_ExtSubtitle(), 0);
        leaks_->expectNothingLeft();
        if (dfb_spu_graphics_layer) bdvd_dfb_ext_layer_close(dfb_spu_graphics_layer);
        dfb_spu_graphics_layer = nullptr;
        if (pDfb) bdvd_dfb_ext_close();
        pDfb = nullptr;
    }
    // One file beside /m/Film.avi, found and selected.
    void Beside(const std::string& name, const std::string& bytes) {
        Write(root_.host("/m/Film.avi"), "video");
        Write(root_.host("/m/" + name), bytes);
        std::string location = "/m/Film.avi";
        subs_.count = subs_.findDivX_ExtSubtitle(location.data(), false);
        ASSERT_EQ(subs_.count, 1);
        subs_.selected = 0;
    }
    bool Mapped() const { return subs_.mapped.address && subs_.mapped.fd > 0; }

    TempRoot root_{"extsub_start"};
    std::optional<OsLeakCheck> leaks_;
    ExternalSubtitles subs_;
};

TEST_F(ExternalSubtitleStart, TenBytesAreAFileAndNineAreNot) {
    struct Row {
        std::string bytes;
        int started;
    };
    for (const Row& row : {Row{"123456789", 0}, Row{"1234567890", 1}}) {
        SCOPED_TRACE(row.bytes.size());
        fs::remove_all(root_.host("/m"));
        Beside("Film.srt", row.bytes);
        LogCapture log;
        EXPECT_EQ(subs_.startDivX_ExtSubtitle(0, nullptr, 3), row.started);
        EXPECT_EQ(subs_.engine != nullptr, row.started == 1);
        EXPECT_EQ(Mapped(), row.started == 1);
        if (row.started) {
            EXPECT_EQ(subs_.mapped.length, 10);
            EXPECT_TRUE(log.contains("ExternalSTParserStart"));
        } else {
            EXPECT_TRUE(log.contains("File Size = /m/Film.srt, Not valid")) << log.text();
            EXPECT_EQ(subs_.selected, 0) << "a refusal before the engine keeps the selection";
        }
        subs_.freeDivX_ExtSubtitle();
        EXPECT_EQ(subs_.engine, nullptr);
        EXPECT_FALSE(Mapped());
        EXPECT_EQ(subs_.mapped.length, 0);
    }
}

TEST_F(ExternalSubtitleStart, AStartPositionSkipsBeforeTheParserStarts) {
    Beside("Film.srt", kSrt);
    {
        LogCapture log;
        ASSERT_EQ(subs_.startDivX_ExtSubtitle(0, nullptr, 3), 1);
        EXPECT_FALSE(log.contains("ExtSub Skip")) << "no skip from the beginning";
        subs_.stopDivX_ExtSubtitle();
    }
    EXPECT_EQ(subs_.selected, kExternalSubtitleNone) << "a stop forgets the selection";
    subs_.selected = 0;
    LogCapture log;
    ASSERT_EQ(subs_.startDivX_ExtSubtitle(Ms45k(5500), nullptr, 3), 1);
    ASSERT_NE(subs_.engine, nullptr);
    EXPECT_EQ(subs_.engine->ui32StartTime, Ms45k(5000)) << "the skip reached the third entry";
    EXPECT_EQ(subs_.engine->ui32EndTime, Ms45k(7000));
    const std::string text = log.text();
    EXPECT_LT(text.find("ExtSub Skip to appropriate location (247500)"), text.find("ExternalSTParserStart"));
    // The stop deletes the engine, then unmaps the file.
    subs_.stopDivX_ExtSubtitle();
    EXPECT_EQ(subs_.engine, nullptr);
    EXPECT_FALSE(Mapped());
    EXPECT_EQ(subs_.selected, kExternalSubtitleNone);
}

TEST_F(ExternalSubtitleStart, RefusedStartsLeaveNothingRunning) {
    Beside("Film.srt", kSrt);
    struct Row {
        const char* what;
        int selected;
        const char* line;
    };
    const Row rows[] = {
        {"none selected", kExternalSubtitleNone, "No Active subtitle!"},
        {"an index past the table", -1, "No Active subtitle!"},
        {"an empty entry", 1, "Subtitle NULL FileName!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        subs_.selected = row.selected;
        LogCapture log;
        EXPECT_EQ(subs_.startDivX_ExtSubtitle(0, nullptr, 3), 0);
        EXPECT_TRUE(log.contains(row.line)) << log.text();
        EXPECT_EQ(subs_.engine, nullptr);
        EXPECT_FALSE(Mapped());
    }
    // The file went away after the search.
    fs::remove(root_.host("/m/Film.srt"));
    subs_.selected = 0;
    LogCapture log;
    EXPECT_EQ(subs_.startDivX_ExtSubtitle(0, nullptr, 3), 0);
    EXPECT_TRUE(log.contains("Subtitle File = /m/Film.srt, Not present"));
}

TEST_F(ExternalSubtitleStart, TheFreeEmptiesTheTableAndKeepsTheCount) {
    Beside("Film.srt", kSrt);
    ASSERT_EQ(subs_.startDivX_ExtSubtitle(0, nullptr, 3), 1);
    subs_.freeDivX_ExtSubtitle();
    EXPECT_EQ(subs_.engine, nullptr);
    EXPECT_EQ(subs_.count, 1) << "the count is the next search's";
    for (const ExternalSubtitleEntry& e : subs_.entries) {
        EXPECT_EQ(e.type, kExternalSubtitleEmptyType);
        EXPECT_EQ(e.path, nullptr);
    }
    subs_.freeDivX_ExtSubtitle();  // a second free has nothing left to release
}

}  // namespace
