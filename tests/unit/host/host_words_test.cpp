// The host's words against a stub engine: what each sends to the engine, the
// words refused as typed, the names of the navigator's events, and the
// position line while the host waits. The engine's command entry is replaced
// in this binary (below), so nothing reaches a command task.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/engine/metanav.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "host_commands.h"
#include "host_events.h"
#include "host_names.h"
#include "host_position.h"
#include "host_session_fixture.h"
#include "recorders/log_capture.h"

namespace {

// Feeds typed words to the host's parser and session and checks what comes out: commands sent,
// refusals, printed lines and events. The engine's CommandHandler is defined here and records each
// accepted command in gSent, or refuses it while gRefusals is above zero. Queries go instead to
// small navigator classes that a test puts into engine_->m_MediaNav, together with an active
// format, before it runs words. HostWords clears the shared record before every test, and tests
// that loop over cases clear it or the log between cases.
struct Sent {
    u32 code;
    u32 parameter;
    // Lets gtest compare whole vectors of sent commands, so a wrong number of commands fails as
    // well as a wrong code.
    bool operator==(const Sent&) const = default;
};

// Guards gSent; code that reads or clears the record takes it too.
std::mutex gSentLock;
std::vector<Sent> gSent;
std::atomic<int> gRefusals{0};  // the next calls refused as a full queue would

}  // namespace

// The engine's command entry, as this binary sees it.
u32 cMetaNav::CommandHandler(ZEBU_COMMAND command, u32 parameter) {
    // A refused call is not recorded and uses up one refusal. With gRefusals at 3, three calls
    // return 1 and the fourth is stored and returns 0.
    if (gRefusals.load() > 0) {
        --gRefusals;
        return 1;
    }
    std::lock_guard lock(gSentLock);
    gSent.push_back({command, parameter});
    return 0;
}

namespace {

// Answers the position queries: the play time moves on one second every
// second query, so a wait sees it change.
class PositionNav : public cMediaNav {
public:
    // The tests call nothing on this adapter that needs the three objects, so null is passed for
    // each.
    PositionNav() : cMediaNav(nullptr, nullptr, nullptr) {}
    u32 NavStart() override { return 0; }
    u32 NavStop() override { return 0; }
    u32 NavCommandHandler(ZEBU_COMMAND, uintptr_t) override { return 0; }
    u32 NavSet(_tagNAVSET, u32, void*) override { return 0; }
    // Title and chapter are fixed at 1 and 2. An id without a case gets NAVGET_NOT_ANSWERED, so
    // the DVD domain query is left open and the host falls back on the title and chapter numbers.
    u32 NavGet(_tagNAVGET id, u32* out, void*, uintptr_t parameter) override {
        switch (id) {
            case NAVGET_CURRENT_TITLE:
                *out = 1;
                return NAVGET_OK;
            case NAVGET_CURRENT_CHAPTER:
                *out = 2;
                return NAVGET_OK;
            case NAVGET_PLAY_TIME:
                // Keeps the mode of each time query for the tests to check. The division just
                // below is on whole numbers, so successive queries answer 0, 0, 1, 1, 2, 2
                // seconds.
                modes.push_back(static_cast<u32>(parameter));
                *out = static_cast<u32>(timeQueries++ / 2);
                return NAVGET_OK;
            default:
                *out = 0;
                return NAVGET_NOT_ANSWERED;
        }
    }
    std::vector<u32> modes;
    // Counts the time queries and also drives the clock: setting it to 0 starts the play time
    // again at 0:00:00.
    u32 timeQueries = 0;
};

// Gives each test a session on an engine with an empty command record, no pending refusals and its
// own log capture.
class HostWords : public HostSessionTest {
protected:
    void SetUp() override {
        {
            std::lock_guard lock(gSentLock);
            gSent.clear();
        }
        // A test may leave a large count behind, which would make the next test's commands fail.
        gRefusals = 0;
        HostSessionTest::SetUp();
    }
    // Returns a copy made under the lock, so the caller can compare it without holding the lock.
    static std::vector<Sent> SentNow() {
        std::lock_guard lock(gSentLock);
        return gSent;
    }
    // The position lines the log holds, in order.
    std::vector<std::string> PositionLines() const {
        std::vector<std::string> lines;
        const std::string text = log_.text();
        // Cuts from each "position " to the end of its line. If the last line has no newline, the
        // length becomes very large and substr stops at the end of the text.
        for (size_t at = text.find("position "); at != std::string::npos; at = text.find("position ", at + 1))
            lines.push_back(text.substr(at, text.find('\n', at) - at));
        return lines;
    }

