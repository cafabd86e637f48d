// Pictures, thumbnails and album art of a server's items read over HTTP
// from lighttpd and the fault server, and the metadata records filled.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dlna_rig.h"
#include "http_servers.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace dlna_rig;
using namespace http_test;

namespace {

constexpr const char* kUdn = "uuid:a";

std::string Jpeg(const char* profile) {
    // Jpeg("JPEG_TN") gives "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN;DLNA.ORG_OP=01". The
    // semicolon after the profile matters: a thumbnail profile without it is taken for a full size
    // picture, which the metadata test covers.
    return std::string("http-get:*:image/jpeg:DLNA.ORG_PN=") + profile + ";DLNA.ORG_OP=01";
}

// Each test gets a running web server and a started reader that knows one server. A test puts
// files on the web server, scripts a single item that points to them, runs a fetch on the reader's
// task, and then compares the shared buffer with the bytes kept in files.
class DlnaPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // If the web server is not up, the test body is skipped, but TearDown still runs;
        // resetting the rig that was never made does nothing.
        ASSERT_TRUE(web.up());
        rig = std::make_unique<Rig>();
        rig->Start();
        rig->Announce(Server(kUdn));
    }
    void TearDown() override {
        // The rig must go before the leak check, or its own threads and semaphores would be
        // counted as left behind.
        rig.reset();
        leaks.expectNothingLeft();
    }
    // A file on lighttpd of `size` bytes and its resource.
    sd::Resource File(const std::string& name, std::size_t size, const std::string& info, unsigned seed) {
        // The bytes are kept under the file's name, so a test can compare them with what arrives
        // in the buffer.
        files[name] = web.AddFile(name, size, seed);
        return {web.Url(name), info, std::to_string(size)};
    }
    void Script(const std::string& id, const char* cls, std::vector<sd::Resource> resources,
                std::string extra = "") {
        // Uses the same container "c" as Picture() and Song() below, so an item made there with
        // the same id names this entry.
        sd::Entry e = Item(id, "c", id, cls, std::move(resources));
        e.extra = std::move(extra);
        sd::SetEntries(kUdn, {e});
    }
    // The server can be replaced by one that was never announced, to test a fetch whose server is
    // gone.
    cds::PictureItem Picture(const std::string& id, const char* server = kUdn) {
        return cds::PictureItem(id, id, "dlna", server, "c", 0, cds::OBJECT_PICTURE);
    }
    cds::MusicItem Song(const std::string& id) {
        return cds::MusicItem(id, id, "dlna", kUdn, "c", 0, cds::OBJECT_MUSIC);
    }
    // Runs on the task as the fetch actions do; returns the callback's line.
    std::string FetchPicture(const cds::PictureItem& item, int size) {
        // Counted before the fetch so that exactly one callback can be demanded, whether the fetch
        // succeeds or fails.
        const std::size_t before = rig->heard.size();
        rig->OnTask([&] { rig->Reader().fetchPicture(item, buffer.data(), size, AsCtx(5)); });
        const std::vector<std::string> lines = rig->heard.get();
        EXPECT_EQ(lines.size(), before + 1);
        // The expectation above does not end the function, so an empty list must not reach back().
        return lines.empty() ? "" : lines.back();
    }
    std::string Buffer(std::size_t n) const { return std::string(buffer.data(), n); }

    OsLeakCheck leaks;
    LighttpdServer web;
    std::unique_ptr<Rig> rig;
    std::map<std::string, std::string> files;
    // 1 << 20 is 1048576 bytes, the size that shows up in the callback line when a test passes the
    // whole buffer.
    std::vector<char> buffer = std::vector<char>(1 << 20, '\0');
};

// Which resource the picture fetch reads.
struct ChoiceCase {
    const char* what;
    std::vector<std::string> infos;  // one file each, in order
    int read;                        // index read, -1 nothing
};

