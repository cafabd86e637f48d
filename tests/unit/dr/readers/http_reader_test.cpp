// The HTTP reader against real servers: lighttpd for what a good server
// does, the scripted fault server for what a bad one does. The bytes are
// checked against curl's own ranged downloads of the same URL, the requests
// against the servers' logs.
#include "dr/readers/http_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dr/readers/data_reader.h"
#include "http_servers.h"
#include "oracles/outside_programs.h"
#include "recorders/log_capture.h"

namespace {

using http_test::FaultServer;
using http_test::LighttpdServer;
using http_test::Request;

// Most tests here use a file of this size, and the range table's literals depend on it: 4096 bytes
// asked at 10000 end at 12000, so 2000 come. If the size changes, those rows must change too.
constexpr std::size_t kFileSize = 12000;

// Both ends are inclusive, as in a Range header: 0 and 999 ask for 1000 bytes. The URL goes to a
// shell in single quotes, so it must not contain one itself.
std::string CurlRange(const std::string& url, long long first, long long last) {
    EXPECT_EQ(outside::Missing("curl"), "");
    return outside::Run("curl -s -r " + std::to_string(first) + "-" + std::to_string(last) + " '" + url +
                        "'");
}

// Leaves out the HEAD that Open sends, so that index 0 is the first read's request and index 1 is
// its repeat, if there is one.
std::vector<Request> Gets(const std::vector<Request>& all) {
    std::vector<Request> out;
    for (const Request& r : all)
        if (r.method == "GET") out.push_back(r);
    return out;
}

// Keeps the result of Open instead of asserting on it, because a constructor cannot use ASSERT;
// each test checks rc itself. Callers often pass a temporary URL, so the pointer given to Open is
// valid only until that declaration ends.
struct Opened {
    std::unique_ptr<cHttpReader> reader = std::make_unique<cHttpReader>();
    int rc = -99;
    explicit Opened(const std::string& url) { rc = reader->Open(const_cast<char*>(url.c_str())); }
};

// Reads `size` bytes at `offset`; the bytes that came, and the result.
struct ReadResult {
    int rc = 0;
    std::string bytes;
};
ReadResult ReadAt(cDataReader& r, long long offset, unsigned size) {
    // The 64 extra bytes are a guard zone: after the read they must still hold the fill value, or
    // the reader wrote more than it was asked for.
    std::vector<char> buf(size + 64, '\x5a');
    EXPECT_EQ(r.Seek(0, offset), 0);
    // Preset to a value that small reads cannot return, so a reader that leaves the count unset
    // fails the check against size below.
    unsigned got = 12345;
    ReadResult out;
    out.rc = r.Read(size, buf.data(), &got);
    EXPECT_LE(got, size);
    for (std::size_t i = size; i < buf.size(); ++i)
        EXPECT_EQ(buf[i], '\x5a') << "written past the buffer at " << i;
    // The minimum keeps the copy inside the requested part even when the count is wrong and the
    // check above has already failed.
    out.bytes.assign(buf.data(), std::min(got, size));
    return out;
}

// ---- a good server, two of them ------------------------------------------------

struct RangeCase {
    const char* name;
    long long offset;
    unsigned size;
    // kReaderEndOfData comes with the bytes when a read gets fewer than it asked for, so it does
    // not mean that nothing was delivered.
    int rc;
    std::size_t count;
    const char* range;  // the Range header the server saw; null: no request
};

// The rows run in order on one reader. Reading exactly up to the end gives 0, as for byte 11999;
// only asking for more gives end of data. When a read from 0 covers the whole known size, as 20000
// does for 12000, no Range header is sent and the log shows "-".
const RangeCase kRangeCases[] = {
    {"first kilobyte", 0, 1000, 0, 1000, "bytes=0-999"},
    {"past the end is cut to the size", 10000, 4096, kReaderEndOfData, 2000, "bytes=10000-11999"},
    {"all of a small resource without a range", 0, 20000, kReaderEndOfData, kFileSize, "-"},
    {"the last byte", 11999, 1, 0, 1, "bytes=11999-11999"},
    {"at the end no request", 12000, 10, kReaderEndOfData, 0, nullptr},
};

// Works with either server type, since both have up, AddFile, Url and Requests. The prefix is put
// before the file name in the URL. A failed ASSERT leaves this function only, not the test that
// called it.
template <typename Server>
void RunRangeTable(Server& server, const std::string& prefix) {
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("f.bin", kFileSize);
    const std::string url = server.Url(prefix + "f.bin");
    Opened o(url);
    ASSERT_EQ(o.rc, 0);
    EXPECT_EQ(o.reader->Size(), static_cast<long long>(kFileSize));
    std::size_t requests = 1;  // the HEAD of the open
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        // Everything in the log from this index on belongs to the current row.
        const std::size_t before = server.Requests(requests).size();
        const ReadResult r = ReadAt(*o.reader, c.offset, c.size);
        EXPECT_EQ(r.rc, c.rc);
        ASSERT_EQ(r.bytes.size(), c.count);
        if (c.count) {
            // The last byte is offset plus count less one, so a row with count 0 has no valid
            // range and must skip curl.
            EXPECT_EQ(r.bytes, CurlRange(url, c.offset, c.offset + c.count - 1));
        }
        // The start is capped at the file size because substr throws when it lies beyond the end;
        // at exactly 12000 it gives an empty string.
        EXPECT_EQ(r.bytes, content.substr(std::min<std::size_t>(c.offset, kFileSize), c.count));
        // curl's own request for the oracle is in the log too.
        requests = before + (c.range ? 1 : 0) + (c.count ? 1 : 0);
        const std::vector<Request> all = server.Requests(requests);
        // Must hold before the iterator arithmetic below, which would otherwise start past the end
        // of the vector.
        ASSERT_GE(all.size(), before);
        std::vector<Request> gets(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // Takes off curl's request. It was sent after the read, so the reader's own request is at
        // index 0.
        const std::size_t ours = gets.size() - (c.count ? 1 : 0);
        if (!c.range) {
            EXPECT_EQ(ours, 0u);
        } else {
            ASSERT_EQ(ours, 1u) << "one request per read";
            EXPECT_EQ(gets[0].method, "GET");
            EXPECT_EQ(gets[0].range, c.range);
        }
    }
}

TEST(HttpReader, RangeReadsOnLighttpd) {
    LighttpdServer server;
    RunRangeTable(server, "");
}

TEST(HttpReader, RangeReadsOnTheFaultServersPlainPath) {
    FaultServer server;
    // The fault server picks its behaviour by the first part of the path; "plain" has to pass the
    // same table as lighttpd.
    RunRangeTable(server, "plain/");
}

TEST(HttpReader, SeekFollowsTheSizeAndNeedsOneFromTheEnd) {
    FaultServer server;
    ASSERT_TRUE(server.up());
    server.AddFile("k.bin", 1000);
    Opened sized(server.Url("plain/k.bin"));
    ASSERT_EQ(sized.rc, 0);
    // Taken after the open, so its HEAD is already counted and any growth would come from a seek.
    const std::size_t requests = server.Requests().size();
    unsigned long long at = 0;
    // Each row starts where the previous one ended. Origin 2 counts back from the end: 1000 - 100
    // = 900. Origin 1 is relative: 900 + 50 = 950, and going back 2000 from there stops at 0.
    // Origin 0 is absolute: 5000 is cut to the last byte, 999, while exactly 1000 is kept as the
    // end position.
    struct {
        int origin;
        long long offset;
        unsigned long long position;
    } const seeks[] = {{2, 100, 900}, {1, 50, 950}, {1, -2000, 0}, {0, 5000, 999}, {0, 1000, 1000}};
    for (const auto& s : seeks) {
        EXPECT_EQ(sized.reader->Seek(s.origin, s.offset), 0);
        ASSERT_EQ(sized.reader->Tell(&at), 0);
        EXPECT_EQ(at, s.position) << "origin " << s.origin << " offset " << s.offset;
    }
    EXPECT_EQ(server.Requests().size(), requests) << "a seek sends nothing";

    // With no length from the server there is no end to count back from, so origin 2 gets an error
    // of its own.
    Opened unsized(server.Url("nolength/k.bin"));
    ASSERT_EQ(unsized.rc, 0);
    EXPECT_LE(unsized.reader->Size(), 0);
    EXPECT_EQ(unsized.reader->Seek(2, 100), kReaderNoSizeForEnd);
}

// ---- a server that refuses ranges, errors ---------------------------------------

TEST(HttpReader, ReplyThatIsNotTheRangeStoresNothing) {
    LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("f.bin", 100000);
    Opened o(server.Url("f.bin"));
    ASSERT_EQ(o.rc, 0);
    // From byte 0 the whole file is the right bytes; we stop it once the buffer is full.
    ReadResult r = ReadAt(*o.reader, 0, 4096);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.bytes, content.substr(0, 4096));

