// The BD-ROM database readers on the discs that tools/fixtures/bdmv writes at
// build time, held against independent readers of the very same trees:
// libbluray's bd_info (the index and its AppInfoBDMV) and bd_list_titles -a -l
// (every playlist: duration, chapters, angles, clips, streams, languages), and
// ffprobe on the stream files (the clips' streams, and the key frames that the
// EP maps must lead to).
//
// Each disc goes into the stand-in drive, which shows it at "/mnt/cdrom" and
// answers its volume label, and is then loaded as a disc insertion loads it:
// misauthored-disc recognition, index, movie objects, sounds, every clip, and
// every playlist one at a time.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/hdmvmod/navcmd.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "drive/drive_control.h"
#include "oracles/ffprobe_key_frames.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "sys/sys.h"
#include "sys/sys_ioctl.h"
#include "util/env.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIndex = "/mnt/cdrom/BDMV/index.bdmv";
constexpr const char* kIndexBackup = "/mnt/cdrom/BDMV/BACKUP/index.bdmv";
constexpr const char* kPlaylistDir = "/mnt/cdrom/BDMV/PLAYLIST/";
constexpr const char* kPlaylistBackupDir = "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/";
constexpr const char* kClipDir = "/mnt/cdrom/BDMV/CLIPINF/";
constexpr const char* kClipBackupDir = "/mnt/cdrom/BDMV/BACKUP/CLIPINF/";

const char* const kEnvironment[] = {"MISAUTHORED", "MemoryMode256MB", "BDJ_GRAPHICS_PIXELFORMAT"};

std::string FixturePath(const std::string& tree) {
    return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + tree;
}

