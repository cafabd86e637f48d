// The media library through its facade against minidlna in the lab: servers
// found and lost, listings, playback information, pictures, album art and
// song metadata, each compared with what outside programs read from the same
// server or file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dlna/dlna_control.h"
#include "dlna_lab.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "streaming/data_reader.h"
#include "streaming/metadata/records.h"

namespace {

namespace sd = standin::dlna;
using Clock = std::chrono::steady_clock;

// What the facade's callbacks delivered, on its task.
struct Delivered {
    // Guards all the members below: the callbacks write them on the facade's task while the test
    // waits and reads.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> servers;  // "added URI TITLE" / "removed URI"
    // Results are keyed by the context number of their request, so answers to different requests
    // cannot be mixed up.
    std::map<std::uintptr_t, cds::ObjectList> lists;
    std::map<std::uintptr_t, int> sizes;
    // Set under the same lock as the result it belongs to, so a waiter that sees the mark also
    // finds the list or size.
    std::map<std::uintptr_t, bool> done;

    // The condition runs with m held, so it may read the members directly but must not lock m
    // itself. It is checked before the first sleep, so a result that is already there ends the
    // wait at once; false means the time ran out.
    template <typename Pred>
    bool wait(Pred pred, int seconds = 20) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(seconds), pred);
    }
    // Looks through the whole record, so the order of waiting does not matter for a line that has
    // already come.
    bool heard(const std::string& line) {
        return wait([&] {
            for (const auto& s : servers)
                if (s == line) return true;
            return false;
        });
    }
};

// The server callback brings no context pointer, so the callbacks find their record through this
// global. They use it without a null check: it must be set before the facade exists and stay set
// until the facade is gone.
Delivered* gDelivered = nullptr;

std::uintptr_t Id(const void* c) { return reinterpret_cast<std::uintptr_t>(c); }

// The callback owns the server object and deletes it once its texts are copied into the line. A
// change of 0 means added, the rest are taken as removed. A semaphore other than 0 is given last,
// so whoever waits on it finds the line recorded.
void OnServer(cds::Server* s, int change, unsigned semaphore) {
    {
        std::lock_guard lock(gDelivered->m);
        gDelivered->servers.push_back(change == 0 ? "added " + s->m_uri + " " + s->m_title
                                                  : "removed " + s->m_uri);
    }
    delete s;
    gDelivered->cv.notify_all();
    if (semaphore) OS_SemGive(semaphore);
}
// The list belongs to the callback: its contents are moved out and the shell deleted. A null list
// is stored as an empty one and still marked done, so the waiting test goes on and fails on the
// contents and not on a timeout.
void OnList(cds::ObjectList* list, const void* c) {
    {
        std::lock_guard lock(gDelivered->m);
        gDelivered->lists[Id(c)] = list ? std::move(*list) : cds::ObjectList{};
        gDelivered->done[Id(c)] = true;
    }
    delete list;
    gDelivered->cv.notify_all();
}
// Only the size is noted here. The picture itself is in the buffer that the test passed with the
// request.
void OnPicture(void*, int size, const void* c) {
    {
        std::lock_guard lock(gDelivered->m);
        gDelivered->sizes[Id(c)] = size;
        gDelivered->done[Id(c)] = true;
    }
    gDelivered->cv.notify_all();
}
// The record is not looked at, because the test holds the pointer it handed in; this only reports
// that it has been filled.
void OnAudio(cds::MetadataAudio*, void*, const void* c) {
    {
        std::lock_guard lock(gDelivered->m);
        gDelivered->done[Id(c)] = true;
    }
    gDelivered->cv.notify_all();
}
// The null arguments do no harm, as OnAudio uses nothing but the context.
void OnPictureMeta(cds::MetadataPicture*, void*, const void* c) { OnAudio(nullptr, nullptr, c); }