    LogCapture log;
    // The range is 5000 to 5000 + 4096 - 1 = 9095. A 200 reply starts at byte 0 of the file, so
    // storing its body would pass off the wrong bytes as those at 5000.
    r = ReadAt(*o.reader, 5000, 4096);
    EXPECT_EQ(r.rc, kReaderReadFailed);
    EXPECT_EQ(r.bytes.size(), 0u);
    EXPECT_TRUE(log.contains("HTTP status 200 for bytes 5000-9095: nothing stored")) << log.text();
    unsigned long long at = 0;
    o.reader->Tell(&at);
    EXPECT_EQ(at, 5000u) << "nothing stored, nothing moved";
}

TEST(HttpReader, ErrorReplies) {
    FaultServer fault;
    LighttpdServer lighttpd;
    ASSERT_TRUE(fault.up() && lighttpd.up());
    const std::string content = fault.AddFile("f.bin", kFileSize);
    // Each row gets a fresh reader and asks for 1000 bytes at offset. A size of -1 does not decide
    // the read: after a HEAD answered 500, or a chunked reply, bytes 100 to 1099 still arrive. A
    // known size does not either, since a whole file sent for a range further on fails. Surplus
    // bytes are cut off and the read succeeds.
    struct Case {
        const char* name;
        std::string url;
        long long size;  // what Open learns
        long long offset;
        int rc;
        std::string bytes;
    } const cases[] = {
        {"404 from lighttpd", lighttpd.Url("missing.bin"), -1, 0, kReaderReadFailed, ""},
        {"404 with a page", fault.Url("missing/f.bin"), -1, 100, kReaderReadFailed, ""},
        {"HEAD answered 500: no size, reads go on", fault.Url("headerror/f.bin"), -1, 100, 0,
         content.substr(100, 1000)},
        {"a whole file for a range further on", fault.Url("ignorerange/f.bin"), kFileSize, 100,
         kReaderReadFailed, ""},
        {"more bytes than the range", fault.Url("extra/f.bin"), kFileSize, 100, 0, content.substr(100, 1000)},
        {"chunked, no length", fault.Url("chunked/f.bin"), -1, 100, 0, content.substr(100, 1000)},
        {"four redirects are followed", fault.Url("redirect/4/f.bin"), kFileSize, 100, 0,
         content.substr(100, 1000)},
        {"the fifth redirect is refused", fault.Url("redirect/5/f.bin"), -1, 100, kReaderReadFailed, ""},
        {"a redirect to file:// is refused", fault.Url("tofile/f.bin"), -1, 0, kReaderReadFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o(c.url);
        ASSERT_EQ(o.rc, 0) << "a failed HEAD does not fail the open";
        EXPECT_EQ(o.reader->Size(), c.size);
        const ReadResult r = ReadAt(*o.reader, c.offset, 1000);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.bytes, c.bytes);
    }
}