    LogCapture log_;
};

// One typed command line and the single command it must lead to.
struct WordCase {
    std::vector<std::string> words;
    Sent sent;
};

TEST_F(HostWords, EachNavigationWordSendsItsCodeAndNumber) {
    // Several words share a code: menu and pbc, return and resume, pause and step. Numbers may be
    // hexadecimal (0x10 is 16), and cmd sends a code by its number. In the packed plays the shift
    // binds before the or: program 2 entry 3 is 2 + 3 x 256 = 770, and program 3 time 3725 is 3 +
    // 953600 = 953603.
    const WordCase cases[] = {
        {{"title-menu"}, {ZEBU_COMMAND_TITLE_MENU, 0}},
        {{"menu"}, {ZEBU_COMMAND_MENU, 0}},
        {{"chapter", "3"}, {ZEBU_COMMAND_GOTO_CHAPTER, 3}},
        {{"time", "3725"}, {ZEBU_COMMAND_GOTO_TIME, 3725}},
        {{"time", "0x10"}, {ZEBU_COMMAND_GOTO_TIME, 16}},
        {{"audio", "2"}, {ZEBU_COMMAND_AUDIO_STREAM, 2}},
        {{"subtitle", "1"}, {ZEBU_COMMAND_SUBTITLE_STREAM, 1}},
        {{"next"}, {ZEBU_COMMAND_NEXT_CHAPTER, 0}},
        {{"cmd", "41", "2"}, {ZEBU_COMMAND_SUBTITLE_STREAM, 2}},
        // The BD-ROM keys: a switch is 1 or 0, a colour key its number in the order red, green, yellow, blue.
        {{"popup", "on"}, {ZEBU_COMMAND_POPUP, 1}},
        {{"popup", "off"}, {ZEBU_COMMAND_POPUP, 0}},
        {{"number", "7"}, {ZEBU_COMMAND_BUTTON_NUMBER, 7}},
        {{"colour", "red"}, {ZEBU_COMMAND_COLOUR_KEY, 0}},
        {{"colour", "green"}, {ZEBU_COMMAND_COLOUR_KEY, 1}},
        {{"colour", "yellow"}, {ZEBU_COMMAND_COLOUR_KEY, 2}},
        {{"colour", "blue"}, {ZEBU_COMMAND_COLOUR_KEY, 3}},
        {{"angle", "2"}, {ZEBU_COMMAND_ANGLE, 2}},
        {{"subtitle-display", "on"}, {ZEBU_COMMAND_SUBTITLE_DISPLAY, 1}},
        {{"subtitle-display", "off"}, {ZEBU_COMMAND_SUBTITLE_DISPLAY, 0}},
        {{"text-style", "3"}, {ZEBU_COMMAND_TEXT_SUBTITLE_STYLE, 3}},
        // The audio CD's words.
        {{"pause-on"}, {ZEBU_COMMAND_PAUSE_ON, 0}},
        {{"pause-off"}, {ZEBU_COMMAND_PAUSE_OFF, 0}},
        {{"pause"}, {ZEBU_COMMAND_PAUSE_TOGGLE, 0}},
        {{"restart"}, {ZEBU_COMMAND_RESTART_CHAPTER, 0}},
        {{"forward", "4000"}, {ZEBU_COMMAND_FWD_PLAY, 4000}},
        {{"backward", "2000"}, {ZEBU_COMMAND_BWD_PLAY, 2000}},
        {{"repeat", "4"}, {ZEBU_COMMAND_REPEAT, 4}},
        {{"random"}, {ZEBU_COMMAND_RANDOM, 0}},
        // The Video CD's words; `pause` and `step` are one code, the navigator's frame step.
        {{"return"}, {ZEBU_COMMAND_RESUME, 0}},
        {{"pbc"}, {ZEBU_COMMAND_MENU, 0}},
        {{"step"}, {ZEBU_COMMAND_PAUSE_TOGGLE, 0}},
        // A recorded DVD's plays: the number in bits 0-7, what it starts from in bits 8 and up.
        {{"program", "2"}, {ZEBU_COMMAND_PLAY_PROGRAM, 2}},
        {{"program", "2", "entry", "3"}, {ZEBU_COMMAND_PLAY_PROGRAM_FROM_ENTRY, 2 | 3 << 8}},
        {{"program", "1", "bookmark", "2"}, {ZEBU_COMMAND_PLAY_PROGRAM_FROM_BOOKMARK, 1 | 2 << 8}},
        {{"program", "3", "time", "3725"}, {ZEBU_COMMAND_PLAY_PROGRAM_FROM_TIME, 3 | 3725 << 8}},
        {{"playlist", "1"}, {ZEBU_COMMAND_PLAY_PLAYLIST, 1}},
        {{"playlist", "2", "entry", "1"}, {ZEBU_COMMAND_PLAY_PLAYLIST_FROM_ENTRY, 2 | 1 << 8}},
        {{"playlist", "2", "bookmark", "65535"},
         {ZEBU_COMMAND_PLAY_PLAYLIST_FROM_BOOKMARK, 2 | 0xFFFFu << 8}},
        {{"playlist", "255", "time", "0"}, {ZEBU_COMMAND_PLAY_PLAYLIST_FROM_TIME, 255}},
        {{"still-off"}, {ZEBU_COMMAND_STILL_OFF, 0}},
        {{"resume"}, {ZEBU_COMMAND_RESUME, 0}},
    };
    // The record is emptied for each case, so the comparison shows that one word sent exactly one
    // command and nothing besides.
    for (const auto& c : cases) {
        {
            std::lock_guard lock(gSentLock);
            gSent.clear();
        }
        EXPECT_EQ(Run(c.words), std::vector<HostResult>{HostResult::kDone}) << c.words[0];
        EXPECT_EQ(SentNow(), std::vector<Sent>{c.sent}) << c.words[0];
    }
}

// These fail in the parser, before a session runs anything, so the engine must receive nothing.
TEST_F(HostWords, WordsWithoutTheirArgumentsAreRefusedAsTyped) {
    // Besides missing and non-numeric arguments, the table holds the values just outside the
    // limits. Program numbers 0 and 256 do not fit the 1 to 255 of the low eight bits, entry 65536
    // is one above the largest entry, and time 16777216 is 2 to the 24th, one more than the bits
    // above the number can hold. Switches take on or off, not 1, and colours take names, not
    // numbers.
    const std::vector<std::vector<std::string>> bad = {
        {"chapter"},
        {"chapter", "two"},
        {"time", "-5"},
        {"audio"},
        {"subtitle", "1x"},
        {"png"},
        {"png", "subpicture"},
        {"png", "video", "/tmp/plane.png"},
        {"png", "ig"},
        {"popup"},
        {"popup", "1"},
        {"subtitle-display", "yes"},
        {"colour"},
        {"colour", "0"},
        {"colour", "purple"},
        {"number"},
        {"angle", "first"},
        {"text-style"},
        {"await-title"},
        {"await-title", "menu"},
        {"await-chapter"},
        {"await-button", "top"},
        {"forward"},
        {"backward", "fast"},
        {"repeat"},
        {"repeat", "-1"},
        {"location"},
        {"location", "load"},
        {"program"},
        {"program", "0"},
        {"program", "256"},
        {"program", "1", "entry"},
        {"program", "1", "entry", "65536"},
        {"playlist", "1", "time", "16777216"},
        {"playlist", "one"},
        {"playlist", "2", "bookmark", "x"},
    };
    for (const auto& words : bad) {
        std::vector<HostCommand> commands;
        std::string error;
        EXPECT_FALSE(HostParseCommandWords(words, commands, error)) << words[0];
        // The message must begin with the word itself, a colon and a blank, so the user sees which
        // word was refused.
        EXPECT_EQ(error.rfind(words[0] + ": ", 0), 0u) << error;
    }
    EXPECT_TRUE(SentNow().empty());
}

// A Video CD takes a number as a selection (ZEBU_COMMAND_NUMBER); every other navigator's
// number key is the BD-ROM's button number, with nothing navigating too.
TEST_F(HostWords, TheNumberKeysCodeFollowsTheActiveFormat) {
    struct Row {
        u32 format;
        u32 code;
    };
    // SVCD counts as a Video CD here. MEDIA_FORMAT_NONE stands for nothing navigating and gets the
    // same code as the BD-ROM.
    for (const Row r :
         {Row{MEDIA_FORMAT_VCD, ZEBU_COMMAND_NUMBER}, Row{MEDIA_FORMAT_SVCD, ZEBU_COMMAND_NUMBER},
          Row{MEDIA_FORMAT_BDROM, ZEBU_COMMAND_BUTTON_NUMBER},
          Row{MEDIA_FORMAT_DVD_V, ZEBU_COMMAND_BUTTON_NUMBER},
          Row{MEDIA_FORMAT_NONE, ZEBU_COMMAND_BUTTON_NUMBER}}) {
        {
            std::lock_guard lock(gSentLock);
            gSent.clear();
        }
        // The format is set directly and no adapter is installed, so the choice of code must come
        // from the format alone.
        engine_->m_ActiveFormat = r.format;
        EXPECT_EQ(Run({"number", "2"}), std::vector<HostResult>{HostResult::kDone}) << r.format;
        EXPECT_EQ(SentNow(), (std::vector<Sent>{{r.code, 2}})) << r.format;
    }
}

TEST_F(HostWords, StartTakesSavedAfterItsFormatOrAlone) {
    struct Row {
        std::vector<std::string> words;
        bool hasFormat;
        bool saved;
        size_t commands;
    };
    // The rows with next check where start's own arguments end: "saved" belongs to start, while
    // "next" must become a second command.
    for (const Row& r :
         {Row{{"start", "vcd", "saved"}, true, true, 1}, Row{{"start", "saved"}, false, true, 1},
          Row{{"start", "vcd", "saved", "next"}, true, true, 2},
          Row{{"start", "vcd", "next"}, true, false, 2}}) {
        std::vector<HostCommand> commands;
        std::string error;
        ASSERT_TRUE(HostParseCommandWords(r.words, commands, error)) << error;
        ASSERT_EQ(commands.size(), r.commands) << r.words.size();
        EXPECT_EQ(commands[0].hasArg, r.hasFormat);
        // Without a format the argument stays 0 and hasArg is false, so a caller can tell an
        // omitted format from a given one.
        EXPECT_EQ(commands[0].arg, r.hasFormat ? u32{MEDIA_FORMAT_VCD} : 0u);
        EXPECT_EQ(commands[0].saved, r.saved);
    }
    // Without a saved location nothing is started.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"start", "vcd", "saved"}), std::vector<HostResult>{HostResult::kFailed});
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("start: no location was saved (location save)"),
              std::string::npos);
    // The refusal must come before the start is announced, or the log would tell of a start that
    // never happened.
    EXPECT_EQ(log_.text().find("host start"), std::string::npos) << log_.text();
}