// Listings hand out base objects while the facade's calls want a concrete type. This builds a T
// from the seven base fields, so T needs a constructor that takes them in this order.
template <typename T>
T As(const cds::Object& o) {
    return T(o.m_id, o.m_title, o.m_protocol, o.m_server, o.m_parent, o.m_childCount, o.m_type);
}

// A file that cannot be opened gives an empty string, the same as an empty file; callers rely on a
// later check to tell that something is missing.
std::string Slurp(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string out;
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// The fixture songs' tags are Latin-1 text; a version 1 field is padded.
std::string Id3Text(const std::vector<u8>& bytes) {
    // The text ends at the first zero byte, or at the end if there is none; then blanks are taken
    // off the end. "Song" filled up to 30 bytes with either one comes out as "Song", and blanks
    // between words stay.
    std::string s(bytes.begin(), bytes.end());
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class LibraryLab : public ::testing::Test {
protected:
    // The order matters: the backend and interface are chosen before the facade can use them, and
    // gDelivered is set before the facade gets its callbacks.
    void SetUp() override {
        ASSERT_EQ(dlna_lab::LabMissing(), "");
        sd::Reset();
        sd::UseBackend(sd::Backend::Network);
        dlna_lab::UseLabInterface();
        gDelivered = &delivered_;
        // Made just before the facade, so that what the facade creates in the OS layer counts as
        // new and has to be gone again by the end.
        leaks_ = std::make_unique<OsLeakCheck>();
        facade_ = new cds::DataReader(cds::UiCallbacks{OnServer, OnList, OnPicture, OnAudio, OnPictureMeta});
    }
    void TearDown() override {
        // The facade goes first: the leak check and the handle count both expect its resources to
        // have been released. gDelivered is cleared only afterwards, as a callback may still read
        // it until then.
        delete facade_;
        facade_ = nullptr;
        leaks_->expectNothingLeft();
        EXPECT_EQ(sd::OpenHandles(), 0);
        gDelivered = nullptr;
        sd::UseBackend(sd::Backend::Scripted);
        sd::Reset();
    }
    std::string Uri(const dlna_lab::Minidlna& s) const { return "dlna://" + s.Udn(); }

    // One listing through the facade, waited for.
    cds::ObjectList Browse(const cds::Object& where, cds::ObjectType kind) {
        // The context is a plain number dressed as a pointer and is not read through. Counting up
        // first makes 1 the first one used, so no request has a null context.
        const std::uintptr_t c = ++next_;
        // Start 0 and at most 1000 entries, more than the fixture library needs in one container,
        // so one request is enough.
        facade_->browse(As<cds::Container>(where), kind, 0, 1000, reinterpret_cast<const void*>(c));
        EXPECT_TRUE(delivered_.wait([&] { return delivered_.done.count(c) > 0; }))
            << "browse " << where.m_uri;
        // The wait has released the lock, so it is taken again for the read. The list is returned
        // as a copy and the stored one stays.
        std::lock_guard lock(delivered_.m);
        return delivered_.lists[c];
    }
    // The first server listed, or null when there is none; enough for the tests that run a single
    // one.
    std::shared_ptr<cds::Object> Server() {
        const auto servers = facade_->getServers(cds::OBJECT_SERVER);
        return servers.empty() ? nullptr : servers.front();
    }
    // The first entry of `list` titled `title`.
    static std::shared_ptr<cds::Object> Titled(const cds::ObjectList& list, const std::string& title) {
        for (const auto& o : list)
            if (o->m_title == title) return o;
        return nullptr;
    }
    // Walks from the server down by titles.
    std::shared_ptr<cds::Object> Walk(const std::vector<std::string>& titles, cds::ObjectType kind) {
        // Each step lists the current object and picks the next title from it, so {"Music",
        // "Album"} takes two listings and returns Album without listing it. A title that is not
        // found gives null, and so does the whole walk. With no titles the server itself comes
        // back.
        std::shared_ptr<cds::Object> at = Server();
        for (const auto& t : titles) {
            if (!at) return nullptr;
            at = Titled(Browse(*at, kind), t);
        }
        return at;
    }

    std::string library_ = std::string(METANAV_FIXTURES_DIR) + "/library";
    Delivered delivered_;
    std::unique_ptr<OsLeakCheck> leaks_;
    cds::DataReader* facade_ = nullptr;
    // One counter for all requests of a test, so a context is not used twice and an old done mark
    // cannot answer a new request.
    std::uintptr_t next_ = 0;
    // 16 << 20 is 16777216 bytes, or 16 MiB. The facade writes into it from its own task, so it is
    // a member: it is still there when TearDown deletes the facade.
    std::vector<u8> buffer_ = std::vector<u8>(16 << 20);
};

TEST_F(LibraryLab, ServersBeforeAndAfterTheStartAreListedByNameAndUdnAndLostAtTheirEnd) {
    dlna_lab::Minidlna early(library_);
    ASSERT_EQ(early.Start(), "");
    facade_->startDLNA();
    ASSERT_TRUE(delivered_.heard("added " + Uri(early) + " " + early.Name()));
    dlna_lab::Minidlna::Options second;
    // Two servers side by side need different identities and ports. The UUID matters most, since a
    // server's address in the library is built from its UDN.
    second.uuid = "4d696e69-444c-164e-9d41-6d6e6c616209";
    second.name = "metanav lab later";
    second.port = 8201;
    dlna_lab::Minidlna later(library_, second);
    ASSERT_EQ(later.Start(), "");
    ASSERT_TRUE(delivered_.heard("added " + Uri(later) + " " + later.Name()));
    const auto servers = facade_->getServers(cds::OBJECT_SERVER);
    // Fatal, because both places are indexed below.
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0]->m_title, early.Name());
    EXPECT_EQ(servers[0]->m_uri, Uri(early));
    EXPECT_EQ(servers[1]->m_uri, Uri(later));

    later.Stop();  // SIGTERM: minidlna says byebye
    ASSERT_TRUE(delivered_.heard("removed " + Uri(later)));
    // Only the stopped server leaves the list; the early one is still running.
    EXPECT_EQ(facade_->getServers(cds::OBJECT_SERVER).size(), 1u);

    facade_->stopDLNA();
    ASSERT_TRUE(delivered_.heard("removed " + Uri(early))) << "the stop announces what is left";
    EXPECT_TRUE(delivered_.wait([&] { return facade_->getServers(cds::OBJECT_SERVER).empty(); }));
}