TEST(HttpReader, EmptyRangedReplyWithoutASizeIsAskedAgainWithoutARange) {
    FaultServer server;
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("f.bin", kFileSize);
    Opened o(server.Url("emptyrange/f.bin"));
    ASSERT_EQ(o.rc, 0);
    const ReadResult r = ReadAt(*o.reader, 0, 4096);
    // With the size unknown, an empty reply is not taken as the end of the data. The second
    // request fills all 4096 bytes, hence 0.
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.bytes, content.substr(0, 4096));
    const std::vector<Request> gets = Gets(server.Requests());
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[0].range, "bytes=0-4095");
    EXPECT_EQ(gets[1].range, "-");
}

TEST(HttpReader, RefusedRangeWithoutASizeIsAskedAgainWithoutARange) {
    FaultServer server;
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("f.bin", 6396);
    Opened o(server.Url("refuserange/f.bin"));
    ASSERT_EQ(o.rc, 0);
    ASSERT_LE(o.reader->Size(), 0);
    // 16 << 20 is 16777216, so the last byte asked for is 16777215. Without a size the reader
    // cannot cut the range to the 6396 bytes there are; the repeat without a range brings the
    // whole file, and the short count gives end of data.
    const ReadResult r = ReadAt(*o.reader, 0, 16 << 20);
    EXPECT_EQ(r.rc, kReaderEndOfData);
    EXPECT_EQ(r.bytes, content);
    const std::vector<Request> gets = Gets(server.Requests());
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[0].range, "bytes=0-16777215");
    EXPECT_EQ(gets[1].range, "-");
}

// ---- servers that stop -------------------------------------------------------------

TEST(HttpReader, ResetMidBodyGivesWhatArrived) {
    FaultServer server;
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("f.bin", kFileSize);
    Opened o(server.Url("reset/f.bin"));
    ASSERT_EQ(o.rc, 0);
    const ReadResult r = ReadAt(*o.reader, 0, 8000);
    // The error comes together with the bytes received so far, so a caller has to look at the
    // count even when the read fails.
    EXPECT_EQ(r.rc, kReaderReadFailed) << "a broken transfer is no end of file";
    EXPECT_EQ(r.bytes, content.substr(0, r.bytes.size()));
    // Only an upper bound, because a connection reset can discard data that was already on its
    // way.
    EXPECT_LE(r.bytes.size(), 4000u);
}

