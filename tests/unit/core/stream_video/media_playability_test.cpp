// The playability predicates against their environment switches. A
// predicate reads its switches once per process, so every row runs in a
// process of its own (a re-executed death-test child): it sets its variables,
// asks its questions, changes the environment and asks again.
#include "core/stream_video/stream_video_app/media_playability.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "recorders/log_capture.h"
#include "util/env.h"

namespace {

// Checks a table of environment switches against the answers the playability predicates give.
// SwitchTable starts one child per Row, and RunRow in that child clears the switches, applies the
// row's variables, puts the queries through Answer in two phases and counts the DivX log lines.
// The exit code carries the verdict back to the parent, and stderr carries the details. The parent
// itself asks no predicate, so no switch is read there.
enum class Ask { Audio, Video, File };

// Both arguments are i64 so that one field can carry a signed code such as -1 as well as an
// unsigned one; Answer casts each to the type its predicate takes. An audio query does not use b.
struct Query {
    Ask ask;
    i64 a;  // the type or the format
    i64 b;  // the affiliation or the stream type
    bool playable;
};

using Vars = std::vector<std::pair<const char*, const char*>>;

// A row that leaves out divxLines expects no DivX line at all, which makes every other row a check
// against stray logging too.
struct Row {
    const char* name;
    Vars before;
    std::vector<Query> first;
    Vars after;  // set once the first queries ran
    std::vector<Query> later;
    size_t divxLines = 0;
};

// The switches RunRow removes before it applies a row. One that a row uses but that is missing
// here could come in from the environment the tests were started in and change the answers of
// other rows.
constexpr const char* kAll[] = {
    "codec_disable_aac",        "codec_disable_mp3",        "codec_disable_wma",
    "codec_disable_wmv",        "codec_disable_divx",       "file_browser_disable_wma",
    "file_browser_disable_wmv", "file_browser_disable_avi", "file_browser_disable_mkv",
    "file_browser_disable_mp3", "file_browser_disable_mp4", "file_browser_disable_mpg"};

Query A(i64 type, bool playable) { return {Ask::Audio, type, 0, playable}; }
Query V(i64 type, i64 affiliation, bool playable) { return {Ask::Video, type, affiliation, playable}; }
Query F(i64 format, i64 streamType, bool playable) { return {Ask::File, format, streamType, playable}; }

bool Answer(const Query& q) {
    switch (q.ask) {
        case Ask::Audio:
            return mediaNavIsAudioCodecPlayable(static_cast<i32>(q.a));
        case Ask::Video:
            return mediaNavIsVideoCodecPlayable(static_cast<i32>(q.a), static_cast<u32>(q.b));
        case Ask::File:
            return mediaNavIsMediaFilePlayable(static_cast<u32>(q.a), static_cast<i32>(q.b));
    }
    return false;
}

void SetAll(const Vars& vars) {
    for (const auto& [name, value] : vars)
        if (EnvSet(name, value) != 0) std::fprintf(stderr, "EnvSet %s failed\n", name);
}

// In the child: 0 when every answer and the log agree, else 1 with the
// differences on stderr.
[[noreturn]] void RunRow(const Row& row) {
    // The capture has to exist before the first predicate call, since the DivX line is logged at
    // that call.
    LogCapture log;
    // This must come before any query: a predicate keeps what it read at its first call, so
    // clearing a switch later would change nothing.
    for (const char* name : kAll) (void)EnvUnset(name);
    SetAll(row.before);
    int wrong = 0;
    // Goes on after a wrong answer, so one run reports each difference of the row.
    const auto check = [&](const std::vector<Query>& queries, const char* phase) {
        for (const Query& q : queries) {
            const bool got = Answer(q);
            if (got == q.playable) continue;
            std::fprintf(stderr, "%s: ask %d (%lld, %lld) gave %d\n", phase, static_cast<int>(q.ask),
                         static_cast<long long>(q.a), static_cast<long long>(q.b), got);
            ++wrong;
        }
    };
    check(row.first, "first");
    // A predicate already asked in the first phase keeps its old answers, while one asked for the
    // first time below reads these values.
    SetAll(row.after);
    check(row.later, "later");
    // Counted over both phases, so a row with several DivX queries still expects a single line.
    const size_t lines = log.count("mediaNavIsVideoCodecPlayable: DivX Decoder Disabled (RunTimeFlag)\n");
    if (lines != row.divxLines) {
        std::fprintf(stderr, "DivX line logged %zu times\n", lines);
        ++wrong;
    }
    std::fflush(stderr);
    // _Exit runs no destructors or exit handlers, so the child leaves without the test framework's
    // own shutdown. It need not flush stdio either, hence the explicit flush before it.
    std::_Exit(wrong ? 1 : 0);
}

// Builds the same table at each call. That matters because a re-executed child runs the test from
// its start and walks the rows until it reaches its own.
std::vector<Row> Rows() {
    std::vector<Query> everyFormat;
    for (i64 f = 1; f <= 13; ++f) everyFormat.push_back(F(f, 10, true));
    // The answers with no switch set. Some codes are refused even then, such as audio 26 and video
    // 12, and for files the stream type counts too: format 3 plays with 17 but not with 18.
    std::vector<Query> nothing{A(16, true),     A(18, true),     A(22, true),     A(24, true),
                               A(25, true),     A(26, false),    A(27, false),    A(-1, false),
                               V(11, 0, true),  V(12, 0, false), V(-1, 0, false), V(2, 0, true),
                               V(8, 0, true),   V(1, 1, true),   F(0, 10, false), F(3, 17, true),
                               F(3, 18, false), F(1, -1, false), F(0, 0, false)};
    nothing.insert(nothing.end(), everyFormat.begin(), everyFormat.end());
    // A switch counts by being set, not by its value: "y", "1", "n" and the empty string all
    // disable. Some switches work together or reach only part of a family. File format 2 is
    // refused only when both the wma and the wmv file switch are set, and the DivX switch refuses
    // video type 1 with affiliation 1 but not with affiliation 0. In the last row audio 18 stays
    // playable because the audio predicate was asked before the switches were set, while the file
    // and video predicates are first asked afterwards and refuse.
    return {
        {"nothing set", {}, nothing, {}, {}},
        {"aac off",
         {{"codec_disable_aac", "y"}},
         {A(18, false), A(19, false), A(20, false), A(21, false), A(16, true), A(22, true), A(17, true)},
         {},
         {}},
        {"mp3 off", {{"codec_disable_mp3", "1"}}, {A(16, false), A(18, true), A(24, true)}, {}, {}},
        {"wma off",
         {{"codec_disable_wma", "y"}},
         {A(22, false), A(24, false), A(23, true), A(16, true)},
         {},
         {}},
        {"an empty value counts as set",
         {{"codec_disable_mp3", ""}, {"file_browser_disable_avi", ""}},
         {A(16, false), F(1, 10, false), F(4, 10, true)},
         {},
         {}},
        {"wmv codec off",
         {{"codec_disable_wmv", "y"}},
         {V(2, 0, false), V(8, 0, false), V(3, 0, true), V(2, 1, false)},
         {},
         {}},
        {"divx off, logged once at the first call",
         {{"codec_disable_divx", "y"}},
         {V(1, 1, false), V(1, 0, true), V(4, 1, false), V(0, 2, true), V(12, 0, false)},
         {},
         {},
         1},
        {"only the wma file switch",
         {{"file_browser_disable_wma", "y"}},
         {F(2, 10, true), F(7, 10, true)},
         {},
         {}},
        {"only the wmv file switch", {{"file_browser_disable_wmv", "y"}}, {F(2, 10, true)}, {}, {}},
        {"wma and wmv file switches",
         {{"file_browser_disable_wma", "y"}, {"file_browser_disable_wmv", "y"}},
         {F(2, 10, false), F(1, 10, true)},
         {},
         {}},
        {"avi, mkv, mp3 and mp4 files off",
         {{"file_browser_disable_avi", "y"},
          {"file_browser_disable_mkv", "y"},
          {"file_browser_disable_mp3", "y"},
          {"file_browser_disable_mp4", "y"}},
         {F(1, 10, false), F(5, 10, false), F(7, 10, false), F(4, 10, false), F(6, 10, true), F(2, 10, true),
          F(3, 10, true), F(12, 10, true)},
         {},
         {}},
        {"mpg files off",
         {{"file_browser_disable_mpg", "n"}},
         {F(6, 12, false), F(8, 12, false), F(9, 12, false), F(10, 12, false), F(7, 12, true), F(3, 12, true),
          F(11, 12, true), F(5, 12, true)},
         {},
         {}},
        {"a variable set after the first call has no effect",
         {},
         {A(16, true), V(1, 1, true), F(1, 10, true)},
         {{"codec_disable_mp3", "y"}, {"codec_disable_divx", "y"}, {"file_browser_disable_avi", "y"}},
         {A(16, true), V(1, 1, true), F(1, 10, true)}},
        {"a variable unset after the first call has no effect",
         {{"codec_disable_aac", "y"}},
         {A(18, false)},
         {},
         {A(18, false)}},
        {"each predicate reads its own switches at its own first call",
         {},
         {A(18, true)},
         {{"codec_disable_aac", "y"}, {"file_browser_disable_mkv", "y"}, {"codec_disable_divx", "y"}},
         {A(18, true), F(5, 10, false), V(1, 1, false)},
         1},
    };
}

TEST(MediaPlayability, SwitchTable) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        // The empty pattern accepts whatever the child printed; the exit code alone decides.
        EXPECT_EXIT(RunRow(row), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