TEST_F(DlnaPictures, PictureIsReadFromTheBestCodedResource) {
    const std::vector<ChoiceCase> cases = {
        {"large over thumbnail and small", {Jpeg("JPEG_TN"), Jpeg("JPEG_LRG"), Jpeg("JPEG_SM")}, 1},
        {"a thumbnail over a JPEG of no profile", {"http-get:*:image/jpeg:*", Jpeg("JPEG_TN")}, 1},
        {"equal codes: the first", {"http-get:*:image/jpeg:*", "http-get:*:image/jpeg:*"}, 0},
        {"png and gif are not read", {"http-get:*:image/png:*", "http-get:*:image/gif:*"}, -1},
        {"a plain JPEG over a refused text", {"http-get:*:text/plain:*", "http-get:*:image/jpeg:*"}, 1},
        {"only refused texts: the first", {"http-get:*:text/plain:*", "http-get:*:text/xml:*"}, 0},
    };
    LogCapture log;
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<sd::Resource> resources;
        // Each file has its own length and seed (3000 and 7, 3001 and 8, and so on), so reading
        // the wrong resource shows in the bytes as well as in the log.
        for (std::size_t i = 0; i < c.infos.size(); ++i)
            resources.push_back(
                File("p" + std::to_string(i) + ".jpg", 3000 + i, c.infos[i], 7 + static_cast<unsigned>(i)));
        Script("p", kPhoto, resources);
        // Cleared for each case, so that bytes from the previous picture cannot pass for this
        // one's.
        std::fill(buffer.begin(), buffer.end(), '\0');
        log.clear();
        // The callback repeats the size passed in, not the number of bytes read, so the line is
        // the same even when no resource is read.
        EXPECT_EQ(FetchPicture(Picture("p"), static_cast<int>(buffer.size())), "picture 5 1048576");
        if (c.read < 0) {
            EXPECT_FALSE(log.contains("fetchPicture: reading"));
            EXPECT_EQ(Buffer(16), std::string(16, '\0'));
        } else {
            const std::string& want = files["p" + std::to_string(c.read) + ".jpg"];
            EXPECT_TRUE(log.contains("fetchPicture: reading " +
                                     web.Url("p" + std::to_string(c.read) + ".jpg") + "!"));
            EXPECT_EQ(Buffer(want.size()), want);
        }
    }
}

TEST_F(DlnaPictures, PictureLongerThanTheBufferIsCut) {
    Script("p", kPhoto, {File("big.jpg", 5000, Jpeg("JPEG_LRG"), 3)});
    EXPECT_EQ(FetchPicture(Picture("p"), 1000), "picture 5 1000");
    EXPECT_EQ(Buffer(1000), files["big.jpg"].substr(0, 1000));
    // The byte just past the given size keeps its zero, which shows that the read stopped at 1000
    // of the 5000 bytes.
    EXPECT_EQ(buffer[1000], '\0');
}

TEST_F(DlnaPictures, FailedReadsWaitOneToFiveSecondsAndFailedOpensDoNot) {
    LogCapture log;
    // A port found free, so connecting to it is expected to fail.
    const std::string closed = "http://127.0.0.1:" + std::to_string(FreePort()) + "/x.jpg";
    Script("p", kPhoto, {{closed, Jpeg("JPEG_SM"), "100"}});
    u64 before = OS_GetTicks64();
    EXPECT_EQ(FetchPicture(Picture("p"), 4096), "picture 5 4096");
    // Five failed reads wait 1 + 2 + 3 + 4 + 5 = 15 seconds, which is 15000000 in the microseconds
    // of this clock.
    EXPECT_GE(OS_GetTicks64() - before, 15000000u);
    EXPECT_EQ(log.count("fetchPicture: Read Failed! size=0 err=-6!"), 5u);

    log.clear();
    Script("p", kPhoto, {{"", Jpeg("JPEG_SM"), "100"}});
    before = OS_GetTicks64();
    EXPECT_EQ(FetchPicture(Picture("p"), 4096), "picture 5 4096");
    // The five failed opens together must take under one second, less than the shortest wait after
    // a failed read.
    EXPECT_LT(OS_GetTicks64() - before, 1000000u);
    EXPECT_EQ(log.count("fetchPicture: openFailed=-1!"), 5u);
}

TEST_F(DlnaPictures, SizesOfZeroAndBelow) {
    LogCapture log;
    Script("p", kPhoto, {File("a.jpg", 300, Jpeg("JPEG_SM"), 2)});
    EXPECT_EQ(FetchPicture(Picture("p"), 0), "picture 5 0");
    // The opens succeed here and the reads are what fail, again five times, with a different error
    // from that of the closed port.
    EXPECT_EQ(log.count("fetchPicture: Read Failed! size=0 err=-2!"), 5u);
    log.clear();
    // Refused: no read, and nothing written.
    EXPECT_EQ(FetchPicture(Picture("p"), -1), "picture 5 -1");
    EXPECT_FALSE(log.contains("fetchPicture: reading"));
    EXPECT_EQ(Buffer(4), std::string(4, '\0'));
    // Five opens' header requests; no read of size 0 is sent, and nothing at all for -1.
    EXPECT_EQ(web.Requests(5).size(), 5u);
}

