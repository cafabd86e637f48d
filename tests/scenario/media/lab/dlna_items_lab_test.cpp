// Both file navigators play items of minidlna in the DLNA lab: the host's
// media library on the network stack finds the server, the items are the
// entries of its video and music views, and each plays through the DLNA
// reader's playback information with ranged reads (minidlna serves byte
// ranges), so the decoder is fed each item's elementary stream whole.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "dlna/dlna_control.h"
#include "dlna_lab.h"
#include "scenario/media/network_scenario.h"
#include "recorders/log_capture.h"

namespace {

// The comma operator runs the call for its effect and stores true. As a namespace-scope constant
// it does so during static initialization, ahead of the test bodies. AfterUp then checks with
// LabMissing that the lab is complete.
const bool kInLab = (dlna_lab::EnterLabNetwork(), true);

namespace sd = standin::dlna;
using network_scenario::NetworkScenario;
using scenario::Event;

// What the library's callbacks delivered: the servers heard, the listings.
struct Heard {
    // Guards server and lists, which the library's callbacks write and the test reads.
    std::mutex m;
    std::condition_variable cv;
    bool server = false;
    // Keyed by the number Browse passes as the request's context. The presence of a key means the
    // answer came, even when its list is empty.
    std::map<std::uintptr_t, cds::ObjectList> lists;

    // The predicate is evaluated with m held, so it must read the fields directly and not lock m
    // again. False means 30 seconds passed without it becoming true.
    template <typename Pred>
    bool wait(Pred pred) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(30), pred);
    }
};
// The callbacks are plain functions, so they reach the fixture's Heard through this pointer and
// use it unchecked. It must be set before the library is created and cleared only after the
// library is gone.
Heard* gHeard = nullptr;

// Takes ownership of s and deletes it. A change of 0 latches the flag; a later call with another
// value leaves it true.
void OnServer(cds::Server* s, int change, unsigned semaphore) {
    {
        std::lock_guard lock(gHeard->m);
        gHeard->server = gHeard->server || change == 0;
    }
    delete s;
    gHeard->cv.notify_all();
    // Given last, when the flag is already set; 0 means there is no semaphore to give.
    if (semaphore) OS_SemGive(semaphore);
}
void OnList(cds::ObjectList* list, const void* c) {
    {
        std::lock_guard lock(gHeard->m);
        // A null list is stored as an empty one, so a failed request still ends the wait in Browse
        // instead of running into its timeout.
        gHeard->lists[reinterpret_cast<std::uintptr_t>(c)] = list ? std::move(*list) : cds::ObjectList{};
    }
    delete list;
    gHeard->cv.notify_all();
}
void NoPicture(void*, int, const void*) {}
void NoAudio(cds::MetadataAudio*, void*, const void*) {}
void NoPictureMetadata(cds::MetadataPicture*, void*, const void*) {}

class DlnaItemsLab : public NetworkScenario {
protected:
    void AfterUp() override {
        ASSERT_EQ(dlna_lab::LabMissing(), "");
        sd::Reset();
        sd::UseBackend(sd::Backend::Network);
        dlna_lab::UseLabInterface();
        // Must precede the DataReader, whose callbacks dereference it.
        gHeard = &heard_;
        playlist_ = std::make_unique<StreamingPlaylist>();
        media_library_ = std::make_unique<cds::DataReader>(
            cds::UiCallbacks{OnServer, OnList, NoPicture, NoAudio, NoPictureMetadata});
        // A global borrowed pointer; media_library_ keeps ownership. It is in place before the
        // engine powers up.
        cds::cDataReader = media_library_.get();
        ASSERT_TRUE(env_.PowerUp());
    }
    // Undoes AfterUp roughly in reverse. The global pointer is cleared before the library it
    // points to is destroyed, open handles are counted only once the library has gone, and the
    // scripted backend is put back because the choice of backend outlives this fixture.
    void BeforeDown() override {
        NetworkScenario::BeforeDown();
        cds::cDataReader = nullptr;
        media_library_.reset();
        EXPECT_EQ(sd::OpenHandles(), 0);
        gHeard = nullptr;
        sd::UseBackend(sd::Backend::Scripted);
        sd::Reset();
    }

