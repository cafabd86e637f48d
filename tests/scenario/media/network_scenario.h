// Both file navigators in the whole engine with items on the network: the
// host's media library with a test's own DLNA reader behind it, whose items
// name URLs of lighttpd servers of the test (with or without byte ranges),
// local files on the USB stick beside them, the playlist the host builds,
// and the stand-in's evidence recorder keeping what the decoder was fed of
// each codec. The decoder runs freely.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_evidence.h"
#include "doubles/scripted_library.h"
#include "engine/engine_scenario.h"
#include "fixtures/media_files.h"
#include "http_servers.h"
#include "oracles/ffprobe_media.h"
#include "oracles/outside_programs.h"
#include "streaming/filereader/scanner.h"

namespace network_scenario {

inline constexpr const char* kStick = "/mnt/removable/usba";

// A server's copy of the media fixtures (media/video, media/music).
inline void Serve(http_test::LighttpdServer& server, const std::vector<std::string>& fixtures) {
    for (const std::string& f : fixtures) {
        const std::filesystem::path to = server.root() + "/" + f;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(scenario::Fixture("media/" + f), to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// `path` made by ffmpeg (scripts/deps.sh) from its generated sources with
// `args` (inputs, codecs, format).
inline ::testing::AssertionResult MakeWithFfmpeg(const std::string& path, const std::string& args) {
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty())
        return ::testing::AssertionFailure() << missing;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int status = 0;
    const std::string said =
        outside::Run("ffmpeg -v error -y " + args + " -flags +bitexact '" + path + "' 2>&1", &status);
    if (status != 0) return ::testing::AssertionFailure() << "ffmpeg made no " << path << ": " << said;
    return ::testing::AssertionSuccess();
}

// An MP4 of H.264 and AAC, its index first, of 30 s: about 1.9 MB, far more
// than one cache read (512 KiB).
inline ::testing::AssertionResult MakeLongClip(const std::string& path) {
    return MakeWithFfmpeg(
        path,
        "-f lavfi -i testsrc=size=320x240:rate=25:duration=30 -f lavfi "
        "-i sine=frequency=440:duration=30 -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p "
        "-b:v 400k -c:a aac -b:a 96k -movflags +faststart -f mp4");
}

// An MP3 of 30 s at 128 kbit/s: about 480 KB, many reads of the music cache
// (64 KiB).
inline ::testing::AssertionResult MakeLongSong(const std::string& path) {
    return MakeWithFfmpeg(path,
                          "-f lavfi -i sine=frequency=440:duration=30 -c:a libmp3lame -b:a 128k -f mp3");
}

inline StreamingMediaType TypeOf(const std::string& name) {
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "mp3") return STREAMING_MEDIA_MP3;
    if (ext == "wma") return STREAMING_MEDIA_WMA;
    if (ext == "avi") return STREAMING_MEDIA_AVI;
    if (ext == "mkv") return STREAMING_MEDIA_MKV;
    if (ext == "mpg" || ext == "ts") return STREAMING_MEDIA_MPG;
    return STREAMING_MEDIA_MP4;
}

class NetworkScenario : public scenario::EngineScenario {
protected:
    NetworkScenario() : scenario::EngineScenario(/*presents=*/true) {}

    void BeforeUp() override {
        standin::decode::SetPacing(standin::decode::Pacing::Free);
        cds::Scanner::Create();
    }
    void AfterUp() override {
        library_ = std::make_unique<ScriptedLibrary>();
        playlist_ = std::make_unique<StreamingPlaylist>();
        ASSERT_TRUE(env_.PowerUp());
    }
    void BeforeDown() override {
        standin::evidence::Stop();
        library_.reset();
        playlist_.reset();
    }
    void AfterDown() override { cds::Scanner::Destroy(); }

    // An item of the test's DLNA server: `path` of `server`, its size and
    // whether the server serves ranges as the DLNA reader would report them.
    void AddServed(const http_test::LighttpdServer& server, const std::string& path, bool ranges) {
        const std::string id = std::to_string(++items_);
        cds::PlaybackInfo info;
        info.url = server.Url("/" + path);
        info.fileSize = static_cast<i64>(std::filesystem::file_size(server.root() + "/" + path));
        info.valid = true;
        info.rangeSupport = ranges;
        info.protocol = "http-get:*:application/octet-stream:*";
        library_->Script(id, info);
        playlist_->addItem(ScriptedLibrary::Uri(id), TypeOf(path));
    }
    // A fixture copied onto the stick, as a local item.
    void AddLocal(const std::string& path) {
        const std::string to = env_.Path(std::string(kStick) + "/" + path);
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::filesystem::copy_file(scenario::Fixture("media/" + path), to,
                                   std::filesystem::copy_options::overwrite_existing);
        playlist_->addItem(std::string("file://") + kStick + "/" + path, TypeOf(path));
        ++items_;
    }

    // Full power is there; the navigation of the playlist, the evidence on,
    // and play.
    ::testing::AssertionResult StartAndPlay(u32 format) {
        if (!standin::evidence::Start({evidence_.path(), false, 0}))
            return ::testing::AssertionFailure() << "no evidence";
        const ::testing::AssertionResult started = Navigate(format, playlist_.get());
        if (!started) return started;
        if (Command(ZEBU_COMMAND_PLAY) != 0) return ::testing::AssertionFailure() << "play refused";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult Await(const scenario::Event& wanted, size_t from = 0, u32 msec = 120000) {
        if (WaitForEvent(wanted, from, msec)) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "no " << wanted << "; events:";
        for (const scenario::Event& e : Events(from)) failure << " " << e;
        return failure;
    }
    // The events that name a file the navigator cannot play (85 to 88).
    std::vector<scenario::Event> FileErrors(size_t from) const {
        return EventsOf({USR_EVENT_FILE_UNPLAYABLE, USR_EVENT_FILE_WITHOUT_AUDIO, USR_EVENT_FILE_UNPLAYABLE_87,
                         USR_EVENT_FILE_UNPLAYABLE_88},
                        from);
    }
    u32 Query(_tagNAVGET id, uintptr_t parameter = 0) {
        u32 out = 0xDEAD;
        if (cMediaNav* nav = engine().m_MediaNav.load()) (void)nav->NavGet(id, &out, nullptr, parameter);
        return out;
    }
    // The evidence files by name (decoder1-video.h264, ...), once the
    // recorder stopped.
    std::map<std::string, std::vector<u8>> Evidence() {
        standin::evidence::Stop();
        std::map<std::string, std::vector<u8>> out;
        for (const std::string& f : standin::evidence::Files())
            out[std::filesystem::path(f).filename().string()] = media::ReadFile(f);
        return out;
    }
    // ffmpeg's copy of the first stream of `type` ("video", "audio") of a
    // fixture, as the decoder wants it.
    std::vector<u8> FfmpegStream(const std::string& path, const std::string& type) {
        return FfmpegStreamOf(scenario::Fixture("media/" + path), type);
    }
    std::vector<u8> FfmpegStreamOf(const std::string& file, const std::string& type) {
        for (const ffmedia::Fields& f : ffmedia::ParseStreams(outside::Run(ffmedia::StreamsCommand(file))))
            if (f.at("codec_type") == type)
                return ffmedia::Extract(file, f, false, evidence_.path() + "/ffmpeg-" + type);
        return {};
    }

    std::unique_ptr<ScriptedLibrary> library_;
    std::unique_ptr<StreamingPlaylist> playlist_;
    media::TempDir evidence_;
    int items_ = 0;
};

}  // namespace network_scenario
