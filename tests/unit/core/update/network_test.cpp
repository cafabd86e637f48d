// The network update: the download into one buffer against lighttpd (plain
// and over TLS with a CA of the test's own) and the fault server, the buffer's
// two pieces, the header lines, the progress, and the archive walk against
// tar's own listing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_bmem.h"
#include "http_servers.h"
#include "recorders/log_capture.h"
#include "update_rig.h"

namespace update_test {
namespace {

using Lines = std::vector<std::string>;
constexpr u32 kMiB = 1u << 20;

// A handle with a queue, as the task's download sees it.
struct Download {
    Download() {
        handle.msgQueue = OS_MsgQCreate(2, sizeof(update::UpdateAppMsg), 0);
        handle.updateMedium.type = kUpdateMediumNetwork;
    }
    ~Download() {
        update::UpdateAppNetworkReleaseDownloadBuffer(&handle);
        (void)OS_MsgQDelete(handle.msgQueue);
    }
    i32 Get(const std::string& url) {
        update::CopyText(handle.source, sizeof handle.source, url.c_str());
        return update::UpdateAppNetworkGetFile(&handle, &detail);
    }
    std::string Bytes() const {
        return std::string(reinterpret_cast<const char*>(handle.downloadBuffer), handle.downloadFill);
    }
    UpdateAppHandle handle;
    i32 detail = -1;
};

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        dfb_ = bdvd_dfb_ext_open(256);
        ASSERT_NE(dfb_, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(standin::bmem::LiveBlocks(5), 0u) << "the heap block was not given back";
        EXPECT_EQ(standin::bmem::LiveBlocks(8), 0u) << "the surface was not given back";
        bdvd_dfb_ext_close();
        (void)standin::bmem::ResetControls();
        update::UpdateAppSetCaBundle(nullptr);
    }
    UpdateRig rig_;
    struct _IDirectFB* dfb_ = nullptr;
};

TEST_F(NetworkTest, A200WithAllTheDataFillsTheBuffer) {
    http_test::LighttpdServer server;
    ASSERT_TRUE(server.up());
    const std::string body = server.AddFile("update.tar", 300000);
    Download d;
    ASSERT_EQ(d.Get(server.Url("update.tar")), 0);
    EXPECT_EQ(d.detail, 0);
    EXPECT_EQ(d.handle.httpStatus, 200);
    EXPECT_EQ(d.handle.contentLength, body.size());
    EXPECT_EQ(d.handle.downloadCapacity, 1 * kMiB);
    EXPECT_TRUE(d.Bytes() == body);
    EXPECT_TRUE(rig_.Saw("65/3 0 0"));
}

// A 5 MiB archive asks for 6 MiB; a heap block of 2.5 MiB leaves 5 MiB to
// the graphics part, and both pieces read back as one buffer.
TEST_F(NetworkTest, TheBufferIsTheHeapBlockAndASurfaceBackToBack) {
    ASSERT_TRUE(standin::bmem::SetHeapSizes(5 * kMiB / 2, 64 * kMiB));
    http_test::LighttpdServer server;
    ASSERT_TRUE(server.up());
    const std::string body = server.AddFile("big.tar", 5 * kMiB, 7);
    Download d;
    ASSERT_EQ(d.Get(server.Url("big.tar")), 0);
    EXPECT_EQ(d.handle.downloadCapacity, 6 * kMiB);
    EXPECT_EQ(d.handle.subMappingSize, 5 * kMiB / 2);
    EXPECT_EQ(d.handle.gfxMappingSize, 5 * kMiB - 64 * 1024);
    EXPECT_EQ(static_cast<u8*>(d.handle.gfxMapping), d.handle.downloadBuffer + d.handle.subMappingSize);
    EXPECT_NE(d.handle.gfxSurface, nullptr);
    EXPECT_TRUE(d.Bytes() == body);
    // The second mapping is the heap block itself: the bytes are there too.
    EXPECT_EQ(std::memcmp(d.handle.subBlock, body.data(), 4096), 0);
}

// A heap block that holds the whole request makes no surface.
TEST_F(NetworkTest, ABlockThatCoversTheRequestMakesNoSurface) {
    http_test::LighttpdServer server;
    ASSERT_TRUE(server.up());
    const std::string body = server.AddFile("small.tar", 100000);
    Download d;
    ASSERT_EQ(d.Get(server.Url("small.tar")), 0);
    EXPECT_EQ(d.handle.gfxSurface, nullptr);
    EXPECT_EQ(d.handle.gfxMappingSize, 0u);
    EXPECT_TRUE(d.Bytes() == body);
}

// Failures: each code, its transfer detail, and the buffer given back.
TEST_F(NetworkTest, FailedDownloads) {
    http_test::FaultServer faults;
    ASSERT_TRUE(faults.up());
    faults.AddFile("a.tar", 200000);
    struct Case {
        const char* name;
        std::string url;
        bool declineFirst;
        i32 code;
        i32 detail;  // -1: any non-zero library code
    };
    const Case cases[] = {
        {"404", faults.Url("missing/a.tar"), false, -10, 404},
        {"no length", faults.Url("nolength/a.tar"), false, -14, -1},
        {"a redirect is not followed", faults.Url("redirect/1/a.tar"), false, -10, 302},
        {"a reset mid-body", faults.Url("reset/a.tar"), false, -1, -1},
        {"declined during a trickle", faults.Url("trickle/a.tar"), true, -5, -1},
        {"a file URL", "file:///etc/passwd", false, -1, -1},
        {"an ftp URL", "ftp://127.0.0.1/a.tar", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Download d;
        if (c.declineFirst) {
            const update::UpdateAppMsg decline{UPDATE_MSG_DECLINE, 0};
            ASSERT_EQ(OS_MsgQSend(d.handle.msgQueue, &decline, sizeof decline, OS_NO_WAIT, 0), 0);
        }
        EXPECT_EQ(d.Get(c.url), c.code);
        if (c.detail == -1)
            EXPECT_NE(d.detail, 0);
        else
            EXPECT_EQ(d.detail, c.detail);
        EXPECT_EQ(d.handle.downloadBuffer, nullptr);
        EXPECT_EQ(standin::bmem::LiveBlocks(5), 0u);
    }
}

TEST_F(NetworkTest, TlsWithTheRightCaAndNameOnly) {
    http_test::TestCa ca;
    http_test::TestCa other;
    ASSERT_TRUE(ca.made() && other.made());
    http_test::LighttpdServer::Options options;
    options.tlsCertificate = ca.certificate();
    options.tlsKey = ca.key();
    http_test::LighttpdServer server(options);
    ASSERT_TRUE(server.up());
    const std::string body = server.AddFile("update.tar", 50000);
    {
        update::UpdateAppSetCaBundle(ca.caFile().c_str());
        Download d;
        ASSERT_EQ(d.Get(server.Url("update.tar")), 0);
        EXPECT_TRUE(d.Bytes() == body);
    }
    {
        Download d;
        const std::string byAddress = "https://127.0.0.1:" + std::to_string(server.port()) + "/update.tar";
        EXPECT_EQ(d.Get(byAddress), -1);
        EXPECT_EQ(d.detail, 60);  // the peer's certificate does not name the host
    }
    {
        update::UpdateAppSetCaBundle(other.caFile().c_str());
        Download d;
        EXPECT_EQ(d.Get(server.Url("update.tar")), -1);
        EXPECT_EQ(d.detail, 60);
    }
}

TEST_F(NetworkTest, TheUrlIsLoggedWithoutUserInfoAndQuery) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:secret@example.test/u.tar?token=abc", "http://example.test/u.tar"},
        {"https://example.test:8443/a/u.tar#frag", "https://example.test:8443/a/u.tar"},
        {"http://example.test/a@b/u.tar", "http://example.test/a@b/u.tar"},
        {"http://me@example.test", "http://example.test"},
    };
    for (const auto& [url, shown] : cases) {
        char out[256];
        update::UrlForLog(url, out, sizeof out);
        EXPECT_STREQ(out, shown) << url;
    }
}

