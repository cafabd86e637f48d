// The DivX and ASF prefetchers through DRIdentifyType(10 or 11) and their
// DRPlay over the scripted repackager: the subtitle blocks the DivX one
// assembles, the pieces each reads, and how each ends on a read failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "decoder/repackage_control_script.h"
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_asf.h"
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_divx.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/media_play_rig.h"

namespace {

using mediarig::Fault;
using mediarig::MediaBytes;
using mediarig::MediaPlayRig;
using mediarig::Message;
using mediarig::Source;
// The scripts name this same offset as the text 4096, while the expected bytes are computed from
// this constant, so the two have to agree.
constexpr u64 kData = mediarig::kScriptHeaderBytes;
// Never dereferenced, only compared: a recognisable value that has to come back on each message
// and in the per-class globals.
void* const kContext = reinterpret_cast<void*>(0xd1d1);

// What one play left behind, copied out so that the checks can run after the rig is gone.
struct Outcome {
    std::vector<Message> messages;
    std::vector<std::string> journal;
    std::vector<intptr_t> errors;
    std::string log;

    // The lines are kept whole and in order, so a comparison covers the size of each piece, its
    // tag and the sequence.
    std::vector<std::string> feeds() const {
        std::vector<std::string> out;
        for (const std::string& line : journal)
            if (line.rfind("feed", 0) == 0) out.push_back(line);
        return out;
    }
    // The type-7 blocks: stream byte and packet bytes.
    struct Block {
        u32 stream;
        std::vector<u8> bytes;
    };
    // Takes the head of each block apart while collecting: three 32-bit words, the stream byte at
    // offset 12, then the packet. A subtitle of 300 bytes is thus a message of 313 whose second
    // word is 300.
    std::vector<Block> subtitles() const {
        std::vector<Block> out;
        for (const Message& m : messages) {
            // The kind is asked of information messages only; the bytes of a data message are
            // media and carry no kind.
            if (!m.info() || m.infoKind() != kInfoSubtitlePacket) continue;
            EXPECT_GE(m.bytes.size(), 13u);
            EXPECT_EQ(m.word(1), m.bytes.size() - 13);
            EXPECT_EQ(m.word(2), 0u);
            EXPECT_EQ(m.m.endOfStream, 0u);
            out.push_back({m.bytes[12], {m.bytes.begin() + 13, m.bytes.end()}});
        }
        return out;
    }
    // Matches a part of the log, so a row may give just the telling piece of a line.
    bool logged(const std::string& line) const { return log.find(line) != std::string::npos; }
};

class DivxAsfPlayTest : public ::testing::Test {
protected:
    // The read fault hook is global to the process. It is taken out here as well, so a test that
    // stops early does not leave its fault to the next one.
    void TearDown() override {
        OS_SetReadFaultCheck(nullptr);
        leaks_.expectNothingLeft();
    }