// Answers the location queries with a 16-byte record, or refuses them.
class LocationNav : public cMediaNav {
public:
    // A status of 0 makes the adapter fill in the record; any other value is returned as the error
    // of the location query.
    explicit LocationNav(u32 status) : cMediaNav(nullptr, nullptr, nullptr), status_(status) {}
    u32 NavStart() override { return 0; }
    u32 NavStop() override { return 0; }
    u32 NavCommandHandler(ZEBU_COMMAND, uintptr_t) override { return 0; }
    u32 NavSet(_tagNAVSET, u32, void*) override { return 0; }
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t size) override {
        *out = 0;
        // The size query is answered even by a refusing adapter, so the failure arises at the
        // fetch of the record itself.
        if (id == NAVGET_LOCATION_HANDLE_SIZE) {
            *out = 16;
            return NAVGET_OK;
        }
        if (id != NAVGET_LOCATION) return NAVGET_NOT_ANSWERED;
        if (status_ != 0) return status_;
        u8* record = static_cast<u8*>(argument);
        // Just bytes 0, 4 and 10 are written. The rest keep what the caller's buffer held, so the
        // test's expected zeros rely on the host clearing the buffer first.
        record[0] = static_cast<u8>(size);
        record[4] = 4;      // playing
        record[10] = 0x02;  // track 2
        return NAVGET_OK;
    }