std::string Name5(u32 n) {
    char s[16];
    std::snprintf(s, sizeof s, "%05u", n);
    return s;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// ---- the oracles ------------------------------------------------------------

// libbluray keeps caches and BD-J storage below the user's directories: the
// tools get directories of their own, removed when the tests end.
class ToolHome {
public:
    ToolHome() {
        char pattern[] = "/tmp/metanav_bdtools_XXXXXX";
        if (const char* made = mkdtemp(pattern)) dir_ = made;
    }
    ~ToolHome() {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    std::string env() const {
        return "env HOME=" + Quote(dir_) + " XDG_CACHE_HOME=" + Quote(dir_ + "/cache") +
               " XDG_CONFIG_HOME=" + Quote(dir_ + "/config") + " XDG_DATA_HOME=" + Quote(dir_ + "/data") +
               " ";
    }

private:
    std::string dir_;
};

const ToolHome& Tools() {
    static const ToolHome home;
    return home;
}

// Standard output of a shell command; nullopt when it cannot run or fails.
std::optional<std::string> RunTool(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    if (pclose(p) != 0) return std::nullopt;
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// What bd_info says of a disc (the index and AppInfoBDMV), and what our
// index database gives for the same.
struct IndexView {
    bool firstPlay = false, topMenu = false;
    int hdmvTitles = -1, bdjTitles = -1;
    bool stereoPreferred = false, stereoContent = false;
    int videoFormat = -1, frameRate = -1;
    std::string volume;  // bd_info of an image only
};

// "720p (0x5)", "ignored (0x0)": the code in the parentheses.
int CodeInParentheses(const std::string& v) {
    const auto at = v.find("(0x");
    return at == std::string::npos ? -1 : static_cast<int>(std::strtol(v.c_str() + at + 3, nullptr, 16));
}

std::optional<IndexView> BdInfo(const std::string& disc) {
    const auto out = RunTool(Tools().env() + "bd_info " + Quote(disc) + " 2>/dev/null");
    if (!out) return std::nullopt;
    IndexView v;
    for (const std::string& line : Lines(*out)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        if (key == "First Play supported")
            v.firstPlay = value == "yes";
        else if (key == "Top menu supported")
            v.topMenu = value == "yes";
        else if (key == "HDMV titles")
            v.hdmvTitles = std::stoi(value);
        else if (key == "BD-J titles")
            v.bdjTitles = std::stoi(value);
        else if (key == "initial mode preference")
            v.stereoPreferred = value == "3D";
        else if (key == "3D content exists")
            v.stereoContent = value == "Yes";
        else if (key == "video format")
            v.videoFormat = CodeInParentheses(value);
        else if (key == "frame rate")
            v.frameRate = CodeInParentheses(value);
        else if (key == "Volume Identifier")
            v.volume = value;
    }
    return v;
}

// One playlist as bd_list_titles -a -l lists it, and as our playlist database
// gives it.
struct TitleView {
    u32 seconds = 0;
    int chapters = 0, angles = 0, clips = 0;
    int video = 0, audio = 0, pg = 0, ig = 0, secondaryVideo = 0, secondaryAudio = 0;
    // "AUD" and "PG": the languages of the first play item's streams.
    std::map<std::string, std::vector<std::string>> languages;

    bool operator==(const TitleView&) const = default;
};

std::ostream& operator<<(std::ostream& o, const TitleView& t) {
    o << t.seconds << " s, " << t.chapters << " chapters, " << t.angles << " angles, " << t.clips
      << " clips, V:" << t.video << " A:" << t.audio << " PG:" << t.pg << " IG:" << t.ig
      << " SV:" << t.secondaryVideo << " SA:" << t.secondaryAudio;
    for (const auto& [kind, langs] : t.languages) {
        o << " " << kind << ":";
        for (const auto& l : langs) o << " " << l;
    }
    return o;
}

// Playlist number -> title.
std::optional<std::map<u32, TitleView>> BdListTitles(const std::string& disc) {
    const auto out = RunTool(Tools().env() + "bd_list_titles -a -l " + Quote(disc) + " 2>/dev/null");
    if (!out) return std::nullopt;
    std::map<u32, TitleView> titles;
    TitleView* current = nullptr;
    for (const std::string& line : Lines(*out)) {
        int index = 0, h = 0, m = 0, s = 0;
        TitleView t;
        char playlist[6] = {};
        if (std::sscanf(line.c_str(),
                        "index: %d duration: %d:%d:%d chapters: %d angles: %d clips: %d (playlist: "
                        "%5[0-9].mpls) V:%d A:%d PG:%d IG:%d SV:%d SA:%d",
                        &index, &h, &m, &s, &t.chapters, &t.angles, &t.clips, playlist, &t.video, &t.audio,
                        &t.pg, &t.ig, &t.secondaryVideo, &t.secondaryAudio) == 14) {
            t.seconds = static_cast<u32>(h * 3600 + m * 60 + s);
            current = &(titles[static_cast<u32>(std::stoul(playlist))] = t);
        } else if (current && !line.empty() && line[0] == '\t') {
            const auto colon = line.find(':');
            if (colon != std::string::npos)
                current->languages[Trim(line.substr(0, colon))] = Words(line.substr(colon + 1));
        }
    }
    return titles;
}

// A stream of a stream file as ffprobe reads it.
struct ProbedStream {
    u16 pid = 0;
    std::string codecType, codec, tag, language;
};

std::optional<std::vector<ProbedStream>> ProbeStreams(const std::string& file) {
    const auto out = RunTool(
        "ffprobe -v error -show_entries stream=index,id,codec_type,codec_name,codec_tag:stream_tags=language "
        "-of flat " +
        Quote(file) + " 2>/dev/null");
    if (!out) return std::nullopt;
    // "streams.stream.1.codec_name="ac3"": only the top-level stream list.
    std::map<int, ProbedStream> streams;
    for (const std::string& line : Lines(*out)) {
        if (line.rfind("streams.stream.", 0) != 0) continue;
        const auto dot = line.find('.', 15), eq = line.find('=');
        if (dot == std::string::npos || eq == std::string::npos) continue;
        const int index = std::stoi(line.substr(15, dot - 15));
        const std::string key = line.substr(dot + 1, eq - dot - 1);
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        ProbedStream& ps = streams[index];
        if (key == "id")
            ps.pid = static_cast<u16>(std::stoul(value, nullptr, 0));
        else if (key == "codec_type")
            ps.codecType = value;
        else if (key == "codec_name")
            ps.codec = value;
        else if (key == "codec_tag")
            ps.tag = value;
        else if (key == "tags.language")
            ps.language = value;
    }
    std::vector<ProbedStream> list;
    for (const auto& [index, s] : streams) list.push_back(s);
    return list;
}

// ---- text forms of the loaded tables -------------------------------------------

u64 Fnv(const void* data, std::size_t n, u64 h = 1469598103934665603ull) {
    const auto* b = static_cast<const u8*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

std::string Chars(const char* s, std::size_t n) { return std::string(s, s + n); }

std::string Hex(const u8* b, std::size_t n) {
    std::string s;
    char two[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", b[i]);
        s += two;
    }
    return s;
}

std::string Entry(const tagSTREAM_ENTRY_db& e) {
    std::ostringstream o;
    o << "type " << +e.stream_type << " sub-path " << +e.ref_to_SubPath_id << " sub-clip "
      << +e.ref_to_subClip_entry_id << " pid " << std::hex << e.stream_PID;
    return o.str();
}

std::string Attributes(const tagSTREAM_ATTRIBUTES_db& a) {
    std::ostringstream o;
    o << "coding " << std::hex << +a.stream_coding_type << " " << Hex(a.attr.bytes, sizeof a.attr.bytes);
    return o.str();
}

std::string Stn(const char* kind, const tagSTN_ENTRY_db& e) {
    return std::string(kind) + " " + Entry(e.stream_entry) + " " + Attributes(e.stream_attributes);
}

// The BD-J object name or the movie object id of an index record.
// The access type belongs to titles only.
std::string IndexObject(const tagINDEX_OBJECT_db* o, bool title = true) {
    if (!o) return "none";
    std::ostringstream s;
    if (o->object_type == INDEX_OBJECT_BDJ)
        s << "bdj " << Chars(o->bdjo_name, 5);
    else
        s << "hdmv " << o->mobj_id;
    s << " playback " << o->playback_type;
    if (title) s << " access " << o->access_type;
    return s.str();
}

// ---- the fixture -----------------------------------------------------------

// The disc mount's volume label through the drive's own inspection call, for a
// process in which an earlier test took the drive's answer away (a test that
// registers its own answer for "/mnt/cdrom" and removes it afterwards).
int AnswerFromDrive(const char*, unsigned long request, void* arg, void*) {
    if (request != SYS_IOCTL_GETVOLIDENT || !arg) {
        errno = ENOTTY;
        return -1;
    }
    DRIVE_INFO info{};
    DriveGetInfo(&info);
    std::memset(arg, 0, SYS_VOLIDENT_SIZE);
    std::memcpy(arg, info.volumeLabel, strnlen(info.volumeLabel, SYS_VOLIDENT_SIZE - 1));
    return 0;
}

class GeneratedDisc : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/metanav_bdmv_discs_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir_ = made;
        SysSetRootDir(dir_.c_str());
        for (const char* name : kEnvironment) ASSERT_EQ(EnvUnset(name), 0);
    }

    void TearDown() override {
        Eject();
        if (ownAnswer_) {
            EXPECT_EQ(SysIoctlRegister(DRIVE_MOUNT_POINT, nullptr, nullptr), 0);
        }
        SysSetRootDir("");
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        for (const char* name : kEnvironment) EXPECT_EQ(EnvUnset(name), 0);
        leaks_.expectNothingLeft();
    }

    // What a disc insertion runs: the recognition, then the index, the movie
    // objects and the sounds; then every clip, as playback control loads the
    // clips of a playlist before it plays it.
    void Insert(const std::string& disc) { InsertTree(FixturePath(disc)); }

    void InsertTree(const std::string& tree) {
        Eject();
        ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK) << tree;
        inserted_ = true;
        char label[SYS_VOLIDENT_SIZE];
        if (SysIoctl("/mnt/cdrom/.", SYS_IOCTL_GETVOLIDENT, label) != 0 && errno == ENOTTY) {
            ASSERT_EQ(SysIoctlRegister(DRIVE_MOUNT_POINT, AnswerFromDrive, nullptr), 0);
            ownAnswer_ = true;
        }
        LogCapture log;
        misauthoredRc_ = IndexCheckForMisAuthoredDisk();
        created_ = true;  // what a failed create leaves is deleted all the same
        ASSERT_EQ(IndexCreate(), 0);
        ASSERT_EQ(MvObjCreate(), 0);
        ASSERT_EQ(SOUNDDBCreate(), 0);
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
        indexRc_ = IndexLoad(kIndex, kIndexBackup);
        mobjRc_ = MvObjLoad();
        soundRc_ = SOUNDDBLoad();
        clipRc_.clear();
        for (u32 clip : Numbers("/mnt/cdrom/BDMV/CLIPINF", ".clpi"))
            clipRc_[clip] = ClpInfoMgrLoad(clip, kClipDir, kClipBackupDir);
        playlists_ = Numbers("/mnt/cdrom/BDMV/PLAYLIST", ".mpls");
        insertLog_ = log.text();
    }

    // Deletes the databases in the reverse order of their creation and takes
    // the disc out.
    void Eject() {
        if (created_) {
            EXPECT_EQ(ClpInfoMgrDelete(), 0);
            EXPECT_EQ(MPLSDelete(), 0);
            EXPECT_EQ(SOUNDDBDelete(), 0);
            EXPECT_EQ(MvObjDelete(), 0);
            EXPECT_EQ(IndexDelete(), 0);
            created_ = false;
        }
        if (inserted_) {
            EXPECT_EQ(DriveEject(), DRIVE_OK);
            inserted_ = false;
        }
    }

    // The numbers of the "nnnnn.ext" files of a disc directory, in order.
    static std::vector<u32> Numbers(const char* playerDir, const std::string& ext) {
        std::vector<u32> numbers;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(SysMappedPath(playerDir), ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() == 5 + ext.size() && name.compare(5, ext.size(), ext) == 0 &&
                std::all_of(name.begin(), name.begin() + 5, [](char c) { return c >= '0' && c <= '9'; }))
                numbers.push_back(static_cast<u32>(std::stoul(name.substr(0, 5))));
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    std::string StreamFile(u32 clip) const {
        return SysMappedPath(("/mnt/cdrom/BDMV/STREAM/" + Name5(clip) + ".m2ts").c_str());
    }

    void ExpectEverythingLoaded(const std::string& disc) {
        EXPECT_EQ(indexRc_, 0) << disc;
        EXPECT_EQ(mobjRc_, 0) << disc;
        // Only hdmv/ and its variants carry button sounds; a disc without
        // sound.bdmv loads no sounds and says so.
        EXPECT_EQ(soundRc_, fs::exists(SysMappedPath("/mnt/cdrom/BDMV/AUXDATA/sound.bdmv")) ? 0 : -1) << disc;
        EXPECT_FALSE(clipRc_.empty()) << disc;
        for (const auto& [clip, rc] : clipRc_) EXPECT_EQ(rc, 0) << disc << " clip " << Name5(clip);
        EXPECT_FALSE(playlists_.empty()) << disc;
    }

    // ---- our side of bd_info and bd_list_titles ----

    static IndexView OurIndexView() {
        IndexView v;
        // Without a BD-J module a BD-J first playback or top menu is no
        // entry point for libbluray; the index holds it all the same, and the
        // tests that follow look at those records themselves.
        const auto hdmvEntry = [](const tagINDEX_OBJECT_db* o) {
            return o && o->object_type == INDEX_OBJECT_HDMV && o->mobj_id != INDEX_NO_MOVIE_OBJECT;
        };
        v.firstPlay = hdmvEntry(IndexGetFirstPlayback());
        v.topMenu = hdmvEntry(IndexGetTopMenu());
        v.hdmvTitles = v.bdjTitles = 0;
        const u16* titles = IndexGetNumberOfTitles();
        for (u16 n = 1; titles && n <= *titles; ++n) {
            const tagINDEX_OBJECT_db* t = IndexGetTitle(n);
            if (!t) continue;
            ++(t->object_type == INDEX_OBJECT_BDJ ? v.bdjTitles : v.hdmvTitles);
        }
        tagAPPINFOBDMV_db* app = nullptr;
        if (IndexGetAppInfoBDMV(&app) == 0 && app) {
            v.stereoPreferred = app->initial_output_mode_preference == 1;
            v.stereoContent = app->SS_content_exist_flag == 1;
            v.videoFormat = app->video_format;
            v.frameRate = app->frame_rate;
        }
        return v;
    }

    // The loaded playlist in bd_list_titles' terms. Where the two readers
    // count differently by design:
    // - chapters: libbluray's chapters are the entry marks; the playlist
    //   database holds every mark, link points (mark type 2) included, so
    //   only the entry marks (type 1) count here;
    // - angles: a play item that is not multi-angle keeps number_of_angles 0
    //   (the field is read only with is_multi_angle); it plays one angle;
    // - the streams and languages are those of the first play item.
    static TitleView OurTitleView() {
        TitleView t;
        u16 items = 0;
        EXPECT_EQ(MPLSGetNumberOfPlayItems(&items), 0);
        u64 ticks45 = 0;
        t.angles = 0;
        for (u16 i = 0; i < items; ++i) {
            tagPLAYITEM_db* pi = nullptr;
            EXPECT_EQ(MPLSGetPlayItem(i, &pi), 0);
            if (!pi) continue;
            ticks45 += pi->OUT_time - pi->IN_time;
            t.angles = std::max<int>(t.angles, pi->is_multi_angle ? pi->number_of_angles : 1);
            if (i == 0) {
                const tagSTN_TABLE_db& stn = pi->STN_table;
                t.video = stn.number_of_primary_video_stream_entries;
                t.audio = stn.number_of_primary_audio_stream_entries;
                t.pg = stn.number_of_PG_textST_stream_entries;
                t.ig = stn.number_of_IG_stream_entries;
                t.secondaryVideo = stn.number_of_secondary_video_stream_entries;
                t.secondaryAudio = stn.number_of_secondary_audio_stream_entries;
                for (int a = 0; a < t.audio; ++a)
                    t.languages["AUD"].push_back(
                        Chars(stn.primary_audio[a].stream_attributes.attr.audio.language_code, 3));
                for (int p = 0; p < t.pg; ++p) {
                    const tagSTREAM_ATTRIBUTES_db& at = stn.PG_textST[p].stream_attributes;
                    t.languages["PG"].push_back(at.stream_coding_type == 0x92
                                                    ? Chars(at.attr.text.language_code, 3)
                                                    : Chars(at.attr.graphics.language_code, 3));
                }
            }
        }
        t.clips = items;
        t.seconds = static_cast<u32>(ticks45 / 45000);
        tagPLAYLISTMARK_db* marks = nullptr;
        EXPECT_EQ(MPLSGetPlayMark(&marks), 0);
        for (u16 k = 0; marks && k < marks->number_of_PlayList_marks; ++k)
            t.chapters += marks->mark[k].mark_type == 1;
        return t;
    }

    // ---- every table as text, for comparing two loads ----

    // Everything the loads left in the databases; lines that hold a file's
    // version are marked, so that discs differing only in version can be
    // compared without them.
    std::vector<std::string> Tables() {
        LogCapture quiet;
        std::vector<std::string> out;
        const auto put = [&](const std::string& s) { out.push_back(s); };
        put("misauthored " + std::to_string(misauthoredRc_) + " " + EnvGet("MISAUTHORED").value_or("unset"));

        put("first playback " + IndexObject(IndexGetFirstPlayback(), false));
        put("top menu " + IndexObject(IndexGetTopMenu(), false));
        const u16* titles = IndexGetNumberOfTitles();
        put("titles " + std::to_string(titles ? *titles : -1));
        for (u16 n = 1; titles && n <= *titles; ++n)
            put("title " + std::to_string(n) + " " + IndexObject(IndexGetTitle(n)));
        tagAPPINFOBDMV_db* app = nullptr;
        if (IndexGetAppInfoBDMV(&app) == 0 && app)
            put("app info " + std::to_string(app->initial_output_mode_preference) + " " +
                std::to_string(app->SS_content_exist_flag) + " " + std::to_string(app->video_format) + " " +
                std::to_string(app->frame_rate));

        const u16* objects = MvObjGetNumberOfMvObjs();
        put("movie objects " + std::to_string(objects ? *objects : -1));
        for (u32 id = 0; objects && id < *objects; ++id) {
            const tagMOBJ_TERMINFO_db* ti = MvObjGetTermInfo(id);
            const u16* count = MvObjGetNumberOfNavCmds(id);
            const tagMVOBJ_NAV_COMMAND* cmds = MvObjGetNavCmds(id);
            std::ostringstream o;
            o << "object " << id << " flags " << ti->resume_intention_flag << ti->menu_call_mask
              << ti->title_search_mask << " commands " << *count << std::hex;
            for (u16 k = 0; cmds && k < *count; ++k)
                o << " " << cmds[k].opcode << "," << cmds[k].destination << "," << cmds[k].source;
            put(o.str());
        }

        for (u8 n = 0;; ++n) {
            u8 attr[3] = {};
            u8* data = nullptr;
            u32 length = 0;
            if (SOUNDDBGetSoundInfo(n, attr) != 0 || SOUNDDBGetSoundData(n, &data, &length) != 0) break;
            put("sound " + std::to_string(n) + " " + Hex(attr, 3) + " " + std::to_string(length) + " " +
                std::to_string(Fnv(data, length)));
            if (n == 255) break;
        }

        for (const auto& [clip, rc] : clipRc_) ClipTables(clip, rc, out);
        for (u32 pl : playlists_) PlaylistTables(pl, out);
        return out;
    }

    static void ClipTables(u32 clip, int rc, std::vector<std::string>& out) {
        const auto put = [&](const std::string& s) { out.push_back(s); };
        put("clip " + Name5(clip) + " load " + std::to_string(rc));
        ClpInfo ci;
        if (ci.ClpInfoLoad(clip, 0) != 0) return;
        tagCLIPINFO_db* info = nullptr;
        tagSEQUENCEINFO_db* seq = nullptr;
        tagPROGRAMINFO_db* prog = nullptr;
        tagEP_MAP* ep = nullptr;
        tagEXTENT_START_POINT_db* ext = nullptr;
        EXPECT_EQ(ci.ClpInfoGet_ClipInfo(&info), 0);
        EXPECT_EQ(ci.ClpInfoGet_SequenceInfo(&seq), 0);
        EXPECT_EQ(ci.ClpInfoGet_ProgramInfo(&prog), 0);
        EXPECT_EQ(ci.ClpInfoGet_EPMap(&ep), 0);
        EXPECT_EQ(ci.ClpInfoGet_ExtentStartPointInfo(&ext), 0);
        if (!info || !seq || !prog || !ep || !ext) return;
        std::ostringstream o;
        o << " info " << +info->Clip_stream_type << " " << +info->application_type << " "
          << info->is_ATC_delta << " " << info->TS_recording_rate << " " << info->number_of_source_packets
          << " " << +info->validity_flags << " " << Chars(info->format_identifier, 4) << " "
          << Hex(info->network_information, 9) << " " << Hex(info->stream_format_name, 16) << " deltas "
          << +info->number_of_ATC_delta_entries << " fonts " << +info->number_of_fonts << " mapped "
          << ci.ClpInfoIsEPMapped();
        put(o.str());
        for (u8 a = 0; a < seq->number_of_ATC_sequences; ++a) {
            const ClpiAtcSequence& atc = seq->ATC_sequences[a];
            put(" atc " + std::to_string(atc.SPN_ATC_start) + " stc " +
                std::to_string(atc.number_of_STC_sequences) + " from " + std::to_string(atc.offset_STC_id));
            for (u32 id = atc.offset_STC_id; id < u32{atc.offset_STC_id} + atc.number_of_STC_sequences;
                 ++id) {
                const ClpiStcSequence& s = atc.STC_sequences[id];
                put("  stc " + std::to_string(id) + " pcr " + std::to_string(s.PCR_PID) + " spn " +
                    std::to_string(s.SPN_STC_start) + " " + std::to_string(s.presentation_start_time) + "-" +
                    std::to_string(s.presentation_end_time));
            }
        }
        for (u8 p = 0; p < prog->number_of_program_sequences; ++p) {
            const ClpiProgramSequence& ps = prog->program_sequences[p];
            put(" program " + std::to_string(ps.SPN_program_sequence_start) + " pmt " +
                std::to_string(ps.program_map_PID) + " streams " +
                std::to_string(ps.number_of_streams_in_ps));
            for (u8 s = 0; s < ps.number_of_streams_in_ps; ++s) {
                const ClpiStream& st = ps.streams[s];
                const ClpiStreamCodingInfo& c = st.coding_info;
                std::ostringstream so;
                so << "  stream " << std::hex << st.stream_PID << " length " << +c.length << " coding "
                   << +c.stream_coding_type << " " << +c.video_format << " " << +c.frame_rate << " "
                   << +c.aspect_ratio << " " << c.oc_flag << " " << +c.character_code << " "
                   << Chars(c.language_code, 3) << " " << Hex(c.ISRC, 12);
                put(so.str());
            }
        }
        for (u8 k = 0; k < ep->number_of_stream_PID_entries; ++k) {
            const tagSTREAM_PID_ENTRY& e = ep->stream_PID_entries[k];
            put(" ep map " + EpMapLine(e.stream_PID, e.EP_stream_type, e.coarse,
                                       e.number_of_EP_coarse_entries, e.fine, e.number_of_EP_fine_entries));
        }
        std::string extents = " extents " + std::to_string(ext->number_of_extent_start_points) + ":";
        for (u32 k = 0; k < ext->number_of_extent_start_points; ++k)
            extents += " " + std::to_string(ext->SPN_extent_start[k]);
        put(extents);
        // The map a dependent-view lookup selects (the main one when it has
        // a stream, else the extension data's CPI_SS).
        ClpInfo alt;
        tagCOARSEINFO* coarse = nullptr;
        tagFINEINFO* fine = nullptr;
        unsigned coarseCount = 0, fineCount = 0;
        if (alt.ClpInfoLoad(clip, 1) == 0 &&
            alt.ClpInfoGet_EPMapCoarse(nullptr, &coarse, &coarseCount) == 0 &&
            alt.ClpInfoGet_EPMapFine(nullptr, &fine, &fineCount) == 0)
            put(" alternate map " + EpMapLine(0, 0, coarse, coarseCount, fine, fineCount));
    }

    static std::string EpMapLine(u16 pid, u8 type, const tagCOARSEINFO* coarse, u32 coarseCount,
                                 const tagFINEINFO* fine, u32 fineCount) {
        std::ostringstream o;
        o << std::hex << pid << " type " << +type << std::dec << " coarse " << coarseCount << " fine "
          << fineCount << " hash "
          << Fnv(coarse, sizeof *coarse * coarseCount, Fnv(fine, sizeof *fine * fineCount));
        return o.str();
    }

    static void PlaylistTables(u32 pl, std::vector<std::string>& out) {
        const auto put = [&](const std::string& s) { out.push_back(s); };
        const int rc = MPLSLoad(pl, kPlaylistDir, kPlaylistBackupDir);
        put("playlist " + Name5(pl) + " load " + std::to_string(rc));
        // The count read from the files without a load must be the loaded one.
        u16 counted = 0;
        const int countRc = MPLSGetNumberOfPlayItemsInPL(pl, &counted);
        put(" items in the file " + std::to_string(countRc) + " " + std::to_string(counted));
        if (rc != 0) return;
        u32 version = 0;
        EXPECT_EQ(MPLSGetVersion(&version), 0);
        put("version: playlist " + std::to_string(version));
        tagAPPINFOPLAYLIST_db* app = nullptr;
        ASSERT_EQ(MPLSGetAppInfo(&app), 0);
        {
            std::ostringstream o;
            o << " app " << +app->PlayList_playback_type << " " << app->playback_count << " " << std::hex
              << app->UO_mask_table << " " << +app->PlayList_random_access_flag << +app->audio_mix_app_flag
              << +app->lossless_may_bypass_mixer_flag << +app->right_eye_base_view_flag;
            put(o.str());
        }
        u16 items = 0;
        ASSERT_EQ(MPLSGetNumberOfPlayItems(&items), 0);
        for (u16 i = 0; i < items; ++i) {
            tagPLAYITEM_db* pi = nullptr;
            ASSERT_EQ(MPLSGetPlayItem(i, &pi), 0);
            std::ostringstream o;
            o << " item " << i << " " << Chars(pi->Clip_Information_file_name, 5) << " multi "
              << +pi->is_multi_angle << " cc " << +pi->connection_condition << " stc " << +pi->ref_to_STC_id
              << " " << pi->IN_time << "-" << pi->OUT_time << " uo " << std::hex << pi->UO_mask_table
              << std::dec << " ra " << +pi->PlayItem_random_access_flag << " still " << +pi->still_mode << ","
              << pi->still_time << " angles " << +pi->number_of_angles << " " << +pi->is_different_audios
              << +pi->is_seamless_angle_change;
            for (int a = 1; pi->is_multi_angle && a < pi->number_of_angles && a < MPLS_MAX_ANGLES; ++a)
                o << " angle " << Chars(pi->angle[a - 1].Clip_Information_file_name, 5) << ","
                  << +pi->angle[a - 1].ref_to_STC_id;
            put(o.str());
            const tagSTN_TABLE_db& stn = pi->STN_table;
            for (int k = 0; k < stn.number_of_primary_video_stream_entries; ++k)
                put("  " + Stn("video", stn.primary_video[k]));
            for (int k = 0; k < stn.number_of_primary_audio_stream_entries; ++k)
                put("  " + Stn("audio", stn.primary_audio[k]));
            for (int k = 0;
                 k < stn.number_of_PG_textST_stream_entries + stn.number_of_PiP_PG_textST_stream_entries; ++k)
                put("  " + Stn("pg", stn.PG_textST[k]));
            for (int k = 0; k < stn.number_of_IG_stream_entries; ++k) put("  " + Stn("ig", stn.IG[k]));
            for (int k = 0; k < stn.number_of_secondary_audio_stream_entries; ++k) {
                const tagSEC_AUDIO_ENTRY_db& e = stn.secondary_audio[k];
                put("  secondary audio " + Entry(e.stream_entry) + " " + Attributes(e.stream_attributes) +
                    " refs " +
                    Hex(e.primary_audio_stream_id_ref,
                        std::min<int>(e.number_of_primary_audio_ref_entries, MPLS_MAX_STREAM_REFS)));
            }
            for (int k = 0; k < stn.number_of_secondary_video_stream_entries; ++k) {
                const tagSEC_VIDEO_ENTRY_db& e = stn.secondary_video[k];
                put("  secondary video " + Entry(e.stream_entry) + " " + Attributes(e.stream_attributes) +
                    " refs " +
                    Hex(e.secondary_audio_stream_id_ref,
                        std::min<int>(e.number_of_secondary_audio_ref_entries, MPLS_MAX_STREAM_REFS)) +
                    " " +
                    Hex(e.PiP_PG_textST_stream_id_ref,
                        std::min<int>(e.number_of_PiP_PG_textST_ref_entries, MPLS_MAX_STREAM_REFS)));
            }
            // What playback control asks the item's clip for: the range of
            // source packets to read.
            ClpInfo ci;
            if (ci.ClpInfoLoad(static_cast<u32>(std::stoul(Chars(pi->Clip_Information_file_name, 5))), 0) ==
                0) {
                const int r = ci.ClpInfoSet_InOut(pi->ref_to_STC_id, pi->IN_time, pi->OUT_time);
                put("  range " + std::to_string(r) + " spn " + std::to_string(ci.ClpInfoGet_spnFirst()) +
                    "-" + std::to_string(ci.ClpInfoGet_spnLast()) + " coarse " +
                    std::to_string(ci.ClpInfoGet_ciStart()) + "-" + std::to_string(ci.ClpInfoGet_ciEnd()) +
                    " fine " + std::to_string(ci.ClpInfoGet_fiStart()) + "-" +
                    std::to_string(ci.ClpInfoGet_fiEnd()));
            }
        }
        u16 subPaths = 0;
        ASSERT_EQ(MPLSGetNumberOfSubPaths(&subPaths), 0);
        for (u16 s = 0; s < subPaths; ++s) {
            tagSUBPATH_db* sp = nullptr;
            ASSERT_EQ(MPLSGetSubPath(static_cast<u8>(s), &sp), 0);
            put(" sub-path " + std::to_string(s) + " type " + std::to_string(sp->SubPath_type) + " repeat " +
                std::to_string(sp->is_repeat_SubPath) + " items " +
                std::to_string(sp->number_of_SubPlayItems));
            for (u8 k = 0; k < sp->number_of_SubPlayItems; ++k) {
                const tagSUBPLAYITEM_db& si = sp->SubPlayItem[k];
                std::ostringstream o;
                o << "  sub-item " << Chars(si.Clip_Information_file_name, 5) << " cc "
                  << +si.connection_condition << " multi " << +si.is_multi_Clip_entries << " stc "
                  << +si.ref_to_STC_id << " " << si.SubPlayItem_IN_time << "-" << si.SubPlayItem_OUT_time
                  << " sync " << si.sync_PlayItem_id << "," << si.sync_start_PTS_of_PlayItem << " clips "
                  << +si.number_of_Clip_entries;
                for (int c = 1; si.clip_entry && c < si.number_of_Clip_entries; ++c)
                    o << " " << Chars(si.clip_entry[c - 1].Clip_Information_file_name, 5) << ","
                      << +si.clip_entry[c - 1].ref_to_STC_id;
                put(o.str());
            }
        }
        tagPLAYLISTMARK_db* marks = nullptr;
        ASSERT_EQ(MPLSGetPlayMark(&marks), 0);
        for (u16 k = 0; k < marks->number_of_PlayList_marks; ++k) {
            const tagPLAYLISTMARK_ENTRY_db& m = marks->mark[k];
            put(" mark " + std::to_string(m.mark_type) + " item " + std::to_string(m.ref_to_PlayItem_id) +
                " at " + std::to_string(m.mark_time_stamp) + " pid " + std::to_string(m.entry_ES_PID) +
                " duration " + std::to_string(m.duration));
        }
        tagPIP_METADATA_db* pip = nullptr;
        ASSERT_EQ(MPLSGetPipMetadata(&pip), 0);
        put(" pip blocks " + std::to_string(pip->number_of_metadata_block_entries));
        tagSTN_TABLE_SS_db* ss = nullptr;
        ASSERT_EQ(MPLSGetStnTableSS(&ss), 0);
        put(" stn ss " + std::to_string(ss->number_of_entries));
        for (u16 k = 0; k < ss->number_of_entries; ++k) {
            const tagSTN_TABLE_SS_ENTRY_db& e = ss->entry[k];
            put("  ss item " + std::to_string(k) + " counts " +
                std::to_string(e.number_of_primary_video_stream_entries) + "," +
                std::to_string(e.number_of_PG_textST_stream_entries) + "," +
                std::to_string(e.number_of_IG_stream_entries) + " fixed offset " +
                std::to_string(e.Fixed_offset_during_PopUp_flag));
            for (int v = 0; e.dependent_view_video && v < e.number_of_primary_video_stream_entries; ++v)
                put("   dependent view " + Entry(e.dependent_view_video[v].stream_entry) + " " +
                    Attributes(e.dependent_view_video[v].stream_attributes) + " offsets " +
                    std::to_string(e.dependent_view_video[v].number_of_offset_sequences));
            for (int p = 0; e.PG_textST && p < e.number_of_PG_textST_stream_entries; ++p) {
                const tagSS_PG_ENTRY_db& g = e.PG_textST[p];
                put("   pg " + std::to_string(g.PG_textST_offset_sequence_id_ref) + " " +
                    std::to_string(g.is_SS_PG) + std::to_string(g.is_top_AS_PG) +
                    std::to_string(g.is_bottom_AS_PG) +
                    (g.SS_PG ? " ss " + Entry(g.SS_PG->left) + " / " + Entry(g.SS_PG->right)
                             : std::string()));
            }
            for (int g = 0; e.IG && g < e.number_of_IG_stream_entries; ++g)
                put("   ig " + std::to_string(e.IG[g].IG_offset_sequence_id_ref) + " " +
                    std::to_string(e.IG[g].is_SS_IG));
        }
        tagACTIVE_VIDEO_WINDOW_db* window = nullptr;
        LogCapture quiet;  // "No Active Video Window!" for most playlists
        put(MPLSGetActiveVideoWindow(&window) == 0 && window ? " window " + Hex(window->bytes, 4)
                                                             : " no window");
    }

    std::string dir_;
    bool inserted_ = false, created_ = false, ownAnswer_ = false;
    int misauthoredRc_ = 0, indexRc_ = 0, mobjRc_ = 0, soundRc_ = 0;
    std::map<u32, int> clipRc_;
    std::vector<u32> playlists_;
    std::string insertLog_;
    OsLeakCheck leaks_;
};

std::string Joined(const std::vector<std::string>& lines, bool withVersions = true) {
    std::string s;
    for (const auto& l : lines)
        if (withVersions || l.rfind("version:", 0) != 0) s += l + "\n";
    return s;
}

// ---- index, playlists and clips against the oracles ---------------------------

class OracleDisc : public GeneratedDisc, public ::testing::WithParamInterface<const char*> {};

TEST_P(OracleDisc, AgreesWithLibblurayAndFfprobe) {
    const std::string disc = GetParam();
    Insert(disc);
    ExpectEverythingLoaded(disc);

    // bd_info: the title table by kind, the entry points and AppInfoBDMV.
    const auto info = BdInfo(FixturePath(disc));
    ASSERT_TRUE(info) << "bd_info failed on " << disc;
    const IndexView ours = OurIndexView();
    EXPECT_EQ(ours.firstPlay, info->firstPlay) << disc;
    EXPECT_EQ(ours.topMenu, info->topMenu) << disc;
    EXPECT_EQ(ours.hdmvTitles, info->hdmvTitles) << disc;
    EXPECT_EQ(ours.bdjTitles, info->bdjTitles) << disc;
    EXPECT_EQ(ours.stereoPreferred, info->stereoPreferred) << disc;
    EXPECT_EQ(ours.stereoContent, info->stereoContent) << disc;
    EXPECT_EQ(ours.videoFormat, info->videoFormat) << disc;
    EXPECT_EQ(ours.frameRate, info->frameRate) << disc;
    if (!info->volume.empty()) {
        char label[SYS_VOLIDENT_SIZE] = {};
        ASSERT_EQ(SysIoctl("/mnt/cdrom/.", SYS_IOCTL_GETVOLIDENT, label), 0);
        EXPECT_EQ(std::string(label), info->volume);
    }
    // Every HDMV entry point names a movie object that the movie object
    // database holds.
    const u16* objects = MvObjGetNumberOfMvObjs();
    ASSERT_NE(objects, nullptr);
    const u16* titleCount = IndexGetNumberOfTitles();
    ASSERT_NE(titleCount, nullptr);
    std::vector<const tagINDEX_OBJECT_db*> entries{IndexGetFirstPlayback(), IndexGetTopMenu()};
    for (u16 n = 1; n <= *titleCount; ++n) entries.push_back(IndexGetTitle(n));
    for (const tagINDEX_OBJECT_db* o : entries) {
        ASSERT_NE(o, nullptr);
        if (o->object_type == INDEX_OBJECT_HDMV && o->mobj_id != INDEX_NO_MOVIE_OBJECT) {
            EXPECT_LT(o->mobj_id, *objects) << disc;
        }
    }

    // bd_list_titles: every playlist, by number.
    const auto titles = BdListTitles(FixturePath(disc));
    ASSERT_TRUE(titles) << "bd_list_titles failed on " << disc;
    std::vector<u32> listed;
    for (const auto& [pl, t] : *titles) listed.push_back(pl);
    EXPECT_EQ(listed, playlists_) << disc;
    std::map<u32, std::vector<ffprobe::KeyFrame>> keyFrames;
    for (u32 pl : playlists_) {
        ASSERT_EQ(MPLSLoad(pl, kPlaylistDir, kPlaylistBackupDir), 0) << disc << " " << Name5(pl);
        const auto it = titles->find(pl);
        if (it != titles->end()) {
            EXPECT_EQ(OurTitleView(), it->second) << disc << " playlist " << Name5(pl);
        }

        // Every play item's clip is loaded; its IN and OUT times lie in the
        // clip's STC sequence, and every stream of its STN table is one of
        // the clip's own streams (a sub-path's clip for stream types 2 and 3)
        // with the same coding type.
        u16 items = 0;
        ASSERT_EQ(MPLSGetNumberOfPlayItems(&items), 0);
        for (u16 i = 0; i < items; ++i) {
            tagPLAYITEM_db* pi = nullptr;
            ASSERT_EQ(MPLSGetPlayItem(i, &pi), 0);
            const u32 clip = static_cast<u32>(std::stoul(Chars(pi->Clip_Information_file_name, 5)));
            ClpInfo ci;
            ASSERT_EQ(ci.ClpInfoLoad(clip, 0), 0) << disc << " " << Name5(pl) << " item " << i;
            tagSEQUENCEINFO_db* seq = nullptr;
            ASSERT_EQ(ci.ClpInfoGet_SequenceInfo(&seq), 0);
            ASSERT_GT(seq->number_of_ATC_sequences, 0);
            const ClpiAtcSequence& atc = seq->ATC_sequences[0];
            ASSERT_GE(pi->ref_to_STC_id, atc.offset_STC_id);
            ASSERT_LT(pi->ref_to_STC_id, atc.offset_STC_id + atc.number_of_STC_sequences);
            const ClpiStcSequence& stc = atc.STC_sequences[pi->ref_to_STC_id];
            EXPECT_GE(pi->IN_time, stc.presentation_start_time) << disc << " " << Name5(pl) << " item " << i;
            EXPECT_LE(pi->OUT_time, stc.presentation_end_time) << disc << " " << Name5(pl) << " item " << i;
            EXPECT_EQ(ci.ClpInfoSet_InOut(pi->ref_to_STC_id, pi->IN_time, pi->OUT_time), 0);
            EXPECT_LT(ci.ClpInfoGet_spnFirst(), ci.ClpInfoGet_spnLast());
            // The packets to read for the item, from ffprobe's key frames: from
            // the last one at or before the IN time (the first when the IN time
            // is earlier) to the first one at or after the OUT time, or to the
            // clip's end when none is. They differ by design at the
            // presentation start: an item that starts there is read from the
            // STC sequence's first packet, in front of ffprobe's first key
            // frame (the PAT and PMT come first), and that packet is expected.
            const std::string file = StreamFile(clip);
            if (fs::exists(file)) {
                if (!keyFrames.count(clip)) {
                    const auto probed = ffprobe::KeyFrames(file);
                    ASSERT_TRUE(probed && !probed->empty()) << "ffprobe failed on " << file;
                    keyFrames[clip] = *probed;
                }
                const std::vector<ffprobe::KeyFrame>& keys = keyFrames[clip];
                const u32 in = pi->IN_time & 0xFFFFFF00u, out = pi->OUT_time & 0xFFFFFF00u;
                std::size_t a = 0;
                while (a + 1 < keys.size() && keys[a + 1].time45 <= in) ++a;
                u32 first = keys[a].spn;
                if (pi->IN_time == stc.presentation_start_time && a == 0)
                    first = std::min(first, stc.SPN_STC_start);
                std::size_t b = 0;
                while (b < keys.size() && keys[b].time45 < out) ++b;
                unsigned packets = 0;
                ASSERT_EQ(ci.ClpInfoGet_ClipSize(&packets), 0);
                const u32 last = b < keys.size() ? keys[b].spn : packets;
                EXPECT_EQ(ci.ClpInfoGet_spnFirst(), first) << disc << " " << Name5(pl) << " item " << i;
                EXPECT_EQ(ci.ClpInfoGet_spnLast(), last) << disc << " " << Name5(pl) << " item " << i;
            }

            const auto codingOf = [&](const tagSTREAM_ENTRY_db& e) -> int {
                // Stream type 2: a stream of the sub-path's clip (its first
                // sub-play item, which the fixtures synchronise with this
                // item); types 1 and 3: of the play item's own transport stream.
                u32 owner = clip;
                if (e.stream_type == 2) {
                    tagSUBPATH_db* sp = nullptr;
                    if (MPLSGetSubPath(e.ref_to_SubPath_id, &sp) != 0 || !sp ||
                        sp->number_of_SubPlayItems == 0)
                        return -1;
                    const tagSUBPLAYITEM_db& si = sp->SubPlayItem[0];
                    const u8 sub = e.ref_to_subClip_entry_id;
                    if (sub >= std::max<u8>(si.number_of_Clip_entries, 1)) return -1;
                    owner = static_cast<u32>(
                        std::stoul(Chars(sub == 0 ? si.Clip_Information_file_name
                                                  : si.clip_entry[sub - 1].Clip_Information_file_name,
                                         5)));
                }
                ClpInfo oc;
                tagPROGRAMINFO_db* prog = nullptr;
                if (oc.ClpInfoLoad(owner, 0) != 0 || oc.ClpInfoGet_ProgramInfo(&prog) != 0) return -1;
                for (u8 p = 0; p < prog->number_of_program_sequences; ++p)
                    for (u8 s = 0; s < prog->program_sequences[p].number_of_streams_in_ps; ++s)
                        if (prog->program_sequences[p].streams[s].stream_PID == e.stream_PID)
                            return prog->program_sequences[p].streams[s].coding_info.stream_coding_type;
                return -1;
            };
            const tagSTN_TABLE_db& stn = pi->STN_table;
            const auto check = [&](const tagSTN_ENTRY_db* list, int count, const char* kind) {
                for (int k = 0; k < count; ++k)
                    EXPECT_EQ(codingOf(list[k].stream_entry), list[k].stream_attributes.stream_coding_type)
                        << disc << " " << Name5(pl) << " item " << i << " " << kind << " " << k;
            };
            check(stn.primary_video, stn.number_of_primary_video_stream_entries, "video");
            check(stn.primary_audio, stn.number_of_primary_audio_stream_entries, "audio");
            check(stn.PG_textST, stn.number_of_PG_textST_stream_entries, "pg");
            check(stn.IG, stn.number_of_IG_stream_entries, "ig");
        }
    }

    // ffprobe: every clip with a stream file lists that file's streams, in
    // its order, with their coding types and languages, and counts its
    // source packets.
    const bool workaround13 = EnvGet("MISAUTHORED") == std::optional<std::string>("13");
    for (const auto& [clip, rc] : clipRc_) {
        const std::string file = StreamFile(clip);
        if (!fs::exists(file)) continue;  // big/'s three-hour clip has no stream file
        ClpInfo ci;
        ASSERT_EQ(ci.ClpInfoLoad(clip, 0), 0);
        // Preloaded sub-path clips (IG menu 5, text subtitles 6) carry no
        // program tables for ffprobe: BdromPlayPreloadedClips reads them.
        if (ci.ClpInfoGet_ubAppType() == 5 || ci.ClpInfoGet_ubAppType() == 6) continue;
        const auto probed = ProbeStreams(file);
        ASSERT_TRUE(probed) << "ffprobe failed on " << file;
        unsigned packets = 0;
        ASSERT_EQ(ci.ClpInfoGet_ClipSize(&packets), 0);
        EXPECT_EQ(u64{packets} * 192, fs::file_size(file)) << disc << " clip " << Name5(clip);
        tagPROGRAMINFO_db* prog = nullptr;
        ASSERT_EQ(ci.ClpInfoGet_ProgramInfo(&prog), 0);
        ASSERT_EQ(prog->number_of_program_sequences, 1);
        const ClpiProgramSequence& ps = prog->program_sequences[0];
        ASSERT_EQ(ps.number_of_streams_in_ps, probed->size()) << disc << " clip " << Name5(clip);
        for (u8 s = 0; s < ps.number_of_streams_in_ps; ++s) {
            const ProbedStream& p = (*probed)[s];
            const ClpiStream& st = ps.streams[s];
            EXPECT_EQ(st.stream_PID, p.pid) << disc << " clip " << Name5(clip) << " stream " << +s;
            static const std::map<std::string, int> kCoding{
                {"h264", 0x1B}, {"ac3", 0x81}, {"hdmv_pgs_subtitle", 0x90}};
            int expected = kCoding.count(p.codec) ? kCoding.at(p.codec) : -1;
            // ffmpeg has no IG decoder: the PMT's stream type is all it shows.
            if (p.codec == "unknown" && p.tag == "0x0091") expected = 0x91;
            // The stereoscopic disc declares its dependent view, an ordinary
            // H.264 stream to ffprobe, as MVC.
            if (disc == "stereo" && st.stream_PID == 0x1012) expected = 0x20;
            // Workaround 13: the disc's clip 1 mislabels its second stream,
            // and the loader corrects it to DTS-HD (0x86) whatever the stream
            // holds; the number follows the workaround, not ffprobe.
            if (workaround13 && clip == 1 && s == 1) expected = 0x86;
            EXPECT_EQ(st.coding_info.stream_coding_type, expected)
                << disc << " clip " << Name5(clip) << " stream " << +s << " " << p.codec;
            if (p.codecType == "audio" && !p.language.empty()) {
                EXPECT_EQ(Chars(st.coding_info.language_code, 3), p.language)
                    << disc << " clip " << Name5(clip) << " stream " << +s;
            }
        }
    }
    EXPECT_EQ(misauthoredRc_, 0) << disc;
}

INSTANTIATE_TEST_SUITE_P(Trees, OracleDisc,
                         ::testing::Values("hdmv", "v0100", "v0240", "damaged", "bdj", "angle", "stereo",
                                           "big", "content13", "BDATESTING", "BDATESTING.iso", "textst",
                                           "bdrom_play", "avpres", "hdmv_demo"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string n = p.param;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

// ---- tables that follow from the descriptions ---------------------------------

// The BD-J disc: libbluray, without a BD-J module, supports neither its BD-J
// first playback nor its BD-J top menu; the index holds both objects.
TEST_F(GeneratedDisc, BdjDiscKeepsItsBdjObjects) {
    Insert("bdj");
    ExpectEverythingLoaded("bdj");
    struct Want {
        const tagINDEX_OBJECT_db* got;
        u32 type;
        const char* name;
        u32 playback, access;
    };
    for (const Want& w : {Want{IndexGetFirstPlayback(), INDEX_OBJECT_BDJ, "00000", 0, 0},
                          Want{IndexGetTopMenu(), INDEX_OBJECT_BDJ, "00001", 1, 0},
                          Want{IndexGetTitle(1), INDEX_OBJECT_BDJ, "00002", 0, 0},
                          Want{IndexGetTitle(2), INDEX_OBJECT_HDMV, nullptr, 0, 0},
                          Want{IndexGetTitle(3), INDEX_OBJECT_BDJ, "00003", 1, 1}}) {
        ASSERT_NE(w.got, nullptr);
        EXPECT_EQ(w.got->object_type, w.type);
        if (w.name) {
            EXPECT_EQ(Chars(w.got->bdjo_name, 5), w.name);
        } else {
            EXPECT_EQ(w.got->mobj_id, 0u);
        }
        EXPECT_EQ(w.got->playback_type, w.playback) << IndexObject(w.got, false);
        if (w.got != IndexGetFirstPlayback() && w.got != IndexGetTopMenu()) {
            EXPECT_EQ(w.got->access_type, w.access) << IndexObject(w.got);
        }
    }
}

// The loaded sound.bdmv holds the two button sounds of the descriptions
// (`click.pcm` mono, `chime.pcm` stereo) and no third: samples as sox makes
// them from the same commands.
void ExpectTheTwoButtonSounds() {
    const auto sox = [](const char* channels, const char* effects) {
        return RunTool("sox -n -D -r 48000 -b 16 -e signed -B -c " + std::string(channels) + " -t raw - " +
                       effects + " 2>/dev/null");
    };
    const auto click = sox("1", "synth 0.1 sine 1000 vol 0.5");
    const auto chime = sox("2", "synth 0.25 sine 660 sine 990 vol 0.5");
    ASSERT_TRUE(click && chime) << "sox failed";
    struct Sound {
        u8 channels;
        const std::string& samples;
    };
    const Sound sounds[] = {{1, *click}, {3, *chime}};
    for (u8 n = 0; n < 2; ++n) {
        u8 attr[3] = {};
        ASSERT_EQ(SOUNDDBGetSoundInfo(n, attr), 0);
        EXPECT_EQ(attr[0], sounds[n].channels) << +n;
        EXPECT_EQ(attr[1], 1) << +n;  // 48 kHz
        EXPECT_EQ(attr[2], 1) << +n;  // 16 bits
        u8* data = nullptr;
        u32 length = 0;
        ASSERT_EQ(SOUNDDBGetSoundData(n, &data, &length), 0);
        ASSERT_EQ(length, sounds[n].samples.size()) << +n;
        EXPECT_EQ(std::memcmp(data, sounds[n].samples.data(), length), 0) << +n;
    }
    u8 attr[3] = {};
    EXPECT_EQ(SOUNDDBGetSoundInfo(2, attr), -1);
}

// hdmv/: the movie objects and sounds as the description writes them; the
// sounds' samples are what sox makes of the same commands.
TEST_F(GeneratedDisc, HdmvMovieObjectsAndSounds) {
    Insert("hdmv");
    ExpectEverythingLoaded("hdmv");
    const u16* objects = MvObjGetNumberOfMvObjs();
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(*objects, 5);
    struct Want {
        u32 resume, menuCall, titleSearch;
        u16 commands;
    };
    const Want want[] = {{0, 0, 0, 2}, {0, 1, 0, 2}, {1, 0, 0, 2}, {1, 0, 0, 2}, {0, 0, 1, 3}};
    for (u32 id = 0; id < 5; ++id) {
        const tagMOBJ_TERMINFO_db* ti = MvObjGetTermInfo(id);
        ASSERT_NE(ti, nullptr);
        EXPECT_EQ(ti->resume_intention_flag, want[id].resume) << id;
        EXPECT_EQ(ti->menu_call_mask, want[id].menuCall) << id;
        EXPECT_EQ(ti->title_search_mask, want[id].titleSearch) << id;
        ASSERT_NE(MvObjGetNumberOfNavCmds(id), nullptr);
        EXPECT_EQ(*MvObjGetNumberOfNavCmds(id), want[id].commands) << id;
        EXPECT_NE(MvObjGetNavCmds(id), nullptr) << id;
    }
    // Object 0 plays playlist 0 and object 2 playlist 1: the operand words.
    EXPECT_EQ(MvObjGetNavCmds(0)[0].destination, 0u);
    EXPECT_EQ(MvObjGetNavCmds(2)[0].destination, 1u);
    EXPECT_EQ(MvObjGetNavCmds(0)[0].opcode, MvObjGetNavCmds(2)[0].opcode);

    ExpectTheTwoButtonSounds();
}

// The damaged disc: each damaged section of a main file fails its reader and
// is read again from the BACKUP twin, so the disc loads into the very tables
// of the undamaged one. The discs at versions 0100 and 0240 give the same
// tables too, apart from the versions themselves.
TEST_F(GeneratedDisc, DamagedAndOtherVersionsGiveTheHdmvTables) {
    Insert("hdmv");
    const std::vector<std::string> hdmv = Tables();
    EXPECT_EQ(insertLog_.find("Failed!"), std::string::npos) << insertLog_;

    Insert("damaged");
    ExpectEverythingLoaded("damaged");
    const std::string log = insertLog_;
    const std::vector<std::string> damaged = Tables();
    EXPECT_EQ(Joined(damaged), Joined(hdmv));
    // Each damaged section was refused on the main file: index.bdmv's
    // Indexes (its Top Menu turns BD-J with playback type 2), the movie
    // objects (65530 objects in 162 bytes), clip 1's ProgramInfo and clip 2's
    // CPI (counts past the end of the file).
    for (const char* line : {"indexLoadIndexes_TopMenu: Invalid BDJ title playback type!",
                             "indexLoadIndexes: Failed to load top menu!",
                             "MvObjLoad: Invalid number of mobjs 65530 (at most 1001)!",
                             "ClpInfoMgrLoadProgramInfo Failed!", "ClpInfoMgrLoadCPI Failed!"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    for (const char* line : {"BACKUP Failed!", "No BACKUP!", "IndexLoad: Failed to load indexes!",
                             "MvObjLoad: Failed to load movie objects!"})
        EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;
    // The playlists: 00001's PlayList and 00002's AppInfoPlayList.
    {
        LogCapture cap;
        EXPECT_EQ(MPLSLoad(1, kPlaylistDir, kPlaylistBackupDir), 0);
        EXPECT_TRUE(cap.contains("MPLSLoad: mplsLoadPlayList Using Backup!")) << cap.text();
        cap.clear();
        EXPECT_EQ(MPLSLoad(2, kPlaylistDir, kPlaylistBackupDir), 0);
        EXPECT_TRUE(cap.contains("MPLSLoad: INVALID AppInfoPlayList Length!")) << cap.text();
        EXPECT_TRUE(cap.contains("MPLSLoad: mplsLoadAppInfoPlayList Using Backup!")) << cap.text();
    }

    for (const char* disc : {"v0100", "v0240"}) {
        Insert(disc);
        ExpectEverythingLoaded(disc);
        const std::vector<std::string> other = Tables();
        EXPECT_EQ(Joined(other, false), Joined(hdmv, false)) << disc;
        EXPECT_NE(Joined(other), Joined(hdmv)) << disc << ": the versions should differ";
    }
}

// ---- a damaged main file with a whole BACKUP twin ---------------------------------

using Bytes = std::vector<u8>;

u32 Be32(const Bytes& b, std::size_t at) {
    return u32{b.at(at)} << 24 | u32{b.at(at + 1)} << 16 | u32{b.at(at + 2)} << 8 | b.at(at + 3);
}
void Invert(Bytes& b, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) b.at(k) = static_cast<u8>(~b.at(k));
}

// One main database file of the hdmv/ disc as a test changes it; its twin
// under BACKUP stays as the maker wrote it.
struct DamagedMain {
    const char* name;
    const char* file;  // below BDMV/
    void (*damage)(Bytes& main);
};

// Each change leaves a main file that neither a load nor a count of a
// playlist's PlayItems may take anything from where the twin has it whole:
// start addresses that lead nowhere, a header of another kind over sections
// that still read (with values of their own), an EP map no search can use.
const DamagedMain kDamagedMains[] = {
    {"IndexesAddress", "index.bdmv", [](Bytes& b) { Invert(b, 8, 12); }},
    {"IndexTypeOverOtherTitles", "index.bdmv",
     [](Bytes& b) {
         b[3] = 'Y';  // "INDY"
         // Title 1's movie object id, after the length, First Playback, Top
         // Menu and the title count.
         b.at(Be32(b, 8) + 4 + 12 + 12 + 2 + 7) ^= 1;
     }},
    {"PlaylistTypeOverOtherTimes", "PLAYLIST/00001.mpls",
     [](Bytes& b) {
         b[3] = 'X';                           // "MPLX"
         b.at(Be32(b, 8) + 10 + 14 + 2) ^= 1;  // PlayItem 0's IN_time
     }},
    {"PlaylistTypeOverAnotherItemCount", "PLAYLIST/00002.mpls",
     [](Bytes& b) {
         b[3] = 'X';
         b.at(Be32(b, 8) + 7) = 0;  // no PlayItems
     }},
    {"PlaylistAddresses", "PLAYLIST/00001.mpls", [](Bytes& b) { Invert(b, 8, 20); }},
    {"ClipAddresses", "CLIPINF/00001.clpi", [](Bytes& b) { Invert(b, 8, 28); }},
    {"ClipTypeOverOtherClipInfo", "CLIPINF/00001.clpi",
     [](Bytes& b) {
         b[3] = 'X';          // "HDMX"
         b.at(40 + 19) ^= 1;  // number_of_source_packets
     }},
    {"EpMapWithoutCoarseEntries", "CLIPINF/00002.clpi",
     [](Bytes& b) {
         // The first stream PID entry's coarse count (bits 25-10 of its
         // bytes 3-5) cleared; its fine entries stay.
         const std::size_t entry = Be32(b, 16) + 8;
         b.at(entry + 3) &= 0xFC;
         b.at(entry + 4) = 0;
         b.at(entry + 5) &= 0x03;
     }},
};

void PrintTo(const DamagedMain& c, std::ostream* os) { *os << c.name; }

// The lines in which two sets of tables differ, side by side.
std::string Differences(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    std::string out;
    for (std::size_t k = 0; k < std::max(want.size(), got.size()); ++k) {
        const std::string w = k < want.size() ? want[k] : "(none)", g = k < got.size() ? got[k] : "(none)";
        if (w != g) out += "clean: " + w + "\nloaded: " + g + "\n";
    }
    return out;
}

class DamagedMainFile : public GeneratedDisc, public ::testing::WithParamInterface<DamagedMain> {};

TEST_P(DamagedMainFile, LoadsTheTablesOfTheCleanDisc) {
    const DamagedMain& c = GetParam();
    Insert("hdmv");
    const std::vector<std::string> clean = Tables();

    const std::string tree = dir_ + "/discs/hdmv";
    fs::create_directories(tree);
    fs::copy(FixturePath("hdmv"), tree, fs::copy_options::recursive);
    const fs::path main = fs::path(tree) / "BDMV" / c.file;
    Bytes bytes(fs::file_size(main));
    {
        std::ifstream in(main, std::ios::binary);
        ASSERT_TRUE(
            in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())));
    }
    const Bytes original = bytes;
    c.damage(bytes);
    ASSERT_NE(bytes, original);
    {
        std::ofstream out(main, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out.write(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<std::streamsize>(bytes.size())));
    }

    InsertTree(tree);
    ExpectEverythingLoaded(c.name);
    const std::vector<std::string> loaded = Tables();
    EXPECT_TRUE(loaded == clean) << Differences(clean, loaded) << insertLog_;
}

INSTANTIATE_TEST_SUITE_P(Twins, DamagedMainFile, ::testing::ValuesIn(kDamagedMains),
                         [](const ::testing::TestParamInfo<DamagedMain>& info) { return info.param.name; });

// Misauthored-disc recognition: content13/ by its manifest's content ID
// alone (13), BDATESTING/ and its image by content ID and volume label (41,
// not JTD700's 22); the other discs have neither and clear the number. The
// workaround of 13 then rewrites clip 1's second stream and playlist 1's
// first primary audio stream to coding type 0x86.
TEST_F(GeneratedDisc, MisauthoredDiscsSetTheirNumbers) {
    struct Case {
        const char* disc;
        std::optional<std::string> number;
    };
    for (const Case& c : {Case{"content13", "13"}, Case{"BDATESTING", "41"}, Case{"BDATESTING.iso", "41"},
                          Case{"hdmv", std::nullopt}, Case{"stereo", std::nullopt}}) {
        ASSERT_EQ(EnvSet("MISAUTHORED", "7"), 0);  // left by an earlier disc
        Insert(c.disc);
        EXPECT_EQ(misauthoredRc_, 0) << c.disc;
        EXPECT_EQ(EnvGet("MISAUTHORED"), c.number) << c.disc << "\n" << insertLog_;
    }

    Insert("content13");
    ExpectEverythingLoaded("content13");
    EXPECT_NE(insertLog_.find("Misauthored Disc: Die Hard 2 - Die Harder"), std::string::npos) << insertLog_;
    ClpInfo ci;
    ASSERT_EQ(ci.ClpInfoLoad(1, 0), 0);
    tagPROGRAMINFO_db* prog = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_ProgramInfo(&prog), 0);
    ASSERT_GE(prog->program_sequences[0].number_of_streams_in_ps, 3);
    EXPECT_EQ(prog->program_sequences[0].streams[1].coding_info.stream_coding_type, 0x86);
    EXPECT_EQ(prog->program_sequences[0].streams[2].coding_info.stream_coding_type, 0x81);
    ASSERT_EQ(MPLSLoad(1, kPlaylistDir, kPlaylistBackupDir), 0);
    tagPLAYITEM_db* pi = nullptr;
    ASSERT_EQ(MPLSGetPlayItem(0, &pi), 0);
    ASSERT_EQ(pi->STN_table.number_of_primary_audio_stream_entries, 2);
    EXPECT_EQ(pi->STN_table.primary_audio[0].stream_attributes.stream_coding_type, 0x86);
    EXPECT_EQ(pi->STN_table.primary_audio[1].stream_attributes.stream_coding_type, 0x81);

    // The same clip on hdmv/, which is no misauthored disc, keeps AC-3.
    Insert("hdmv");
    ASSERT_EQ(ci.ClpInfoLoad(1, 0), 0);
    ASSERT_EQ(ci.ClpInfoGet_ProgramInfo(&prog), 0);
    EXPECT_EQ(prog->program_sequences[0].streams[1].coding_info.stream_coding_type, 0x81);

    // JTD-900 with the 256 MB memory mode also narrows BD-J's pixel format.
    ASSERT_EQ(EnvSet("MemoryMode256MB", "y"), 0);
    Insert("BDATESTING");
    EXPECT_EQ(EnvGet("MISAUTHORED"), std::optional<std::string>("41"));
    EXPECT_EQ(EnvGet("BDJ_GRAPHICS_PIXELFORMAT"), std::optional<std::string>("ARGB4444"));
}

// stereo/: the stereoscopic tables that libbluray's tools do not list.
TEST_F(GeneratedDisc, StereoDiscTables) {
    Insert("stereo");
    ExpectEverythingLoaded("stereo");
    ASSERT_EQ(MPLSLoad(1, kPlaylistDir, kPlaylistBackupDir), 0);
    u16 subPaths = 0;
    ASSERT_EQ(MPLSGetNumberOfSubPaths(&subPaths), 0);
    ASSERT_EQ(subPaths, 1);  // the extension's, numbered after the PlayList's none
    tagSUBPATH_db* sp = nullptr;
    ASSERT_EQ(MPLSGetSubPath(0, &sp), 0);
    EXPECT_EQ(sp->SubPath_type, 8);
    ASSERT_EQ(sp->number_of_SubPlayItems, 1);
    EXPECT_EQ(Chars(sp->SubPlayItem[0].Clip_Information_file_name, 5), "00022");
    tagSTN_TABLE_SS_db* ss = nullptr;
    ASSERT_EQ(MPLSGetStnTableSS(&ss), 0);
    ASSERT_EQ(ss->number_of_entries, 1);
    ASSERT_EQ(ss->entry[0].number_of_primary_video_stream_entries, 1);
    const tagSS_VIDEO_ENTRY_db& dv = ss->entry[0].dependent_view_video[0];
    EXPECT_EQ(dv.stream_entry.stream_type, 2);
    EXPECT_EQ(dv.stream_entry.ref_to_SubPath_id, 0);
    EXPECT_EQ(dv.stream_entry.stream_PID, 0x1012);
    EXPECT_EQ(dv.stream_attributes.stream_coding_type, 0x20);
    EXPECT_EQ(dv.number_of_offset_sequences, 1);

    ClpInfo base, dependent;
    ASSERT_EQ(base.ClpInfoLoad(21, 1), 0);
    ASSERT_EQ(dependent.ClpInfoLoad(22, 1), 0);
    EXPECT_EQ(dependent.ClpInfoGet_ubAppType(), 8);
    // The extent start points of each view are SPN 0 and then every other
    // key frame, as ffprobe finds them.
    const auto extentsOf = [&](ClpInfo& ci, u32 clip) {
        tagEXTENT_START_POINT_db* ext = nullptr;
        EXPECT_EQ(ci.ClpInfoGet_ExtentStartPointInfo(&ext), 0) << clip;
        return ext ? std::vector<u32>(ext->SPN_extent_start,
                                      ext->SPN_extent_start + ext->number_of_extent_start_points)
                   : std::vector<u32>{};
    };
    const auto everyOtherKey = [&](u32 clip) {
        const auto packets = ffprobe::VideoPackets(StreamFile(clip));
        EXPECT_TRUE(packets) << "ffprobe failed on " << StreamFile(clip);
        std::vector<u32> keys;
        for (const ffprobe::Packet& p : packets.value_or(std::vector<ffprobe::Packet>{}))
            if (p.key) keys.push_back(static_cast<u32>(p.pos / 192));
        std::vector<u32> points{0};
        for (std::size_t k = 2; k < keys.size(); k += 2) points.push_back(keys[k]);
        return points;
    };
    const std::vector<u32> baseExtents = extentsOf(base, 21), dependentExtents = extentsOf(dependent, 22);
    EXPECT_EQ(baseExtents, everyOtherKey(21));
    EXPECT_EQ(dependentExtents, everyOtherKey(22));
    ASSERT_EQ(baseExtents.size(), 3u);
    ASSERT_EQ(dependentExtents.size(), baseExtents.size());
    EXPECT_EQ(base.ClpInfoIsEPMapped(), 1);

    // The interleaved file: dependent extent i, then base extent i, each
    // running to the view's next start point or to the end of its file.
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string baseFile = bytesOf(StreamFile(21)), dependentFile = bytesOf(StreamFile(22));
    const auto extent = [](const std::string& file, const std::vector<u32>& points, std::size_t i) {
        const std::size_t from = std::size_t{points[i]} * 192;
        const std::size_t to = i + 1 < points.size() ? std::size_t{points[i + 1]} * 192 : file.size();
        return file.substr(from, to - from);
    };
    std::string interleaved;
    for (std::size_t i = 0; i < baseExtents.size(); ++i)
        interleaved += extent(dependentFile, dependentExtents, i) + extent(baseFile, baseExtents, i);
    const std::string ssif = bytesOf(FixturePath("stereo") + "/BDMV/STREAM/SSIF/00021.ssif");
    EXPECT_EQ(ssif.size(), baseFile.size() + dependentFile.size());
    EXPECT_TRUE(ssif == interleaved) << "the interleaved file is not D0 B0 D1 B1 D2 B2";
}

// ---- bdrom_play/: the streams the writer puts into its clips -----------------

std::vector<u8> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PES packets that the source packets of one PID carry, in file order.
std::vector<std::vector<u8>> PesOfPid(const std::vector<u8>& file, u16 pid) {
    std::vector<u8> payload;
    for (std::size_t at = 0; at + 192 <= file.size(); at += 192) {
        const u8* ts = &file[at + 4];
        if (((ts[1] & 0x1F) << 8 | ts[2]) != pid) continue;
        const std::size_t from = (ts[3] & 0x20) ? 5 + std::size_t{ts[4]} : 4;
        if (from < 188) payload.insert(payload.end(), ts + from, ts + 188);
    }
    std::vector<std::vector<u8>> packets;
    for (std::size_t at = 0; at + 6 <= payload.size();) {
        const std::size_t n = 6 + (std::size_t{payload[at + 4]} << 8 | payload[at + 5]);
        if (payload.size() - at < n) break;
        packets.emplace_back(payload.begin() + static_cast<std::ptrdiff_t>(at),
                             payload.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    return packets;
}

// A 33-bit time stamp in the PES header form (marker bits between its parts)
// and in the form of a segment field (7 reserved bits, then 33 bits).
u64 PesStamp(const u8* p) {
    return (u64{p[0]} >> 1 & 7) << 30 | u64{p[1]} << 22 | u64{p[2]} >> 1 << 15 | u64{p[3]} << 7 | p[4] >> 1;
}
u64 FieldStamp(const u8* p) {
    return (u64{p[0]} & 1) << 32 | u64{p[1]} << 24 | u64{p[2]} << 16 | u64{p[3]} << 8 | p[4];
}

// The IG stream that a clip carries on PID 0x1400 is the writer's stream of
// ig/ packet by packet, every PTS and DTS moved by 126000 (the muxer's time
// origin), and a multiplexed composition's armed time-outs with them.
void ExpectIgStreamMoved(const std::vector<std::vector<u8>>& inClip, const std::vector<u8>& pesFile,
                         const std::string& what) {
    std::vector<std::vector<u8>> original;
    for (std::size_t at = 0; at + 6 <= pesFile.size();) {
        const std::size_t n = 6 + (std::size_t{pesFile[at + 4]} << 8 | pesFile[at + 5]);
        original.emplace_back(
            pesFile.begin() + static_cast<std::ptrdiff_t>(at),
            pesFile.begin() + static_cast<std::ptrdiff_t>(std::min(at + n, pesFile.size())));
        at += n;
    }
    ASSERT_EQ(inClip.size(), original.size()) << what;
    constexpr u64 kOrigin = 126000;
    constexpr std::size_t kPts = 9, kDts = 14, kBody = 22;  // PES with PTS and DTS; segment type and length
    // An interactive composition of a multiplexed stream: video (5), composition (3) and
    // sequence (1) descriptors, data length (3), model (1), then both time-outs.
    constexpr std::size_t kCompositionTimeout = kBody + 13, kSelectionTimeout = kBody + 18;
    for (std::size_t i = 0; i < original.size(); ++i) {
        const std::vector<u8>& a = original[i];
        const std::vector<u8>& b = inClip[i];
        ASSERT_EQ(a.size(), b.size()) << what << " packet " << i;
        ASSERT_GE(a.size(), kBody) << what << " packet " << i;
        EXPECT_EQ(PesStamp(&b[kPts]), PesStamp(&a[kPts]) + kOrigin) << what << " packet " << i;
        EXPECT_EQ(PesStamp(&b[kDts]), PesStamp(&a[kDts]) + kOrigin) << what << " packet " << i;
        std::vector<std::size_t> moved{kPts, kDts};
        const bool firstComposition = a[19] == 0x18 && (a[kBody + 8] & 0x80) && !(a[kBody + 12] & 0x80);
        if (firstComposition) {
            for (std::size_t at : {kCompositionTimeout, kSelectionTimeout}) {
                const u64 t = FieldStamp(&a[at]);
                EXPECT_EQ(FieldStamp(&b[at]), t ? t + kOrigin : 0) << what << " packet " << i;
                moved.push_back(at);
            }
        }
        std::vector<u8> x = a, y = b;
        for (std::size_t at : moved) {
            std::fill_n(x.begin() + static_cast<std::ptrdiff_t>(at), 5, 0);
            std::fill_n(y.begin() + static_cast<std::ptrdiff_t>(at), 5, 0);
        }
        EXPECT_TRUE(x == y) << what << " packet " << i << " differs beyond its times";
    }
}

// The two preloaded sub-path clips: text subtitles with their font list, and
// the pop-up menu; neither has an EP map.
TEST_F(GeneratedDisc, BdromPlayPreloadedClips) {
    Insert("bdrom_play");
    ExpectEverythingLoaded("bdrom_play");
    const std::string bdmv = std::string(METANAV_FIXTURES_DIR) + "/bdmv/";

    ClpInfo text;
    ASSERT_EQ(text.ClpInfoLoad(34, 0), 0);
    EXPECT_EQ(text.ClpInfoGet_ubAppType(), 6);
    EXPECT_EQ(text.ClpInfoIsEPMapped(), 0);
    u8 fonts = 0;
    u8* names = nullptr;
    ASSERT_EQ(text.ClpInfoGet_FontInfo(&fonts, &names), 0);
    ASSERT_EQ(fonts, 2);
    EXPECT_EQ(Chars(reinterpret_cast<const char*>(names), 10), "0000000001");
    for (const char* font : {"00000", "00001"})
        EXPECT_TRUE(
            fs::exists(SysMappedPath((std::string("/mnt/cdrom/BDMV/AUXDATA/") + font + ".otf").c_str())))
            << font;
    tagPROGRAMINFO_db* prog = nullptr;
    ASSERT_EQ(text.ClpInfoGet_ProgramInfo(&prog), 0);
    ASSERT_EQ(prog->program_sequences[0].number_of_streams_in_ps, 1);
    const ClpiStream& st = prog->program_sequences[0].streams[0];
    EXPECT_EQ(st.stream_PID, 0x1800);
    EXPECT_EQ(st.coding_info.stream_coding_type, 0x92);
    EXPECT_EQ(st.coding_info.character_code, 1);
    EXPECT_EQ(Chars(st.coding_info.language_code, 3), "eng");
    // The clip is the writer's stream "play", presented from its first
    // dialog's start to its last one's end (45 kHz).
    EXPECT_TRUE(FileBytes(StreamFile(34)) == FileBytes(bdmv + "subtitles/play.m2ts"));
    std::vector<std::pair<u32, u32>> dialogs;
    std::ifstream txt(bdmv + "subtitles/play.txt");
    for (std::string line; std::getline(txt, line);) {
        std::istringstream in(line);
        std::string word;
        u32 index = 0, start = 0, end = 0;
        if (in >> word >> index >> start >> end && word == "dialog") dialogs.emplace_back(start, end);
    }
    ASSERT_EQ(dialogs.size(), 3u);
    tagSEQUENCEINFO_db* seq = nullptr;
    ASSERT_EQ(text.ClpInfoGet_SequenceInfo(&seq), 0);
    const ClpiStcSequence& stc = seq->ATC_sequences[0].STC_sequences[0];
    EXPECT_EQ(stc.presentation_start_time, dialogs.front().first / 2);
    EXPECT_EQ(stc.presentation_end_time, dialogs.back().second / 2);

    ClpInfo popup;
    ASSERT_EQ(popup.ClpInfoLoad(35, 0), 0);
    EXPECT_EQ(popup.ClpInfoGet_ubAppType(), 5);
    EXPECT_EQ(popup.ClpInfoIsEPMapped(), 0);
    ExpectIgStreamMoved(PesOfPid(FileBytes(StreamFile(35)), 0x1400), FileBytes(bdmv + "ig/popup.pes"),
                        "popup");
}

// The feature clip's always-on menu, in its multiplex on PID 0x1400.
TEST_F(GeneratedDisc, BdromPlayMenuInTheMultiplex) {
    Insert("bdrom_play");
    const std::vector<u8> clip = FileBytes(StreamFile(31));
    ASSERT_EQ(clip.size() % 6144, 0u);
    ExpectIgStreamMoved(PesOfPid(clip, 0x1400),
                        FileBytes(std::string(METANAV_FIXTURES_DIR) + "/bdmv/ig/menu.pes"), "menu");
}

// ---- avpres/ and stereo/'s pop-up: the streams that presentation changes use --

std::string Language(const tagSTN_ENTRY_db& e) {
    const auto& a = e.stream_attributes;
    return a.stream_coding_type == 0x92 ? Chars(a.attr.text.language_code, 3)
                                        : Chars(a.attr.graphics.language_code, 3);
}

// The feature's subtitles: two PG streams of the clip, then the text
// subtitles of the sub-path (the writer's "play-styles", two user styles);
// the menu clip's multiplex carries the pop-up.
TEST_F(GeneratedDisc, AvpresSubtitlesAndPopUpMenu) {
    Insert("avpres");
    ExpectEverythingLoaded("avpres");
    const std::string bdmv = std::string(METANAV_FIXTURES_DIR) + "/bdmv/";

    ASSERT_EQ(MPLSLoad(1, kPlaylistDir, kPlaylistBackupDir), 0);
    tagPLAYITEM_db* item = nullptr;
    ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
    const tagSTN_TABLE_db& stn = item->STN_table;
    EXPECT_EQ(stn.number_of_primary_video_stream_entries, 1);
    EXPECT_EQ(stn.number_of_primary_audio_stream_entries, 1);
    EXPECT_EQ(stn.number_of_IG_stream_entries, 0);
    ASSERT_EQ(stn.number_of_PG_textST_stream_entries, 3);
    std::vector<std::string> subtitles;
    for (u8 i = 0; i < stn.number_of_PG_textST_stream_entries; ++i) {
        const tagSTN_ENTRY_db& e = stn.PG_textST[i];
        std::ostringstream o;
        o << "type " << +e.stream_entry.stream_type << " pid " << std::hex << e.stream_entry.stream_PID
          << " coding " << +e.stream_attributes.stream_coding_type << " " << Language(e);
        if (e.stream_entry.stream_type == 2) o << " sub-path " << +e.stream_entry.ref_to_SubPath_id;
        subtitles.push_back(o.str());
    }
    EXPECT_EQ(subtitles,
              (std::vector<std::string>{"type 1 pid 1200 coding 90 eng", "type 1 pid 1201 coding 90 fra",
                                        "type 2 pid 1800 coding 92 deu sub-path 0"}));
    tagSUBPATH_db* sp = nullptr;
    ASSERT_EQ(MPLSGetSubPath(0, &sp), 0);
    EXPECT_EQ(sp->SubPath_type, 4);
    ASSERT_EQ(sp->number_of_SubPlayItems, 1);
    EXPECT_EQ(Chars(sp->SubPlayItem[0].Clip_Information_file_name, 5), "00042");
    EXPECT_TRUE(FileBytes(StreamFile(42)) == FileBytes(bdmv + "subtitles/play-styles.m2ts"));
    ClpInfo text;
    ASSERT_EQ(text.ClpInfoLoad(42, 0), 0);
    EXPECT_EQ(text.ClpInfoGet_ubAppType(), 6);

    ASSERT_EQ(MPLSLoad(2, kPlaylistDir, kPlaylistBackupDir), 0);
    ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
    ASSERT_EQ(item->STN_table.number_of_IG_stream_entries, 1);
    const tagSTN_ENTRY_db& ig = item->STN_table.IG[0];
    EXPECT_EQ(ig.stream_entry.stream_type, 1);
    EXPECT_EQ(ig.stream_entry.stream_PID, 0x1400);
    EXPECT_EQ(ig.stream_attributes.stream_coding_type, 0x91);
    EXPECT_EQ(Language(ig), "eng");
    u16 subPaths = 1;
    ASSERT_EQ(MPLSGetNumberOfSubPaths(&subPaths), 0);
    EXPECT_EQ(subPaths, 0);
    const std::vector<u8> clip = FileBytes(StreamFile(43));
    ASSERT_EQ(clip.size() % 6144, 0u);
    ExpectIgStreamMoved(PesOfPid(clip, 0x1400), FileBytes(bdmv + "ig/muxed_popup.pes"), "muxed_popup");
}

// The pop-up playlist of the stereoscopic clip: its item asks for a fixed
// offset while the pop-up is shown; the menu is preloaded, the dependent view
// on the extension's sub-path after it.
TEST_F(GeneratedDisc, StereoPopUpPlaylist) {
    Insert("stereo");
    ExpectEverythingLoaded("stereo");
    ASSERT_EQ(MPLSLoad(2, kPlaylistDir, kPlaylistBackupDir), 0);
    u16 subPaths = 0;
    ASSERT_EQ(MPLSGetNumberOfSubPaths(&subPaths), 0);
    ASSERT_EQ(subPaths, 2);
    tagSUBPATH_db* sp = nullptr;
    ASSERT_EQ(MPLSGetSubPath(0, &sp), 0);
    EXPECT_EQ(sp->SubPath_type, 3);
    ASSERT_EQ(sp->number_of_SubPlayItems, 1);
    EXPECT_EQ(Chars(sp->SubPlayItem[0].Clip_Information_file_name, 5), "00023");
    ASSERT_EQ(MPLSGetSubPath(1, &sp), 0);
    EXPECT_EQ(sp->SubPath_type, 8);
    tagPLAYITEM_db* item = nullptr;
    ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
    ASSERT_EQ(item->STN_table.number_of_IG_stream_entries, 1);
    const tagSTREAM_ENTRY_db& ig = item->STN_table.IG[0].stream_entry;
    EXPECT_EQ(Entry(ig), "type 2 sub-path 0 sub-clip 0 pid 1400");

    tagSTN_TABLE_SS_db* ss = nullptr;
    ASSERT_EQ(MPLSGetStnTableSS(&ss), 0);
    ASSERT_EQ(ss->number_of_entries, 1);
    const tagSTN_TABLE_SS_ENTRY_db& e = ss->entry[0];
    EXPECT_EQ(e.Fixed_offset_during_PopUp_flag, 1);
    ASSERT_EQ(e.number_of_primary_video_stream_entries, 1);
    EXPECT_EQ(Entry(e.dependent_view_video[0].stream_entry), "type 2 sub-path 1 sub-clip 0 pid 1012");
    ASSERT_EQ(e.number_of_IG_stream_entries, 1);
    EXPECT_EQ(e.IG[0].is_SS_IG, 0);
    ASSERT_EQ(e.number_of_PG_textST_stream_entries, 0);
    // The feature keeps its table without the flag.
    ASSERT_EQ(MPLSLoad(1, kPlaylistDir, kPlaylistBackupDir), 0);
    ASSERT_EQ(MPLSGetStnTableSS(&ss), 0);
    EXPECT_EQ(ss->entry[0].Fixed_offset_during_PopUp_flag, 0);

    ClpInfo popup;
    ASSERT_EQ(popup.ClpInfoLoad(23, 0), 0);
    EXPECT_EQ(popup.ClpInfoGet_ubAppType(), 5);
    ExpectIgStreamMoved(PesOfPid(FileBytes(StreamFile(23)), 0x1400),
                        FileBytes(std::string(METANAV_FIXTURES_DIR) + "/bdmv/ig/popup_720.pes"), "popup_720");
}

// ---- hdmv_demo/: the reference host's disc ------------------------------------

// The PG segments of a clip's PES packets on one PID: type, the packet's PTS
// and the segment body (one segment a packet, as ffmpeg muxes a .sup).
struct PgSegment {
    u8 type;
    u64 pts;
    std::vector<u8> body;
};
std::vector<PgSegment> PgSegments(const std::vector<std::vector<u8>>& pes) {
    std::vector<PgSegment> segments;
    for (const auto& p : pes) {
        if (p.size() < 9 || p.size() < 9u + p[8] + 3u) continue;
        const std::size_t at = 9u + p[8];
        const std::size_t length = std::size_t{p[at + 1]} << 8 | p[at + 2];
        if (p.size() < at + 3 + length) continue;
        segments.push_back({p[at],
                            (p[7] & 0x80) ? PesStamp(&p[9]) : 0,
                            {p.begin() + static_cast<std::ptrdiff_t>(at + 3),
                             p.begin() + static_cast<std::ptrdiff_t>(at + 3 + length)}});
    }
    return segments;
}

u32 Be16(const std::vector<u8>& b, std::size_t at) { return u32{b.at(at)} << 8 | b.at(at + 1); }

// What its README row promises the host: First Playback plays the intro and
// jumps to the Top Menu (title 0), whose playlist holds the menu clip's last
// picture while its always-on menu of two buttons waits; each title ends in
// the Top Menu; title 1 carries the caption, then text subtitles whose first
// dialog sits half a second into the feature, and chapters at 0 s, 2 s and
// the second item; the menu's button sounds are in sound.bdmv.
TEST_F(GeneratedDisc, HdmvDemoPrograms) {
    Insert("hdmv_demo");
    ExpectEverythingLoaded("hdmv_demo");
    struct Entry {
        const tagINDEX_OBJECT_db* got;
        u32 object;
    };
    for (const Entry& e : {Entry{IndexGetFirstPlayback(), 0}, Entry{IndexGetTopMenu(), 1},
                           Entry{IndexGetTitle(1), 2}, Entry{IndexGetTitle(2), 3}}) {
        ASSERT_NE(e.got, nullptr) << e.object;
        EXPECT_EQ(e.got->object_type, INDEX_OBJECT_HDMV) << e.object;
        EXPECT_EQ(e.got->mobj_id, e.object);
    }
    EXPECT_EQ(IndexGetTitle(3), nullptr);

    // Each object's program as the HDMV module decodes it: command type and
    // immediate destination.
    using Program = std::vector<std::pair<u32, u32>>;
    const Program programs[] = {{{NAVCMD_TYPE_PLAY_PL, 0}, {NAVCMD_TYPE_JUMP_TITLE, 0}},
                                {{NAVCMD_TYPE_PLAY_PL, 3}},
                                {{NAVCMD_TYPE_PLAY_PL, 1}, {NAVCMD_TYPE_JUMP_TITLE, 0}},
                                {{NAVCMD_TYPE_PLAY_PL, 2}, {NAVCMD_TYPE_JUMP_TITLE, 0}}};
    ASSERT_NE(MvObjGetNumberOfMvObjs(), nullptr);
    ASSERT_EQ(*MvObjGetNumberOfMvObjs(), std::size(programs));
    for (u32 id = 0; id < std::size(programs); ++id) {
        ASSERT_NE(MvObjGetNumberOfNavCmds(id), nullptr);
        Program got;
        for (u16 c = 0; c < *MvObjGetNumberOfNavCmds(id); ++c) {
            tagMVOBJ_NAV_COMMAND* cmd = &MvObjGetNavCmds(id)[c];
            got.emplace_back(NavCmdGetCommandType(cmd), cmd->destination);
        }
        EXPECT_EQ(got, programs[id]) << "object " << id;
    }
    EXPECT_EQ(MvObjGetTermInfo(1)->menu_call_mask, 1u);
    EXPECT_EQ(MvObjGetTermInfo(2)->resume_intention_flag, 1u);

    // The Top Menu: the menu clip held on its last picture, its IG stream
    // the writer's demo_menu in the multiplex.
    const std::string bdmv = std::string(METANAV_FIXTURES_DIR) + "/bdmv/";
    ASSERT_EQ(MPLSLoad(3, kPlaylistDir, kPlaylistBackupDir), 0);
    tagPLAYITEM_db* item = nullptr;
    ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
    EXPECT_EQ(Chars(item->Clip_Information_file_name, 5), "00062");
    EXPECT_EQ(item->still_mode, 2);  // infinite
    ASSERT_EQ(item->STN_table.number_of_IG_stream_entries, 1);
    EXPECT_EQ(item->STN_table.IG[0].stream_entry.stream_PID, 0x1400);
    EXPECT_EQ(Language(item->STN_table.IG[0]), "eng");
    const std::vector<u8> menuClip = FileBytes(StreamFile(62));
    ASSERT_EQ(menuClip.size() % 6144, 0u);
    ExpectIgStreamMoved(PesOfPid(menuClip, 0x1400), FileBytes(bdmv + "ig/demo_menu.pes"), "demo_menu");

    // Title 1: the caption and the text subtitles, chapters at 0 s and 2 s
    // of item 0 and at item 1's start.
    ASSERT_EQ(MPLSLoad(1, kPlaylistDir, kPlaylistBackupDir), 0);
    ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
    const u32 in = item->IN_time;
    std::vector<std::string> subtitles;
    for (u8 i = 0; i < item->STN_table.number_of_PG_textST_stream_entries; ++i) {
        const tagSTN_ENTRY_db& e = item->STN_table.PG_textST[i];
        std::ostringstream o;
        o << "type " << +e.stream_entry.stream_type << " pid " << std::hex << e.stream_entry.stream_PID
          << " coding " << +e.stream_attributes.stream_coding_type << " " << Language(e);
        subtitles.push_back(o.str());
    }
    EXPECT_EQ(subtitles,
              (std::vector<std::string>{"type 1 pid 1200 coding 90 eng", "type 2 pid 1800 coding 92 eng"}));
    tagPLAYITEM_db* second = nullptr;
    ASSERT_EQ(MPLSGetPlayItem(1, &second), 0);
    tagPLAYLISTMARK_db* marks = nullptr;
    ASSERT_EQ(MPLSGetPlayMark(&marks), 0);
    std::vector<std::pair<u32, u32>> chapters;
    for (u16 k = 0; k < marks->number_of_PlayList_marks; ++k)
        chapters.emplace_back(marks->mark[k].ref_to_PlayItem_id, marks->mark[k].mark_time_stamp);
    EXPECT_EQ(chapters,
              (std::vector<std::pair<u32, u32>>{{0, in}, {0, in + 2 * 45000}, {1, second->IN_time}}));
    tagSUBPATH_db* sp = nullptr;
    ASSERT_EQ(MPLSGetSubPath(0, &sp), 0);
    EXPECT_EQ(sp->SubPath_type, 4);
    ASSERT_EQ(sp->number_of_SubPlayItems, 1);
    EXPECT_EQ(sp->SubPlayItem[0].sync_start_PTS_of_PlayItem, in + 22500);
    EXPECT_TRUE(FileBytes(StreamFile(65)) == FileBytes(bdmv + "subtitles/demo.m2ts"));

    // The caption's display set: its window is the bar's rectangle, shown
    // 0.5 s into the item and cleared 7.5 s into it (90 kHz, from the item's
    // IN time: the clip's first picture).
    std::vector<std::vector<u16>> windows;
    std::vector<u64> compositions;
    for (const PgSegment& seg : PgSegments(PesOfPid(FileBytes(StreamFile(63)), 0x1200))) {
        if (seg.type == 0x16) compositions.push_back(seg.pts);
        if (seg.type == 0x17 && seg.body.size() >= 10)
            windows.push_back({static_cast<u16>(Be16(seg.body, 2)), static_cast<u16>(Be16(seg.body, 4)),
                               static_cast<u16>(Be16(seg.body, 6)), static_cast<u16>(Be16(seg.body, 8))});
    }
    EXPECT_EQ(compositions, (std::vector<u64>{2 * u64{in} + 45000, 2 * u64{in} + 675000}));
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front(), (std::vector<u16>{800, 1000, 320, 40}));

    ExpectTheTwoButtonSounds();
}

// ---- EP-map searches against ffprobe's key frames ----------------------------

struct EpCase {
    const char* disc;
    u32 clip;
    bool angleChangePoints;
};

class EpMapOfStream : public GeneratedDisc, public ::testing::WithParamInterface<EpCase> {};

TEST_P(EpMapOfStream, SearchesLandOnFfprobesKeyFrames) {
    const EpCase c = GetParam();
    Insert(c.disc);
    ASSERT_EQ(clipRc_[c.clip], 0);
    const auto packets = ffprobe::VideoPackets(StreamFile(c.clip));
    const auto probedKeys = ffprobe::KeyFrames(StreamFile(c.clip));
    ASSERT_TRUE(packets && probedKeys) << "ffprobe failed on " << StreamFile(c.clip);
    const std::vector<ffprobe::KeyFrame>& keys = *probedKeys;
    ASSERT_GE(keys.size(), 2u);

    ClpInfo ci;
    ASSERT_EQ(ci.ClpInfoLoad(c.clip, 0), 0);
    tagEP_MAP* ep = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_EPMap(&ep), 0);
    ASSERT_EQ(ep->number_of_stream_PID_entries, 1);
    EXPECT_EQ(ep->stream_PID_entries[0].EP_stream_type, 1);  // video
    EXPECT_EQ(ep->stream_PID_entries[0].number_of_EP_fine_entries, keys.size());
    const auto probed = ProbeStreams(StreamFile(c.clip));
    ASSERT_TRUE(probed);
    const auto video = std::find_if(probed->begin(), probed->end(),
                                    [](const ProbedStream& s) { return s.codecType == "video"; });
    ASSERT_NE(video, probed->end());
    EXPECT_EQ(ep->stream_PID_entries[0].stream_PID, video->pid);

    // The search range playback control sets for the whole clip.
    tagSEQUENCEINFO_db* seq = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_SequenceInfo(&seq), 0);
    const ClpiAtcSequence& atc = seq->ATC_sequences[0];
    const u8 stcId = atc.offset_STC_id;
    const ClpiStcSequence& stc = atc.STC_sequences[stcId];
    EXPECT_EQ(stc.presentation_start_time, static_cast<u32>((*packets)[0].pts / 2));
    ASSERT_EQ(ci.ClpInfoSet_InOut(stcId, stc.presentation_start_time, stc.presentation_end_time), 0);
    // From the presentation start, which is the first key frame's time: by
    // design the range starts at the STC sequence's first packet (SPN 0, the
    // PAT and PMT in front of the key frame), a few packets before ffprobe's
    // first key frame.
    EXPECT_EQ(ci.ClpInfoGet_spnFirst(), std::min(keys[0].spn, stc.SPN_STC_start));
    // To the presentation end, which lies after the last entry point: the
    // range runs to the end of the STC sequence, the clip's last packet.
    unsigned packetCount = 0;
    ASSERT_EQ(ci.ClpInfoGet_ClipSize(&packetCount), 0);
    EXPECT_EQ(ci.ClpInfoGet_spnLast(), packetCount);
    EXPECT_EQ(u64{packetCount} * 192, fs::file_size(StreamFile(c.clip)));

    const auto spnAt = [&](u32 time45, int mode, int* rc = nullptr) {
        unsigned coarse = 0, fine = 0, spn = 0xFFFFFFFF;
        const int r = ci.ClpInfoGet_SPNFromPTS(time45, &coarse, &fine, &spn, mode);
        if (rc) *rc = r;
        return spn;
    };
    tagCOARSEINFO* coarseTable = nullptr;
    tagFINEINFO* fineTable = nullptr;
    unsigned coarseCount = 0, fineCount = 0;
    ASSERT_EQ(ci.ClpInfoGet_EPMapCoarse(nullptr, &coarseTable, &coarseCount), 0);
    ASSERT_EQ(ci.ClpInfoGet_EPMapFine(nullptr, &fineTable, &fineCount), 0);
    // SPN -> PTS: the entry point at or before the packet, and its time by
    // the EP map's own arithmetic (45 kHz); where the change-point search
    // answers for the packet, its time is the same.
    const auto timeAt = [&](u32 spn) -> std::optional<u32> {
        unsigned coarse = 0, fine = 0;
        if (ci.ClpInfoSearch_CoarseAndFineForSPN(spn, &coarse, &fine) != 0 || coarse >= coarseCount ||
            fine >= fineCount)
            return std::nullopt;
        const u32 time45 =
            ((coarseTable[coarse].word0 & 0x3FFEu) << 18) | (((fineTable[fine].word >> 17) & 0x7FFu) << 8);
        unsigned outSpn = 0, outPts = 0, c2 = 0, f2 = 0;
        if (ci.ClpInfoSearch_ChangePoint(0, 0, spn, &outSpn, &outPts, &c2, &f2) == 0) {
            EXPECT_EQ(outPts, time45) << "SPN " << spn;
            EXPECT_EQ(c2, coarse);
            EXPECT_EQ(f2, fine);
        }
        return time45;
    };

    for (std::size_t k = 0; k < keys.size(); ++k) {
        const ffprobe::KeyFrame& key = keys[k];
        SCOPED_TRACE("key frame " + std::to_string(k) + " at " + std::to_string(key.time45) + ", SPN " +
                     std::to_string(key.spn));
        // PTS -> SPN, at the key frame's own time, either way.
        int rc = -1;
        EXPECT_EQ(spnAt(key.time45, 0, &rc), key.spn);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(spnAt(key.time45, 1, &rc), key.spn);
        EXPECT_EQ(rc, 0);
        // SPN -> PTS.
        EXPECT_EQ(timeAt(key.spn), std::optional<u32>(key.time45));
        // Mode 0 of the change-point search reads at least to the next
        // picture of the stream.
        unsigned endSpn = 0, pts = 0, coarse = 0, fine = 0;
        if (ci.ClpInfoSearch_ChangePoint(0, 0, key.spn, &endSpn, &pts, &coarse, &fine) == 0) {
            EXPECT_GE(u64{endSpn} * 192, key.nextPos);
        } else {
            EXPECT_EQ(k, keys.size() - 1) << "only the last entry point may have no end";
        }

        // Times and packets between this key frame and the next map to this
        // one (mode 0) and to the next one (mode 1); past the last one, mode 1
        // stays on the last entry point and says so.
        if (k + 1 < keys.size()) {
            const ffprobe::KeyFrame& next = keys[k + 1];
            for (u32 t : {key.time45 + 255, (key.time45 + next.time45) / 2, next.time45 - 1}) {
                EXPECT_EQ(spnAt(t, 0), key.spn) << "time " << t;
                if (t >= key.time45 + 256) {
                    EXPECT_EQ(spnAt(t, 1, &rc), next.spn) << "time " << t;
                }
            }
            for (u32 spn : {key.spn + 1, (key.spn + next.spn) / 2, next.spn - 1})
                EXPECT_EQ(timeAt(spn), std::optional<u32>(key.time45)) << "SPN " << spn;
        } else {
            EXPECT_EQ(spnAt(key.time45 + 45000, 0), key.spn);
            EXPECT_EQ(spnAt(key.time45 + 45000, 1, &rc), key.spn);
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(timeAt(key.spn + 100), std::optional<u32>(key.time45));
        }

        // Angle change: every key frame is a change point, so the next one
        // forward is the next key frame and the next one backward the one
        // before; none lies beyond either end.
        if (c.angleChangePoints) {
            unsigned spn = 0, at = 0;
            const int forward = ci.ClpInfoSearch_ChangePoint(1, 0, key.spn, &spn, &at, &coarse, &fine);
            if (k + 1 < keys.size()) {
                EXPECT_EQ(forward, 0);
                EXPECT_EQ(spn, keys[k + 1].spn);
                EXPECT_EQ(at, keys[k + 1].time45);
            } else {
                EXPECT_EQ(forward, -1);
            }
            const int backward = ci.ClpInfoSearch_ChangePoint(1, 1, key.spn, &spn, &at, &coarse, &fine);
            if (k > 0) {
                EXPECT_EQ(backward, 0);
                EXPECT_EQ(spn, keys[k - 1].spn);
            } else {
                EXPECT_EQ(backward, -1);
            }
        }
    }
    // Before the first entry point: the range's start, not a failure.
    int rc = -1;
    EXPECT_EQ(spnAt(keys[0].time45 > 256 ? keys[0].time45 - 256 : 0, 0, &rc), keys[0].spn);
    EXPECT_EQ(rc, 0);
}

INSTANTIATE_TEST_SUITE_P(Clips, EpMapOfStream,
                         ::testing::Values(EpCase{"hdmv", 1, false}, EpCase{"hdmv", 2, false},
                                           EpCase{"hdmv", 3, false}, EpCase{"angle", 11, true},
                                           EpCase{"angle", 12, true}, EpCase{"angle", 13, true},
                                           EpCase{"stereo", 21, false}, EpCase{"stereo", 22, false}),
                         [](const ::testing::TestParamInfo<EpCase>& p) {
                             return std::string(p.param.disc) + "_" + Name5(p.param.clip);
                         });

// big/'s three-hour clip has no stream file: its EP map holds a key frame
// every half second, and every entry point's time finds that entry point.
TEST_F(GeneratedDisc, ThreeHourEpMapRoundTrips) {
    Insert("big");
    ASSERT_EQ(clipRc_[99], 0);
    ClpInfo ci;
    ASSERT_EQ(ci.ClpInfoLoad(99, 0), 0);
    tagEP_MAP* ep = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_EPMap(&ep), 0);
    ASSERT_EQ(ep->number_of_stream_PID_entries, 1);
    const tagSTREAM_PID_ENTRY& e = ep->stream_PID_entries[0];
    EXPECT_EQ(e.number_of_EP_fine_entries, 21600u);
    EXPECT_EQ(e.number_of_EP_coarse_entries, 1748u);
    tagSEQUENCEINFO_db* seq = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_SequenceInfo(&seq), 0);
    const ClpiStcSequence& stc = seq->ATC_sequences[0].STC_sequences[seq->ATC_sequences[0].offset_STC_id];
    ASSERT_EQ(ci.ClpInfoSet_InOut(seq->ATC_sequences[0].offset_STC_id, stc.presentation_start_time,
                                  stc.presentation_end_time),
              0);
    EXPECT_EQ(ci.ClpInfoGet_ciStart(), 0u);
    EXPECT_EQ(ci.ClpInfoGet_ciEnd(), 1747u);
    // Key frame k: 126000 + 45000 k ticks of 90 kHz, 1,000,000 k bytes in.
    u32 previous = 0;
    for (u32 k = 0; k < 21600; ++k) {
        const u32 time45 = ffprobe::EntryTime45(126000 + u64{45000} * k);
        unsigned coarse = 0, fine = 0, spn = 0;
        ASSERT_EQ(ci.ClpInfoGet_SPNFromPTS(time45, &coarse, &fine, &spn, 0), 0) << k;
        EXPECT_EQ(fine, k);
        EXPECT_EQ(spn, static_cast<u32>(u64{1000000} * k / 192)) << k;
        EXPECT_TRUE(k == 0 || spn > previous) << k;
        previous = spn;
        unsigned c2 = 0, f2 = 0;
        ASSERT_EQ(ci.ClpInfoSearch_CoarseAndFineForSPN(spn, &c2, &f2), 0) << k;
        EXPECT_EQ(c2, coarse);
        EXPECT_EQ(f2, k);
    }
}

}  // namespace