    // Plays the script on a prefetcher of `type` until the command is done.
    Outcome Run(
        _tagDR_DISK_TYPE type, const std::string& script, u64 media,
        const std::function<void(Source&)>& faults = [](Source&) {}, u32 startPosition = 0,
        const bdvd_repackage_header* header = nullptr) {
        // The journal belongs to the scripted repackager and not to a rig, so lines of an earlier
        // play would otherwise be counted in this one.
        standin::RepackageScriptJournalClear();
        const std::string path =
            dir_.ScriptFile(type == DR_DISK_TYPE_DIVX ? "case.avi" : "case.wmv", script, media);
        Outcome o;
        {
            // The rig lives in its own block: its shutdown is over before the journal and the log
            // are read below, so both are complete by then.
            MediaPlayRig rig(16, 8, type);
            // Faults are set before the command is given, since the prefetcher may read as soon as
            // it has it.
            faults(rig.source());
            if (type == DR_DISK_TYPE_DIVX) {
                _tagDR_PARAMS_DIVX p{};
                p.fileName = path.c_str();
                p.startPosition = startPosition;
                // The field is not const, hence the cast. The header has to outlive the command; a
                // caller's local is enough because Run waits for the end before it returns.
                p.mediaHeader = const_cast<bdvd_repackage_header*>(header);
                EXPECT_EQ(rig.Play(p, kContext), 0);
            } else {
                _tagDR_PARAMS_ASF p{};
                p.fileName = path.c_str();
                p.startPosition = startPosition;
                p.mediaHeader = const_cast<bdvd_repackage_header*>(header);
                EXPECT_EQ(rig.Play(p, kContext), 0);
            }
            // Every command ends: with an end of stream, or with the error
            // event of a failed read.
            EXPECT_TRUE(WaitUntil([&] {
                const std::vector<Message> all = rig.messages();
                // A play that fails on a read sends no end of stream, so waiting for that alone
                // would run into the time limit; the error event is the other way out.
                const bool ended =
                    (!all.empty() && all.back().m.endOfStream) || !rig.events().of(DR_EVENT_ERROR).empty();
                // The last message can arrive while the prefetcher is still closing down, so its
                // idleness and the end of the scripted engine are waited for too.
                return ended && rig.Idle() && standin::RepackageScriptLiveEngines() == 0;
            }));
            EXPECT_TRUE(rig.WaitDone());
            o.messages = rig.messages();
            o.errors = rig.events().of(DR_EVENT_ERROR);
            // Each pool buffer has to be back and each file closed while the rig still exists, on
            // the failing paths as much as on the good ones.
            EXPECT_EQ(rig.poolBusyPercent(), 0u);
            EXPECT_EQ(rig.source().openFiles(), 0);
        }
        o.journal = standin::RepackageScriptJournal();
        o.log = log_.text();
        // A test may call Run several times; clearing here keeps a line of one play from
        // satisfying the check of the next.
        log_.clear();
        for (const Message& m : o.messages) EXPECT_EQ(m.m.context, kContext);
        EXPECT_FALSE(o.messages.empty()) << o.log;
        return o;
    }