private:
    u32 status_;
};

TEST_F(HostWords, LocationSavePrintsAndKeepsTheRecordAndAFailureKeepsTheOneBefore) {
    engine_->m_MediaNav = new LocationNav(0);
    EXPECT_EQ(Run({"location", "save"}), std::vector<HostResult>{HostResult::kDone});
    // The digits are the first eleven bytes of the record: 10 is the size 16, 04 is byte 4 and 02
    // is byte 10.
    EXPECT_NE(log_.text().find("location saved 16 bytes 1000000004000000000002"), std::string::npos)
        << log_.text();
    std::vector<u8> record(16, 0);
    record[0] = 16;
    record[4] = 4;
    record[10] = 2;
    EXPECT_EQ(session_.savedLocation, record);

    // One adapter at a time: the reader streams are the class's.
    delete engine_->m_MediaNav.exchange(nullptr);
    engine_->m_MediaNav = new LocationNav(1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"location", "save"}), std::vector<HostResult>{HostResult::kFailed});
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "location save: the navigator gave no location (status 1)"),
              std::string::npos);
    // The failed save must leave the earlier record whole, neither emptied nor partly overwritten.
    EXPECT_EQ(session_.savedLocation, record);
}

TEST_F(HostWords, ACommandFindingTheQueueFullIsGivenAgain) {
    // The word must be given four times: three refusals, then the call that is recorded. It
    // appears once in the record, because refused calls leave no trace.
    gRefusals = 3;
    EXPECT_EQ(Run({"audio", "2"}), std::vector<HostResult>{HostResult::kDone});
    EXPECT_EQ(SentNow(), (std::vector<Sent>{{ZEBU_COMMAND_AUDIO_STREAM, 2}}));
    // An engine that never takes it: the word fails after a while.
    gRefusals = 1 << 30;
    // The refusals outlast the host's retries, so the word has to give up by itself instead of
    // hanging.
    EXPECT_EQ(Run({"next"}), std::vector<HostResult>{HostResult::kFailed});
}

TEST_F(HostWords, TheNavigatorsAudioFormatAndCellStillEventsHaveNames) {
    struct Row {
        u32 type;
        const char* word;
        const char* line;
    };
    // The second row looks the type up by a lower-case word while the printed name is in capitals,
    // so the lookup must not depend on case.
    for (const Row r : {Row{17, "AUDIO_FORMAT", "event 17 AUDIO_FORMAT p1=3 p2=0 p3=0"},
                        Row{57, "cell_still", "event 57 CELL_STILL p1=3 p2=0 p3=0"}}) {
        EXPECT_EQ(HostFormatEvent({r.type, 3, 0, 0}, ""), r.line);
        EXPECT_EQ(HostEventTypeFromWord(r.word), r.type);
    }
}