    // minidlna serving copies of these media fixtures, found by the library.
    void Serve(const std::vector<std::string>& fixtures) {
        for (const std::string& f : fixtures) {
            // The fixture's subfolder is kept: "video/clip.mp4" lands in video/ under the served
            // folder, which is why the parent directory is created first.
            const std::filesystem::path to = served_.path() + "/" + f;
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(scenario::Fixture("media/" + f), to,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // Started after the copying, so the files are already there when the server first looks
        // through its folder.
        server_ = std::make_unique<dlna_lab::Minidlna>(served_.path());
        ASSERT_EQ(server_->Start(), "");
        media_library_->startDLNA();
        ASSERT_TRUE(heard_.wait([&] { return heard_.server; })) << "minidlna was not found";
    }
    cds::ObjectList Browse(const cds::Object& where, cds::ObjectType kind) {
        // Pre-incremented, so the first context is 1 and none is a null pointer; a fresh number
        // per request keeps a late answer from being taken for another's.
        const std::uintptr_t c = ++next_;
        media_library_->browse(cds::Container(where.m_id, where.m_title, where.m_protocol, where.m_server,
                                        where.m_parent, where.m_childCount, where.m_type),
                         kind, 0, 1000, reinterpret_cast<const void*>(c));
        EXPECT_TRUE(heard_.wait([&] { return heard_.lists.count(c) > 0; })) << "browse " << where.m_uri;
        std::lock_guard lock(heard_.m);
        // After a timeout the key is absent and this yields an empty list; the caller goes on with
        // the failure already recorded.
        return heard_.lists[c];
    }
    // The entry of the server's view (`view`, then `all`) whose resource
    // minidlna serves under the extension of `fixture`, as a playlist item.
    void AddItem(const std::string& view, const std::string& all, cds::ObjectType kind,
                 const std::string& fixture) {
        const auto servers = media_library_->getServers(cds::OBJECT_SERVER);
        ASSERT_FALSE(servers.empty());
        std::shared_ptr<cds::Object> at = servers.front();
        for (const std::string& title : {view, all}) {
            std::shared_ptr<cds::Object> next;
            // The loop doesn't stop at a match, so with equal titles the last one is taken.
            for (const auto& o : Browse(*at, kind))
                if (o->m_title == title) next = o;
            ASSERT_NE(next, nullptr) << "no " << title << " in " << at->m_title;
            at = next;
        }
        const std::string ext = fixture.substr(fixture.rfind('.'));
        for (const auto& o : Browse(*at, kind)) {
            // The library's entry is looked up again at the server by its id to learn the
            // resource's real extension. Only the extension is compared, ".mp4" for
            // "video/clip.mp4", and the first match wins, so the files of one test need different
            // extensions.
            const auto self = dlna_lab::XmllintEntries(dlna_lab::CurlBrowse(server_->ControlUrl(), o->m_id, true));
            if (self.size() == 1 && !self[0].resources.empty() && self[0].resources[0].uri.ends_with(ext)) {
                playlist_->addItem(o->m_uri, network_scenario::TypeOf(fixture));
                return;
            }
        }
        FAIL() << "minidlna lists no " << fixture;
    }
    static size_t Occurrences(const std::string& log, const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    }
    // The roads of the file source: every video item says whether its reads
    // go straight to the server or through the cached download.
    static std::vector<std::string> Roads(const std::string& log) {
        std::vector<std::string> roads;
        // "HttpGetRange NOT " is 17 characters long, hence the length compared; a line with
        // anything else after "HttpGetRange " counts as direct.
        for (size_t at = log.find("HttpGetRange "); at != std::string::npos; at = log.find("HttpGetRange ", at + 1))
            roads.push_back(log.compare(at, 17, "HttpGetRange NOT ") == 0 ? "download" : "direct");
        return roads;
    }

    // The server's entries of these files, a playlist of them, played to its
    // end: each item starts and none is refused. The engine's log of the play.
    std::string PlayAll(u32 format, const std::vector<std::string>& files) {
        const bool music = format == MEDIA_FORMAT_MUSIC;
        for (const std::string& f : files) {
            AddItem(music ? "Music" : "Video", music ? "All Music" : "All Video",
                    music ? cds::OBJECT_MUSIC : cds::OBJECT_VIDEO, f);
            // A fatal assertion in AddItem returns only from AddItem, so the failure has to be
            // checked here before playing an incomplete playlist.
            if (::testing::Test::HasFatalFailure()) return {};
        }
        // Taken before the start, so that only events of this play are awaited and counted.
        const size_t from = EventCount();
        LogCapture log;
        EXPECT_TRUE(StartAndPlay(format));
        EXPECT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from, 240000));
        EXPECT_EQ(FileErrors(from), std::vector<Event>{});
        if (!music) {
            EXPECT_EQ(EventsOf({USR_EVENT_PLAYING}, from).size(), files.size()) << "each clip's first picture";
        }
        return log.text();
    }

