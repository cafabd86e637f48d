// The runtime services on real threads: a BD-J script's queries on a
// generated disc held against bd_info and bd_list_titles, a script playing an
// image of a file of its folder, the BD-J module's threads playing sounds
// while the engine plays button sounds (never one slot for two), and
// concurrent LPCM parses that each get their own image's sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/attached_thread.h"
#include "bdj/bdj.h"
#include "bdj/bdj_control.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing.h"
#include "core/bdrom/runtime/rt_services.h"
#include "oracles/outside_programs.h"
#include "pe/pe_iconfig/audio/pe_iconfig_lpcm.h"
#include "rt_pe_double_impl.h"
#include "rt_sound_fixture.h"
#include "runtime/wait_until.h"

namespace fs = std::filesystem;

namespace {

// ---- the oracles ----------------------------------------------------------------------

// libbluray keeps caches below the user's folders: the tools get their own,
// removed when the tests end.
class ToolHome {
public:
    ToolHome() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/metanav_rt_bdtools_XXXXXX";
        if (const char* made = mkdtemp(pattern)) dir_ = made;
        EXPECT_FALSE(dir_.empty());
    }
    ~ToolHome() {
        // The overload with an error code keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// The static home is made on the first call, shared by later runs of both tools, and removed when
// the process ends. The exit status goes out through status, and the returned text is what the
// tool wrote to standard output.
std::string ToolRun(const std::string& tool, const std::string& args, int* status) {
    static const ToolHome tools;
    const std::string& home = tools.dir();
    // HOME and the three XDG variables are all redirected, since any of them can decide where a
    // cache ends up. The string is read by a shell, which is why the callers quote the tree path
    // and why stderr can be dropped here.
    return outside::Run("env HOME=" + home + " XDG_CACHE_HOME=" + home + "/cache XDG_CONFIG_HOME=" + home +
                            "/config XDG_DATA_HOME=" + home + "/data " + tool + " " + args + " 2>/dev/null",
                        status);
}

struct DiscView {
    bool firstPlay = false, topMenu = false;
    // A count stays at -1 when its line is absent from the output, so a missing line can't pass
    // for a disc with zero titles.
    int hdmvTitles = -1, bdjTitles = -1;
};

DiscView BdInfo(const std::string& tree) {
    int status = -1;
    const std::string out = ToolRun("bd_info", "'" + tree + "'", &status);
    EXPECT_EQ(status, 0) << outside::Missing("bd_info");
    DiscView v;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        // Strips the padding between the name and the colon, so "HDMV titles   : 3" gives the key
        // "HDMV titles". For a blank key find_last_not_of returns npos, npos + 1 is 0, and the
        // whole key is erased.
        key.erase(key.find_last_not_of(' ') + 1);
        const std::string value = line.substr(colon + 1);
        if (key == "First Play supported") v.firstPlay = value.find("yes") != std::string::npos;
        if (key == "Top menu supported") v.topMenu = value.find("yes") != std::string::npos;
        if (key == "HDMV titles") v.hdmvTitles = std::stoi(value);
        if (key == "BD-J titles") v.bdjTitles = std::stoi(value);
    }
    return v;
}

struct PlaylistView {
    int seconds = 0, chapters = 0, clips = 0;
};

// Keyed by playlist number. The map's fixed order matters: the query test builds its script by
// walking this map and later walks it again to match the log lines to playlists.
std::map<u32, PlaylistView> BdListTitles(const std::string& tree) {
    int status = -1;
    const std::string out = ToolRun("bd_list_titles", "-a '" + tree + "'", &status);
    EXPECT_EQ(status, 0) << outside::Missing("bd_list_titles");
    std::map<u32, PlaylistView> playlists;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        int index = 0, h = 0, m = 0, s = 0, chapters = 0, angles = 0, clips = 0;
        unsigned playlist = 0;
        // A line counts when all eight numbers convert; headings and other text fall short and are
        // skipped. With "duration: 00:01:30" the stored length is 0 * 3600 + 1 * 60 + 30 = 90
        // seconds. Index and angles are read just to reach the fields behind them.
        if (std::sscanf(line.c_str(), "index: %d duration: %d:%d:%d chapters: %d angles: %d clips: %d (playlist: %u",
                        &index, &h, &m, &s, &chapters, &angles, &clips, &playlist) == 8)
            playlists[playlist] = {h * 3600 + m * 60 + s, chapters, clips};
    }
    // Without this an unrecognised output format would leave the playlist loops with nothing to
    // check, and the test would pass.
    EXPECT_FALSE(playlists.empty()) << out;
    return playlists;
}