TEST_F(NetworkTest, HeaderLines) {
    auto status = [](const std::string& line) {
        i32 s = -7;
        return update::ParseStatusLine(line, &s) ? s : -7;
    };
    EXPECT_EQ(status("HTTP/1.1 200 OK\r\n"), 200);
    EXPECT_EQ(status("HTTP/1.1 404 Not Found\r\n"), 404);
    EXPECT_EQ(status("HTTP/1.1\r\n"), -7);
    EXPECT_EQ(status("HTTP/1.1 x\r\n"), 0);
    struct Length {
        const char* line;
        bool isLength;
        u64 value;
        bool overflow;
    };
    const Length lengths[] = {
        {"Content-Length: 5242880\r\n", true, 5242880, false},
        {"Content-Length:5\r\n", true, 0, false},
        {"content-length: 5\r\n", true, 5, false},
        {"Content-Type: 5\r\n", false, 0, false},
        {"Content-Length: 4294967297\r\n", true, 4294967297ull, false},
        {"Content-Length: 99999999999999999999999\r\n", true, 0, true},
    };
    for (const Length& l : lengths) {
        SCOPED_TRACE(l.line);
        u64 value = 0;
        bool overflow = false;
        EXPECT_EQ(update::ParseContentLength(std::string_view(l.line), &value, &overflow), l.isLength);
        if (!l.isLength) continue;
        EXPECT_EQ(overflow, l.overflow);
        if (!l.overflow) {
            EXPECT_EQ(value, l.value);
        }
    }
    // A length the buffer's 32-bit capacity cannot hold fails as no buffer.
    UpdateAppHandle h;
    char huge[] = "Content-Length: 4294967297\r\n";
    EXPECT_EQ(update::UpdateAppCurlHeaderCb(huge, 1, std::strlen(huge), &h), 0u);
    EXPECT_EQ(h.transferError, -13);
    EXPECT_EQ(update::ResultOfTransferCode(h.transferError), 4000u);
}