TEST_F(LibraryLab, ListingsEqualMinidlnasOwnAnswer) {
    dlna_lab::Minidlna server(library_);
    ASSERT_EQ(server.Start(), "");
    facade_->startDLNA();
    ASSERT_TRUE(delivered_.heard("added " + Uri(server) + " " + server.Name()));
    const auto root = Server();
    ASSERT_NE(root, nullptr);

    // The root and the music views: every non-empty container, with its
    // count, in the server's order.
    struct Case {
        std::string id;
        std::shared_ptr<cds::Object> where;
    };
    const auto top = Browse(*root, cds::OBJECT_MUSIC);
    // The root is the fixed case, and Music joins it when the root lists it. The root's listing is
    // already in top, so the loop does not ask for it again.
    std::vector<Case> cases{{"0", root}};
    if (const auto music = Titled(top, "Music")) cases.push_back({music->m_id, music});
    for (const auto& [id, where] : cases) {
        SCOPED_TRACE("container " + id);
        const auto listed = id == "0" ? top : Browse(*where, cds::OBJECT_MUSIC);
        std::vector<std::string> want, got;
        // Containers with a count of "0" are left out of the expected list, because the library
        // does not show them. Id, title and count are joined into one text, so a single comparison
        // covers all three and the order too.
        for (const auto& e : dlna_lab::XmllintEntries(dlna_lab::CurlBrowse(server.ControlUrl(), id, false)))
            if (e.container && e.childCount != "0") want.push_back(e.id + " " + e.title + " " + e.childCount);
        for (const auto& o : listed)
            got.push_back(o->m_id + " " + o->m_title + " " + std::to_string(o->m_childCount));
        EXPECT_EQ(got, want);
    }

    // An album's songs: the items of class audioItem, by id and title.
    const auto album = Walk({"Music", "Album", "Library Tones"}, cds::OBJECT_MUSIC);
    ASSERT_NE(album, nullptr);
    const auto songs = Browse(*album, cds::OBJECT_MUSIC);
    std::vector<std::string> want, got;
    // The class is matched as a part of the text, so a more specific one such as
    // object.item.audioItem.musicTrack counts as well.
    for (const auto& e :
         dlna_lab::XmllintEntries(dlna_lab::CurlBrowse(server.ControlUrl(), album->m_id, false)))
        if (!e.container && e.cls.find("object.item.audioItem") != std::string::npos)
            want.push_back(e.id + " " + e.title);
    for (const auto& o : songs) {
        got.push_back(o->m_id + " " + o->m_title);
        EXPECT_EQ(o->m_type, cds::OBJECT_MUSIC);
    }
    EXPECT_EQ(got, want);
    // Fixes the number of songs, as two empty lists would pass the comparison above.
    EXPECT_EQ(got.size(), 5u);
}

