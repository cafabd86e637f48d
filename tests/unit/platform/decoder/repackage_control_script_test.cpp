// The stand-in repackager's scripted engine on its own, driven as its one
// caller drives a repackager: it answers exactly as its control header says,
// through the same calls and callbacks as the demuxing engine, and gives back
// every buffer and block of memory it was handed.
#include "decoder/repackage_control_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "repackage_rig.h"

using namespace repackage_rig;

namespace {

// Holds one control script as a temporary file: the constructor writes the magic line and then
// `body`, the destructor removes the file. Tests declare it before the Session that reads it, so
// the session closes its handle first and the path stays good for Play, which opens the file a
// second time by name.
class ScriptFile {
public:
    explicit ScriptFile(const std::string& body) {
        char name[] = "/tmp/repackage_script.XXXXXX";
        const int fd = mkstemp(name);
        // mkstemp replaces the X's in the array itself, so the path can be copied only after the
        // call.
        path_ = name;
        const std::string text = std::string(standin::kRepackageControlScriptMagic) + "\n" + body;
        // EXPECT and not ASSERT: a fatal assertion returns from the function it is in, which a
        // constructor does not allow.
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    ~ScriptFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The expected bytes of scripted output: a count that starts at `from` and wraps at 256.
// Counting(5000, 100) therefore begins with 136, as 5000 - 19 * 256 = 136.
std::vector<u8> Counting(size_t from, size_t count) {
    std::vector<u8> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<u8>(from + i);
    return out;
}

// The same header whether parsed through the callbacks, by the file's name or
// asked of the open engine.
TEST(RepackageScript, HeaderComesFromTheScript) {
    // A stream line gives kind, stream number, PES id and codec or format, then what the kind
    // needs: 25000 is the video's frame rate, 48000 and 6 are the audio's sampling frequency and
    // channels. The subtitle line stops at its format.
    ScriptFile f(
        "media 5\nstream-type 3\nduration 4000\nstream 2 1 224 27 25000\nstream 1 2 193 15 48000 6\n"
        "stream 3 3 189 4\nend\n");
    Session s(f.path());
    ASSERT_EQ(s.parseResult, 0);
    bdvd_repackage_header byName{};
    bdvd_repackage_parse_params pp;
    bdvd_repackage_init_parse_params(&pp);
    // Only the name is set here and no I/O callbacks, unlike the parse inside Session, so this
    // takes the other way into the parser.
    pp.file_name = f.path().c_str();
    ASSERT_EQ(bdvd_repackage_parse_header(&pp, &byName), 0);
    ASSERT_NE(s.api, nullptr);
    bdvd_repackage_header opened{};
    ASSERT_EQ(s.api->get_header(s.api, &opened), 0);
    for (const bdvd_repackage_header* h : {&s.header, &byName, &opened}) {
        EXPECT_EQ(h->media_type, bdvd_repackage_media_mkv);
        EXPECT_EQ(h->stream_type, 3);
        EXPECT_EQ(h->duration, 4000u);
        // Fatal, since the checks below index three streams.
        ASSERT_EQ(h->stream_count, 3u);
        EXPECT_EQ(h->audio_count, 1u);
        EXPECT_EQ(h->video_count, 1u);
        EXPECT_EQ(h->subtitle_count, 1u);
        const bdvd_repackage_sub_stream_info* st = h->streams;
        EXPECT_EQ(st[0].kind, bdvd_repackage_stream_video);
        EXPECT_EQ(st[0].stream_number, 1u);
        EXPECT_EQ(st[0].pes_id, 224u);
        EXPECT_EQ(st[0].u.video.codec, bdvd_video_codec_avc);
        EXPECT_EQ(st[0].u.video.frame_rate, 25000u);
        EXPECT_EQ(st[1].pes_id, 193u);
        EXPECT_EQ(st[1].u.audio.format, bdvd_audio_format_aac);
        EXPECT_EQ(st[1].u.audio.sampling_frequency, 48000u);
        EXPECT_EQ(st[1].u.audio.channels, 6u);
        EXPECT_EQ(st[2].pes_id, 189u);
        EXPECT_EQ(st[2].u.subtitle.format, bdvd_repackage_subtitle_ssa_1);
    }
}

// Each step's event, in order, with every buffer and piece of memory handed
// back; requests are answered from the script file itself, as from any file.
TEST(RepackageScript, EmitsEachStepsEvent) {
    // The steps cover each kind of event the player can receive. The script must also be longer
    // than 40 bytes, because the first request is served from this very file and a short read
    // would end the input early.
    ScriptFile f(
        "media 1\nrequest 0 40 16\noutput 5000\npes 224 100 9000\nmemory 64\nrelease\nsubtitle 3 20\n"
        "error\nidle\nevent 11\nrequest 10 5\nfinish\n");
    Session s(f.path());
    ASSERT_NE(s.api, nullptr);
    // Blocks of 16 split the 40 byte request into feeds of 16, 16 and 8, which is why three
    // releases follow it.
    s.player.blockSize = 16;
    // The journal is read through a free function and belongs to no session, so it is emptied here
    // to keep out whatever earlier engines wrote.
    standin::RepackageScriptJournalClear();
    ASSERT_EQ(s.api->start(s.api), 0);
    ASSERT_TRUE(s.player.Play(s.api, f.path()));
    // In script order: request (0), its three buffers released (4 4 4), output and packet (1 1),
    // memory asked for and given back (3 4), subtitle (2), error (7), idle (6), the bare event
    // (11), the second request with its one buffer (0 4), and the end (5).
    EXPECT_EQ(s.player.events, (std::vector<int>{0, 4, 4, 4, 1, 1, 3, 4, 2, 7, 6, 11, 0, 4, 5}));
    ASSERT_EQ(s.player.requests.size(), 2u);
    EXPECT_EQ(s.player.requests[0].u.input_request.size, 40u);
    EXPECT_EQ(s.player.requests[0].u.input_request.swap_width, 16u);
    EXPECT_EQ(s.player.requests[1].u.input_request.offset, 10);
    // 40 bytes for the first request and 5 for the second.
    EXPECT_EQ(s.player.bytesFed, 45u);
    EXPECT_EQ(s.player.inputErrors, 1);
    // Covers the fed buffers and the 64 byte memory block alike, since the player lists both in
    // the same set until a release names them.
    EXPECT_TRUE(s.player.outstanding.empty());
    EXPECT_EQ(s.player.subtitles, std::vector<u8>(20, 'S'));
    EXPECT_EQ(s.player.subtitleStreams, std::vector<u32>{3});
    // The packet's header is the PES writer's, its payload goes on counting.
    ASSERT_EQ(s.player.output.size(), 5000u + 14 + 100);
    EXPECT_EQ(std::vector<u8>(s.player.output.begin(), s.player.output.begin() + 5000), Counting(0, 5000));
    std::vector<Pes> pes;
    // The first 5000 bytes are plain counting data and no PES, so the split has to start behind
    // them. The packet there is 114 bytes: 9 of fixed header, 5 of PTS and 100 of payload.
    ASSERT_TRUE(SplitPes(std::vector<u8>(s.player.output.begin() + 5000, s.player.output.end()), &pes));
    ASSERT_EQ(pes.size(), 1u);
    EXPECT_EQ(pes[0].id, 224);
    EXPECT_TRUE(pes[0].hasPts);
    EXPECT_EQ(pes[0].pts, 9000u);
    EXPECT_EQ(pes[0].payload, Counting(5000, 100));
    const std::vector<std::string> journal = standin::RepackageScriptJournal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "subtitle 20 consumed=20"), journal.end());
}

// What `process` answers, call by call, and what it hands out meanwhile to a
// receiver that takes at most `takeAtMost` bytes of each offer.
TEST(RepackageScript, AnswersAsTold) {
    // One script with the calls made on it. `endOfInput` and `answers` must have the same length,
    // as each call adds one answer; a `takeAtMost` of 0 takes each offer whole.
    struct Case {
        const char* name;
        std::string script;
        u32 takeAtMost;
        std::vector<bool> endOfInput;  // one a call
        std::vector<int> answers;
        std::vector<u8> output;
        std::vector<std::string> outputLines;  // the journal's, in order
    };
    // The reference for the last case: the same packet taken in one piece, so the bytes put
    // together from parts can be compared with it, header included. It is 3004 bytes long, 14 of
    // header before the 2990 of payload.
    std::vector<u8> packet;
    {
        ScriptFile f("pes 192 2990 90000\nfinish\n");
        Session s(f.path());
        ASSERT_NE(s.api, nullptr);
        ASSERT_EQ(s.api->process(s.api, false), 0);
        packet = s.player.output;
        std::vector<Pes> pes;
        ASSERT_TRUE(SplitPes(packet, &pes));
        ASSERT_EQ(pes.size(), 1u);
        EXPECT_EQ(pes[0].payload.size(), 2990u);
    }
    // An answer of 1 also stands for output still left over. With 1000 bytes taken at a time, 2500
    // go as 1000, 1000 and 500, so the calls answer 1, 1, 0; the 3004 byte packet needs a fourth
    // call for its last 4 bytes and answers 1, 1, 1, 0. Calls made after the finish answer 0.
    const std::vector<Case> cases = {
        {"busy answers 1 that many times, then the steps go on",
         "busy 3\nfinish",
         0,
         std::vector<bool>(5, false),
         {1, 1, 1, 0, 0},
         {},
         {}},
        {"again answers 2 that many times",
         "again 2\nfinish",
         0,
         std::vector<bool>(4, false),
         {2, 2, 0, 0},
         {},
         {}},
        {"a request waits for its bytes, or the end of the input",
         "request 0 100\nfinish",
         0,
         {false, false, true, true},
         {0, 0, 0, 0},
         {},
         {}},
        {"output taken in parts: the rest is offered first at the next call, busy meanwhile",
         "output 2500\nfinish",
         1000,
         std::vector<bool>(4, false),
         {1, 1, 0, 0},
         Counting(0, 2500),
         {"output 2500 consumed=1000", "output 1500 consumed=1000", "output 500 consumed=500"}},
        {"a packet taken in parts comes whole, header and all",
         "pes 192 2990 90000\nfinish",
         1000,
         std::vector<bool>(4, false),
         {1, 1, 1, 0},
         packet,
         {"output 3004 consumed=1000", "output 2004 consumed=1000", "output 1004 consumed=1000",
          "output 4 consumed=4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptFile f(c.script + "\n");
        Session s(f.path());
        ASSERT_NE(s.api, nullptr);
        s.player.takeAtMost = c.takeAtMost;
        // Without this the output lines of the case before, and of the reference packet, would be
        // counted in this one.
        standin::RepackageScriptJournalClear();
        std::vector<int> answers;
        // Process is called directly and not through Play, whose pump repeats calls until it sees
        // 0 and keeps no answers.
        for (const bool eoi : c.endOfInput) answers.push_back(s.api->process(s.api, eoi));
        EXPECT_EQ(answers, c.answers);
        EXPECT_TRUE(s.player.finished);
        EXPECT_EQ(s.player.output, c.output);
        // Other steps write to the journal too, so only lines that begin with "output" are
        // compared. Each gives the size offered and the part taken.
        std::vector<std::string> outputs;
        for (const std::string& line : standin::RepackageScriptJournal())
            if (line.rfind("output", 0) == 0) outputs.push_back(line);
        EXPECT_EQ(outputs, c.outputLines);
    }
}

// A held buffer closes the feeds until a process call gives it back.
TEST(RepackageScript, HoldRefusesFeedsUntilTheNextProcess) {
    ScriptFile f("hold\nwait-eoi\nfinish\n");
    Session s(f.path());
    ASSERT_NE(s.api, nullptr);
    EXPECT_EQ(s.api->process(s.api, false), 0);
    void* a = std::malloc(8);
    void* b = std::malloc(8);
    // Feeding by hand skips Play's bookkeeping, so the buffers are listed here before any call can
    // release them: the callback fails the test for a buffer it does not find, and Session frees
    // those still listed at the end.
    s.player.outstanding = {a, b};
    EXPECT_EQ(s.api->feed(s.api, a, 8, 0), 0);
    EXPECT_NE(s.api->feed(s.api, b, 8, 0), 0);
    // The refused buffer is still the test's and the accepted one is held by the engine, so
    // neither has been released yet.
    EXPECT_EQ(s.player.outstanding.size(), 2u);
    EXPECT_EQ(s.api->process(s.api, false), 0);  // gives a back
    EXPECT_EQ(s.player.outstanding.size(), 1u);
    EXPECT_EQ(s.api->feed(s.api, b, 8, 0), 0);
    // The end of the input lets the script past its wait-eoi step, and the same call gives back
    // the second buffer and finishes.
    EXPECT_EQ(s.api->process(s.api, true), 0);
    EXPECT_TRUE(s.player.finished);
    EXPECT_TRUE(s.player.outstanding.empty());
}

// Each refusal the script names fails that call alone.
TEST(RepackageScript, RefusesTheOperationsNamed) {
    for (const char* op : {"start", "stop", "interval", "position", "header", "convert", "feed"}) {
        SCOPED_TRACE(op);
        const std::string o = op;
        // A feed refusal has its own word and takes a number; the other operations are named after
        // "fail".
        ScriptFile f(o == "feed" ? "refuse-feed 1\n" : "fail " + o + "\n");
        Session s(f.path());
        ASSERT_NE(s.api, nullptr);
        bdvd_repackage_api* r = s.api;
        // No script in the list names process, so it must answer 0 for each of them.
        EXPECT_EQ(r->process(r, false), 0);
        bdvd_repackage_header h{};
        u32 out = 0;
        // Each line checks both directions: the operation must fail when it is the one named and
        // must succeed for the other six scripts.
        EXPECT_EQ(r->start(r) != 0, o == "start");
        EXPECT_EQ(r->set_position(r, 1) != 0, o == "position");
        EXPECT_EQ(r->set_read_interval(r, 1) != 0, o == "interval");
        EXPECT_EQ(r->get_header(r, &h) != 0, o == "header");
        EXPECT_EQ(r->convert_timestamp(r, 5, &out) != 0, o == "convert");
        void* buf = std::malloc(1);
        s.player.outstanding.insert(buf);
        const bool refused = r->feed(r, buf, 1, 0) != 0;
        EXPECT_EQ(refused, o == "feed");
        if (refused) {
            // A refused buffer stays with the caller, so it is unlisted and freed here. An
            // accepted one stays listed until the engine releases it or Session cleans up.
            s.player.outstanding.erase(buf);
            std::free(buf);
        }
        EXPECT_EQ(r->stop(r) != 0, o == "stop");
    }
    ScriptFile parse("fail parse\n");
    // A failed parse makes Session return before it tries to open. The next script shows the other
    // half: the header parses, and the open alone gives null.
    EXPECT_NE(Session(parse.path()).parseResult, 0);
    ScriptFile open("fail open\n");
    Session s(open.path());
    EXPECT_EQ(s.parseResult, 0);
    EXPECT_EQ(s.api, nullptr);
}

// The prefetcher's multiplex over the demuxer: each audio track a stream of
// its own, each video track one with the subtitle tracks, joined. The
// multiplex plays what one demuxer of the whole file does, from the same
// position and at the same step.
TEST(RepackageMultiplex, PlaysAsOneDemuxerOfTheFile) {
    struct Case {
        const char* file;
        u32 position;
        i32 interval;
    };
    for (const Case& c : {Case{"video/clip.mkv", 2500, 0}, Case{"video/clip.mkv", 0, 1000},
                          Case{"video/clip.mp4", 2500, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.file << " from " << c.position << " step " << c.interval);
        const std::string path = Media(c.file);
        std::vector<u8> alone;
        {
            Session s(path);
            ASSERT_NE(s.api, nullptr);
            // Step and position are set before the start, in the same order as on the multiplex
            // below, so that both runs begin from the same state.
            ASSERT_EQ(s.api->set_read_interval(s.api, c.interval), 0);
            ASSERT_EQ(s.api->set_position(s.api, c.position), 0);
            ASSERT_EQ(s.api->start(s.api), 0);
            ASSERT_TRUE(s.player.Play(s.api, path));
            alone = s.player.output;
        }
        // Two empty outputs would be equal and prove nothing.
        ASSERT_FALSE(alone.empty());

        // Used for its header alone. It has to outlive the streams opened below, which are given a
        // pointer to that header.
        Session parsed(path);
        ASSERT_EQ(parsed.parseResult, 0);
        const bdvd_repackage_header& h = parsed.header;
        Player player;
        // All streams share this one handle, and the callbacks carry this object's address, so it
        // is closed only after the multiplex. Play reads its input through a handle of its own.
        FileIo io;
        io.file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(io.file, nullptr);
        bdvd_repackage_multiplex_open_params mp;
        bdvd_repackage_init_multiplex_open_params(&mp);
        mp.callback = Player::Callback;
        mp.callback_context = &player;
        bdvd_repackage_api* mux = bdvd_repackage_api_multiplex_open(&mp);
        ASSERT_NE(mux, nullptr);
        // Gathered in a pass of their own, so a video stream gets every subtitle track wherever
        // the header lists them.
        std::vector<u32> subtitles;
        for (u32 i = 0; i < h.stream_count; ++i)
            if (h.streams[i].kind == bdvd_repackage_stream_subtitle)
                subtitles.push_back(h.streams[i].stream_number);
        for (u32 i = 0; i < h.stream_count; ++i) {
            const bdvd_repackage_sub_stream_info& st = h.streams[i];
            if (st.kind != bdvd_repackage_stream_audio && st.kind != bdvd_repackage_stream_video) continue;
            bdvd_repackage_bmedia_open_params op;
            bdvd_repackage_init_bmedia_open_params(&op);
            op.callback = Player::Callback;
            op.callback_context = &player;
            op.media_type = h.media_type;
            op.io = io.io();
            op.header = &h;
            op.track_kind = st.kind == bdvd_repackage_stream_audio ? 1 : 0;
            op.track_ids[op.track_count++] = st.stream_number;
            if (st.kind == bdvd_repackage_stream_video)
                for (const u32 id : subtitles) op.track_ids[op.track_count++] = id;
            bdvd_repackage_api* stream = bdvd_repackage_api_bmedia_open(&op);
            ASSERT_NE(stream, nullptr);
            ASSERT_EQ(mux->add_stream(mux, stream), 0);
        }
        // From here on the checks are not fatal, so stop, close and fclose still run after a
        // failure.
        EXPECT_EQ(mux->set_read_interval(mux, c.interval), 0);
        EXPECT_EQ(mux->set_position(mux, c.position), 0);
        EXPECT_EQ(mux->start(mux), 0);
        EXPECT_TRUE(player.Play(mux, path));
        EXPECT_EQ(mux->stop(mux), 0);
        EXPECT_EQ(mux->close(mux), 0);
        std::fclose(io.file);
        EXPECT_TRUE(player.outstanding.empty());
        for (void* left : player.outstanding) std::free(left);
        EXPECT_EQ(player.output.size(), alone.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print both outputs; the size
        // check before it gives the readable hint.
        EXPECT_TRUE(player.output == alone);
    }
}

}  // namespace
