// The stand-in repackager's scripted engine, which the prefetcher's tests
// use to provoke each event and refusal: it answers exactly as its script
// says, through the same calls and callbacks as the libav engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "decoder/standin_repackage.h"
#include "repackage_rig.h"

using namespace repackage_rig;

namespace {

// Writes a script to a temporary file and removes it with the object. The tests declare it before
// the Session that opens it, so the file outlives that session.
class ScriptFile {
public:
    explicit ScriptFile(const std::string& body) {
        // mkstemp replaces the X's in this array, so path_ can only be taken after the call.
        char name[] = "/tmp/repackage_script.XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        const std::string text = std::string(standin::kRepackageScriptMagic) + "\n" + body;
        // A constructor cannot use ASSERT, so a short write is only recorded. A failed mkstemp
        // shows here too, since write on -1 returns -1.
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    ~ScriptFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::vector<int> Types(const Player& p) { return p.events; }

// The numbers of the script lines come back as header fields: 4000 as the duration, the audio
// line's last 6 as its channels, and three stream lines as a stream_count of 3.
TEST(RepackageScript, HeaderComesFromTheScript) {
    ScriptFile f("header 5 3 4000\nstream 2 1 224 27 25000\nstream 1 2 193 15 48000 6\nstream 3 3 189 4\n");
    Session s(f.path());
    ASSERT_EQ(s.parseResult, 0);
    EXPECT_EQ(s.header.media_type, bdvd_repackage_media_mkv);
    EXPECT_EQ(s.header.duration, 4000u);
    ASSERT_EQ(s.header.stream_count, 3u);
    EXPECT_EQ(s.header.video_count, 1u);
    EXPECT_EQ(s.header.streams[0].u.video.codec, bdvd_video_codec_avc);
    EXPECT_EQ(s.header.streams[1].u.audio.channels, 6u);
    EXPECT_EQ(s.header.streams[2].u.subtitle.format, bdvd_repackage_subtitle_ssa_1);
    ASSERT_NE(s.api, nullptr);
    // Starts zeroed, so the values checked below must come from the opened engine and not from the
    // parse.
    bdvd_repackage_header h{};
    EXPECT_EQ(s.api->get_header(s.api, &h), 0);
    EXPECT_EQ(h.stream_count, 3u);
}

// Each step's event, in order, with every buffer and piece of memory handed
// back; requests are answered from the script file itself, as from any file.
TEST(RepackageScript, EmitsEachStepsEvent) {
    ScriptFile f(
        "header 1 3 1000\nrequest 0 40 16\noutput 5000\npes 224 100 9000\nmemory 64\nsubtitle 3 20\n"
        "input-error\nidle\nevent 11\nrequest 10 5\nfinish\n");
    Session s(f.path());
    ASSERT_NE(s.api, nullptr);
    // Makes the 40-byte request arrive as buffers of 16, 16 and 8 bytes, hence the three 4s after
    // the first 0 in the event list. The 5-byte request fits one buffer and gives a single 4.
    s.player.blockSize = 16;
    ASSERT_EQ(s.api->start(s.api), 0);
    ASSERT_TRUE(s.player.Play(s.api, f.path()));
    EXPECT_EQ(Types(s.player), (std::vector<int>{0, 4, 4, 4, 1, 1, 3, 4, 2, 7, 6, 11, 0, 4, 5}));
    ASSERT_EQ(s.player.requests.size(), 2u);
    EXPECT_EQ(s.player.requests[0].u.input_request.size, 40u);
    EXPECT_EQ(s.player.requests[0].u.input_request.swap_width, 16u);
    EXPECT_EQ(s.player.requests[1].u.input_request.offset, 10);
    // 40 bytes for the first request and 5 for the second.
    EXPECT_EQ(s.player.bytesFed, 45u);
    EXPECT_EQ(s.player.inputErrors, 1);
    EXPECT_TRUE(s.player.outstanding.empty());
    // The raw output's 5000 bytes, then one PES packet: 9 header bytes, 5 of time stamp and 100 of
    // payload.
    ASSERT_EQ(s.player.output.size(), 5000u + 9 + 5 + 100);
    // Raw output counts up modulo 256, so byte 4999 is 135.
    EXPECT_EQ(s.player.output[4999], static_cast<u8>(4999));
    std::vector<Pes> pes;
    // The first 5000 bytes are a plain pattern and no PES packets, so the split starts behind
    // them.
    ASSERT_TRUE(SplitPes(std::vector<u8>(s.player.output.begin() + 5000, s.player.output.end()), &pes));
    ASSERT_EQ(pes.size(), 1u);
    EXPECT_EQ(pes[0].id, 224);
    EXPECT_EQ(pes[0].pts, 9000u);
}

TEST(RepackageScript, AnswersAsTold) {
    // busy: 1 three times, then the next step.
    {
        ScriptFile f("busy 3\nfinish\n");
        Session s(f.path());
        ASSERT_NE(s.api, nullptr);
        std::vector<int> answers;
        for (int i = 0; i < 6; ++i) answers.push_back(s.api->process(s.api, false));
        // The first call answers 2, the three busy ones 1, and finish 0. A call after the end
        // still answers 0.
        EXPECT_EQ(answers, (std::vector<int>{2, 1, 1, 1, 0, 0}));
        EXPECT_TRUE(s.player.finished);
    }
    // An output taken in parts: the rest is offered at the next call.
    {
        ScriptFile f("output 2500\nfinish\n");
        Session s(f.path());
        ASSERT_NE(s.api, nullptr);
        s.player.takeAtMost = 1000;
        std::vector<int> answers;
        for (int i = 0; i < 4; ++i) answers.push_back(s.api->process(s.api, false));
        // 1000 and 1000 bytes leave a rest, so the answer is 1. The last 500 complete the step
        // with 2, and finish gives 0.
        EXPECT_EQ(answers, (std::vector<int>{1, 1, 2, 0}));
        ASSERT_EQ(s.player.output.size(), 2500u);
        // The counting pattern runs across the joins, so a piece lost or offered twice would shift
        // the bytes after it.
        for (size_t i = 0; i < 2500; ++i) ASSERT_EQ(s.player.output[i], static_cast<u8>(i));
        EXPECT_TRUE(s.player.finished);
    }
    // A held buffer refuses the next feed until a process call releases it.
    {
        ScriptFile f("hold\nfinish\n");
        Session s(f.path());
        ASSERT_NE(s.api, nullptr);
        EXPECT_EQ(s.api->process(s.api, false), 2);
        void* a = std::malloc(8);
        void* b = std::malloc(8);
        // Play is not used here, so the test itself records the buffers it expects back.
        s.player.outstanding = {a, b};
        EXPECT_EQ(s.api->feed(s.api, a, 8, 0), 0);
        EXPECT_EQ(s.api->feed(s.api, b, 8, 0), -1);
        // A refused feed leaves b with the caller: neither buffer has come back yet.
        EXPECT_EQ(s.player.outstanding.size(), 2u);
        EXPECT_EQ(s.api->process(s.api, false), 0);  // releases a, then finishes
        EXPECT_EQ(s.player.outstanding.size(), 1u);
        // With the script finished, a feed is still accepted and its buffer comes back at once.
        EXPECT_EQ(s.api->feed(s.api, b, 8, 0), 0);
        EXPECT_TRUE(s.player.outstanding.empty());
    }
    // A request waits for its bytes, or the end of the input.
    {
        ScriptFile f("request 0 100\nfinish\n");
        Session s(f.path());
        ASSERT_NE(s.api, nullptr);
        EXPECT_EQ(s.api->process(s.api, false), 0);
        EXPECT_EQ(s.api->process(s.api, false), 0);
        EXPECT_FALSE(s.player.finished);
        // Passing true tells the engine that no more input comes. The unfed request then counts as
        // over, and finish runs in the same call.
        EXPECT_EQ(s.api->process(s.api, true), 0);
        EXPECT_TRUE(s.player.finished);
    }
}

TEST(RepackageScript, RefusesTheOperationsNamed) {
    for (const char* op :
         {"start", "stop", "feed", "set_position", "set_read_interval", "get_header", "convert_timestamp"}) {
        SCOPED_TRACE(op);
        ScriptFile f(std::string("refuse ") + op + "\n");
        Session s(f.path());
        ASSERT_NE(s.api, nullptr);
        bdvd_repackage_api* r = s.api;
        bdvd_repackage_header h{};
        u32 out = 0;
        const std::string o = op;
        // Comparing each refusal with the name under test shows both that the named operation
        // fails and that the others still work.
        EXPECT_EQ(r->start(r) != 0, o == "start");
        EXPECT_EQ(r->set_position(r, 1) != 0, o == "set_position");
        EXPECT_EQ(r->set_read_interval(r, 1) != 0, o == "set_read_interval");
        EXPECT_EQ(r->get_header(r, &h) != 0, o == "get_header");
        EXPECT_EQ(r->convert_timestamp(r, 5, &out) != 0, o == "convert_timestamp");
        u8 byte = 0;
        void* buf = std::malloc(1);
        s.player.outstanding.insert(buf);
        // A refused buffer is never handed back, so a stack byte will do. An accepted one must be
        // the heap buffer recorded as outstanding.
        EXPECT_EQ(r->feed(r, o == "feed" ? static_cast<void*>(&byte) : buf, 1, 0) != 0, o == "feed");
        // With the feed refused, buf was never passed on, so the test takes it off the list and
        // frees it itself.
        if (o == "feed") {
            s.player.outstanding.erase(buf);
            std::free(buf);
        }
        EXPECT_EQ(r->stop(r) != 0, o == "stop");
    }
    ScriptFile parse("refuse parse\n");
    EXPECT_NE(Session(parse.path()).parseResult, 0);
    ScriptFile open("refuse open\n");
    Session s(open.path());
    // Refusing the open leaves the parse successful: only the api pointer is missing.
    EXPECT_EQ(s.parseResult, 0);
    EXPECT_EQ(s.api, nullptr);
}

}  // namespace
