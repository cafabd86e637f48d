// The media navigators' file sources on real servers: the read-ahead cache
// over range requests (one request per object, the window and its reset,
// the header parse that never reaches the network on a miss), the sizes an
// open settles on, and the cached download for a server that refuses ranges.
#include "core/stream_video/stream_video_app/media_nav_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dr/readers/data_cache.h"
#include "dr/readers/data_reader.h"
#include "http_servers.h"
#include "recorders/log_capture.h"
#include "rigs/pe_config_env.h"

namespace {

using http_test::FaultServer;
using http_test::LighttpdServer;
using http_test::Request;

// The object size the first test expects after a create with `true`. The expected ranges are
// computed from it: a 16 MiB file gives 16777216 / 524288 = 32 requests.
constexpr u32 kVideoObject = 524288;
constexpr u32 kMusicObject = 65536;

// Keeps the GETs in the order the server logged them. Opening a URL costs one request that is not
// a GET, and dropping it lets index k stand for the k-th fetched piece.
std::vector<Request> Gets(const std::vector<Request>& all) {
    std::vector<Request> out;
    for (const Request& r : all)
        if (r.method == "GET") out.push_back(r);
    return out;
}

// The output configuration for the cache's graphics memory, and the flags
// back at their start values around each test.
class MediaNavFile : public ::testing::Test {
protected:
    // The configuration must be up first, since the tests take the handle for their cache from it.
    // A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(env_.Up());
        Reset();
    }
    // The order matters: the download task is stopped before the cache it fills goes away, and the
    // cache is destroyed while the handle from `env_` still exists. The leak check comes last,
    // when everything has been given back. Tests that start no download can still make the first
    // call, which then just returns -1.
    void TearDown() override {
        mediaNavDestroyHttpReaderTask();
        mediaNavDestroyHttpCache(env_.pe());
        Reset();
        env_.Down();
        env_.ExpectNothingLeft();
    }
    // These settings live outside the fixture and outlast a test, so a flag left on would change
    // how the next test's reads are routed. It is static and also serves as the reset between the
    // cases of one test.
    static void Reset() {
        mediaNavSetHttpNormalPlay(false);
        mediaNavSetHttpDisableTrickPlay(false);
        mediaNavSetHttpParsingHeader(false);
        mediaNavSetHttpInitCache(false);
        mediaNavSetHttpFileSize(0);
        mediaNavLoaderHandle = nullptr;
    }
    // Reads `size` bytes at `offset` through the range-capable source.
    static int ReadAt(int h, long long offset, unsigned size, std::string* out) {
        // `got` starts at 0, so a read that fails without setting it leaves `out` empty. The seek
        // is checked with EXPECT because ASSERT needs a function that returns void.
        std::vector<char> buf(size);
        unsigned got = 0;
        EXPECT_EQ(mediaNavSeek(h, 0, offset), 0);
        const int rc = mediaNavRead(h, size, buf.data(), &got);
        out->assign(buf.data(), got);
        return rc;
    }
    struct Outcome {
        int rc;
        std::string bytes;
    };
    // Reads pieces of 64 KiB on from the position until one does not succeed.
    template <typename Read>
    static Outcome ReadOn(int h, Read read) {
        // The result of the last read is kept along with its bytes: they are appended before `rc`
        // is tested, so a short final piece is not lost. `n` is cleared on each turn, so a refused
        // read adds nothing. The loop ends only through a nonzero result, so the source must
        // report its end at some point.
        Outcome out{0, {}};
        std::vector<char> buf(65536);
        while (out.rc == 0) {
            unsigned n = 0;
            out.rc = read(h, static_cast<unsigned>(buf.size()), buf.data(), &n);
            out.bytes.append(buf.data(), n);
        }
        return out;
    }
    PeConfigEnv env_;
};

