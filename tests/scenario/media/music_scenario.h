// The whole engine playing music files: a USB stick's folder with copies of
// the media fixtures, the host's media library (local files, and DLNA items
// as a test scripts them), the playlist the host builds, and the status
// events with the file names that events 85 to 88 carry, copied while they
// are delivered. The decoder runs freely, so items play as fast as they are
// fed; the navigator's timer runs on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/metanav/streaming_playlist/media_scanner.h"
#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "decoder/standin_decode.h"
#include "doubles/scripted_library.h"
#include "engine/engine_scenario.h"
#include "oracles/outside_programs.h"
#include "recorders/log_capture.h"
#include "streaming/filereader/scanner.h"

namespace music_scenario {

inline constexpr const char* kStick = "/mnt/removable/usba";

class MusicScenario : public scenario::EngineScenario {
protected:
    MusicScenario() : scenario::EngineScenario(/*presents=*/false) {}

    void BeforeUp() override {
        standin::decode::SetPacing(standin::decode::Pacing::Free);
        cds::Scanner::Create();
    }
    void AfterUp() override {
        ASSERT_EQ(UsrRegisterCallback(&MusicScenario::CopyName, this), 0);
        library_ = std::make_unique<ScriptedLibrary>();
        playlistHolder_ = std::make_unique<StreamingPlaylist>();
        ASSERT_TRUE(env_.PowerUp());
    }
    void BeforeDown() override {
        library_.reset();
        playlistHolder_.reset();
        (void)UsrRemoveCallback(&MusicScenario::CopyName);
    }
    void AfterDown() override { cds::Scanner::Destroy(); }

    // A copy of a media fixture (media/music/NAME) on the stick as `as`.
    void OnStick(const std::string& fixture, const std::string& as) const {
        const std::string to = env_.Path(std::string(kStick) + "/" + as);
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::filesystem::copy_file(scenario::Fixture("media/music/" + fixture), to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A file of the stick's with these bytes.
    void BytesOnStick(const std::string& as, const std::string& bytes) const {
        const std::string to = env_.Path(std::string(kStick) + "/" + as);
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::ofstream(to, std::ios::binary) << bytes;
    }
    // An MP3 of `seconds`: the fixtures last 3 s, too short for the trick-play rows.
    ::testing::AssertionResult LongMp3OnStick(const std::string& as, int seconds) const {
        return ToneOnStick(as, seconds, "-c:a libmp3lame -b:a 128k -write_xing 0 -f mp3");
    }
    // A file made by ffmpeg from a tone of `seconds` with these output options.
    ::testing::AssertionResult ToneOnStick(const std::string& as, int seconds, const std::string& options) const {
        if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty())
            return ::testing::AssertionFailure() << missing;
        const std::string to = env_.Path(std::string(kStick) + "/" + as);
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        const std::string command =
            "ffmpeg -v error -y -threads 1 -f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=" +
            std::to_string(seconds) + "' -ac 2 " + options + " -flags +bitexact '" + to + "'";
        if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << "ffmpeg failed: " << command;
        return ::testing::AssertionSuccess();
    }
    // The stick's music files as the host lists them, sorted by name.
    void ScanStick() { MediaScanner::createMusicPlaylist(kStick, &playlist(), 8); }

    ::testing::AssertionResult StartMusic() {
        if (engine().StartNav(MEDIA_FORMAT_MUSIC, &playlist(), MEDIUM_USB_A, 1, 0) != 0)
            return ::testing::AssertionFailure() << "StartNav refused";
        if (engine().m_ActiveFormat.load() != MEDIA_FORMAT_MUSIC)
            return ::testing::AssertionFailure() << "music is not navigating";
        return ::testing::AssertionSuccess();
    }

    // The events of the navigator's own types from `from` on.
    std::vector<scenario::Event> NavEvents(size_t from = 0) const {
        return EventsOf({USR_EVENT_PROHIBITED, USR_EVENT_PAUSED, USR_EVENT_PLAYING, USR_EVENT_STOPPED,
                         USR_EVENT_FAST_FORWARD, USR_EVENT_FAST_BACKWARD, USR_EVENT_CHAPTER_CHANGE, USR_EVENT_REPEAT,
                         USR_EVENT_TIME_SEARCH, USR_EVENT_RANDOM, USR_EVENT_FILE_UNPLAYABLE,
                         USR_EVENT_FILE_WITHOUT_AUDIO, USR_EVENT_FILE_UNPLAYABLE_87, USR_EVENT_FILE_UNPLAYABLE_88},
                        from);
    }
    bool WaitForType(uintptr_t type, size_t from = 0, u32 msec = 60000) const {
        return WaitFor([&] { return !EventsOf({type}, from).empty(); }, msec);
    }
    u32 Query(_tagNAVGET id, uintptr_t parameter = 0) {
        u32 out = 0xDEADu;
        EXPECT_EQ(engine().m_MediaNav.load()->NavGet(id, &out, nullptr, parameter), 0u) << id;
        return out;
    }

    // The names events 85 to 88 carried, with their types, in order.
    struct Named {
        u32 type;
        std::string name;
        uintptr_t size;
        bool operator==(const Named&) const = default;
    };
    std::vector<Named> Names() {
        const std::lock_guard<std::mutex> hold(namesLock_);
        return names_;
    }

    // The host's playlist: made with the engine, so that its mutex is not
    // counted as left behind, and kept until the navigation has stopped.
    StreamingPlaylist& playlist() { return *playlistHolder_; }
    std::unique_ptr<ScriptedLibrary> library_;

private:
    static i32 CopyName(ZEBU_STATUS_EVENT* event, void* self) {
        if (event->type < USR_EVENT_FILE_UNPLAYABLE || event->type > USR_EVENT_FILE_UNPLAYABLE_88) return 0;
        auto* rig = static_cast<MusicScenario*>(self);
        const std::lock_guard<std::mutex> hold(rig->namesLock_);
        rig->names_.push_back({event->type, reinterpret_cast<const char*>(event->p2), event->p3});
        return 0;
    }

    std::unique_ptr<StreamingPlaylist> playlistHolder_;
    std::mutex namesLock_;
    std::vector<Named> names_;
};

}  // namespace music_scenario