TEST_F(NetworkTest, Progress) {
    UpdateAppHandle h;
    (void)OS_GetTimeOfDay(&h.transferStart);
    u32 seconds = 9, percent = 9;
    h.bytesReceived = 1000;
    h.contentLength = 10000;
    ASSERT_EQ(update::UpdateAppNetworkCalculateProgress(&h, &seconds, &percent), 0);
    EXPECT_EQ(seconds, 0u);  // within the first second
    EXPECT_EQ(percent, 0u);
    h.transferStart.tv_sec -= 2;
    h.remainingEstimates[0] = h.remainingEstimates[1] = h.remainingEstimates[2] = 4;
    h.bytesReceived = 5000;
    ASSERT_EQ(update::UpdateAppNetworkCalculateProgress(&h, &seconds, &percent), 0);
    // 2 bytes a millisecond: 5000 / 2001 = 2 s left; the mean with 4, 4, 4 is 3.
    EXPECT_EQ(seconds, 3u);
    EXPECT_EQ(percent, 49u);
    EXPECT_EQ(h.remainingEstimates[0], 2u);
    // More than announced: nothing left, not a wrapped estimate.
    h.bytesReceived = 20000;
    ASSERT_EQ(update::UpdateAppNetworkCalculateProgress(&h, &seconds, &percent), 0);
    EXPECT_LE(seconds, 4u);
    EXPECT_EQ(percent, 100u);
    // Without a length the percent is the bytes, at most 100.
    h.contentLength = 0;
    h.bytesReceived = 42;
    ASSERT_EQ(update::UpdateAppNetworkCalculateProgress(&h, &seconds, &percent), 0);
    EXPECT_EQ(percent, 42u);
    EXPECT_EQ(update::UpdateAppNetworkCalculateProgress(nullptr, &seconds, &percent), -1);
    const timeval a{10, 500000}, b{8, 900000};
    EXPECT_EQ(update::UpdateAppUSecDelta(&a, &b), 1600);
    EXPECT_EQ(update::UpdateAppUSecDelta(&b, &a), -1600);
    EXPECT_EQ(update::UpdateAppUSecDelta(nullptr, &a), 0);
}