TEST_F(MediaNavFile, OneRangeRequestPerObjectOverAFileLargerThanTheCache) {
    LighttpdServer server;
    ASSERT_TRUE(server.up());
    constexpr std::size_t kSize = 16u << 20;  // past the 12 MiB of the cache: the window slides
    const std::string content = server.AddFile("movie.bin", kSize);
    ASSERT_EQ(mediaNavCreateHttpCache(env_.pe(), true), 1);
    EXPECT_EQ(mediaNavCacheView().objectSize, kVideoObject);
    // Normal play is what sends the reads through the cache; with it off they go straight to the
    // reader.
    mediaNavSetHttpNormalPlay(true);
    std::string url = server.Url("movie.bin");
    int h = 0;
    ASSERT_EQ(mediaNavOpen(url.data(), &h), 0);
    EXPECT_EQ(mediaNavCacheView().httpFileSize, static_cast<long long>(kSize))
        << "the size the reader learned";
    std::string got;
    std::vector<char> buf(65536);
    int rc = 0;
    // Stops at exactly kSize bytes without reading on at the end of the file. The bytes are
    // appended before the result is looked at, so a last piece that comes with a nonzero code
    // still counts.
    while (got.size() < kSize) {
        unsigned n = 0;
        rc = mediaNavRead(h, static_cast<unsigned>(buf.size()), buf.data(), &n);
        got.append(buf.data(), n);
        if (rc != 0) break;
    }
    EXPECT_EQ(got.size(), kSize);
    EXPECT_TRUE(got == content);
    mediaNavClose(h);
    // One request for the open plus 32 for the objects; the filter then leaves the 32. A range
    // names its last byte, hence the -1 below: k = 1 must ask for bytes=524288-1048575.
    const std::vector<Request> gets = Gets(server.Requests(1 + kSize / kVideoObject));
    ASSERT_EQ(gets.size(), kSize / kVideoObject) << "one request per object, none for the reads themselves";
    for (std::size_t k = 0; k < gets.size(); ++k)
        EXPECT_EQ(gets[k].range, "bytes=" + std::to_string(k * kVideoObject) + "-" +
                                     std::to_string((k + 1) * kVideoObject - 1));
}

TEST_F(MediaNavFile, MissWhileParsingTheHeaderEndsWithoutARequest) {
    LighttpdServer server;
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("song.bin", 4u << 20);
    ASSERT_EQ(mediaNavCreateHttpCache(env_.pe(), false), 1);
    mediaNavSetHttpNormalPlay(true);
    std::string url = server.Url("song.bin");
    int h = 0;
    ASSERT_EQ(mediaNavOpen(url.data(), &h), 0);
    // A window from 1 MiB on, every object filled.
    mediaNavSetHttpInitCache(true);
    std::string bytes;
    long long at = 1 << 20;
    // As many reads as the cache has objects, each 4096 bytes further on, must leave no object
    // free. Offset 0 then lies before the window, which starts at 1048576.
    for (u32 i = 0; i < kMediaNavCacheObjects; ++i, at += 4096) ASSERT_EQ(ReadAt(h, at, 4096, &bytes), 0);
    ASSERT_EQ(mediaNavCacheView().cache->freeObjects(), 0u);
    // Counted with the ring full, when no free object is left to fetch for, so a later request can
    // only come from the miss itself.
    const std::size_t before = server.Requests(1 + kMediaNavCacheObjects).size();

    mediaNavSetHttpParsingHeader(true);
    LogCapture log;
    EXPECT_EQ(ReadAt(h, 0, 4096, &bytes), kReaderEndOfData);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(log.contains("mediaNavRead: ParsingHeader returnEOF!!"));
    EXPECT_EQ(server.Requests(before).size(), before) << "no request for a miss while parsing the header";

    mediaNavSetHttpParsingHeader(false);
    EXPECT_EQ(ReadAt(h, 0, 4096, &bytes), 0) << "a miss in play goes to the reader";
    EXPECT_EQ(bytes, content.substr(0, 4096));
    // The miss in play adds exactly one request, and its range is the 4096 bytes of the read, not
    // a whole object: it bypasses the cache.
    const std::vector<Request> all = server.Requests(before + 1);
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_EQ(all.back().range, "bytes=0-4095");
    mediaNavClose(h);
}