// ---- scripts --------------------------------------------------------------------------

class RtScript : public RtSound {
protected:
    void SetUp() override {
        RtSound::SetUp();
        standin::bdj::Reset();
    }
    void TearDown() override {
        // The module is closed while the sound fixture is still up; RtSound::TearDown comes last.
        // A test that failed before opening the module has no handle to close.
        if (handle_ != BDJ_NO_HANDLE) {
            EXPECT_EQ(BDJ_CloseBDJModule(handle_), 0);
        }
        standin::bdj::Reset();
        RtSound::TearDown();
    }
    // Runs `object`'s configured script to its end; its step log.
    std::vector<std::string> Run(const std::string& object) {
        // The handle goes into the fixture and not into a local, so TearDown closes the module
        // even if a later step fails.
        EXPECT_EQ(BDJ_OpenBDJModule(&handle_, BDJ_MOD_THREAD_PRIORITY_LEVEL, nullptr), 0);
        u32 unbound = 0;
        EXPECT_EQ(BDJ_LoadBDJO(handle_, ("/mnt/cdrom/BDMV/BDJO/" + object + ".bdjo").c_str(), &unbound), 0);
        EXPECT_EQ(BDJ_RunBDJO(handle_), 0);
        // The script runs on another thread, so the log is read after it has finished. The count
        // must be exactly one, which fits a single Run per test.
        EXPECT_TRUE(WaitUntil([] { return standin::bdj::ScriptsFinished() == 1; }));
        return standin::bdj::StepLog();
    }
    // Has to come before Run, which loads the object by the same name. A parse error ends just
    // this method, because ASSERT returns from the function it stands in.
    void Configure(const std::string& object, const std::string& script) {
        standin::bdj::ObjectConfig config;
        std::string error;
        ASSERT_TRUE(standin::bdj::ParseScript(script, config.script, error)) << error;
        standin::bdj::SetObject(object, config);
    }

    BDJ_HANDLE handle_ = BDJ_NO_HANDLE;
};

// The result of the rt step line "rt NAME(ARGS) = R ...".
int ResultOf(const std::string& line) {
    // Reads the integer right after ") = ": "rt RT_GetLoadedPlaylistNum() = 1 number 3" gives 1,
    // as stoi stops at the space. A line without a result fails the test and gives -999, which
    // matches none of the expected values.
    const auto at = line.find(") = ");
    EXPECT_NE(at, std::string::npos) << line;
    return at == std::string::npos ? -999 : std::stoi(line.substr(at + 4));
}