TEST_F(HostWords, AnAwaitOfAStateEndsWhenTheNavigatorReportsIt) {
    // Nothing navigates: the title query's 0 is no Top Menu.
    EXPECT_EQ(Run({"await-title", "top-menu", "150"}), std::vector<HostResult>{HostResult::kFailed});
    engine_->m_MediaNav = new PositionNav();  // title 1, chapter 2
    engine_->m_ActiveFormat = MEDIA_FORMAT_DVD_V;
    // Both states already hold when the words run, so they are met without a time limit being
    // given.
    EXPECT_EQ(Run({"await-title", "1", "await-chapter", "2"}),
              (std::vector<HostResult>{HostResult::kDone, HostResult::kDone}));
    ::testing::internal::CaptureStderr();
    // Each await has its own limit of 150 ms, and a failed one does not stop the words after it:
    // three words give three results.
    EXPECT_EQ(Run({"await-chapter", "3", "150", "await-title", "first-playback", "150", "await-button", "1",
                   "150"}),
              (std::vector<HostResult>{HostResult::kFailed, HostResult::kFailed, HostResult::kFailed}));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // What was awaited is named; a DVD shows no BD-ROM menu.
    for (const char* line : {"await-chapter: chapter 3 did not play within 150 ms",
                             "await-title: title first-playback did not play",
                             "await-button: no menu showed button 1 selected within 150 ms"})
        EXPECT_NE(errors.find(line), std::string::npos) << line << "\n" << errors;
}

// A DVD navigator in the domain given: its title and chapter registers still
// say title 1, chapter 2, as they do in a menu after a title.
class DomainNav : public PositionNav {
public:
    // Answers the domain query from info and leaves everything else to PositionNav, so title 1 and
    // chapter 2 are reported whatever the domain.
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override {
        if (id != NAVGET_TITLE_INFO) return PositionNav::NavGet(id, out, argument, parameter);
        *out = info;
        return NAVGET_OK;
    }
    // Public so that a test can move the navigator to another domain between runs; 0 tells no
    // domain.
    u32 info = 0;
};

TEST_F(HostWords, ADvdOutsideItsTitlesIsPrintedByDomainAndMeetsNoTitleOrChapter) {
    struct Case {
        u32 info;
        const char* line;
        bool inTitle;
    };
    // The first three domains print no title or chapter, and awaiting title 1 or chapter 2 fails
    // there although the registers match. In the title domain 1024, and with 0, the registers
    // count again.
    const Case cases[] = {
        {128, "position first-play time 0:00:00", false},
        {256, "position menu title time 0:00:00", false},
        {512, "position menu root time 0:00:00", false},
        {1024, "position title 1 chapter 2 time 0:00:00", true},
        {0, "position title 1 chapter 2 time 0:00:00", true},  // no domain told: the registers
    };
    // The pointer is kept so that the loop can change the domain of the navigator the engine
    // already uses.
    auto* nav = new DomainNav();
    engine_->m_MediaNav = nav;
    engine_->m_ActiveFormat = MEDIA_FORMAT_DVD_V;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        nav->info = c.info;
        nav->timeQueries = 0;
        // The last two cases expect the same line. Without forgetting, the watch could take the
        // second for an unchanged position and print nothing.
        session_.position.Forget();
        log_.clear();
        ::testing::internal::CaptureStderr();
        const HostResult awaited = c.inTitle ? HostResult::kDone : HostResult::kFailed;
        // The awaits make the host look at the position, which prints the line checked below. In
        // the domains outside a title both words run into their 100 ms limit.
        EXPECT_EQ(Run({"await-title", "1", "100", "await-chapter", "2", "100"}),
                  (std::vector<HostResult>{awaited, awaited}));
        (void)::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(PositionLines().empty()) << log_.text();
        // The first line is compared because the play time may move on during the awaits and add
        // later lines.
        EXPECT_EQ(PositionLines().front(), c.line);
    }
}

TEST(HostPositionLine, NamesTheDvdDomainsAndItsMenusHaveNoPages) {
    // The values are title, chapter, seconds, the BD-ROM flag and the place. Outside a title the
    // numbers are left out: the root menu below holds title 3 and chapter 1, and prints neither.
    EXPECT_EQ(HostFormatPosition({0, 0, 5, false, HostPlace::kTitleMenu}),
              "position menu title time 0:00:05");
    EXPECT_EQ(HostFormatPosition({3, 1, 65, false, HostPlace::kRootMenu}), "position menu root time 0:01:05");
    EXPECT_EQ(HostFormatPosition({0, 0, 0, false, HostPlace::kFirstPlay}),
              "position first-play time 0:00:00");
    // The last value says whether the menu has pages; when it is false the page is not printed.
    EXPECT_EQ(HostFormatMenu({0, 2, false}), "menu button 2");
    HostPositionWatch watch;
    EXPECT_EQ(watch.Changed(HostPosition{1, 1, 0}), "position title 1 chapter 1 time 0:00:00");
    // Title, chapter and time are the same as before and only the place differs, which must be
    // enough for a new line.
    EXPECT_EQ(watch.Changed(HostPosition{1, 1, 0, false, HostPlace::kRootMenu}),
              "position menu root time 0:00:00");
}