TEST_F(MediaNavFile, ResetRebasesTheWindowAtThePosition) {
    LighttpdServer server;
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("movie.bin", 8u << 20);
    ASSERT_EQ(mediaNavCreateHttpCache(env_.pe(), true), 1);
    mediaNavSetHttpNormalPlay(true);
    std::string url = server.Url("movie.bin");
    int h = 0;
    ASSERT_EQ(mediaNavOpen(url.data(), &h), 0);
    std::string bytes;
    ASSERT_EQ(ReadAt(h, 0, 1000, &bytes), 0);
    // The extra 17 bytes put the position, 3145745, off any object boundary. A window rounded down
    // to an object would fail the checks below.
    const long long pos = (3 << 20) + 17;
    mediaNavSetHttpInitCache(true);
    LogCapture log;
    ASSERT_EQ(ReadAt(h, pos, 1000, &bytes), 0);
    EXPECT_EQ(bytes, content.substr(pos, 1000));
    EXPECT_TRUE(log.contains("mediaNavRead: reset cache " + std::to_string(pos))) << log.text();
    // The reset flag works once: the read that carries it out clears it, so the reads after it
    // keep the new window.
    EXPECT_FALSE(mediaNavGetHttpInitCache());
    const cDataCache* cache = mediaNavCacheView().cache;
    // Both values equal the position: the window begins there, and that byte sits at the start of
    // the memory block.
    EXPECT_EQ(cache->oldestByte.load(), pos);
    EXPECT_EQ(cache->wrapByte.load(), pos);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cache->pFirstMemObject), 1000),
              content.substr(pos, 1000))
        << "the position's byte is the block's first";
    // The open's request and one GET for each of the two reads. The second range runs from 3145745
    // to 3670032, a whole object counted from the position.
    const std::vector<Request> gets = Gets(server.Requests(3));
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[1].range, "bytes=" + std::to_string(pos) + "-" + std::to_string(pos + kVideoObject - 1));
    mediaNavClose(h);
}

