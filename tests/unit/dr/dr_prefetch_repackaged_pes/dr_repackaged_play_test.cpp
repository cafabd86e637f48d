// The repackaged-media prefetcher's commands over the scripted repackager and
// a file source that injects read faults: what reaches the stream, the
// reader's events and the repackager's calls, one table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "decoder/repackage_control_script.h"
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_repackaged_pes.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/media_play_rig.h"

namespace {

using mediarig::Fault;
using mediarig::MediaBytes;
using mediarig::MediaPlayRig;
using mediarig::Message;
using mediarig::Source;
constexpr u64 kData = mediarig::kScriptHeaderBytes;  // the first media byte's offset
// An arbitrary value that is compared and never followed.
void* const kContext = reinterpret_cast<void*>(0x5eed);

// In the parsed header this becomes a matroska file with video track 224 and audio track 192. It
// ends in a line break so that steps can be appended.
const std::string kTracks = "media 5\nstream 2 224\nstream 1 192\n";

// Filled once per case and handed to its check after the rig has been torn down, so a check sees
// finished records and never a running prefetcher.
struct Outcome {
    std::vector<Message> messages;
    std::vector<std::string> journal;
    std::vector<Source::Read> reads;
    std::vector<intptr_t> errors;
    std::string log;

    // How often the repackager is pumped depends on timing. Without those lines the remaining
    // calls can be compared as an exact list.
    std::vector<std::string> calls() const {  // without the pumps
        std::vector<std::string> out;
        for (const std::string& line : journal)
            if (line.rfind("process", 0) != 0) out.push_back(line);
        return out;
    }
    // Refused feeds are kept too, with their ending, so a repeated offer can be told from a new
    // piece.
    std::vector<std::string> feeds() const {
        std::vector<std::string> out;
        for (const std::string& line : journal)
            if (line.rfind("feed", 0) == 0) out.push_back(line);
        return out;
    }
    std::vector<u8> data() const { return drtest::JoinedData(messages); }
    std::vector<Message> dataMessages() const { return drtest::DataOf(messages); }
    // Looks at the start of the line only: "open type=5 no_seek=1" is enough for a longer open
    // line, and "interval" rules out a call with whatever value.
    bool called(const std::string& prefix) const {
        return std::any_of(journal.begin(), journal.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

// The bytes the script's own output carries, counting up and wrapping at 256. The count runs on
// from one output to the next: byte 1000, the first of a second output of 1000, is 232.
std::vector<u8> Pattern(u32 size) {
    std::vector<u8> out(size);
    for (u32 i = 0; i < size; ++i) out[i] = static_cast<u8>(i);
    return out;
}

// Looks at the whole structure and not at chosen fields, so a leftover in one of the stream
// entries is found as well.
bool AllZero(const bdvd_repackage_header& h) {
    const auto* bytes = reinterpret_cast<const u8*>(&h);
    return std::all_of(bytes, bytes + sizeof h, [](u8 b) { return b == 0; });
}

// The table names its fields, and such initialisers have to follow the order of declaration;
// moving a member here means reordering the cases.
struct Case {
    const char* name;
    std::string script;
    // More than the largest request in the table, so the end of the file is met only where a case
    // lowers this or injects it.
    u64 media = 200000;
    u32 format = 5;
    // True asks for the stream information instead of a play; the params function is not used
    // then.
    bool info = false;
    // Runs on parameters already filled with the path and the format, so a case sets only what it
    // wants different.
    std::function<void(_tagDR_PARAMS_REPACKAGED_PES&)> params = [](auto&) {};
    std::function<void(Source&)> faults = [](Source&) {};
    // Compared as a whole list, so a case that leaves it empty also states that no error event may
    // come.
    std::vector<intptr_t> errors = {};
    // May stay null. The case about the repackager's memory has none: it rests on the checks
    // common to all cases and on the leak check in TearDown.
    std::function<void(const Outcome&)> check = nullptr;
};

// Kept at namespace scope because the command is given a pointer to it, which has to stay valid
// while the prefetcher works.
const bdvd_repackage_header kGivenHeader = [] {
    bdvd_repackage_header h{};
    h.media_type = bdvd_repackage_media_mp4;
    h.stream_count = 1;
    h.streams[0].kind = bdvd_repackage_stream_audio;
    h.streams[0].stream_number = 300;
    return h;
}();

// Each case runs on a new rig. The scripts speak in steps of the scripted repackager, and the
// expected feeds and reads follow from the request sizes cut into blocks.
const std::vector<Case> kCases = {
    {.name = "an information-only command sends the header alone, with the end of stream",
     .script = kTracks + "request 4096 1000\noutput fed\nfinish",
     .info = true,
     .check =
         [](const Outcome& o) {
             // Header and end of stream share one message here; a play sends them apart.
             ASSERT_EQ(o.messages.size(), 1u);
             const Message& m = o.messages[0];
             EXPECT_TRUE(m.info());
             EXPECT_EQ(m.m.endOfStream, 1u);
             const bdvd_repackage_header h = m.header();
             EXPECT_EQ(h.media_type, bdvd_repackage_media_mkv);
             ASSERT_EQ(h.stream_count, 2u);
             EXPECT_EQ(h.streams[0].kind, bdvd_repackage_stream_video);
             EXPECT_EQ(h.streams[0].stream_number, 224u);
             EXPECT_EQ(h.streams[1].stream_number, 192u);
             // The request in the script is never served: the command stops and closes as soon as
             // it has the header. Step and position are handed over even when they are 0.
             EXPECT_EQ(o.calls(), (std::vector<std::string>{
                                      "parse type=5", "open type=5 no_seek=0 extra=0 header=1 kind=0 ids=",
                                      "interval 0", "position 0", "start", "header", "stop", "close"}));
         }},
    {.name = "a media format of 13 is refused, and the header and an end of stream still go out",
     .script = kTracks,
     .format = 13,
     .errors = {-4},
     .check =
         [](const Outcome& o) {
             ASSERT_EQ(o.messages.size(), 2u);
             EXPECT_EQ(o.messages[0].m.endOfStream, 0u);
             EXPECT_TRUE(AllZero(o.messages[0].header()));
             EXPECT_TRUE(o.messages[1].payloadless());
             // The format is refused before the repackager is touched, so there is no parse and
             // nothing to close.
             EXPECT_TRUE(o.journal.empty());
             EXPECT_NE(o.log.find("dataRetrieve() -- Error unknown media type 13"), std::string::npos);
         }},
    {.name = "a request of 100,000 bytes is read in block-size pieces with a pump after each",
     .script = kTracks + "request 4096 100000\noutput fed\nfinish",
     .params = [](auto& p) { p.blockSize = 32768; },
     .check =
         [](const Outcome& o) {
             // Three blocks of 32,768 make 98,304, and the last piece is the remaining 1696.
             EXPECT_EQ(o.feeds(),
                       (std::vector<std::string>{"feed 32768", "feed 32768", "feed 32768", "feed 1696"}));
             // The last read asks for the remainder only; nothing behind the request is read.
             EXPECT_EQ(
                 o.reads,
                 (std::vector<Source::Read>{
                     {kData, 32768}, {kData + 32768, 32768}, {kData + 65536, 32768}, {kData + 98304, 1696}}));
             // Compares each feed with the line after it. The bound i + 1 keeps the last entry
             // from looking past the end.
             for (size_t i = 0; i + 1 < o.journal.size(); ++i) {
                 if (o.journal[i].rfind("feed", 0) == 0) {
                     EXPECT_EQ(o.journal[i + 1], "process eoi=0") << i;
                 }
             }
             EXPECT_EQ(o.data(), MediaBytes(kData, 100000));
             // Message 0 is the header and message 1 the timing block, so at least one more is
             // needed for the data.
             ASSERT_GE(o.messages.size(), 3u);
             EXPECT_EQ(o.messages[1].infoKind(), kInfoTimingInformation);
             EXPECT_EQ(o.messages[1].timing().end, 0xFFFFFFFFu);
         }},
    {.name = "a block size of 0 reads 32,768 bytes at a time",
     .script = kTracks + "request 4096 40000\noutput fed\nfinish",
     .check =
         [](const Outcome& o) {
             EXPECT_EQ(o.feeds(), (std::vector<std::string>{"feed 32768", "feed 7232"}));
         }},
    {.name = "swap width 16 exchanges the bytes of each whole pair",
     .script = kTracks + "request 4096 5 16\noutput fed\nfinish",
     .check =
         [](const Outcome& o) {
             // Bytes 0 1 2 3 4 come out as 1 0 3 2 4: the odd one at the end has no partner and
             // stays as it is.
             const std::vector<u8> b = MediaBytes(kData, 5);
             EXPECT_EQ(o.data(), (std::vector<u8>{b[1], b[0], b[3], b[2], b[4]}));
         }},
    {.name = "swap width 32 reverses each whole group of four",
     .script = kTracks + "request 4096 5 32\noutput fed\nfinish",
     .check =
         [](const Outcome& o) {
             // Bytes 0 1 2 3 4 come out as 3 2 1 0 4; the fifth belongs to no whole group and is
             // left alone.
             const std::vector<u8> b = MediaBytes(kData, 5);
             EXPECT_EQ(o.data(), (std::vector<u8>{b[3], b[2], b[1], b[0], b[4]}));
         }},
    {.name =
         "output ending on a buffer boundary goes at once; the end of stream then comes without a payload",
     .script = kTracks + "output 49152\nfinish",
     .check =
         [](const Outcome& o) {
             const std::vector<Message> data = o.dataMessages();
             // 49,152 bytes fill the buffer exactly. It is sent before the script finishes, when
             // nobody can know yet that it is the last, so the end needs a message of its own.
             ASSERT_EQ(data.size(), 2u);
             EXPECT_EQ(data[0].bytes, Pattern(49152));
             EXPECT_EQ(data[0].m.endOfStream, 0u);
             EXPECT_TRUE(data[1].payloadless());
             EXPECT_EQ(data[1].m.endOfStream, 1u);
         }},
    {.name = "output that partly fills a buffer waits for more and goes with the end of the data",
     .script = kTracks + "output 1000\noutput 1000\nfinish",
     .check =
         [](const Outcome& o) {
             const std::vector<Message> data = o.dataMessages();
             // Both outputs share one buffer, and that same message carries the end of stream.
             ASSERT_EQ(data.size(), 1u);
             EXPECT_EQ(data[0].bytes, Pattern(2000));
             EXPECT_EQ(data[0].m.endOfStream, 1u);
         }},
    {.name = "after the end of the file every process call is told so, and no later request is served",
     .script = kTracks + "request 4096 20000\nrequest + 4096\noutput fed\nfinish",
     .media = 10000,
     .check =
         [](const Outcome& o) {
             EXPECT_EQ(o.feeds(), (std::vector<std::string>{"feed 10000"}));
             // One read of 20,000 yields 10,000 bytes, and the second request leads to no read at
             // all.
             EXPECT_EQ(o.reads, (std::vector<Source::Read>{{kData, 20000}}));
             EXPECT_EQ(o.data(), MediaBytes(kData, 10000));
             // Counting starts at the feed, because pumps before it are rightly told that the
             // input has not ended.
             const auto fed = std::find(o.journal.begin(), o.journal.end(), "feed 10000");
             ASSERT_NE(fed, o.journal.end());
             // A lower bound, since the number of pumps depends on timing; the zero count below is
             // the strict half of the rule.
             EXPECT_GE(std::count(fed, o.journal.end(), "process eoi=1"), 2);
             EXPECT_EQ(std::count(fed, o.journal.end(), "process eoi=0"), 0);
             EXPECT_NE(o.log.find("dataRetrieve: EOF reached"), std::string::npos);
         }},
    {.name = "a read that succeeds with no bytes is the end of the file",
     .script = kTracks + "request 4096 100000\noutput fed\nfinish",
     .faults = [](Source& s) { s.fault(kData + 32768, Fault::ZeroBytes); },
     .check =
         [](const Outcome& o) {
             EXPECT_EQ(o.feeds(), (std::vector<std::string>{"feed 32768"}));
             EXPECT_EQ(o.data(), MediaBytes(kData, 32768));
             // The empty answer is accepted at once: one read for the good piece, one for the
             // empty one and no third try.
             EXPECT_EQ(o.reads.size(), 2u);
         }},
    {.name = "a short read is logged and the rest of the request is still read",
     .script = kTracks + "request 4096 100000\noutput fed\nfinish",
     .faults = [](Source& s) { s.fault(kData, Fault::Short); },
     .check =
         [](const Outcome& o) {
             EXPECT_EQ(o.data(), MediaBytes(kData, 100000));
             // The injected fault delivers half of the 32,768 bytes asked for. What was read is
             // fed, and the missing half is fetched by later reads.
             EXPECT_EQ(o.feeds().front(), "feed 16384");
             EXPECT_NE(o.log.find("wrong amount of data (SHOULD NEVER HAPPEN)"), std::string::npos);
         }},
    {.name = "a damaged piece is reported, skipped, and the request goes on behind it",
     .script = kTracks + "ask 4096 100000\nwait-fed 67232\noutput fed\nfinish",
     .faults = [](Source& s) { s.fault(kData + 32768, Fault::Damaged); },
     .errors = {-8},
     .check =
         [](const Outcome& o) {
             // 32,768 + 32,768 + 1696 = 67,232, which is the amount the script waits for, as the
             // damaged 32,768 never come.
             EXPECT_EQ(o.feeds(), (std::vector<std::string>{"feed 32768", "feed 32768", "feed 1696"}));
             std::vector<u8> expected = MediaBytes(kData, 32768);
             // The 34,464 bytes are the third block and the remainder, 32,768 + 1696.
             const std::vector<u8> behind = MediaBytes(kData + 65536, 34464);
             expected.insert(expected.end(), behind.begin(), behind.end());
             EXPECT_EQ(o.data(), expected);
             EXPECT_NE(o.log.find("likely due to damaged content"), std::string::npos);
         }},
    {.name = "any other read failure ends the command with -1 and feeds nothing of that piece",
     .script = kTracks + "request 4096 100000\noutput fed\nfinish",
     .faults = [](Source& s) { s.fault(kData + 32768, Fault::Failure); },
     .errors = {-1},
     .check =
         [](const Outcome& o) {
             EXPECT_EQ(o.feeds(), (std::vector<std::string>{"feed 32768"}));
             // The log names the start of the request, 4096, although the piece that fails begins
             // 32,768 bytes further on.
             EXPECT_NE(o.log.find("DRDIFileRead Error, byte offset = 4096"), std::string::npos);
             EXPECT_TRUE(o.called("close"));
         }},
    {.name = "a request whose offset cannot be reached ends the command with -8",
     .script = kTracks + "request 4096 1000\noutput fed\nfinish",
     .faults = [](Source& s) { s.failSeekTo(kData); },
     .errors = {-8},
     .check =
         [](const Outcome& o) {
             // The seek comes before the read, so its failure leaves nothing to feed.
             EXPECT_TRUE(o.feeds().empty());
             EXPECT_NE(o.log.find("dataRetrieve: DRDIFileSeek failed!"), std::string::npos);
         }},
    {.name = "a header that cannot be parsed ends the command with -1 and a cleared header",
     .script = kTracks + "fail parse",
     .errors = {-1},
     .check =
         [](const Outcome& o) {
             // Nothing has been opened at this point, so no stop or close follows the parse.
             EXPECT_EQ(o.calls(), (std::vector<std::string>{"parse type=5"}));
             EXPECT_TRUE(AllZero(o.messages[0].header()));
             EXPECT_NE(o.log.find("dataRetrieve: bdvd_parse_header failed!"), std::string::npos);
         }},
    {.name = "a repackager that cannot be opened ends the command with -1",
     .script = kTracks + "fail open",
     .errors = {-1},
     .check =
         [](const Outcome& o) {
             // The parse had succeeded, so the header sent is the real one and not a cleared one.
             EXPECT_EQ(o.messages[0].header().media_type, bdvd_repackage_media_mkv);
             EXPECT_NE(o.log.find("dataRetrieve: bdvd_repackage_api_bmedia_open failed!"), std::string::npos);
         }},
    {.name = "a refused read interval ends the command with -1",
     .script = kTracks + "fail interval",
     .errors = {-1},
     .check =
         [](const Outcome& o) {
             // The step is set before the start, and its refusal has to keep the repackager from
             // starting.
             EXPECT_FALSE(o.called("start"));
             EXPECT_NE(o.log.find("dataRetrieve: set_read_interval failed!"), std::string::npos);
         }},
    {.name = "a refused start position ends the command with -1",
     .script = kTracks + "fail position",
     .errors = {-1},
     .check =
         [](const Outcome& o) {
             EXPECT_NE(o.log.find("dataRetrieve: set_position failed!"), std::string::npos);
         }},
    {.name = "a refused start ends the command with -1",
     .script = kTracks + "fail start",
     .errors = {-1},
     .check =
         [](const Outcome& o) { EXPECT_NE(o.log.find("dataRetrieve: start failed!"), std::string::npos); }},
    {.name = "a header the repackager cannot give is logged and the command goes on",
     .script = kTracks + "fail header\nrequest 4096 100\noutput fed\nfinish",
     .check =
         [](const Outcome& o) {
             EXPECT_NE(o.log.find("dataRetrieve: get_header failed!"), std::string::npos);
             // Unlike the failures before it, this one costs only a log line; the requested bytes
             // arrive in full.
             EXPECT_EQ(o.data(), MediaBytes(kData, 100));
         }},
    {.name = "the trick-play step and the start position reach the repackager",
     .script = kTracks + "finish",
     .params =
         [](auto& p) {
             p.readInterval = -2;
             p.startPosition = 1000;
             p.extraValue = 7;
         },
     .check =
         [](const Outcome& o) {
             EXPECT_TRUE(o.called("interval -2"));
             EXPECT_TRUE(o.called("position 1000"));
             EXPECT_TRUE(o.called("open type=5 no_seek=0 extra=7"));
         }},
    {.name = "with the no-seek flag neither the step nor the position is applied",
     .script = kTracks + "finish",
     .params =
         [](auto& p) {
             p.noSeek = 5;
             p.readInterval = -2;
             p.startPosition = 1000;
         },
     .check =
         [](const Outcome& o) {
             // The flag is given as 5 and reaches the repackager as 1: whatever is not zero counts
             // as set.
             EXPECT_FALSE(o.called("interval"));
             EXPECT_FALSE(o.called("position"));
             EXPECT_TRUE(o.called("open type=5 no_seek=1"));
         }},
    {.name = "a header given with the command is not parsed, and names the container of format 0",
     .script = "finish",
     .format = 0,
     .params = [](auto& p) { p.mediaHeader = const_cast<bdvd_repackage_header*>(&kGivenHeader); },
     .check =
         [](const Outcome& o) {
             EXPECT_FALSE(o.called("parse"));
             // Format 0 says nothing about the container, so type 4 can come only from the media
             // type in the given header.
             EXPECT_TRUE(o.called("open type=4 no_seek=0 extra=0 header=1"));
         }},
    {.name = "a file that cannot be opened a second time ends the command with -1",
     .script = kTracks + "finish",
     .faults = [](Source& s) { s.failOpensAfter(1); },
     .errors = {-1},
     .check =
         [](const Outcome& o) {
             // The first open serves the parse, which is why the header is valid; the second one,
             // for the data, is the one that fails.
             EXPECT_EQ(o.messages[0].header().media_type, bdvd_repackage_media_mkv);
             EXPECT_NE(o.log.find("Error Opening File>"), std::string::npos);
         }},
    {.name = "the repackager's input data error becomes a type-9 block and the command goes on",
     .script = kTracks + "error\nrequest 4096 10\noutput fed\nfinish",
     .check =
         [](const Outcome& o) {
             const std::vector<Message> blocks = drtest::InfoOf(o.messages, kInfoInputDataError);
             ASSERT_EQ(blocks.size(), 1u);
             // Three words and nothing behind them, which is why the size in the second word is 0.
             EXPECT_EQ(blocks[0].bytes.size(), 12u);
             EXPECT_EQ(blocks[0].word(1), 0u);
             EXPECT_EQ(blocks[0].m.endOfStream, 0u);
             EXPECT_EQ(o.data(), MediaBytes(kData, 10));
         }},
    {.name = "memory the repackager asks for is served and given back, also when stop gives it back",
     .script = kTracks + "memory 1000\nmemory 64\nrelease\nmemory 10\nfinish"},
    {.name = "a busy repackager is called again until it is idle",
     .script = kTracks + "busy 3\nagain 2\nfinish",
     .check =
         [](const Outcome& o) {
             // Three busy answers, two requests to be called again and one more call to find it at
             // rest make six. More are allowed, as the loop may pump on.
             EXPECT_GE(std::count(o.journal.begin(), o.journal.end(), "process eoi=0"), 6);
         }},
    {.name = "events without a use are ignored; those of 11 and above are logged",
     .script = kTracks + "event 6\nevent 8\nevent 2\nevent 11\nfinish",
     .check =
         [](const Outcome& o) {
             // The script raises 6 and 8 as well; the second check makes sure that 8 passes
             // without a line.
             EXPECT_NE(o.log.find("RepackagerEventCallback: Unhandled repackager callback 11"),
                       std::string::npos);
             EXPECT_EQ(o.log.find("Unhandled repackager callback 8"), std::string::npos);
         }},
    {.name = "a piece the repackager refuses is offered again",
     .script = kTracks + "refuse-feed 2\nrequest 4096 1000\noutput fed\nfinish",
     .check =
         [](const Outcome& o) {
             // The same 1000 bytes are offered three times and accepted once, so the output below
             // has to hold them a single time.
             EXPECT_EQ(o.feeds(),
                       (std::vector<std::string>{"feed 1000 refused", "feed 1000 refused", "feed 1000"}));
             EXPECT_EQ(o.data(), MediaBytes(kData, 1000));
         }},
    {.name = "with the multiplex flag each audio and video track is opened and joined",
     .script =
         "media 5\nstream 2 224\nstream 1 192\nstream 3 32\nstream 4 7\nstream 3 33\nstream 1 193\nfinish",
     .params = [](auto& p) { p.multiplex = 1; },
     .check =
         [](const Outcome& o) {
             // Keeps the calls that show the structure: the joint object, then an open and an add
             // for each track.
             std::vector<std::string> opens;
             for (const std::string& line : o.calls())
                 if (line.rfind("open", 0) == 0 || line == "add" || line == "multiplex")
                     opens.push_back(line);
             const std::string open = "open type=5 no_seek=0 extra=0 header=1 ";
             // The two streams of kind 3, 32 and 33, travel with the video track, each audio track
             // gets an opening of its own, and stream 7 of kind 4 appears nowhere.
             EXPECT_EQ(opens, (std::vector<std::string>{"multiplex", open + "kind=0 ids=224,32,33", "add",
                                                        open + "kind=1 ids=192", "add",
                                                        open + "kind=1 ids=193", "add"}));
         }},
    {.name = "with the multiplex flag and no audio or video track the command ends with -1",
     .script = "media 5\nstream 3 32\nfinish",
     .params = [](auto& p) { p.multiplex = 1; },
     .errors = {-1},
     .check =
         [](const Outcome& o) {
             // The only stream is of kind 3, which cannot stand without a video track, so there is
             // nothing to open.
             EXPECT_NE(o.log.find("dataRetrieve: no audio or video track to multiplex"), std::string::npos);
             EXPECT_FALSE(o.called("add"));
         }},
    {.name = "a repackager idle after the end of the input ends the data",
     .script = kTracks + "request 4096 100\noutput fed",
     .media = 50,
     .check =
         [](const Outcome& o) {
             // The script has no finish step. Once the input has ended and the repackager has
             // nothing left to do, the prefetcher has to end the data itself, or the command would
             // wait for ever.
             EXPECT_EQ(o.data(), MediaBytes(kData, 50));
             EXPECT_NE(o.log.find("repackager idle after the end of input"), std::string::npos);
         }},
};

class RepackagedPlayTest : public ::testing::Test {
protected:
    // The rigs are locals of the test bodies and gone by now, so what is still held here was left
    // behind by a command.
    void TearDown() override { leaks_.expectNothingLeft(); }
    OsLeakCheck leaks_;
    LogCapture log_;
    mediarig::MediaDir dir_;
};

TEST_F(RepackagedPlayTest, Commands) {
    // A failed ASSERT in this loop ends the whole table, a failed EXPECT only marks the case. An
    // ASSERT inside a check function returns from that function alone.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        standin::RepackageScriptJournalClear();
        const std::string path = dir_.ScriptFile("case.mkv", c.script, c.media);
        Outcome o;
        {
            MediaPlayRig rig;
            // Set before the command is given, as even the first open or read may be the one to
            // fail.
            c.faults(rig.source());
            if (c.info) {
                ASSERT_EQ(rig.StreamInfo(path, c.format, 0, kContext), 0);
            } else {
                _tagDR_PARAMS_REPACKAGED_PES params = MediaPlayRig::Params(path, c.format);
                c.params(params);
                ASSERT_EQ(rig.Play(params, kContext), 0);
            }
            // Waiting for the end of stream is enough here: this prefetcher sends one on its
            // failing paths too.
            ASSERT_TRUE(WaitUntil([&] {
                const std::vector<Message> all = rig.messages();
                return !all.empty() && all.back().m.endOfStream;
            }));
            ASSERT_TRUE(rig.WaitDone());
            o.messages = rig.messages();
            // Reads of the media only. The expected lists start at kData although the control
            // header was read before.
            o.reads = rig.source().dataReads();
            o.errors = rig.events().of(DR_EVENT_ERROR);
            // Asked while the rig still exists: no buffer may be out and no file open, however the
            // command ended.
            EXPECT_EQ(rig.poolBusyPercent(), 0u);
            EXPECT_EQ(rig.source().openFiles(), 0);
        }
        // Read after the rig is destroyed, so the closing calls are in the journal.
        o.journal = standin::RepackageScriptJournal();
        o.log = log_.text();
        // Failed opens, intervals and starts count as well: whatever was created has to be
        // destroyed again.
        EXPECT_EQ(standin::RepackageScriptLiveEngines(), 0);
        EXPECT_EQ(o.errors, c.errors);

        // What every command keeps: the header first, one end of stream,
        // last, and the command's context on every message.
        ASSERT_FALSE(o.messages.empty());
        EXPECT_TRUE(o.messages[0].info());
        EXPECT_EQ(o.messages[0].word(0), kInfoMediaHeader);
        // The block has its full size even when the header inside is cleared, so a receiver can
        // read it without asking whether the command worked.
        EXPECT_EQ(o.messages[0].word(1), BDVD_REPACKAGE_HEADER_BYTES);
        size_t ends = 0;
        for (const Message& m : o.messages) {
            // Adds up the flags. A sum of 1 together with the flag on the last message leaves no
            // room for an earlier end.
            ends += m.m.endOfStream;
            EXPECT_EQ(m.m.context, kContext);
        }
        EXPECT_EQ(ends, 1u);
        EXPECT_EQ(o.messages.back().m.endOfStream, 1u);
        if (c.check) c.check(o);
        // The capture belongs to the fixture and outlives the rig; uncleared, a line of this case
        // could satisfy the next.
        log_.clear();
    }
}

TEST_F(RepackagedPlayTest, ACommandWithoutAFileNameSendsNothing) {
    MediaPlayRig rig;
    standin::RepackageScriptJournalClear();
    _tagDR_PARAMS_REPACKAGED_PES params{};
    params.mediaFormat = 5;
    // The command is accepted all the same; the missing name shows only in that nothing follows.
    ASSERT_EQ(rig.Play(params, kContext), 0);
    ASSERT_TRUE(rig.WaitDone());
    (void)OS_TaskDelayMsec(100);
    // The absence of a message cannot be waited for, so the test looks only after the command is
    // done and a short pause has passed.
    EXPECT_TRUE(rig.messages().empty());
    EXPECT_TRUE(rig.events().of(DR_EVENT_ERROR).empty());
    EXPECT_TRUE(standin::RepackageScriptJournal().empty());
}

// Format 0 leaves the container to the header; 7 to 10 are numbered
// differently by the platform.
TEST_F(RepackagedPlayTest, EachMediaFormatReachesTheRepackagerAsItsStreamType) {
    // The control header names media type 6, which is what format 0 has to fall back on when the
    // repackager is opened.
    const std::string path = dir_.ScriptFile("formats.bin", "media 6\nstream 1 192", 0);
    // Indexed by the format: 7 becomes 10, while 8, 9 and 10 become 7, 8 and 9. The others keep
    // their number.
    const u32 expected[] = {0, 1, 2, 3, 4, 5, 6, 10, 7, 8, 9, 11, 12};
    // One rig serves all formats, so each round stops the command before it and begins with an
    // empty journal.
    MediaPlayRig rig;
    for (u32 format = 0; format < 13; ++format) {
        SCOPED_TRACE(format);
        standin::RepackageScriptJournalClear();
        (void)DRStop(rig.dr());
        ASSERT_EQ(rig.StreamInfo(path, format), 0);
        // Two lines are enough, the parse and the open. Idleness is needed as well, so that the
        // next round does not meet a command still at work.
        ASSERT_TRUE(WaitUntil([&] { return standin::RepackageScriptJournal().size() >= 2 && rig.Idle(); }));
        const std::vector<std::string> j = standin::RepackageScriptJournal();
        EXPECT_EQ(j[0], "parse type=" + std::to_string(expected[format]));
        // The search starts at 5, behind the space after "open", and so cuts at the space after
        // the type: "open type=10". For format 0 the parse is given 0 and the open 6.
        EXPECT_EQ(j[1].substr(0, j[1].find(' ', 5)),
                  "open type=" + std::to_string(format ? expected[format] : 6));
    }
    // The first number past the table has no type, which a play reports as an unknown media type.
    EXPECT_EQ(RepackagedStreamType(13), -1);
}

// A command that fails before it parses sends a header; it is never the
// header of the file played before.
TEST_F(RepackagedPlayTest, TheHeaderOfTheCommandBeforeIsNotSentAgain) {
    // This play leaves a header with two streams in the prefetcher; the failing commands below run
    // on the same rig and must not show it.
    const std::string good = dir_.ScriptFile("good.mkv", kTracks + "finish", 100);
    MediaPlayRig rig;
    ASSERT_EQ(rig.Play(MediaPlayRig::Params(good, 5)), 0);
    ASSERT_TRUE(WaitUntil([&] { return !rig.messages().empty() && rig.messages().back().m.endOfStream; }));
    ASSERT_TRUE(rig.WaitDone());
    EXPECT_EQ(rig.messages()[0].header().stream_count, 2u);
    // Without this the waits below would be met at once by the earlier end of stream, and message
    // 0 would be the old header.
    rig.collector().clear();

    for (const auto& [name, format] : {std::pair{"unknown format", 13u}, std::pair{"unreadable file", 5u}}) {
        SCOPED_TRACE(name);
        // The unknown format is tried on the good file, so the format alone is to blame; the
        // missing file is tried with a valid format.
        const std::string path = format == 13 ? good : std::string("/nonexistent/metanav/missing.mkv");
        ASSERT_EQ(rig.Play(MediaPlayRig::Params(path, format)), 0);
        ASSERT_TRUE(
            WaitUntil([&] { return !rig.messages().empty() && rig.messages().back().m.endOfStream; }));
        ASSERT_TRUE(rig.WaitDone());
        ASSERT_FALSE(rig.messages().empty());
        EXPECT_TRUE(AllZero(rig.messages()[0].header()));
        rig.collector().clear();
    }
    // The events are not cleared between the commands: one -4 from each failing command and none
    // from the good one.
    EXPECT_EQ(rig.events().of(DR_EVENT_ERROR), (std::vector<intptr_t>{-4, -4}));
}

// Until the demuxing engine takes them, files without the control header are
// refused by the repackager: the command fails at the parse with the header
// and end of stream sent all the same.
TEST_F(RepackagedPlayTest, AFileTheRepackagerDoesNotKnowFailsAtTheParse) {
    // Called for a path inside the test's directory; the content is replaced just below.
    const std::string path = dir_.ScriptFile("plain.mkv", "", 0);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "RIFF....AVI LIST";
    }
    MediaPlayRig rig;
    standin::RepackageScriptJournalClear();
    ASSERT_EQ(rig.StreamInfo(path, 1, 0, kContext), 0);
    // An information-only command sends one message, here the cleared header with the end of
    // stream on it.
    ASSERT_TRUE(WaitUntil([&] { return rig.messages().size() == 1; }));
    ASSERT_TRUE(rig.WaitDone());
    EXPECT_EQ(rig.messages()[0].m.endOfStream, 1u);
    EXPECT_TRUE(AllZero(rig.messages()[0].header()));
    EXPECT_EQ(rig.events().of(DR_EVENT_ERROR), (std::vector<intptr_t>{-1}));
    // The script engine journals nothing for a file without its control header, so the -1 is all
    // that tells of the attempt.
    EXPECT_TRUE(standin::RepackageScriptJournal().empty());
}

// A read error that comes back at every try: each piece is tried once and the
// loop moves on, instead of reading the same piece for ever.
TEST_F(RepackagedPlayTest, APersistentReadErrorIsTriedOncePerPiece) {
    // No piece is ever fed, so the wait for a single byte keeps the command open until the test
    // stops it.
    const std::string path =
        dir_.ScriptFile("damaged.avi", kTracks + "ask 4096 100000\nwait-fed 1\nfinish", 200000);
    MediaPlayRig rig;
    // One fault for each piece of the request, at 0, 32,768, 65,536 and 98,304 bytes into the
    // media.
    for (u64 piece = 0; piece < 4; ++piece) rig.source().fault(kData + piece * 32768, Fault::Damaged);
    ASSERT_EQ(rig.Play(MediaPlayRig::Params(path, 1)), 0);
    ASSERT_TRUE(WaitUntil([&] { return rig.events().of(DR_EVENT_ERROR).size() == 4; }));
    (void)OS_TaskDelayMsec(500);
    // The count is compared again after the pause: a loop that returned to a damaged piece would
    // have added errors by now.
    EXPECT_EQ(rig.events().of(DR_EVENT_ERROR), (std::vector<intptr_t>(4, -8)));
    // Each offset appears once, and the last piece is still the remainder of 1696 bytes.
    EXPECT_EQ(rig.source().dataReads(),
              (std::vector<Source::Read>{
                  {kData, 32768}, {kData + 32768, 32768}, {kData + 65536, 32768}, {kData + 98304, 1696}}));
    // The command has not ended by itself, so the stop has to get it out of its waiting loop.
    ASSERT_EQ(DRStop(rig.dr()), 0);
    EXPECT_TRUE(rig.Idle());
}

// Reads of the repackager's own, through its read callback: pieces of at
// most the block size, a short read filled up, a success without bytes taken
// as the end of what can be read.
TEST_F(RepackagedPlayTest, TheReadCallbackReadsInPiecesAndEndsAtASuccessWithoutBytes) {
    const std::string path = dir_.ScriptFile("header.mkv", kTracks, 100000);
    struct Row {
        const char* name;
        Fault fault;
        bool parses;
    };
    for (const Row& row : {Row{"a short read is filled up", Fault::Short, true},
                           Row{"a success without bytes ends the read", Fault::ZeroBytes, false}}) {
        SCOPED_TRACE(row.name);
        MediaPlayRig rig;
        // At offset 0 the fault hits the control header, which the repackager fetches itself while
        // parsing, and not the media loop.
        rig.source().fault(0, row.fault);
        // The third argument is the block size; the reads below are held against it.
        ASSERT_EQ(rig.StreamInfo(path, 5, 1024), 0);
        ASSERT_TRUE(WaitUntil([&] { return rig.messages().size() == 1; }));
        ASSERT_TRUE(rig.WaitDone());
        const bdvd_repackage_header h = rig.messages()[0].header();
        const std::vector<Source::Read> reads = rig.source().allReads();
        ASSERT_FALSE(reads.empty());
        // All reads are checked, those of the header included, so the limit holds for the callback
        // as well.
        for (const Source::Read& r : reads) EXPECT_LE(r.size, 1024u) << r.offset;
        if (row.parses) {
            EXPECT_EQ(h.stream_count, 2u);
            EXPECT_TRUE(rig.events().of(DR_EVENT_ERROR).empty());
            // The short piece is followed by one that starts where it ended.
            ASSERT_GE(reads.size(), 2u);
            // The fault delivers half of what was asked: had the first read asked for 1024 bytes,
            // the second would start at 512.
            EXPECT_EQ(reads[1].offset, reads[0].size / 2);
        } else {
            // Not one byte of the control header: refused, header cleared.
            // Each engine that looks (the script's, then the demuxer's
            // probe) asks once more and is answered with one read of the
            // same start: nothing spins on the empty answer.
            EXPECT_TRUE(AllZero(h));
            EXPECT_EQ(rig.events().of(DR_EVENT_ERROR), (std::vector<intptr_t>{-1}));
            // A bound and not an exact number, as it only has to rule out a loop that keeps
            // asking.
            EXPECT_LT(reads.size(), 16u);
            // Nothing was delivered, so the position must not have moved on.
            for (const Source::Read& r : reads) EXPECT_EQ(r.offset, 0u);
        }
    }
}

}  // namespace
