// The video-file navigator in the whole engine on the virtual clock: the
// fixture videos copied onto a USB stick, a streaming playlist of them as
// the host builds it, the host's media library answering for local files,
// and the navigation started as the host starts it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "doubles/scripted_library.h"
#include "engine/engine_scenario.h"
#include "streaming/filereader/scanner.h"

namespace video_scenario {

inline constexpr const char* kStick = "/mnt/removable/usba";

class VideoScenario : public scenario::EngineScenario {
protected:
    // The library is made before the engine and goes after it, as the host
    // keeps it: what it makes once for the process is not the engine's.
    void BeforeUp() override {
        cds::Scanner::Create();
        playlist_.emplace();
        library_.emplace(scripted_library::kQuiet);
        cds::cDataReader = &*library_;
    }
    void AfterDown() override {
        cds::cDataReader = nullptr;
        library_.reset();
        playlist_.reset();
        cds::Scanner::Destroy();
    }

    // Copies each fixture video (media/video/NAME) onto the stick and adds it.
    void Add(const std::vector<std::string>& names) {
        const std::string stick = env_.Path(kStick);
        std::filesystem::create_directories(stick);
        for (const std::string& name : names) {
            const std::string to = stick + "/" + name;
            if (!std::filesystem::exists(to))
                std::filesystem::copy_file(scenario::Fixture("media/video/" + name), to);
            playlist_->addItem(std::string("file://") + kStick + "/" + name, TypeOf(name));
        }
    }
    // A longer H.264 and AAC clip than the fixtures', made with ffmpeg, for
    // what must not run into the end of the item.
    void AddLong(const std::string& name, int seconds) {
        const std::string stick = env_.Path(kStick);
        std::filesystem::create_directories(stick);
        const std::string d = std::to_string(seconds);
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=" + d +
                                    " -f lavfi -i sine=frequency=440:duration=" + d +
                                    " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -movflags +faststart '" +
                                    stick + "/" + name + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg (scripts/deps.sh) made no " << name;
        playlist_->addItem(std::string("file://") + kStick + "/" + name, STREAMING_MEDIA_MP4);
    }
    // Full power, then the navigation of the playlist.
    ::testing::AssertionResult Start() {
        if (!env_.PowerUp()) return ::testing::AssertionFailure() << "no full power";
        return Navigate(MEDIA_FORMAT_STREAM_VIDEO, &*playlist_);
    }
    // The command given, then its status event awaited from that moment on.
    ::testing::AssertionResult Answered(u32 command, u32 parameter, const scenario::Event& wanted) {
        const size_t from = EventCount();
        if (Command(command, parameter) != 0) return ::testing::AssertionFailure() << "command " << command << " refused";
        return Await(wanted, from);
    }
    // Play from the stopped state: the rate report's status 2, then the first picture's.
    ::testing::AssertionResult Play() {
        const size_t from = EventCount();
        if (Command(ZEBU_COMMAND_PLAY) != 0) return ::testing::AssertionFailure() << "play refused";
        if (WaitFor([&] { return EventsOf({USR_EVENT_PLAYING}, from).size() >= 2; }, 60000))
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "no first picture; events:";
        for (const scenario::Event& e : Events(from)) failure << " " << e;
        return failure;
    }
    // The event, from `from` on, within the clock's `msec`.
    ::testing::AssertionResult Await(const scenario::Event& wanted, size_t from = 0, u32 msec = 60000) {
        if (WaitForEvent(wanted, from, msec)) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "no " << wanted << "; events:";
        for (const scenario::Event& e : Events(from)) failure << " " << e;
        return failure;
    }
    u32 Query(_tagNAVGET id, uintptr_t parameter = 0) {
        u32 out = 0xDEAD;
        (void)engine().m_MediaNav.load()->NavGet(id, &out, nullptr, parameter);
        return out;
    }

    // Made and deleted inside the leak check's span, as the engine's objects are.
    std::optional<StreamingPlaylist> playlist_;
    // The host's media library: local files only.
    std::optional<cds::DataReader> library_;

private:
    static StreamingMediaType TypeOf(const std::string& name) {
        const std::string ext = name.substr(name.rfind('.') + 1);
        if (ext == "avi") return STREAMING_MEDIA_AVI;
        if (ext == "wmv") return STREAMING_MEDIA_WMV;
        if (ext == "mpg" || ext == "ts") return STREAMING_MEDIA_MPG;
        if (ext == "mkv") return STREAMING_MEDIA_MKV;
        return STREAMING_MEDIA_MP4;
    }
};

}  // namespace video_scenario