TEST_F(DlnaPictures, ServerGoneReadsNothing) {
    LogCapture log;
    EXPECT_EQ(FetchPicture(Picture("p", "uuid:gone"), 100), "picture 5 100");
    EXPECT_TRUE(log.contains("fetchPicture: Server uuid:gone not found!"));
    cds::MetadataPicture record;
    // A marker value: finding 77 again afterwards shows that the fetch left the field alone.
    record.mediaFormat = 77;
    rig->OnTask([&] {
        rig->Reader().fetchPictureMetadata(Picture("p", "uuid:gone"), &record, buffer.data(), 100, AsCtx(6));
    });
    EXPECT_FALSE(record.isDlna);
    EXPECT_EQ(record.mediaFormat, 77);
    // The callback comes even though the server is unknown, so a host waiting for it still gets
    // its answer.
    EXPECT_EQ(rig->heard.get().back(), "picture-metadata 6");
}

// The picture record: which resource is the thumbnail, which the full size.
struct ThumbCase {
    const char* what;
    std::vector<std::string> infos;
    // Runs parallel to infos and needs one value for each of its entries.
    std::vector<bool> missing;  // the file is not on the server
    int thumbnail;              // index read, -1 none
    int mediaFormat;            // 99: the host's value kept
    std::size_t warnings;
};

TEST_F(DlnaPictures, PictureMetadataReadsTheFirstReadableThumbnail) {
    // The format comes from a full size resource only, so the rows with nothing but thumbnails
    // keep 99. A warning is logged for each full picture after the first, which makes two for
    // three pictures.
    const std::vector<ThumbCase> cases = {
        {"thumbnail and large", {Jpeg("JPEG_TN"), Jpeg("JPEG_LRG")}, {false, false}, 0, 7, 0},
        {"a thumbnail without its semicolon is full size",
         {"http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN"},
         {false},
         -1,
         4,
         0},
        {"first thumbnail unreadable: the second",
         {Jpeg("JPEG_TN"), Jpeg("JPEG_TN")},
         {true, false},
         1,
         99,
         0},
        {"three full pictures",
         {"http-get:*:image/jpeg:*", "http-get:*:image/png:*", "http-get:*:image/jpeg:*"},
         {false, false, false},
         -1,
         1,
         2},
        {"thumbnails only keep the host's format", {Jpeg("JPEG_TN")}, {false}, 0, 99, 0},
    };
    LogCapture log;
    int round = 0;
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Names of their own each round: lighttpd keeps what it found of a name.
        const std::string prefix = "t" + std::to_string(++round) + "_";
        std::vector<sd::Resource> resources;
        for (std::size_t i = 0; i < c.infos.size(); ++i) {
            const std::string name = prefix + std::to_string(i) + ".jpg";
            sd::Resource r = File(name, 200 + i, c.infos[i], 11 + static_cast<unsigned>(i));
            // Removed only after File() has built the resource, so the server still lists its
            // address and size while reading it fails.
            if (c.missing[i]) std::filesystem::remove(web.root() + "/" + name);
            resources.push_back(r);
        }
        Script("p", kPhoto, resources, "<dc:title>Photo</dc:title><upnp:album>Trip</upnp:album>");
        log.clear();
        cds::MetadataPicture record;
        // The record starts with values the fetch has to deal with: the format stays at 99 when no
        // full picture sets it, and hasThumbnail must be turned back to false when no thumbnail is
        // read.
        record.mediaFormat = 99;
        record.hasThumbnail = true;
        record.thumbnailSize = 5;
        rig->OnTask([&] {
            rig->Reader().fetchPictureMetadata(Picture("p"), &record, buffer.data(), 4096, AsCtx(6));
        });
        EXPECT_TRUE(record.isDlna);
        EXPECT_EQ(record.mediaFormat, c.mediaFormat);
        EXPECT_EQ(record.hasThumbnail, c.thumbnail >= 0);
        if (c.thumbnail >= 0) {
            const std::string& want = files[prefix + std::to_string(c.thumbnail) + ".jpg"];
            // Unlike the picture callback, this size is the number of bytes read: 200 for the
            // first file, 201 for the second, not the capacity of 4096.
            EXPECT_EQ(record.thumbnailSize, static_cast<int>(want.size()));
            EXPECT_EQ(Buffer(want.size()), want);
        }
        EXPECT_EQ(record.title, "Photo");
        EXPECT_EQ(record.album, "Trip");
        EXPECT_EQ(log.count("fetchPictureMetadata: WARNING: Multiple full pictures!"), c.warnings);
        EXPECT_EQ(rig->heard.get().back(), "picture-metadata 6");
    }
}

