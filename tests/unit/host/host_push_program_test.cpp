// The host's push words as its users run them: the fixture MP3 and transport
// stream pushed from lighttpd and from Python's file server give time lines,
// the end of content and exit 0; the evidence of a push is ffmpeg's decode
// of the source; a server killed mid-push ends the push with the failed
// transfer reported, the device flushed and closed, and the host exits.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host_run.h"
#include "http_servers.h"
#include "oracles/ffmpeg_decode_oracle.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/media/" + name; }

// Copies a fixture into the server's folder; its URL.
template <typename Server>
std::string Serve(Server& server, const std::string& fixture) {
    const std::string name = std::filesystem::path(fixture).filename();
    std::filesystem::copy_file(Fixture(fixture), server.root() + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    return server.Url("/" + name);
}

struct Row {
    const char* fixture;
    bool python;  // Python's file server, else lighttpd
};

TEST(HostPush, PushedStreamsPlayToTheirEnd) {
    for (const Row& row : {Row{"music/tone.mp3", false}, Row{"video/clip.ts", false},
                           Row{"music/tone.mp3", true}, Row{"video/clip.ts", true}}) {
        SCOPED_TRACE(std::string(row.fixture) + (row.python ? " from http.server" : " from lighttpd"));
        std::unique_ptr<http_test::ServerBase> server;
        if (row.python)
            server = std::make_unique<http_test::PythonHttpServer>();
        else
            server = std::make_unique<http_test::LighttpdServer>();
        const std::string url = Serve(*server, row.fixture);
        const HostRun r = RunHost({"push", url, "push-pts", "push-stop"});
        EXPECT_EQ(r.status, 0) << r.dump();
        EXPECT_TRUE(r.inOrder({"command push " + url, "push time ", "push end of content", "push pts ",
                               "push stopped, chunks "}))
            << r.dump();
        const int end = r.find("push chunks ");
        ASSERT_GE(end, 0) << r.dump();
        const std::string& back = r.lines[static_cast<size_t>(end)];
        // "push chunks N of N back": every chunk came back.
        const size_t of = back.find(" of ");
        ASSERT_NE(of, std::string::npos);
        EXPECT_EQ(back.substr(12, of - 12), back.substr(of + 4, back.find(" back") - of - 4)) << back;
    }
}

// What the decoders were fed of a pushed file, and its decode, is ffmpeg's.
TEST(HostPush, EvidenceOfAPushIsFfmpegsDecode) {
    TempDir dir;
    {
        const std::string evidence = dir.path + "/mp3";
        const HostRun r = RunHost({"--evidence", evidence, "push", Fixture("music/tone.mp3"), "push-stop"});
        ASSERT_EQ(r.status, 0) << r.dump();
        const ffdecode::Wav got = ffdecode::ReadWav(evidence + "/decoder1-audio.wav");
        const std::vector<i16> want = ffdecode::DecodeS16(Fixture("music/tone.mp3"), dir.path + "/tone.s16");
        EXPECT_EQ(got.samples.size(), want.size());
        EXPECT_TRUE(got.samples == want)
            << "largest difference " << ffdecode::MaxDifference(got.samples, want);
    }
    {
        const std::string evidence = dir.path + "/ts";
        const HostRun r = RunHost({"--evidence", evidence, "push", Fixture("video/clip.ts"), "push-stop"});
        ASSERT_EQ(r.status, 0) << r.dump();
        const pngfile::Rgba got = pngfile::Read(evidence + "/decoder1-video-0000.png");
        const pngfile::Rgba want = ffdecode::FirstPicture(Fixture("video/clip.ts"), dir.path + "/first.png");
        EXPECT_GE(ffdecode::Psnr(got, want), 40.0);
    }
}

// The server dies with the file half sent: the host says the transfer
// failed, flushes and closes the device, and exits without hanging.
TEST(HostPush, ServerKilledMidPushEndsThePush) {
    http_test::LighttpdServer::Options slow;
    slow.kbytesPerSecond = 16;
    http_test::LighttpdServer server(slow);
    const std::string url = Serve(server, "video/clip.ts");
    bool killed = false;
    const HostRun r = RunHost(
        {"push", url, "30000"}, "", false,
        [&](pid_t, const std::string& out) {
            if (!killed && out.find("push " + url + "\n") != std::string::npos) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                server.Kill();
                killed = true;
            }
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(killed) << r.dump();
    EXPECT_EQ(r.status, 1) << "the push failed, and the host says so in its status\n" << r.dump();
    EXPECT_NE(r.err.find("push: the transfer of " + url + " failed"), std::string::npos) << r.dump();
    EXPECT_TRUE(r.inOrder({"push stopped, chunks ", "host shutting down", "host down"})) << r.dump();
    EXPECT_EQ(r.find("push end of content"), -1);
}

// The README's push command, as .ci/run runs it, against a file server of
// the test's own in place of the README's fixed port.
TEST(HostPush, TheReadmesPushCommandPlaysTheMp3AndTheTransportStream) {
    const std::string host = "build/default/host/metanav-host push ";
    std::string command;
    for (const std::string& c : CiHostCommands())
        if (c.rfind(host, 0) == 0) command = c;
    ASSERT_FALSE(command.empty()) << ".ci/run runs no README command that pushes";
    command = command.substr(0, command.find(" && "));
    http_test::PythonHttpServer server;
    for (const char* f : {"music/tone.mp3", "video/clip.ts"}) {
        std::filesystem::create_directories(server.root() + "/" +
                                            std::filesystem::path(f).parent_path().string());
        std::filesystem::copy_file(Fixture(f), server.root() + "/" + f);
    }
    const std::string readmeServer = "http://127.0.0.1:8731/";
    ASSERT_NE(command.find(readmeServer), std::string::npos) << command;
    for (size_t at; (at = command.find(readmeServer)) != std::string::npos;)
        command.replace(at, readmeServer.size(), server.Url("/"));
    TempDir dir;
    const HostRun r = RunHost(HostArguments(command, dir.path));
    EXPECT_EQ(r.status, 0) << r.dump();
    EXPECT_TRUE(
        r.inOrder({"command push " + server.Url("/music/tone.mp3"), "push time ", "push end of content",
                   "command push-stop", "push stopped", "command push " + server.Url("/video/clip.ts"),
                   "push time ", "push end of content", "command push-pts", "push pts ", "command push-stop",
                   "push stopped", "host down"}))
        << r.dump();
    for (const std::string& l : r.lines)
        for (const char* sign : {"ERROR", "FAILED", "timed out", "read error"})
            EXPECT_EQ(l.find(sign), std::string::npos) << "an error line in a clean run: " << l;
}

}  // namespace