TEST_F(HostWords, PngTakesEachGraphicsPlaneByName) {
    // No plane is open without a navigator: each word fails, and the
    // platform's line names the layer kind the word chose.
    struct Row {
        const char* layer;
        const char* kind;
    };
    // The blank after each number belongs to the text searched for, so kind 3 is not found in a
    // longer number such as 30.
    for (const Row r :
         {Row{"subpicture", "layer kind 3 "}, Row{"pg", "layer kind 4 "}, Row{"ig", "layer kind 5 "}}) {
        // Each row must find its own layer line, not one left by the row before.
        log_.clear();
        EXPECT_EQ(Run({"png", r.layer, "/tmp/never-written.png"}),
                  std::vector<HostResult>{HostResult::kFailed});
        EXPECT_NE(log_.text().find(r.kind), std::string::npos) << r.layer << "\n" << log_.text();
    }
}

TEST_F(HostWords, TheBdromNavigatorsEventsHaveNames) {
    struct Row {
        u32 type;
        const char* name;
    };
    for (const Row r : {Row{70, "SECONDARY_VIDEO_AVAILABLE"}, Row{71, "SECONDARY_VIDEO_UNAVAILABLE"},
                        Row{72, "SECONDARY_AUDIO_AVAILABLE"}, Row{73, "SECONDARY_AUDIO_UNAVAILABLE"},
                        Row{79, "STEREO_OUTPUT"}, Row{80, "FLAT_OUTPUT"}, Row{94, "DECODE_FAILED"},
                        // The Video CD's return.
                        Row{59, "RETURN"}}) {
        // Checks both directions for every row: the number gives the name in the printed line, and
        // the name gives the number back, as the await word needs.
        EXPECT_EQ(HostFormatEvent({r.type, 0, 0, 0}, ""),
                  "event " + std::to_string(r.type) + " " + r.name + " p1=0 p2=0 p3=0");
        EXPECT_EQ(HostEventTypeFromWord(r.name), r.type);
    }
    // A number no navigator sends stays unnamed.
    EXPECT_EQ(HostFormatEvent({74, 1, 0, 0}, ""), "event 74 UNNAMED p1=1 p2=0 p3=0");
}

TEST(HostPositionLine, SaysTitleChapterAndTimeAsHoursMinutesSeconds) {
    EXPECT_EQ(HostFormatPosition({1, 1, 3}), "position title 1 chapter 1 time 0:00:03");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Minutes and seconds have two digits, while
    // hours are neither padded nor wrapped, as the ten-hour case shows.
    EXPECT_EQ(HostFormatPosition({12, 30, 3725}), "position title 12 chapter 30 time 1:02:05");
    EXPECT_EQ(HostFormatPosition({0, 0, 0}), "position title 0 chapter 0 time 0:00:00");
    EXPECT_EQ(HostFormatPosition({1, 1, 36000}), "position title 1 chapter 1 time 10:00:00");
}

TEST(HostPositionLine, NamesTheBdromFirstPlaybackAndTopMenu) {
    // The names depend on the flag at the end: with it, title 0xFFFF is first-playback and 0 is
    // top-menu. Without it 0xFFFF prints as 65535.
    EXPECT_EQ(HostFormatPosition({0xFFFF, 0, 1, true}),
              "position title first-playback chapter 0 time 0:00:01");
    EXPECT_EQ(HostFormatPosition({0, 1, 0, true}), "position title top-menu chapter 1 time 0:00:00");
    EXPECT_EQ(HostFormatPosition({2, 1, 0, true}), "position title 2 chapter 1 time 0:00:00");
    // Other formats' numbers are numbers.
    EXPECT_EQ(HostFormatPosition({0xFFFF, 0, 0, false}), "position title 65535 chapter 0 time 0:00:00");
}

TEST(HostPositionLine, TheMenuLineComesWhenPageOrButtonChanges) {
    HostPositionWatch watch;
    EXPECT_EQ(watch.Changed(HostMenu{0, 1}), "menu page 0 button 1");
    // An unchanged menu gives no value, which means that no line is printed.
    EXPECT_EQ(watch.Changed(HostMenu{0, 1}), std::nullopt);
    EXPECT_EQ(watch.Changed(HostMenu{0, 2}), "menu page 0 button 2");
    // The button stays at 2 and just the page changes, so the watch must compare both.
    EXPECT_EQ(watch.Changed(HostMenu{1, 2}), "menu page 1 button 2");
    // A position line in between does not make the menu line come again.
    EXPECT_TRUE(watch.Changed(HostPosition{1, 1, 0}).has_value());
    // The watch remembers menu and position separately; with a single shared memory the position
    // line would have made this menu look new.
    EXPECT_EQ(watch.Changed(HostMenu{1, 2}), std::nullopt);
    watch.Forget();
    EXPECT_EQ(watch.Changed(HostMenu{1, 2}), "menu page 1 button 2");
}