TEST_F(LibraryLab, PlaybackInformationPicturesAlbumArtAndSongTags) {
    dlna_lab::Minidlna server(library_);
    ASSERT_EQ(server.Start(), "");
    facade_->startDLNA();
    ASSERT_TRUE(delivered_.heard("added " + Uri(server) + " " + server.Name()));

    const auto album = Walk({"Music", "Album", "Library Tones"}, cds::OBJECT_MUSIC);
    ASSERT_NE(album, nullptr);
    const auto songs = Browse(*album, cds::OBJECT_MUSIC);
    ASSERT_FALSE(songs.empty());
    // These count how often the conditional checks below really ran; without them the loop could
    // pass without checking a single tag or cover.
    int mp3s = 0, covers = 0;
    for (const auto& song : songs) {
        SCOPED_TRACE(song->m_title);
        const auto self =
            dlna_lab::XmllintEntries(dlna_lab::CurlBrowse(server.ControlUrl(), song->m_id, true));
        ASSERT_EQ(self.size(), 1u);
        ASSERT_FALSE(self[0].resources.empty());
        // The first resource is the one the library is expected to choose, so it is the reference
        // for address, size and protocol.
        const auto& res = self[0].resources[0];

        // Playback information: the resource, its size, byte seek.
        const u32 sem = OS_SemBCreate(0, 0);
        // The request only starts the work and returns 1 when it is accepted. The semaphore was
        // created empty and is given when the answer is there, so the take has to succeed before
        // the result is fetched. 20000 ms bounds the wait.
        ASSERT_EQ(facade_->sendPlaybackInfoAction(song->m_uri, cds::OBJECT_MUSIC, sem), 1);
        ASSERT_EQ(OS_SemTakeMsec(sem, 20000), 0);
        OS_SemDelete(sem);
        cds::PlaybackInfo info;
        facade_->fetchPlaybackInfo(info);
        EXPECT_TRUE(info.valid);
        EXPECT_EQ(info.url, res.uri);
        EXPECT_EQ(std::to_string(info.fileSize), res.size);
        EXPECT_EQ(info.protocol, res.protocolInfo);
        // Byte ranges are expected only when the protocol text holds exactly the operations value
        // 01.
        EXPECT_EQ(info.rangeSupport, res.protocolInfo.find("DLNA.ORG_OP=01") != std::string::npos);

        // The song's metadata as the server tells it, against the file's own
        // tags as the library's ID3 reader reads them.
        auto record = std::make_unique<cds::MetadataAudio>();
        const std::uintptr_t c = ++next_;
        // The record and the buffer are filled on another task, so both must stay alive until the
        // done mark for c is seen below.
        facade_->fetchAudioMetadata(As<cds::MusicItem>(*song), record.get(), buffer_.data(),
                                    static_cast<int>(buffer_.size()), reinterpret_cast<const void*>(c));
        ASSERT_TRUE(delivered_.wait([&] { return delivered_.done.count(c) > 0; }));
        EXPECT_TRUE(record->isDlna);
        const std::string url = res.uri;
        const std::string file = url.substr(url.rfind('/') + 1);
        // The size is checked first, because size() - 4 is unsigned and would wrap on a shorter
        // name. For an address ending in "/MediaItems/22.mp3" the name is "22.mp3".
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".mp3") == 0) {
            ++mp3s;
            // minidlna serves "MediaItems/N.mp3": find the fixture by its bytes.
            const std::string bytes = dlna_lab::CurlGet(url);
            std::string path;
            for (const char* name : {"song_v1.mp3", "song_v23.mp3", "song_v24.mp3"})
                if (Slurp(library_ + "/music/" + name) == bytes) path = library_ + "/music/" + name;
            // Without a match there are no tags to compare with, and the parser below would be
            // given an empty path.
            ASSERT_FALSE(path.empty()) << "no fixture song has the bytes of " << url;
            cds::MetadataID3 tags;
            std::vector<u8> picture(1 << 20);
            // The file is read directly here, without server or network, so both sides of the
            // comparison come by different ways from the same tags.
            cds::extractMetadata_MP3(path.c_str(), &tags, picture.data(), static_cast<int>(picture.size()));
            EXPECT_EQ(record->title, Id3Text(tags.title)) << path;
            // minidlna's upnp:artist is the band (TPE2) when the file names
            // one, and its dc:creator then the lead performer (TPE1).
            const std::string band = Id3Text(tags.band);
            EXPECT_EQ(record->artist, band.empty() ? Id3Text(tags.artist) : band) << path;
            if (!band.empty()) {
                EXPECT_EQ(record->creator, Id3Text(tags.artist)) << path;
            }
            EXPECT_EQ(record->album, Id3Text(tags.album)) << path;
            if (record->hasAlbumArt) {
                ++covers;
                ASSERT_FALSE(record->albumArtURI.empty());
                // The art lies at the start of the shared buffer and is compared now, before the
                // next song's request overwrites it. Only albumArtSize bytes count.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer_.data()),
                                      static_cast<std::size_t>(record->albumArtSize)),
                          dlna_lab::CurlGet(record->albumArtURI))
                    << "album art as curl downloads it";
            }
        }
    }
    // There are three MP3 fixtures, and each must have gone through the tag comparison.
    EXPECT_EQ(mp3s, 3);
    EXPECT_GE(covers, 1) << "song_v23.mp3 has a cover";

    // A photo: its bytes as the file holds them.
    const auto photos = Walk({"Pictures", "All Pictures"}, cds::OBJECT_PICTURE);
    ASSERT_NE(photos, nullptr);
    const auto pictures = Browse(*photos, cds::OBJECT_PICTURE);
    // The library titles a photo by its file name without the extension, so photo_ii.jpg is looked
    // up as "photo_ii".
    const auto photo = Titled(pictures, "photo_ii");
    ASSERT_NE(photo, nullptr);
    const std::uintptr_t c = ++next_;
    facade_->fetchPicture(As<cds::PictureItem>(*photo), buffer_.data(), static_cast<int>(buffer_.size()),
                          reinterpret_cast<const void*>(c));
    ASSERT_TRUE(delivered_.wait([&] { return delivered_.done.count(c) > 0; }));
    const std::string file = Slurp(library_ + "/photos/photo_ii.jpg");
    // An unreadable fixture gives an empty text, and a comparison over zero bytes would then pass.
    ASSERT_FALSE(file.empty());
    // Only as many bytes as the file has are compared, since the buffer is larger and may hold
    // earlier album art behind the picture.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer_.data()), file.size()), file);

    facade_->stopDLNA();
    ASSERT_TRUE(delivered_.heard("removed " + Uri(server)));
}

}  // namespace