// A server lost in the middle of the item is no end of file: the read that
// meets the break gives the read error once, the reads after it end the data
// without asking the lost server again, and a new open reads afresh. A real
// end of file stays the end of data, with no error.
TEST_F(MediaNavFile, BrokenTransferEndsTheDataWithItsError) {
    FaultServer fault;
    LighttpdServer lighttpd;
    ASSERT_TRUE(fault.up() && lighttpd.up());
    const std::string content = fault.AddFile("f.bin", 2u << 20);
    const std::string small = lighttpd.AddFile("small.bin", 3000);
    ASSERT_EQ(mediaNavCreateHttpCache(env_.pe(), true), 1);
    struct Case {
        const char* name;
        std::string url;
        // Both routes are run against both servers, so the error and the plain end must look the
        // same with and without the cache.
        bool normalPlay;  // through the cache, or straight to the reader
        int rc;
        const std::string* file;
    } const cases[] = {
        {"cached, the server resets", fault.Url("reset/f.bin"), true, kReaderReadFailed, &content},
        {"direct, the server resets", fault.Url("reset/f.bin"), false, kReaderReadFailed, &content},
        {"cached, the file ends", lighttpd.Url("small.bin"), true, kReaderEndOfData, &small},
        {"direct, the file ends", lighttpd.Url("small.bin"), false, kReaderEndOfData, &small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mediaNavSetHttpNormalPlay(c.normalPlay);
        // The size learned for the previous case must not carry over to a file of another length.
        mediaNavSetHttpFileSize(0);
        std::string url = c.url;
        int h = 0;
        ASSERT_EQ(mediaNavOpen(url.data(), &h), 0);
        // All the cases share one cache, so the window is reset to keep bytes of the previous URL
        // from answering for this one.
        mediaNavSetHttpInitCache(true);
        const Outcome o = ReadOn(h, mediaNavRead);
        EXPECT_EQ(o.rc, c.rc);
        // Where the reset cuts the transfer is not fixed, so only a matching beginning is
        // required. The full length is demanded just for the cases with a real end.
        EXPECT_EQ(o.bytes, c.file->substr(0, o.bytes.size())) << "what came is the file's beginning";
        if (c.rc == kReaderEndOfData) {
            EXPECT_EQ(o.bytes.size(), c.file->size());
        }
        const std::size_t asked = fault.Requests().size();
        const Outcome after = ReadOn(h, mediaNavRead);
        EXPECT_EQ(after.rc, kReaderEndOfData) << "the error is given once";
        EXPECT_EQ(after.bytes, "");
        EXPECT_EQ(fault.Requests().size(), asked) << "the lost server is not asked again";
        mediaNavClose(h);
    }

    // A new open of the broken resource asks the server again.
    mediaNavSetHttpNormalPlay(true);
    std::string url = fault.Url("reset/f.bin");
    int h = 0;
    ASSERT_EQ(mediaNavOpen(url.data(), &h), 0);
    mediaNavSetHttpInitCache(true);
    // Taken after the open, so the increase checked below must come from the reads and not from
    // the open.
    const std::size_t asked = fault.Requests().size();
    EXPECT_EQ(ReadOn(h, mediaNavRead).rc, kReaderReadFailed);
    EXPECT_GT(fault.Requests().size(), asked);
    mediaNavClose(h);
}

TEST_F(MediaNavFile, OpenSettlesTheSize) {
    FaultServer server;
    ASSERT_TRUE(server.up());
    server.AddFile("f.bin", 2000);
    struct Case {
        const char* name;
        const char* path;
        long long httpSize;  // from the media library
        // `readerSize` is what mediaNavSize reports, `httpSizeAfter` what the navigator keeps.
        // They can differ: with no size known they are -1 and kMediaNavUnknownSize, and in the
        // mismatch case 2000 and 3000.
        long long readerSize, httpSizeAfter;
        bool trickDisabled;
        const char* log;
    } const cases[] = {
        {"no size from either", "nolength/f.bin", 0, -1, kMediaNavUnknownSize, true,
         "mediaNavOpen: Unknow file size!!! REset"},
        {"the library's size given to the reader", "nolength/f.bin", 1000000, 1000000, 1000000, false,
         "setSize=1000000"},
        {"the reader's size taken", "plain/f.bin", 0, 2000, 2000, false, nullptr},
        {"a mismatch is logged, both kept", "plain/f.bin", 3000, 2000, 3000, false,
         "fileSize=2000 HttpFileSize=3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the size is set, because it zeroes it. It also clears the trick-play
        // flag that the first case turns on, which the later cases expect to be off.
        Reset();
        mediaNavSetHttpFileSize(c.httpSize);
        LogCapture log;
        std::string url = server.Url(c.path);
        int h = 0;
        ASSERT_EQ(mediaNavOpen(url.data(), &h), 0);
        long long size = 0;
        EXPECT_EQ(mediaNavSize(h, &size), 0);
        EXPECT_EQ(size, c.readerSize);
        EXPECT_EQ(mediaNavCacheView().httpFileSize, c.httpSizeAfter);
        EXPECT_EQ(mediaNavGetHttpDisableTrickPlay(), c.trickDisabled);
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        }
        EXPECT_EQ(mediaNavClose(h), 0);
    }
    // The odd start value shows that a failed open writes 0 to the handle.
    int h = 77;
    EXPECT_EQ(mediaNavOpen(const_cast<char*>("/mnt/removable/usb/none.bin"), &h), kReaderReadFailed);
    EXPECT_EQ(h, 0);
}

TEST_F(MediaNavFile, CachedDownloadServesTheFileFromOneGet) {
    LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    // Larger than the 12 MiB cache, so the single download has to wait for the reads and the
    // window has to leave the start of the file behind.
    constexpr std::size_t kSize = 20u << 20;
    const std::string content = server.AddFile("movie.bin", kSize);
    std::string url = server.Url("movie.bin");
    int h = 0;
    // A missing cache and, further down, a null location both give -2; an open that fails at the
    // source gives -1.
    EXPECT_EQ(mediaNavOpenTask(url.data(), &h), -2) << "no cache yet";
    ASSERT_EQ(mediaNavCreateHttpCache(env_.pe(), true), 1);
    EXPECT_EQ(mediaNavCreateHttpCache(env_.pe(), true), 1) << "a second create only re-initialises";
    EXPECT_EQ(mediaNavOpenTask(nullptr, &h), -2);

    // The header pass: open, a read, close; the download goes on.
    ASSERT_EQ(mediaNavOpenTask(url.data(), &h), 0);
    ASSERT_NE(h, 0);
    const cDataCache* cache = mediaNavCacheView().cache;
    EXPECT_EQ(cache->freeObjects(), 0u) << "the open returns with the ring full";
    EXPECT_TRUE(mediaNavGetHttpDisableTrickPlay());
    std::vector<char> buf(65536);
    unsigned n = 0;
    EXPECT_EQ(mediaNavReadTask(h, 4096, buf.data(), &n), 0);
    EXPECT_EQ(std::string(buf.data(), n), content.substr(0, 4096));
    EXPECT_EQ(mediaNavCloseTask(h), 0);

    // The play pass shares it: the same handle, no new request.
    int again = 0;
    ASSERT_EQ(mediaNavOpenTask(url.data(), &again), 0);
    EXPECT_EQ(again, h);
    // Going back to 0 works because the header pass read only 4096 bytes and the window still
    // holds the beginning.
    EXPECT_EQ(mediaNavSeekTask(h, 0, 0), 0);
    std::string got;
    int rc = 0;
    while (got.size() < kSize) {
        rc = mediaNavReadTask(h, static_cast<unsigned>(buf.size()), buf.data(), &n);
        got.append(buf.data(), n);
        if (rc != 0) break;
        // Reached after 240 full pieces of 64 KiB. That is past the size of the cache, so the
        // window's start must have moved on from 0. The last seek puts the position back to where
        // the loop continues.
        if (got.size() == 15u << 20) {
            // The window: its start and the filled end, both ends included.
            const long long start = cache->oldestByte.load(), end = cache->endByte.load();
            EXPECT_GT(start, 0);
            EXPECT_EQ(mediaNavSeekTask(h, 0, start - 1), kReaderNoSizeForEnd);
            EXPECT_EQ(mediaNavSeekTask(h, 0, end + 1), kReaderNoSizeForEnd);
            EXPECT_EQ(mediaNavSeekTask(h, 0, end), 0);
            EXPECT_EQ(mediaNavSeekTask(h, 0, static_cast<long long>(got.size())), 0);
        }
    }
    EXPECT_EQ(got.size(), kSize);
    EXPECT_TRUE(got == content);
    EXPECT_EQ(mediaNavCloseTask(h), 0);
    // The open's request and one GET that served both passes.
    const std::vector<Request> requests = server.Requests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "GET");

    EXPECT_EQ(mediaNavDestroyHttpReaderTask(), 0) << "the stop joins the download";
    unsigned long long at = 0;
    EXPECT_EQ(mediaNavTellTask(h, &at), kReaderNoFile) << "its reader is closed and its handle stale";
    LogCapture log;
    // A second stop finds no task and says so only by its result, with nothing logged.
    EXPECT_EQ(mediaNavDestroyHttpReaderTask(), -1);
    EXPECT_EQ(log.text(), "");
}