TEST_F(DlnaPictures, SongMetadataAndItsAlbumArt) {
    // A second server is needed for the row whose reply gives no length; the other art that can be
    // fetched comes from lighttpd.
    FaultServer faults;
    ASSERT_TRUE(faults.up());
    const std::string art = web.AddFile("art.jpg", 2500, 21);
    const std::string unsized = faults.AddFile("art2.jpg", 9000, 22);
    const std::string closed = "http://127.0.0.1:" + std::to_string(FreePort()) + "/a.jpg";
    // There are three outcomes. Art that is not fetched leaves the flag false and the size at the
    // host's -5; a failed transfer sets the flag with size 0; a read sets the flag and the number
    // of bytes stored.
    struct ArtCase {
        const char* what;
        std::string uri;
        int capacity;
        bool flag;  // hasAlbumArt after the fetch (the host set it false)
        int size;   // albumArtSize after (the host set -5)
        std::string bytes;
    };
    // The size check needs a length from the server: 2500 bytes for a buffer of 1000 are refused
    // before reading. The 9000 bytes sent without a length cannot be refused that way, so they are
    // read and cut at 4096.
    const std::vector<ArtCase> cases = {
        {"http", web.Url("art.jpg"), 4096, true, 2500, art},
        {"https is not fetched", "https://127.0.0.1:1/art.jpg", 4096, false, -5, ""},
        {"capitals are not http", "HTTP://127.0.0.1/art.jpg", 4096, false, -5, ""},
        {"larger than the buffer by its size: not read", web.Url("art.jpg"), 1000, false, -5, ""},
        {"no length: read and cut", faults.Url("/nolength/art2.jpg"), 4096, true, 4096,
         unsized.substr(0, 4096)},
        {"transfer fails: set with size 0", closed, 4096, true, 0, ""},
        {"negative capacity reads nothing", web.Url("art.jpg"), -1, false, -5, ""},
    };
    for (const ArtCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The plain text resource stands first on purpose: it must be passed over for the record
        // to get its format from one of the audio resources behind it.
        Script("s", kSong,
               {{"http://h/s.flac", "http-get:*:text/plain:*", "1"},
                {"http://h/s.ogg", "http-get:*:audio/ogg:*", "1"},
                {"http://h/s.mp3", "http-get:*:audio/mpeg:*", "1"}},
               "<dc:title>Tune</dc:title><upnp:artist>Band</upnp:artist><upnp:albumArtURI>" + c.uri +
                   "</upnp:albumArtURI><upnp:album>Record</upnp:album>");
        cds::MetadataAudio record;
        record.mediaFormat = 99;
        // A size no fetch would produce, so a field left untouched can be told from one set to 0.
        record.albumArtSize = -5;
        std::fill(buffer.begin(), buffer.end(), '\0');
        rig->OnTask([&] {
            rig->Reader().fetchAudioMetadata(Song("s"), &record, buffer.data(), c.capacity, AsCtx(8));
        });
        // These checks are the same for every row: the song's own data is filled in and the
        // callback comes whatever happens to the art.
        EXPECT_TRUE(record.isDlna);
        EXPECT_EQ(record.mediaFormat, 0) << "the first code not negative";
        EXPECT_EQ(record.title + "/" + record.artist + "/" + record.album, "Tune/Band/Record");
        EXPECT_EQ(record.albumArtURI, c.uri);
        EXPECT_EQ(record.hasAlbumArt, c.flag);
        EXPECT_EQ(record.albumArtSize, c.size);
        EXPECT_EQ(Buffer(c.bytes.size()), c.bytes);
        EXPECT_EQ(rig->heard.get().back(), "audio 8");
    }
}

}  // namespace