TEST_F(RtScript, QueriesOfAScriptAgreeWithBdInfoAndBdListTitles) {
    const std::string tree = rtfix::FixturePath("hdmv_mini");
    const DiscView info = BdInfo(tree);
    const std::map<u32, PlaylistView> playlists = BdListTitles(tree);
    rtfix::LoadedDisc disc("hdmv_mini");

    // The same number of marks is asked for each playlist, so every block of the log has the same
    // length. The chapter comparison below therefore holds for playlists with at most ten marks.
    constexpr int kMarksAsked = 10;
    // These three lines and the four for titles 1 to 4 fill log[0] to log[6]; the playlist blocks
    // start at log[7].
    std::string script = "rt RT_DBGetTitleNumber\nrt RT_DBGetTitleType 65535\nrt RT_DBGetTitleType 0\n";
    for (int title = 1; title <= 4; ++title) script += "rt RT_DBGetTitleType " + std::to_string(title) + "\n";
    for (const auto& [playlist, view] : playlists) {
        const std::string p = std::to_string(playlist);
        // The load comes first because the loaded-number and mark queries name no playlist and
        // refer to the loaded one.
        script += "rt RT_LoadPlaylist " + p + "\nrt RT_GetLoadedPlaylistNum\nrt RT_DBGetPlayItemCount " + p +
                  "\nrt RT_DBGetPlayListDuration " + p + "\n";
        for (int mark = 0; mark < kMarksAsked; ++mark) script += "rt RT_GetMarkType " + std::to_string(mark) + "\n";
    }
    Configure("00005", script);
    const std::vector<std::string> log = Run("00005");
    // Each playlist adds 4 queries and 10 marks, and the log closes with "end": two playlists give
    // 7 + 2 * 14 + 1 = 36 lines. The check must be fatal, since the indexing below relies on it.
    ASSERT_EQ(log.size(), 7 + playlists.size() * (4 + kMarksAsked) + 1) << ::testing::PrintToString(log);
    EXPECT_EQ(log.back(), "end");

    const int titles = ResultOf(log[0]);
    EXPECT_EQ(titles, info.hdmvTitles + info.bdjTitles);
    ASSERT_LE(titles, 4) << "the script asks for titles 1 to 4";
    int hdmv = 0, bdj = 0;
    for (int title = 1; title <= titles; ++title) {
        // Title 1 is at log[3], behind the title number and the queries for 65535 and 0.
        const int type = ResultOf(log[2 + title]);
        // Types 0 and 1 count as HDMV and 2 and 3 as BD-J. An answer of -1 adds to neither, so a
        // title that isn't found makes the totals differ.
        hdmv += type == 0 || type == 1;
        bdj += type == 2 || type == 3;
    }
    EXPECT_EQ(hdmv, info.hdmvTitles);
    EXPECT_EQ(bdj, info.bdjTitles);
    // 65535 asks for First Play and 0 for the top menu; -1 means the disc has none.
    EXPECT_EQ(ResultOf(log[1]) != -1, info.firstPlay);
    EXPECT_EQ(ResultOf(log[2]) != -1, info.topMenu);

    size_t at = 7;
    for (const auto& [playlist, view] : playlists) {
        SCOPED_TRACE("playlist " + std::to_string(playlist));
        EXPECT_EQ(ResultOf(log[at]), 1) << log[at];
        EXPECT_EQ(log[at + 1], "rt RT_GetLoadedPlaylistNum() = 1 number " + std::to_string(playlist));
        EXPECT_EQ(ResultOf(log[at + 2]), view.clips);
        // The script's duration is in milliseconds and the tool prints whole seconds, so the
        // division drops the fraction: 90500 becomes 90.
        EXPECT_EQ(ResultOf(log[at + 3]) / 1000, view.seconds);
        int chapters = 0;
        // Only marks of type 1 are chapters; another type, or an error for a mark past the last
        // one, adds nothing.
        for (int mark = 0; mark < kMarksAsked; ++mark) chapters += ResultOf(log[at + 4 + mark]) == 1;
        EXPECT_EQ(chapters, view.chapters);
        at += 4 + kMarksAsked;
    }
}