TEST_F(MediaNavFile, CachedDownloadCutOffEndsItsDataWithTheError) {
    FaultServer server;
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("f.bin", 2u << 20);
    ASSERT_EQ(mediaNavCreateHttpCache(env_.pe(), false), 1);
    std::string url = server.Url("reset/f.bin");
    int h = 0;
    ASSERT_EQ(mediaNavOpenTask(url.data(), &h), 0);
    // Bytes that arrived before the cut are delivered first; the error comes only once they are
    // used up.
    const Outcome o = ReadOn(h, mediaNavReadTask);
    EXPECT_EQ(o.rc, kReaderReadFailed);
    EXPECT_LT(o.bytes.size(), content.size());
    EXPECT_EQ(o.bytes, content.substr(0, o.bytes.size()));
    EXPECT_EQ(ReadOn(h, mediaNavReadTask).rc, kReaderEndOfData) << "the error is given once";
    EXPECT_EQ(mediaNavCloseTask(h), 0);

    // The play pass joins the ended download: its end is the error again.
    int again = 0;
    ASSERT_EQ(mediaNavOpenTask(url.data(), &again), 0);
    EXPECT_EQ(again, h);
    // The window still holds the beginning, so the seek succeeds and the replay must yield the
    // same bytes up to the same error.
    ASSERT_EQ(mediaNavSeekTask(h, 0, 0), 0);
    const Outcome replay = ReadOn(h, mediaNavReadTask);
    EXPECT_EQ(replay.rc, kReaderReadFailed);
    EXPECT_EQ(replay.bytes, o.bytes);
    EXPECT_EQ(mediaNavCloseTask(h), 0);
}

TEST_F(MediaNavFile, CachedDownloadWhoseOpenFails) {
    ASSERT_EQ(mediaNavCreateHttpCache(env_.pe(), false), 1);
    // A nonzero start value, so the check for 0 proves that the failed open cleared the handle.
    int h = 5;
    LogCapture log;
    EXPECT_EQ(mediaNavOpenTask(const_cast<char*>("/mnt/removable/usb/none.bin"), &h), -1);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(log.contains("mediaNavOpenTask: httpCachedFileReaderTask failed (-1)"));
    // A failed source must be reported at once, without waiting for a ring that nothing will fill.
    EXPECT_FALSE(log.contains("Waiting for cache to fill"));
    // The next open does not take the ended download for a running one.
    EXPECT_EQ(mediaNavOpenTask(const_cast<char*>("/mnt/removable/usb/none.bin"), &h), -1);
    // The same capture covers both opens, so neither may have logged this line.
    EXPECT_FALSE(log.contains("Cach File Already Opened"));
}

}  // namespace