    // Declared first, so it is set up before the log capture and the directory. TearDown asks it
    // after the test body's rigs are gone.
    OsLeakCheck leaks_;
    LogCapture log_;
    mediarig::MediaDir dir_;
};

// Both openings end in a line break, because the tests append their own steps directly behind
// them.
const std::string kAvi = "media 1\nstream 2 1\nstream 3 2 0 2\n";
const std::string kWmv = "media 2\nstream 2 1\nstream 1 2\n";

// The multipart rows: what the subtitle events of a play become.
TEST_F(DivxAsfPlayTest, SubtitlePiecesBecomeOneBlockPerSubtitle) {
    struct Row {
        const char* name;
        std::string steps;
        std::vector<u32> streams;   // of the blocks sent, in order
        std::vector<size_t> sizes;  // their packet bytes
        const char* line;           // logged, or null
    };
    // The fields are stream, size and place: 1 is a first piece, 3 a middle one, 2 a last one, 0 a
    // whole subtitle. Nine are opened before one is closed. Streams 1 to 8 give 10 + 10 = 20
    // bytes; stream 9 lost its first piece and gives 10.
    std::string nine;
    for (u32 s = 1; s <= 9; ++s) nine += "subtitle " + std::to_string(s) + " 10 1\n";
    for (u32 s = 1; s <= 9; ++s) nine += "subtitle " + std::to_string(s) + " 10 2\n";
    // Blocks are listed in the order of their last pieces. Clearing the bits 0x80 and 0x10 turns
    // 0x92 into 0x02 and 0x10 into 0, while 0x21 stays. In the last row the packet of 49,150 bytes
    // comes to 49,163 with the 13 bytes in front of it.
    const Row rows[] = {
        {"three pieces of 100 bytes arrive as one block of 300",
         "subtitle 0x21 100 1\nsubtitle 0x21 100 3\nsubtitle 0x21 100 2\n",
         {0x21},
         {300},
         nullptr},
        {"the flag bits of the stream number are cleared", "subtitle 0x92 40 0\n", {0x02}, {40}, nullptr},
        {"two streams' pieces interleaved keep apart",
         "subtitle 5 10 1\nsubtitle 6 20 1\nsubtitle 5 30 2\nsubtitle 6 40 2\n",
         {5, 6},
         {40, 60},
         nullptr},
        {"stream 0 (0x10 without its flag) holds its slot like any other",
         "subtitle 0x10 10 1\nsubtitle 5 20 1\nsubtitle 0x10 30 2\nsubtitle 5 40 2\n",
         {0, 5},
         {40, 60},
         nullptr},
        {"the ninth open subtitle finds no slot; its last piece then takes a freed one alone",
         nine,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {20, 20, 20, 20, 20, 20, 20, 20, 10},
         "ReceiveSubtitleData: NO free index for multipart subtitle (stream=9)"},
        {"a subtitle of 60,000 bytes is dropped at its last piece",
         "subtitle 7 30000 1\nsubtitle 7 30000 2\nsubtitle 8 10 0\n",
         {8},
         {10},
         "ReceiveSubtitleData: Multipart Subtitle (stream=7) too large!!!"},
        {"after an oversized first piece the later ones are dropped too",
         "subtitle 7 60000 1\nsubtitle 7 10 3\nsubtitle 7 10 2\nsubtitle 7 10 0\n",
         {7},
         {10},
         "ReceiveSubtitleData: Multipart Subtitle (stream=7) too large!!!"},
        {"a whole subtitle larger than a pool buffer is left out",
         "subtitle 3 49150 0\nsubtitle 3 5 0\n",
         {3},
         {5},
         "does not fit a buffer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The 1000 media bytes are never requested here, so the subtitle blocks can be looked at
        // without data feeds between them.
        const Outcome o = Run(DR_DISK_TYPE_DIVX, kAvi + row.steps + "finish", 1000);
        std::vector<u32> streams;
        std::vector<size_t> sizes;
        for (const Outcome::Block& b : o.subtitles()) {
            streams.push_back(b.stream);
            sizes.push_back(b.bytes.size());
            // The script fills its subtitles with this letter, so a byte of a block head or of
            // padding left between joined pieces would show.
            EXPECT_TRUE(std::all_of(b.bytes.begin(), b.bytes.end(), [](u8 c) { return c == 'S'; }));
        }
        EXPECT_EQ(streams, row.streams);
        EXPECT_EQ(sizes, row.sizes);
        if (row.line) {
            EXPECT_TRUE(o.logged(row.line)) << o.log;
        }
        // A dropped subtitle is logged and no more: the command still ends normally and reports no
        // error.
        EXPECT_EQ(o.messages.back().m.endOfStream, 1u);
        EXPECT_TRUE(o.errors.empty());
    }
}

// The data loop of each: pieces, time stamps of the clip, and the open.
TEST_F(DivxAsfPlayTest, EachReadsItsPiecesAndSendsTheClipTimes) {
    // Clip times count 45 ticks for each unit of duration, so 5000 becomes 225,000.
    bdvd_repackage_header header{};
    header.duration = 5000;
    bdvd_repackage_header endless{};
    // Times 45 this no longer fits 32 bits. The result is held at 0xFFFFFFFE, because 0xFFFFFFFF
    // is what a clip without a known end carries.
    endless.duration = 0xFFFFFFFF;
    struct Row {
        const char* name;
        _tagDR_DISK_TYPE type;
        std::string script;
        u32 start;
        const bdvd_repackage_header* header;
        std::vector<std::string> feeds;
        u32 clipStart, clipEnd;
    };
    // The last piece is what remains of the request: 100,000 is 2 x 49,152 + 1696, and 40,000 is 2
    // x 16,384 + 7232. The start position moves the clip's start for ASF only: 2000 x 45 = 90,000,
    // where DivX keeps 0.
    const Row rows[] = {
        {"DivX: pieces of 49,152 bytes tagged 1234, the clip open-ended without a header",
         DR_DISK_TYPE_DIVX,
         kAvi + "request 4096 100000\noutput fed\nfinish",
         0,
         nullptr,
         {"feed 49152 tag=1234", "feed 49152 tag=1234", "feed 1696 tag=1234"},
         0,
         0xFFFFFFFF},
        {"DivX: a header's duration ends the clip; the start stays 0",
         DR_DISK_TYPE_DIVX,
         kAvi + "request 4096 1000\noutput fed\nfinish",
         3000,
         &header,
         {"feed 1000 tag=1234"},
         0,
         5000 * 45},
        {"DivX: a duration past 32 bits of ticks is cut short of the open end",
         DR_DISK_TYPE_DIVX,
         kAvi + "request 4096 1000\noutput fed\nfinish",
         0,
         &endless,
         {"feed 1000 tag=1234"},
         0,
         0xFFFFFFFE},
        {"ASF: pieces of 16,384 bytes",
         DR_DISK_TYPE_ASF,
         kWmv + "request 4096 40000\noutput fed\nfinish",
         0,
         nullptr,
         {"feed 16384", "feed 16384", "feed 7232"},
         0,
         0xFFFFFFFF},
        {"ASF: the start position counts in the clip's start",
         DR_DISK_TYPE_ASF,
         kWmv + "request 4096 1000\noutput fed\nfinish",
         2000,
         &header,
         {"feed 1000"},
         2000 * 45,
         5000 * 45},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With 200,000 media bytes even the largest request stays inside the file, so no row meets
        // its end.
        const Outcome o = Run(
            row.type, row.script, 200000, [](Source&) {}, row.start, row.header);
        EXPECT_EQ(o.feeds(), row.feeds);
        ASSERT_GE(o.messages.size(), 2u);
        EXPECT_EQ(o.messages[0].infoKind(), kInfoTimingInformation);
        EXPECT_EQ(o.messages[0].timing().start, row.clipStart);
        EXPECT_EQ(o.messages[0].timing().end, row.clipEnd);
        u64 fed = 0;
        // Reads the number behind "feed ", which is five characters long. Without a tag no further
        // space is found, and the huge count that results makes substr take the rest of the line.
        for (const std::string& f : row.feeds) fed += std::stoul(f.substr(5, f.find(' ', 5) - 5));
        // The pieces joined have to equal one unbroken run of the file, so a lost, repeated or
        // swapped piece fails even when the sizes are right.
        EXPECT_EQ(drtest::JoinedData(o.messages), MediaBytes(kData, fed));
        EXPECT_EQ(o.messages.back().m.endOfStream, 1u);
        EXPECT_TRUE(o.errors.empty());
        // Neither sends the media header of the repackaged-media prefetcher.
        for (const Message& m : o.messages) EXPECT_NE(m.infoKind(), kInfoMediaHeader);
    }
}

// A failure before the data loop flushes an end of stream and reports no
// error event; a refused open or start never feeds.
TEST_F(DivxAsfPlayTest, AFailureBeforeTheDataSendsTheEndOfStreamAlone) {
    for (const _tagDR_DISK_TYPE type : {DR_DISK_TYPE_DIVX, DR_DISK_TYPE_ASF}) {
        for (const char* op : {"open", "start"}) {
            SCOPED_TRACE(std::string(type == DR_DISK_TYPE_DIVX ? "DivX " : "ASF ") + op);
            const Outcome o =
                Run(type, (type == DR_DISK_TYPE_DIVX ? kAvi : kWmv) + "fail " + op + "\nfinish", 100);
            // A single message means that not even the timing block went out before the failure.
            ASSERT_EQ(o.messages.size(), 1u);
            EXPECT_TRUE(o.messages[0].payloadless());
            EXPECT_EQ(o.messages[0].m.endOfStream, 1u);
            EXPECT_TRUE(o.errors.empty());
            EXPECT_TRUE(o.feeds().empty());
        }
    }
}

// A piece the file cannot give: DivX skips it once and goes on (a read
// error that stays would otherwise be met for ever), ASF ends the command;
// both report DR_EVENT_ERROR with 0 and send no end of stream.
TEST_F(DivxAsfPlayTest, AReadErrorIsSkippedByDivxAndEndsAsf) {
    {
        SCOPED_TRACE("DivX");
        // Static because the check below captures nothing and still has to reach the value.
        static u64 damaged;
        damaged = kData + 49152;
        // Fails each read whose range holds that one byte, however often it is tried. It is the
        // first byte of the second piece, so the first read ends just before it and passes.
        OS_SetReadFaultCheck([](const char*, u64 offset, u32 size) {
            return offset <= damaged && damaged < offset + size ? 1 : 0;
        });
        // Three pieces are asked for, 3 x 49,152 = 147,456, but the script waits for 98,304 only,
        // since the damaged one never arrives.
        const Outcome o =
            Run(DR_DISK_TYPE_DIVX, kAvi + "ask 4096 147456\nwait-fed 98304\noutput fed\nfinish", 200000);
        OS_SetReadFaultCheck(nullptr);
        EXPECT_EQ(o.errors, (std::vector<intptr_t>{0}));
        EXPECT_EQ(o.feeds(), (std::vector<std::string>{"feed 49152 tag=1234", "feed 49152 tag=1234"}));
        std::vector<u8> expected = MediaBytes(kData, 49152);
        // The third piece follows the first directly: the skipped bytes are left out and not
        // replaced by filler.
        const std::vector<u8> third = MediaBytes(kData + 98304, 49152);
        expected.insert(expected.end(), third.begin(), third.end());
        EXPECT_EQ(drtest::JoinedData(o.messages), expected);
        EXPECT_TRUE(o.logged("dataRetrieve: Loader file read error - likely due to damaged content."));
    }
    {
        SCOPED_TRACE("ASF");
        // The fault lies at the start of the second piece. The script's wait for 49,152 bytes
        // cannot be met after that, so it is the prefetcher that ends the command.
        const Outcome o = Run(DR_DISK_TYPE_ASF, kWmv + "ask 4096 49152\nwait-fed 49152\noutput fed\nfinish",
                              200000, [](Source& s) { s.fault(kData + 16384, Fault::Damaged); });
        EXPECT_EQ(o.errors, (std::vector<intptr_t>{0}));
        EXPECT_EQ(o.feeds(), (std::vector<std::string>{"feed 16384"}));
        EXPECT_TRUE(o.logged("dataRetrieve: DRDI file read error - likely due to damaged content."));
        for (const Message& m : o.messages) EXPECT_EQ(m.m.endOfStream, 0u);
    }
}

// ASF whose reading runs into the end of the file: -1 with DR_EVENT_ERROR(0).
TEST_F(DivxAsfPlayTest, AsfAtTheEndOfTheFileEndsWithAnError) {
    // The file holds 10,000 media bytes, so the first piece of 16,384 already reaches past its
    // end.
    const Outcome o = Run(DR_DISK_TYPE_ASF, kWmv + "request 4096 20000\noutput fed\nfinish", 10000);
    EXPECT_EQ(o.errors, (std::vector<intptr_t>{0}));
    EXPECT_TRUE(o.logged("dataRetrieve: EOF reached unexpectedly"));
    for (const Message& m : o.messages) EXPECT_EQ(m.m.endOfStream, 0u);
}

// ASF has no subtitle road; DivX no input-error one: each says so.
TEST_F(DivxAsfPlayTest, EventsTheyDoNotHandleAreLogged) {
    // Neither event stops the command: the script goes on to its finish and Run sees the normal
    // end.
    Outcome o = Run(DR_DISK_TYPE_ASF, kWmv + "subtitle 3 10 0\nerror\nfinish", 100);
    EXPECT_TRUE(o.logged("Unhandled repackager callback 2")) << o.log;
    EXPECT_TRUE(o.logged("Unhandled repackager callback 7")) << o.log;
    o = Run(DR_DISK_TYPE_DIVX, kAvi + "error\nevent 12\nfinish", 100);
    EXPECT_TRUE(o.logged("repackager_event_callback: Unhandled repackager callback 7")) << o.log;
    EXPECT_TRUE(o.logged("repackager_event_callback: Unhandled repackager callback 12")) << o.log;
}

// The globals are read after Run has destroyed the rig, so the value has to outlast both the
// command and its prefetcher.
TEST_F(DivxAsfPlayTest, TheLastCommandsContextIsKeptPerClass) {
    (void)Run(DR_DISK_TYPE_DIVX, kAvi + "finish", 10);
    EXPECT_EQ(g_divx_plycmd.load(), kContext);
    (void)Run(DR_DISK_TYPE_ASF, kWmv + "finish", 10);
    EXPECT_EQ(g_asf_plycmd.load(), kContext);
}

}  // namespace