TEST_F(NetworkTest, OctalSizeFields) {
    struct Case {
        std::string field;
        i64 value;
    };
    const Case cases[] = {
        {std::string("00000001750\0", 12), 1000},
        {"1750        ", 1000},
        {"   17500    ", 8000},
        {std::string("175x\0\0\0\0\0\0\0\0", 12), -1},
        {"            ", -1},
        {"00000001780 ", -1},
        {"00000001790 ", -1},
        {"0017 50     ", -1},
        {std::string("17\0 5", 5), 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(update::UpdateAppGetOctal(c.field.data(), c.field.size()), c.value) << c.field;
    EXPECT_EQ(update::UpdateAppGetOctal("17", 0), -1);
    EXPECT_EQ(update::UpdateAppGetOctal(nullptr, 12), -1);
}

// The walk over an archive held in a buffer, as the download leaves it.
struct Walk {
    explicit Walk(std::vector<unsigned char> archive) : bytes(std::move(archive)) {
        bytes.resize(bytes.size() + 1);  // a capacity the fill never reaches exactly
        handle.downloadBuffer = bytes.data();
        handle.downloadCapacity = static_cast<u32>(bytes.size());
        handle.downloadFill = static_cast<u32>(bytes.size() - 1);
    }
    ~Walk() { handle.downloadBuffer = nullptr; }
    i32 Run() { return update::UpdateAppNetworkMapDownloadBuffer(&handle); }
    std::vector<std::pair<std::string, u32>> Entries() const {
        std::vector<std::pair<std::string, u32>> out;
        for (u32 i = 0; i < handle.fileList.count; ++i) {
            const UpdateAppFileEntry& e = handle.fileList.entries[i];
            EXPECT_EQ(e.kind, u32{UPE_FILE_MEMORY});
            EXPECT_GE(e.data, bytes.data());
            EXPECT_LE(e.data + e.size, bytes.data() + handle.downloadFill);
            out.emplace_back(e.name, e.size);
        }
        return out;
    }
    std::vector<unsigned char> bytes;
    UpdateAppHandle handle;
};

// tar's own listing: the regular files' names and sizes.
std::vector<std::pair<std::string, u32>> TarListing(const std::string& archive) {
    std::vector<std::pair<std::string, u32>> out;
    int status = 0;
    for (const std::string& line : outside::Lines(outside::Run("tar -tvf " + archive, &status))) {
        std::istringstream s(line);
        std::string mode, owner, date, time, name;
        u32 size = 0;
        s >> mode >> owner >> size >> date >> time >> name;
        if (!mode.empty() && mode[0] == '-') out.emplace_back(name, size);
    }
    EXPECT_EQ(status, 0) << archive;
    return out;
}

// Makes a ustar archive of `files` (names; a trailing '/' makes a folder)
// with tar itself.
std::string MakeArchive(const std::string& dir, const std::vector<std::string>& files) {
    std::filesystem::create_directories(dir + "/in");
    std::string list;
    unsigned n = 1;
    for (const std::string& f : files) {
        if (f.back() == '/') {
            std::filesystem::create_directories(dir + "/in/" + f);
        } else {
            std::ofstream(dir + "/in/" + f) << std::string(100 * n++, 'x');
        }
        list += " '" + f + "'";
    }
    const std::string archive = dir + "/made.tar";
    int status = 0;
    outside::Run("cd '" + dir + "/in' && tar --format=ustar --no-recursion -cf '" + archive + "'" + list,
                 &status);
    EXPECT_EQ(status, 0);
    return archive;
}

TEST_F(NetworkTest, TheWalkListsWhatTarLists) {
    ASSERT_TRUE(outside::Missing("tar").empty()) << outside::Missing("tar");
    {
        Walk w(update_files::Read(update_files::Path("update.tar")));
        ASSERT_EQ(w.Run(), 0);
        EXPECT_EQ(w.Entries(), TarListing(update_files::Path("update.tar")));
        EXPECT_EQ(w.Entries().size(), 4u);
    }
    const std::string dir = rig_.Path("/archives");
    {
        // A folder, then three files: three entries; the end blocks are passed over.
        const std::string archive = MakeArchive(dir + "/one", {"d/", "d/a", "d/b", "c"});
        Walk w(update_files::Read(archive));
        ASSERT_EQ(w.Run(), 0);
        EXPECT_EQ(w.Entries(), TarListing(archive));
        EXPECT_EQ(w.Entries().size(), 3u);
    }
    {
        std::vector<std::string> twelve;
        for (int i = 1; i <= 12; ++i) twelve.push_back("f" + std::to_string(i));
        const std::string archive = MakeArchive(dir + "/two", twelve);
        Walk w(update_files::Read(archive));
        ASSERT_EQ(w.Run(), 0);
        auto listed = TarListing(archive);
        listed.resize(10);  // the eleventh regular file is left out
        EXPECT_EQ(w.Entries(), listed);
    }
}

TEST_F(NetworkTest, DamagedArchivesAreNotArchives) {
    struct Case {
        const char* fixture;
        const char* line;
    };
    const Case cases[] = {
        {"damaged/tar_octal.tar", "has invalid ascii-octal size"},
        {"damaged/tar_magic.tar", "has invalid magic code - probably not a tar header, aborting\n"},
        {"damaged/tar_truncated.tar", "runs past the data received, aborting\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        LogCapture log;
        Walk w(update_files::Read(update_files::Path(c.fixture)));
        EXPECT_EQ(w.Run(), -15);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
    }
    // A header cut short is refused too, and no buffer is no archive.
    std::vector<unsigned char> archive = update_files::Read(update_files::Path("update.tar"));
    archive.resize(700);
    Walk cut(archive);
    EXPECT_EQ(cut.Run(), -15);
    UpdateAppHandle none;
    EXPECT_EQ(update::UpdateAppNetworkMapDownloadBuffer(&none), -3);
}

// The whole network course through the task: downloaded, walked, checked
// and flashed without the host's word.
TEST_F(NetworkTest, TheNetworkCourseFlashesTheDownloadedArchive) {
    http_test::LighttpdServer server;
    ASSERT_TRUE(server.up());
    std::filesystem::copy_file(update_files::Path("update.tar"), server.root() + "/update.tar");
    const std::string url = server.Url("update.tar");
    void* h = rig_.Make(Medium(kUpdateMediumNetwork, ""), url.c_str());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(0, 0, kUpdateVersion, kUpdateMediumNetwork)));
    EXPECT_EQ(UpdateAppStopNav(h), 0);
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
    EXPECT_EQ(rig_.Course(), (Lines{"2", UpdateRig::ResultLine(0, 0, kUpdateVersion, kUpdateMediumNetwork),
                                    "65/6", "65/6"}));
    EXPECT_TRUE(rig_.Saw("65/3 0 0"));
    EXPECT_TRUE(rig_.Saw("65/2 0 0"));
    EXPECT_EQ(UpdateRig::BootVersion(), kUpdateVersion);
}

// Whoever answers the URL cannot install an older firmware: the network
// course is checked against the installed date unless rollback is allowed.
TEST_F(NetworkTest, AnOlderNetworkUpdateIsRefusedUnlessRollbackIsAllowed) {
    // The installed firmware is newer than the archive's.
    SysInfoSet(4, "2027-01-01");
    http_test::LighttpdServer server;
    ASSERT_TRUE(server.up());
    std::filesystem::copy_file(update_files::Path("update.tar"), server.root() + "/update.tar");
    const std::string url = server.Url("update.tar");
    for (const int rollback : {0, 1}) {
        SCOPED_TRACE(rollback);
        rig_.ClearEvents();
        void* h = rig_.Make(Medium(kUpdateMediumNetwork, ""), url.c_str(), rollback);
        ASSERT_EQ(UpdateAppStartNav(h), 0);
        const std::string result =
            rollback ? UpdateRig::ResultLine(0, 0, kUpdateVersion, kUpdateMediumNetwork)
                     : UpdateRig::ResultLine(13000, 0, kFactoryVersion, kUpdateMediumNetwork);
        EXPECT_TRUE(rig_.WaitFor(result));
        (void)UpdateAppStopNav(h);
        (void)UpdateAppUnInitialize(h);
        EXPECT_EQ(UpdateRig::BootVersion(), rollback ? kUpdateVersion : kFactoryVersion);
    }
}

// A failed download is reported with its code and detail; a restart then
// has no archive to prepare from.
TEST_F(NetworkTest, AFailedDownloadReportsItsDetail) {
    http_test::LighttpdServer server;
    ASSERT_TRUE(server.up());
    const std::string url = server.Url("absent.tar");
    void* h = rig_.Make(Medium(kUpdateMediumNetwork, ""), url.c_str());
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(11000, 404, kFactoryVersion, kUpdateMediumNetwork)));
    rig_.ClearEvents();
    EXPECT_EQ(UpdateAppStartNav(h), 0);
    EXPECT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(2000, 404, kFactoryVersion, kUpdateMediumNetwork)));
    (void)UpdateAppStopNav(h);
    (void)UpdateAppUnInitialize(h);
}

}  // namespace
}  // namespace update_test