TEST(HostPositionLine, ComesOnlyWhenTitleChapterOrSecondChanges) {
    HostPositionWatch watch;
    struct Step {
        HostPosition now;
        bool printed;
    };
    // The steps change the time, then the chapter, then the title, with repeats in between that
    // must print nothing. The last one goes back to an earlier position, which counts as a change
    // because the watch compares with the latest position and keeps no history.
    const Step steps[] = {
        {{1, 1, 0}, true}, {{1, 1, 0}, false}, {{1, 1, 1}, true}, {{1, 2, 1}, true},
        {{2, 2, 1}, true}, {{2, 2, 1}, false}, {{1, 1, 0}, true},
    };
    for (const Step& s : steps)
        EXPECT_EQ(watch.Changed(s.now).has_value(), s.printed) << HostFormatPosition(s.now);
    watch.Forget();
    // The same position was the last one printed, so the line comes again only because of Forget.
    EXPECT_EQ(watch.Changed(HostPosition{1, 1, 0}), "position title 1 chapter 1 time 0:00:00");
}

TEST_F(HostWords, AWaitPrintsEachNewPositionWhileNavigationRuns) {
    auto* nav = new PositionNav();
    engine_->m_MediaNav = nav;
    engine_->m_ActiveFormat = MEDIA_FORMAT_DVD_V;
    // At about one query every 100 ms the wait makes some seven of them, answering 0, 0, 1, 1, 2,
    // 2, 3 seconds. That would print four lines; the test asks for two or more, which leaves room
    // for a slow machine.
    EXPECT_EQ(Run({"wait", "650"}), std::vector<HostResult>{HostResult::kDone});
    const std::vector<std::string> lines = PositionLines();
    ASSERT_GE(lines.size(), 2u) << log_.text();
    // Line i must show second i, so no second is skipped and none is printed twice.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], HostFormatPosition({1, 2, static_cast<u32>(i)})) << log_.text();
    // Each query asks for the time in the title, about every 100 ms.
    EXPECT_LE(nav->timeQueries, 8u);
    for (u32 mode : nav->modes) EXPECT_EQ(mode, 2u);

    // With nothing navigating, nothing is asked and nothing printed.
    engine_->m_ActiveFormat = MEDIA_FORMAT_NONE;
    log_.clear();
    const u32 asked = nav->timeQueries;
    EXPECT_EQ(Run({"wait", "250"}), std::vector<HostResult>{HostResult::kDone});
    EXPECT_TRUE(PositionLines().empty()) << log_.text();
    // An empty log could also mean that the answers were ignored; the unchanged count shows that
    // the adapter was not queried.
    EXPECT_EQ(nav->timeQueries, asked);
}

// Answers each play-time mode with its own value: 10 + mode seconds.
class TimesNav : public PositionNav {
public:
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override {
        // Title and chapter still come from PositionNav; the time is answered here so that it
        // depends on the mode and stays the same from query to query.
        if (id != NAVGET_PLAY_TIME) return PositionNav::NavGet(id, out, argument, parameter);
        modes.push_back(static_cast<u32>(parameter));
        *out = 10 + static_cast<u32>(parameter);
        return NAVGET_OK;
    }
};

TEST(HostTimesLine, SaysChapterAndDiscElapsedAndRemaining) {
    // The order is chapter, its elapsed and remaining seconds, then the disc's elapsed and
    // remaining seconds. All four times differ, so two swapped fields would show.
    EXPECT_EQ(HostFormatTimes({2, 3, 4, 65, 3725}),
              "times chapter 2 elapsed 0:00:03 remaining 0:00:04 disc elapsed 0:01:05 remaining 1:02:05");
}

TEST_F(HostWords, WithTimesAWaitPrintsTheTimesOnceASecondFromEachMode) {
    auto* nav = new TimesNav();
    engine_->m_MediaNav = nav;
    engine_->m_ActiveFormat = MEDIA_FORMAT_CDDA;
    // Off: no times line.
    EXPECT_EQ(Run({"wait", "300"}), std::vector<HostResult>{HostResult::kDone});
    EXPECT_FALSE(log_.contains("times ")) << log_.text();

    // The times line is off until this call, and the setting lasts for the later waits of the
    // session.
    session_.position.PrintTimes(true);
    // Looks come at about 0 and 1000 ms, and a third would fall at 2000 ms, after the wait has
    // ended. This gives exactly two lines.
    EXPECT_EQ(Run({"wait", "1900"}), std::vector<HostResult>{HostResult::kDone});
    // Modes 0 to 3 answer 10 to 13 seconds, so this line also fixes which mode fills which field:
    // chapter elapsed, chapter remaining, disc elapsed, disc remaining.
    const std::string line = HostFormatTimes({2, 10, 11, 12, 13});
    // The first look prints at once, the next one a second later.
    EXPECT_EQ(log_.count(line), 2u) << log_.text();
    // Counting the bare word as well shows that no further times line with other values was
    // printed.
    EXPECT_EQ(log_.count("times "), 2u) << log_.text();

    // Nothing navigating: nothing printed.
    engine_->m_ActiveFormat = MEDIA_FORMAT_NONE;
    log_.clear();
    EXPECT_EQ(Run({"wait", "1200"}), std::vector<HostResult>{HostResult::kDone});
    EXPECT_FALSE(log_.contains("times ")) << log_.text();
}