TEST_F(RtScript, AScriptPlaysAnImageOfItsFolderAndOfTheDisc) {
    rtfix::LoadedDisc disc("hdmv_mini");
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::string folder = fs::temp_directory_path() / ("metanav_rt_scripts_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const rtfix::Sound sound{.configuration = 3, .bytes = 48000, .seed = 21};
    rtfix::WriteFile(folder + "/click.lpcm", rtfix::SoundImage({sound}));
    // Parsed images are numbered from 1 in order, so click.lpcm is buffer 1 and the disc's file
    // buffer 2. Freeing buffer 1 must make its next play fail while buffer 2 still plays.
    const std::string script = "rt RT_ParseLPCM click.lpcm\n"
                               "rt RT_PlaySound 1 0.5\n"
                               "rt RT_StopIASound $\n"
                               "rt RT_ParseLPCM /mnt/cdrom/BDMV/AUXDATA/sound.bdmv\n"
                               "rt RT_PlaySound 2 1.0\n"
                               "rt RT_StopIASound $\n"
                               "rt RT_FreeSoundBuffer 1\n"
                               "rt RT_PlaySound 1 1.0\n"
                               "rt RT_PlaySound 2 1.0\n";  // left playing: the run's end stops it
    // The file's name is the object's number, which is how Run("00005") finds this script.
    rtfix::WriteFile(folder + "/00005.script", rtfix::Bytes(script.begin(), script.end()));
    std::string error;
    ASSERT_TRUE(standin::bdj::LoadScriptFolder(folder, error)) << error;
    const std::vector<std::string> log = Run("00005");
    // By now the script has finished, so click.lpcm is no longer needed. Removing the folder
    // before the assertions clears it even when they fail.
    fs::remove_all(folder);
    // Nine steps and the closing "end".
    ASSERT_EQ(log.size(), 10u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "rt RT_ParseLPCM(click.lpcm) object 1 size 48000 channels 2");
    EXPECT_GE(ResultOf(log[1]), 2);
    EXPECT_EQ(log[2], "rt RT_StopIASound($) = 0");
    // The disc's sound.bdmv: sound 0 is mono, 9600 bytes.
    EXPECT_EQ(log[3], "rt RT_ParseLPCM(/mnt/cdrom/BDMV/AUXDATA/sound.bdmv) object 2 size 9600 channels 1");
    EXPECT_GE(ResultOf(log[4]), 2);
    EXPECT_EQ(log[5], "rt RT_StopIASound($) = 0");
    EXPECT_EQ(log[6], "rt RT_FreeSoundBuffer(1)");
    EXPECT_EQ(log[7], "rt RT_PlaySound(1, 1.0) no such buffer");
    EXPECT_GE(ResultOf(log[8]), 2);
    EXPECT_EQ(log[9], "end");
    // Before the run's buffers were freed, the sound still playing from one
    // was stopped and its slot closed.
    for (u32 id = kPeSoundFirst; id <= kPeSoundLast; ++id) EXPECT_EQ(State(id), PE_SOUND_STATE_CLOSED);
}

// ---- concurrent sounds ----------------------------------------------------------------

// Playback control's handle with only the engine the sound calls use, as a
// running playback control has it.
class RtSoundsWithButtons : public RtSound {
protected:
    void SetUp() override {
        RtSound::SetUp();
        // The base fixture is set up first, because its pe() supplies the engine handle stored
        // here.
        handle_ = std::make_unique<tagPBC_HANDLE>();
        handle_->peHandle = pe();
        PbcSetHandle(handle_.get());
    }
    void TearDown() override {
        // The global pointer is cleared before the engine goes down and before handle_ is
        // destroyed, so it can't be left pointing at freed memory.
        PbcSetHandle(nullptr);
        RtSound::TearDown();
    }
    std::unique_ptr<tagPBC_HANDLE> handle_;
};

TEST_F(RtSoundsWithButtons, ScriptThreadsAndButtonSoundsNeverShareASlot) {
    UseSounds(LongSounds());
    // The sounds are made long so that those started early in a round still hold their slots when
    // the last one starts.
    const rtfix::Bytes image = rtfix::SoundImage({{.configuration = 3, .bytes = 960000, .seed = 5}});
    unsigned char* object = nullptr;
    unsigned long size = 0;
    int channels = 0;
    RT_ParseLPCM(const_cast<u8*>(image.data()), &object, &size, &channels, image.size());
    ASSERT_NE(object, nullptr);
    u8* button = nullptr;
    u32 buttonSize = 0;
    // This pointer comes from the loaded sound database, so unlike object it isn't freed at the
    // end of the test.
    ASSERT_EQ(SOUNDDBGetSoundData(1, &button, &buttonSize), 0);

    for (int round = 0; round < 8; ++round) {
        // Each vector is filled by one thread and read after the inner block has closed, so none
        // needs a lock.
        std::vector<int> fromDb, fromBuffer, buttons;
        {
            AttachedThread a("bdj-a", [&] {
                for (int n = 0; n < 3; ++n) fromDb.push_back(RT_PlayFromSoundDB(0, 1.0f));
            });
            AttachedThread b("bdj-b", [&] {
                for (int n = 0; n < 3; ++n) fromBuffer.push_back(RT_PlaySound(object, size, channels, 1.0f));
            });
            AttachedThread c("PbcEngineTask", [&] {
                for (int n = 0; n < 2; ++n) {
                    // A failed open or play is recorded as -1 and not skipped: the total stays 8
                    // and the slot check below then shows which slot is missing.
                    i32 id = -1;
                    if (PlayCtrlAMOpenSound(1, 0, button, buttonSize, &id) == 0 && PlayCtrlAMPlaySound(id) == 0)
                        buttons.push_back(id);
                    else
                        buttons.push_back(-1);
                }
            });
        }
        // A multiset keeps duplicates, so a slot handed out twice shows as a count of 2.
        std::multiset<int> taken;
        for (const auto* list : {&fromDb, &fromBuffer, &buttons})
            for (int slot : *list) taken.insert(slot);
        // 3 + 3 + 2 sounds match the eight slots 2 to 9 exactly, so a round passes only if every
        // slot is taken once.
        ASSERT_EQ(taken.size(), 8u);
        for (int slot = 2; slot <= 9; ++slot)
            ASSERT_EQ(taken.count(slot), 1u) << "round " << round << ": slot " << slot << " of "
                                             << ::testing::PrintToString(taken);
        // Stopping all eight gives the next round a full set of slots, and after the last round it
        // lets go of the buffer before it is freed.
        for (u32 id = kPeSoundFirst; id <= kPeSoundLast; ++id) ASSERT_EQ(RT_StopIASound(id), 0);
    }
    RT_FreeSoundBuffer(object);
}

TEST_F(RtSound, ConcurrentParsesEachGetTheirOwnImagesSound) {
    const rtfix::Sound stereo{.configuration = 3, .bytes = 6000, .seed = 31};
    // Size, channel count and seed all differ from the stereo sound, so a result mixed up between
    // the threads fails at least one comparison.
    const rtfix::Sound mono{.configuration = 1, .bytes = 2002, .seed = 47};
    // The second image lists the mono sound first, and that is the one the parse is expected to
    // return.
    const rtfix::Bytes images[2] = {rtfix::SoundImage({stereo}), rtfix::SoundImage({mono, stereo})};
    const rtfix::Sound* expected[2] = {&stereo, &mono};
    std::atomic<int> wrong[2] = {0, 0};
    auto parse = [&](int which) {
        rtfix::Bytes image = images[which];
        const rtfix::Bytes samples = rtfix::Samples(*expected[which]);
        for (int n = 0; n < 200; ++n) {
            unsigned char* object = nullptr;
            unsigned long size = 0;
            int channels = 0;
            RT_ParseLPCM(image.data(), &object, &size, &channels, image.size());
            // The object given out is a tagLPCM_BUFFER behind a plain byte pointer, and the
            // samples are reached through its dataAddress.
            const auto* buffer = reinterpret_cast<const tagLPCM_BUFFER*>(object);
            // The order of the tests matters: the null check guards the access to buffer, and the
            // size check keeps std::equal from reading past the samples.
            const bool right = buffer && size == samples.size() &&
                               channels == (expected[which]->configuration == 1 ? 1 : 2) &&
                               std::equal(samples.begin(), samples.end(), static_cast<const u8*>(buffer->dataAddress));
            if (!right) ++wrong[which];
            RT_FreeSoundBuffer(object);
            // Yielding on every 16th pass encourages the two threads to interleave inside their
            // 200 parses.
            if (n % 16 == 0) (void)OS_TaskYield();
        }
    };
    {
        AttachedThread a("bdj-a", [&] { parse(0); });
        AttachedThread b("bdj-b", [&] { parse(1); });
    }
    EXPECT_EQ(wrong[0].load(), 0);
    EXPECT_EQ(wrong[1].load(), 0);
}

}  // namespace