TEST(HttpReader, TrickleBelowTheLowSpeedEndsTheRead) {
    FaultServer server;
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("f.bin", kFileSize);
    Opened o(server.Url("trickle/f.bin"));
    ASSERT_EQ(o.rc, 0);
    // The steady clock is not moved by changes to the system time, which could otherwise break the
    // time limit below.
    const auto t0 = std::chrono::steady_clock::now();
    const ReadResult r = ReadAt(*o.reader, 0, 4096);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r.rc, kReaderReadFailed) << "a broken transfer is no end of file";
    EXPECT_LT(r.bytes.size(), 4096u);
    EXPECT_EQ(r.bytes, content.substr(0, r.bytes.size()));
    EXPECT_LT(took, std::chrono::seconds(30)) << "no hang";
}

TEST(HttpReader, LighttpdKilledMidBodyGivesWhatArrived) {
    // At 64 kilobytes per second the 2 MiB take about 32 seconds, so the kill after 1.5 seconds
    // falls well inside the body, yet late enough for some bytes to have arrived.
    LighttpdServer server({.ranges = true, .kbytesPerSecond = 64});
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("big.bin", 2 << 20);
    Opened o(server.Url("big.bin"));
    ASSERT_EQ(o.rc, 0);
    // Our own thread, not an OS task: it only waits and kills.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        server.Kill();
    });
    const ReadResult r = ReadAt(*o.reader, 0, 2 << 20);
    // The thread uses server by reference and a joinable std::thread must not be destroyed, so the
    // join comes before anything that could leave the test.
    killer.join();
    EXPECT_EQ(r.rc, kReaderReadFailed) << "a broken transfer is no end of file";
    EXPECT_GT(r.bytes.size(), 0u);
    EXPECT_LT(r.bytes.size(), std::size_t{2} << 20);
    EXPECT_EQ(r.bytes, content.substr(0, r.bytes.size()));
}

// ---- logs and headers ------------------------------------------------------------------

TEST(HttpReader, UserInfoIsMaskedInLogLines) {
    FaultServer server;
    ASSERT_TRUE(server.up());
    server.AddFile("f.bin", 100);
    std::string url = server.Url("nolength/f.bin");
    url.insert(url.find("://") + 3, "viewer:s3cret@");
    // Has to exist before the open, which is what writes the size warning checked below.
    LogCapture log;
    Opened o(url);
    ASSERT_EQ(o.rc, 0);
    EXPECT_TRUE(log.contains("Warning m_resourceSize=")) << log.text();
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_FALSE(log.contains("viewer"));
    EXPECT_TRUE(log.contains("http://***@127.0.0.1:"));
    // Only an @ before the path marks user info; the one in "p@q" belongs to the path and stays.
    EXPECT_EQ(MaskedUrl("http://a:b@h/p@q"), "http://***@h/p@q");
    EXPECT_EQ(MaskedUrl("http://h/p@q"), "http://h/p@q");
}

TEST(HttpReader, HeaderTextFitsItsBuffer) {
    LighttpdServer server;
    ASSERT_TRUE(server.up());
    server.AddFile("f.bin", 5000);
    std::vector<char> header(4096, '\0');
    const int n = readerGetHttpHeader(server.Url("f.bin").c_str(), header.data(), 4000);
    ASSERT_GT(n, 0);
    // Built from the returned length, so the check does not depend on a terminator in the buffer.
    const std::string text(header.data(), n);
    EXPECT_EQ(text.rfind("HTTP/1.1 200 OK", 0), 0u) << text;
    EXPECT_NE(text.find("Content-Length: 5000"), std::string::npos);

    std::vector<char> small(40, '\x5a');
    // A longer header is cut to the limit and the limit is returned. Byte 16 must keep its fill,
    // so no terminator is written past the limit either.
    EXPECT_EQ(readerGetHttpHeader(server.Url("f.bin").c_str(), small.data(), 16), 16);
    EXPECT_EQ(std::string(small.data(), 16), text.substr(0, 16));
    for (std::size_t i = 16; i < small.size(); ++i) EXPECT_EQ(small[i], '\x5a');

    EXPECT_EQ(readerGetHttpHeader("/mnt/removable/usb/f.bin", header.data(), 100), kReaderFailed);
}

}  // namespace