// A recording of one program (two entry points, a bookmark) and one
// playlist, as the DVD-VR adapter answers the facade's getters.
class RecordingNav : public PositionNav {
public:
    u32 NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) override {
        // The parameter is a pointer for the recording queries but a plain mode number for the
        // play time. It may therefore be read through info only in the cases that are asked with a
        // record.
        const auto* info = reinterpret_cast<const tagZEBU_VRM_INFO*>(parameter);
        // Copies the text with its closing zero into the caller's buffer, which must be large
        // enough, and reports 0 in out.
        auto text = [&](const char* t) {
            std::strcpy(static_cast<char*>(argument), t);
            *out = 0;
            return NAVGET_OK;
        };
        switch (id) {
            case NAVGET_NUMBER_OF_TITLES:
                *out = 1;
                return NAVGET_OK;
            case NAVGET_TOTAL_DURATION:
                *out = 3725;
                return NAVGET_OK;
            case NAVGET_PROGRAM_DURATION:
            case NAVGET_PLAYLIST_DURATION:
                *out = id == NAVGET_PROGRAM_DURATION ? 3725 : 61;
                return NAVGET_OK;
            // Kind 1 means a program and any other kind is answered as the playlist, which gives
            // the program two entry points and a bookmark, and the playlist one entry point and no
            // bookmark.
            case NAVGET_NUMBER_OF_ENTRYPOINTS:
                *out = info->kind == 1 ? 2 : 1;
                return NAVGET_OK;
            case NAVGET_NUMBER_OF_BOOKMARKS:
                *out = info->kind == 1 ? 1 : 0;
                return NAVGET_OK;
            // Entry durations are packed one byte per part and read as hexadecimal digits:
            // 0x000130C0 prints as 00:01:30 and 0x01020344 as 01:02:03. The lowest byte is not
            // printed.
            case NAVGET_ENTRYPOINT_DURATION:
                *out = info->entry == 1 ? 0x000130C0u : 0x01020344u;
                return NAVGET_OK;
            // Unlike the entry durations this is a plain count of seconds: 75 prints as +0:01:15.
            case NAVGET_BOOKMARK_DURATION:
                *out = 75;
                return NAVGET_OK;
            case NAVGET_PROGRAM_PRIMARY_TEXT:
                return text("News");
            case NAVGET_PLAYLIST_PRIMARY_TEXT:
                // The \x escape takes in all hexadecimal digits after it. It ends here because the
                // letter o is not one, so the text holds a single control character between "Best"
                // and "of".
                return text("Best\x01of");
            case NAVGET_BOOKMARK_PRIMARY_TEXT:
                return text("Goal");
            case NAVGET_PLAYLIST_CREATION_TIME:
                *static_cast<tagZEBU_DATE_TIME*>(argument) = {2006, 12, 22, 10, 30, 11, 0, 0};
                *out = 0;
                return NAVGET_OK;
            default:
                // Title, chapter and play time are still answered, so the position line works on a
                // recording too.
                return PositionNav::NavGet(id, out, argument, parameter);
        }
    }
};

TEST_F(HostWords, VrListPrintsEachProgramAndPlaylistWithItsEntryPointsBookmarksAndTexts) {
    engine_->m_MediaNav = new RecordingNav();
    engine_->m_ActiveFormat = MEDIA_FORMAT_VRM;
    EXPECT_EQ(Run({"vr-list"}), std::vector<HostResult>{HostResult::kDone});
    const std::string text = log_.text();
    const std::vector<std::string> lines{
        "vr programs 1 playlists 1 total 1:02:05",
        "vr program 1 duration 1:02:05 entries 2 bookmarks 1 text \"News\"",
        "vr   entry 1 lasts 00:01:30",
        "vr   entry 2 lasts 01:02:03",
        "vr   bookmark 1 at +0:01:15 text \"Goal\"",
        // A character the terminal would not show prints as '?'.
        "vr playlist 1 duration 0:01:01 entries 1 bookmarks 0 text \"Best?of\" created 2006-12-22 10:30:11",
    };
    size_t at = 0;
    // Each search starts where the last line was found, so the lines must appear in this order,
    // though others may stand between them. The first missing line ends the loop, as npos is no
    // place to search on from.
    for (const std::string& line : lines) {
        at = text.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << text;
        if (at == std::string::npos) break;
    }
    // The listing is made from queries to the adapter alone; no command may reach the engine.
    EXPECT_TRUE(SentNow().empty());
}

}  // namespace