    std::unique_ptr<cds::DataReader> media_library_;
    std::unique_ptr<dlna_lab::Minidlna> server_;
    media::TempDir served_;
    Heard heard_;
    std::uintptr_t next_ = 0;
};

TEST_F(DlnaItemsLab, TheVideoNavigatorPlaysTwoClipsOfTheServerWithRangedReads) {
    ASSERT_NO_FATAL_FAILURE(Serve({"video/clip.mp4", "video/clip.avi"}));
    const std::string log = PlayAll(MEDIA_FORMAT_STREAM_VIDEO, {"video/clip.mp4", "video/clip.avi"});
    EXPECT_EQ(Roads(log), (std::vector<std::string>{"direct", "direct"})) << "minidlna serves ranges: no download";
    const auto fed = Evidence();
    // The two clips carry different video codecs, so each leaves its own evidence file and can be
    // compared with its own source. Presence is checked first because at() throws on a missing
    // key.
    ASSERT_TRUE(fed.count("decoder1-video.h264") && fed.count("decoder1-video.m4v"));
    EXPECT_EQ(fed.at("decoder1-video.h264"), FfmpegStream("video/clip.mp4", "video"));
    EXPECT_EQ(fed.at("decoder1-video.m4v"), FfmpegStream("video/clip.avi", "video"));
    EXPECT_EQ(fed.at("decoder1-audio.mp3"), FfmpegStream("video/clip.avi", "audio"));
}

TEST_F(DlnaItemsLab, AClipOfManyRangesPlaysWholeAndSoDoesTheClipAfterIt) {
    // Written straight into the served folder before Serve starts the server; Serve itself copies
    // only the second clip.
    const std::string longClip = served_.path() + "/video/long.mp4";
    ASSERT_TRUE(network_scenario::MakeLongClip(longClip));
    ASSERT_NO_FATAL_FAILURE(Serve({"video/clip.avi"}));
    const std::string log = PlayAll(MEDIA_FORMAT_STREAM_VIDEO, {"video/long.mp4", "video/clip.avi"});
    EXPECT_EQ(Roads(log), (std::vector<std::string>{"direct", "direct"}));
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-video.h264") && fed.count("decoder1-video.m4v"));
    // A range lost, repeated or out of order would make the fed stream differ from the one ffmpeg
    // extracts.
    EXPECT_EQ(fed.at("decoder1-video.h264"), FfmpegStreamOf(longClip, "video")) << "every range in its place";
    EXPECT_EQ(fed.at("decoder1-video.m4v"), FfmpegStream("video/clip.avi", "video"));
}

TEST_F(DlnaItemsLab, TheMusicNavigatorPlaysTwoSongsOfTheServerWithRangedReads) {
    ASSERT_NO_FATAL_FAILURE(Serve({"music/tone.mp3", "music/tone.wma"}));
    const std::string log = PlayAll(MEDIA_FORMAT_MUSIC, {"music/tone.mp3", "music/tone.wma"});
    EXPECT_EQ(Occurrences(log, "startPlayback: rangeSupport=1"), 2u) << "each song with byte ranges";
    EXPECT_EQ(log.find("HttpGetRange NOT"), std::string::npos) << "no download";
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-audio.mp3") && fed.count("decoder1-audio.wma"));
    EXPECT_EQ(fed.at("decoder1-audio.mp3"), FfmpegStream("music/tone.mp3", "audio"));
    // The WMA song is only required to have fed something, while the MP3 is compared with ffmpeg's
    // stream.
    EXPECT_FALSE(fed.at("decoder1-audio.wma").empty());
}

}  // namespace
