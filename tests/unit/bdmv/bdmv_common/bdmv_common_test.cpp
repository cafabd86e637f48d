/*
 * Checks the helpers the BDMV readers share: the type and version header, numbered file paths,
 * whole-file reads, the main and twin file pair, and the retry of a load step on the twin. The
 * tests build bytes in memory or files under a temporary disc root, call the helper, and compare
 * the result code together with the log lines it leaves. A file pair has to be opened before a
 * step runs on it, and the header step can change which copy later steps read, so those tests
 * depend on the order of their calls. Environment variables belong to the whole process, so the
 * test that sets one also clears it.
 */
#include "bdmv/bdmv_common/bdmv_common.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "util/env.h"

namespace {

// Joins the two fields without a separator or terminator: "HDMV" and "0200" give the 8 bytes of a
// complete header, with nothing behind it.
std::vector<u8> HeaderBytes(const std::string& type, const std::string& version) {
    std::vector<u8> b(type.begin(), type.end());
    b.insert(b.end(), version.begin(), version.end());
    return b;
}

// The messages stand in the order of the checks: short read, wrong type, wrong version. The detail
// kind and its format belong together: Decimal passes a number, so the format takes %u, and a copy
// switched to Characters must also switch to %s.
const BdmvHeaderMessages kLines{"rd: Failed to read type indicator!", "rd: Invalid type indicator!",
                                "rd: Version Number Invalid!", BdmvVersionDetail::Decimal,
                                "version number:  %u\n"};

struct VersionCase {
    const char* version;
    bool accepted;
};

class BdmvVersionRule : public ::testing::TestWithParam<VersionCase> {};

// Each character counts by its distance from '0', weighted by its decimal place. "00:0" has ':'
// one above '9', so it counts 10 x 10 = 100 and passes the limit of 89. "008/" has '/' one below
// '0', so it counts 80 - 1 = 79 and is refused.
TEST_P(BdmvVersionRule, AcceptsFrom0089ByTheSumOfCharacterCodes) {
    const auto bytes = HeaderBytes("HDMV", GetParam().version);
    ByteReader in(bytes);
    BdmvHeader out{};
    LogCapture cap;
    const DbResult r = bdmvParseHeader(in, "HDMV", out, kLines);
    EXPECT_EQ(r, GetParam().accepted ? DbResult::Ok : DbResult::Format);
    EXPECT_EQ(cap.contains("rd: Version Number Invalid!"), !GetParam().accepted);
    // The header is kept even when it is refused: some readers store it.
    EXPECT_EQ(std::string(out.version.begin(), out.version.end()), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Versions, BdmvVersionRule,
                         ::testing::Values(VersionCase{"0088", false}, VersionCase{"0089", true},
                                           VersionCase{"0100", true}, VersionCase{"0240", true},
                                           VersionCase{"0000", false},
                                           // Not digits: judged by the same sum, not refused for it.
                                           VersionCase{"00:0", true}, VersionCase{"008/", false}));

TEST(BdmvHeaderCheck, ShortWrongTypeAndDetailLines) {
    {
        // Seven bytes, one short of type plus version. This is reported as Io, whereas a complete
        // header with the wrong contents is Format.
        const std::vector<u8> shortHeader{'H', 'D', 'M', 'V', '0', '2', '0'};
        ByteReader in(shortHeader);
        BdmvHeader out{};
        // Filled with a value no header here contains, so that an output written before the length
        // check would show.
        out.type = {'x', 'x', 'x', 'x'};
        LogCapture cap;
        EXPECT_EQ(bdmvParseHeader(in, "HDMV", out, kLines), DbResult::Io);
        EXPECT_TRUE(cap.contains("rd: Failed to read type indicator!"));
        EXPECT_EQ(out.type[0], 'x') << "a short header leaves the output as it was";
    }
    {
        // The version is a valid one, so the type alone causes the refusal and no version line may
        // appear.
        const auto bytes = HeaderBytes("MPLS", "0200");
        ByteReader in(bytes);
        BdmvHeader out{};
        LogCapture cap;
        EXPECT_EQ(bdmvParseHeader(in, "HDMV", out, kLines), DbResult::Format);
        EXPECT_TRUE(cap.contains("rd: Invalid type indicator!"));
        EXPECT_FALSE(cap.contains("Version Number"));
    }
    {
        const auto bytes = HeaderBytes("HDMV", "0088");
        ByteReader in(bytes);
        BdmvHeader out{};
        LogCapture cap;
        EXPECT_EQ(bdmvParseHeader(in, "HDMV", out, kLines), DbResult::Format);
        // Decimal detail prints the computed number, so the leading zeros of "0088" are gone.
        EXPECT_TRUE(cap.contains("version number:  88"));
    }
    {
        const auto bytes = HeaderBytes("INDX", "0050");
        ByteReader in(bytes);
        BdmvHeader out{};
        BdmvHeaderMessages chars = kLines;
        chars.detail = BdmvVersionDetail::Characters;
        chars.detailFormat = "version number: %s\n";
        LogCapture cap;
        EXPECT_EQ(bdmvParseHeader(in, "INDX", out, chars), DbResult::Format);
        // Characters detail prints the four characters as they stand, so the zeros stay.
        EXPECT_TRUE(cap.contains("version number: 0050"));
    }
    {
        // The reader stands after the header for the start addresses.
        auto bytes = HeaderBytes("HDMV", "0200");
        // A big-endian 40 right behind the 8 header bytes. Reading it back shows that the parser
        // consumed exactly the header and moved the caller's reader.
        bytes.insert(bytes.end(), {0, 0, 0, 40});
        ByteReader in(bytes);
        BdmvHeader out{};
        ASSERT_EQ(bdmvParseHeader(in, "HDMV", out, kLines), DbResult::Ok);
        EXPECT_EQ(in.be32(), 40u);
    }
}

// The name adds 10 characters to the directory, five digits with leading zeros and a
// five-character extension. A directory of 53 therefore gives 63 characters plus the terminator,
// the longest path accepted here.
TEST(BdmvPath, DirectoryUpTo53CharactersAndNothingPastTheBuffer) {
    BdmvPath out{};
    ASSERT_TRUE(bdmvBuildPath(out, "t", "/mnt/cdrom/BDMV/CLIPINF/", 7, ".clpi"));
    EXPECT_STREQ(out.data(), "/mnt/cdrom/BDMV/CLIPINF/00007.clpi");

    const std::string dir53(53, 'd');
    ASSERT_TRUE(bdmvBuildPath(out, "t", dir53.c_str(), 99999, ".mpls"));
    EXPECT_EQ(std::strlen(out.data()), 63u);
    EXPECT_EQ(std::string(out.data()).substr(53), "99999.mpls");

    struct Refused {
        std::string dir;
        u32 number;
    };
    // Three ways past the limit: 54 + 10 = 64 characters leaves no place for the terminator, 200
    // is far beyond it, and the number 100000 has a sixth digit that makes the 53-character
    // directory one too long.
    for (const Refused& c :
         {Refused{std::string(54, 'd'), 1}, Refused{std::string(200, 'd'), 1}, Refused{dir53, 100000}}) {
        LogCapture cap;
        // The fill makes the next check meaningful: a refusal must itself write the empty string,
        // so that a caller ignoring the result does not open the path built before.
        out.fill('#');
        EXPECT_FALSE(bdmvBuildPath(out, "ClpInfoMgrLoad", c.dir.c_str(), c.number, ".clpi")) << c.dir.size();
        EXPECT_EQ(out[0], '\0');
        EXPECT_TRUE(cap.contains("ClpInfoMgrLoad: ")) << cap.text();
    }
    EXPECT_FALSE(bdmvBuildPath(out, "t", nullptr, 1, ".clpi"));
}

TEST(BdmvFileRead, WholeFileThroughTheOsLayerAndClosed) {
    // The leak check starts before the first file is touched and is evaluated while the BdmvFile
    // objects are still alive. An open therefore has to close its descriptor once the bytes are
    // read; leaving that to the destructor would fail the test.
    OsLeakCheck leaks;
    dbfix::DiscRoot root;
    std::vector<u8> big(200000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<u8>(i * 7);
    root.write("/mnt/cdrom/BDMV/big.bin", big);
    root.write("/mnt/cdrom/BDMV/empty.bin", std::vector<u8>{});

    BdmvFile f;
    ASSERT_TRUE(f.open("/mnt/cdrom/BDMV/big.bin"));
    // The form of std::equal with both ends also compares the lengths, so a read that stops early
    // is caught.
    EXPECT_TRUE(std::equal(f.bytes().begin(), f.bytes().end(), big.begin(), big.end()));
    EXPECT_FALSE(f.readFailed());
    EXPECT_FALSE(f.closeFailed());

    BdmvFile empty;
    // An empty file opens successfully with no bytes, which keeps it apart from the missing file
    // below.
    ASSERT_TRUE(empty.open("/mnt/cdrom/BDMV/empty.bin"));
    EXPECT_TRUE(empty.bytes().empty());

    BdmvFile missing;
    EXPECT_FALSE(missing.open("/mnt/cdrom/BDMV/missing.bin"));
    EXPECT_FALSE(missing.isOpen());
    leaks.expectNothingLeft();
}

TEST(BdmvFilePairOpen, TwinStandsInForMainAndLazyTwinOpensAtFirstUse) {
    // The disc root is shared by all blocks, so each block uses its own file name and does not
    // find a file an earlier one wrote.
    dbfix::DiscRoot root;
    const std::vector<u8> mainBytes{1, 2, 3}, twinBytes{9, 9};
    {
        root.write("/mnt/cdrom/BDMV/BACKUP/a.bin", twinBytes);
        BdmvFilePair p("/mnt/cdrom/BDMV/a.bin", "/mnt/cdrom/BDMV/BACKUP/a.bin");
        ASSERT_TRUE(p.open(BdmvTwinOpen::Eager));
        EXPECT_TRUE(p.twinIsMain());
        EXPECT_EQ(std::vector<u8>(p.main().begin(), p.main().end()), twinBytes);
        EXPECT_FALSE(p.twinReady()) << "the twin already is the main file: nothing to retry from";
    }
    {
        BdmvFilePair p("/mnt/cdrom/BDMV/b.bin", "/mnt/cdrom/BDMV/BACKUP/b.bin");
        // Lazy puts off the twin only while there is a main file. Here neither copy exists, so
        // open itself has to report the failure.
        EXPECT_FALSE(p.open(BdmvTwinOpen::Lazy));
    }
    {
        // Lazy: the twin is read when the first retry needs it, not before.
        root.write("/mnt/cdrom/BDMV/c.bin", mainBytes);
        BdmvFilePair p("/mnt/cdrom/BDMV/c.bin", "/mnt/cdrom/BDMV/BACKUP/c.bin");
        ASSERT_TRUE(p.open(BdmvTwinOpen::Lazy));
        // The twin is written after open, so twinReady can find it only by opening it at that
        // moment.
        root.write("/mnt/cdrom/BDMV/BACKUP/c.bin", twinBytes);
        ASSERT_TRUE(p.twinReady());
        EXPECT_EQ(std::vector<u8>(p.twin().begin(), p.twin().end()), twinBytes);
    }
    {
        // Eager: the twin was read at the start.
        root.write("/mnt/cdrom/BDMV/d.bin", mainBytes);
        BdmvFilePair p("/mnt/cdrom/BDMV/d.bin", "/mnt/cdrom/BDMV/BACKUP/d.bin");
        ASSERT_TRUE(p.open(BdmvTwinOpen::Eager));
        root.write("/mnt/cdrom/BDMV/BACKUP/d.bin", twinBytes);
        // The twin appeared after the eager attempt, which is not repeated.
        EXPECT_FALSE(p.twinReady());
    }
    {
        root.write("/mnt/cdrom/BDMV/AUXDATA/sound.bdmv", mainBytes);
        // A null twin path means that the file has no backup; open still succeeds on the main file
        // alone.
        BdmvFilePair p("/mnt/cdrom/BDMV/AUXDATA/sound.bdmv", nullptr);
        ASSERT_TRUE(p.open(BdmvTwinOpen::Eager));
        EXPECT_FALSE(p.twinReady());
    }
}

// Which copies open, what the step returns on each, and what must follow. Where the twin is not to
// be read as a twin, onTwin holds a result that differs from the expected one, so a wrong extra
// attempt or a wrong label changes the outcome.
struct StepCase {
    const char* name;
    bool mainOpens, twinOpens;
    DbResult onMain, onTwin;
    DbResult expected;
    int calls;
    std::vector<const char*> logged, notLogged;
};

class BdmvStepRetry : public ::testing::TestWithParam<StepCase> {};

TEST_P(BdmvStepRetry, RunsOnTheTwinOnceAfterAFailureOnTheMainFile) {
    const StepCase& c = GetParam();
    const std::vector<u8> mainBytes{'M'}, twinBytes{'T'};
    const std::span<const u8> m(mainBytes), t(twinBytes);
    // nullopt stands for a file that does not open. The single byte 'M' or 'T' lets the step tell
    // whose bytes it was given, independently of the copy label passed with them.
    BdmvFilePair files = BdmvFilePair::fromBytes(c.mainOpens ? std::optional(m) : std::nullopt,
                                                 c.twinOpens ? std::optional(t) : std::nullopt);
    ASSERT_TRUE(files.open(BdmvTwinOpen::Lazy));
    const BdmvStepMessages msg{"step Failed!", "No BACKUP!", "step Using Backup!", "step BACKUP Failed!"};
    int calls = 0;
    LogCapture cap;
    const DbResult r = bdmvRunStep(files, msg, [&](std::span<const u8> file, BdmvCopy copy) {
        ++calls;
        const bool isTwinBytes = file[0] == 'T';
        // A twin that stands in for the main file is read as the main file.
        EXPECT_EQ(copy == BdmvCopy::Twin, isTwinBytes && c.mainOpens);
        return copy == BdmvCopy::Main ? c.onMain : c.onTwin;
    });
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(calls, c.calls);
    for (const char* line : c.logged) EXPECT_TRUE(cap.contains(line)) << line;
    for (const char* line : c.notLogged) EXPECT_FALSE(cap.contains(line)) << line;
}

// When both copies fail, the twin's code is returned: Io on the main file and Format on the twin
// end as Format. Without a separate twin the step runs once and its own code stands, with the "No
// BACKUP!" line.
INSTANTIATE_TEST_SUITE_P(
    Steps, BdmvStepRetry,
    ::testing::Values(
        StepCase{"MainReads", true, true, DbResult::Ok, DbResult::Io, DbResult::Ok, 1, {}, {"step"}},
        StepCase{"TwinRecovers",
                 true,
                 true,
                 DbResult::Io,
                 DbResult::Ok,
                 DbResult::Ok,
                 2,
                 {"step Failed!", "step Using Backup!"},
                 {"BACKUP Failed", "No BACKUP"}},
        StepCase{"BothFailWithTheTwinsCode",
                 true,
                 true,
                 DbResult::Io,
                 DbResult::Format,
                 DbResult::Format,
                 2,
                 {"step Failed!", "step BACKUP Failed!"},
                 {"No BACKUP"}},
        StepCase{"NoTwin",
                 true,
                 false,
                 DbResult::Format,
                 DbResult::Ok,
                 DbResult::Format,
                 1,
                 {"step Failed!", "No BACKUP!"},
                 {"Using Backup"}},
        StepCase{"TwinIsMain", false, true, DbResult::Io, DbResult::Ok, DbResult::Io, 1, {"No BACKUP!"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the twin had to give the header, every later step reads the twin
// alone, and a failure there is final; a header the main file gave leaves the
// later steps their usual retry.
TEST(BdmvHeaderStep, AHeaderFromTheTwinLeavesEveryLaterStepToTheTwin) {
    struct Case {
        const char* name;
        DbResult headerOnMain;
        std::vector<char> laterReads;  // the copies a failing later step reads, in order
    };
    const std::vector<u8> mainBytes{'M'}, twinBytes{'T'};
    const BdmvStepMessages msg{"step Failed!", "No BACKUP!", "step Using Backup!", "step BACKUP Failed!"};
    for (const Case& c :
         {Case{"MainHeaderPasses", DbResult::Ok, {'M', 'T'}},
          Case{"MainHeaderRefused", DbResult::Format, {'T'}}, Case{"MainHeaderCut", DbResult::Io, {'T'}}}) {
        SCOPED_TRACE(c.name);
        BdmvFilePair files =
            BdmvFilePair::fromBytes(std::span<const u8>(mainBytes), std::span<const u8>(twinBytes));
        ASSERT_TRUE(files.open(BdmvTwinOpen::Eager));
        // The twin's header passes in each case, so the step succeeds and the cases differ only in
        // the copy that supplied the header.
        ASSERT_EQ(bdmvRunHeaderStep(files, msg,
                                    [&](std::span<const u8> file, BdmvCopy) {
                                        return file[0] == 'M' ? c.headerOnMain : DbResult::Ok;
                                    }),
                  DbResult::Ok);
        EXPECT_EQ(files.mainRejected(), c.headerOnMain != DbResult::Ok);
        std::vector<char> reads;
        LogCapture cap;
        // The later step fails on purpose on each copy it is given, which makes the recorded reads
        // show the full sequence: M then T after a good main header, T alone after a refused one.
        const DbResult later = bdmvRunStep(files, msg, [&](std::span<const u8> file, BdmvCopy copy) {
            reads.push_back(static_cast<char>(file[0]));
            EXPECT_EQ(copy == BdmvCopy::Twin, file[0] == 'T');
            return DbResult::Format;
        });
        EXPECT_EQ(later, DbResult::Format);
        EXPECT_EQ(reads, c.laterReads);
        EXPECT_TRUE(cap.contains("step BACKUP Failed!"));
        // Reading the twin alone because the main file was rejected counts as a backup failure,
        // not as a missing backup.
        EXPECT_FALSE(cap.contains("No BACKUP!"));
    }
    // Both copies refused: the load ends at the header, with the main file kept.
    BdmvFilePair files =
        BdmvFilePair::fromBytes(std::span<const u8>(mainBytes), std::span<const u8>(twinBytes));
    ASSERT_TRUE(files.open(BdmvTwinOpen::Eager));
    EXPECT_EQ(bdmvRunHeaderStep(files, msg, [](std::span<const u8>, BdmvCopy) { return DbResult::Format; }),
              DbResult::Format);
    // The main file is given up only when the twin's header has actually passed.
    EXPECT_FALSE(files.mainRejected());
}

TEST(BdmvShared, SourcePathAndWorkaroundNumber) {
    // The path is cut to start at "src/", so log lines do not depend on the build directory; a
    // name without that part is returned unchanged.
    EXPECT_STREQ(bdmvSourcePath("/work/x/src/bdmv/clpinfodb/clpi_cpi.cpp"),
                 "src/bdmv/clpinfodb/clpi_cpi.cpp");
    EXPECT_STREQ(bdmvSourcePath("plain.cpp"), "plain.cpp");

    // The variable is read again at each call, so changes made here take effect at once. Unset and
    // non-numeric values both give 0, which is the value for no workaround.
    ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
    EXPECT_EQ(bdmvMisauthored(), 0);
    ASSERT_EQ(EnvSet("MISAUTHORED", "13"), 0);
    EXPECT_EQ(bdmvMisauthored(), 13);
    ASSERT_EQ(EnvSet("MISAUTHORED", "junk"), 0);
    EXPECT_EQ(bdmvMisauthored(), 0);
    ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);

    // The two line formats differ: the seek and read-value messages put spaces around the line
    // number, the other two join name and number with a bare colon.
    LogCapture cap;
    bdmvLogSeekFailed("src/bdmv/clpinfodb/clpi_cpi.cpp", 12);
    bdmvLogReadFailed("clpinfoLoadClipInfo", 34);
    bdmvLogAllocFailed("clpinfoLoadCPI", 56);
    bdmvLogFailedToRead("src/bdmv/clpinfodb/clpi_cpi.cpp", 78);
    EXPECT_TRUE(cap.contains("src/bdmv/clpinfodb/clpi_cpi.cpp: 12:  Failed to seek in file!\n"));
    EXPECT_TRUE(cap.contains("clpinfoLoadClipInfo:34  Read Failed!\n"));
    EXPECT_TRUE(cap.contains("clpinfoLoadCPI:56  Buffer allocation failed!\n"));
    EXPECT_TRUE(cap.contains("src/bdmv/clpinfodb/clpi_cpi.cpp: 78:  Failed to read\n"));
}

}  // namespace
