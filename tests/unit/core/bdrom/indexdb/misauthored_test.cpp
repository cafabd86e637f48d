#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "core/bdrom/indexdb/indexdb.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "sys/sys_ioctl.h"
#include "util/env.h"

using namespace dbfix;

namespace {

constexpr const char* kManifest = "/mnt/cdrom/AACS/mcmf.xml";
constexpr const char* kJtd700 = "80000000FFFFFFFFFFFFFFFFFFFFFFFF";

// The disc mount's answer to the volume-identifier request.
struct FakeMount {
    std::string label;  // up to 64 bytes; shorter ones are NUL-padded
    bool fail = false;
    int requests = 0;
};

int answerVolumeIdent(const char*, unsigned long request, void* arg, void* context) {
    auto* mount = static_cast<FakeMount*>(context);
    ++mount->requests;
    if (request != SYS_IOCTL_GETVOLIDENT || mount->fail) {
        errno = EIO;
        return -1;
    }
    auto* buffer = static_cast<char*>(arg);
    std::memset(buffer, 0, SYS_VOLIDENT_SIZE);
    std::memcpy(buffer, mount->label.data(), std::min<std::size_t>(mount->label.size(), SYS_VOLIDENT_SIZE));
    return 0;
}

std::string manifestFor(const std::string& contentId) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mcmf:mcmfManifest xmlns:mcmf=\"urn:BDA:bdmv;mcmf\" contentID=\"0x" +
           contentId +
           "\">\n"
           "  <mcmf:uri>https://mcm.example.invalid/offer</mcmf:uri>\n"
           "</mcmf:mcmfManifest>\n";
}

// The key and the ID alone, padded with blanks to `bytes`.
std::string padded(const std::string& contentId, std::size_t bytes, std::size_t before = 0) {
    std::string text(before, ' ');
    text += "contentID=\"0x" + contentId + "\"";
    text.resize(std::max(bytes, text.size()), ' ');
    return text;
}

std::optional<std::string> misauthored() { return EnvGet("MISAUTHORED"); }

class Misauthored : public ::testing::Test {
protected:
    void SetUp() override {
        root_.makeDir("/mnt/cdrom");
        ASSERT_EQ(SysIoctlRegister("/mnt/cdrom", answerVolumeIdent, &mount_), 0);
        for (const char* name : kVariables) ASSERT_EQ(EnvUnset(name), 0);
    }
    void TearDown() override {
        EXPECT_EQ(SysIoctlRegister("/mnt/cdrom", nullptr, nullptr), 0);
        for (const char* name : kVariables) EXPECT_EQ(EnvUnset(name), 0);
        leaks_.expectNothingLeft();
    }
    // A stale number from an earlier disc, which every run must replace or clear.
    void stale() { ASSERT_EQ(EnvSet("MISAUTHORED", "7"), 0); }

    static constexpr const char* kVariables[] = {"MISAUTHORED", "MemoryMode256MB",
                                                 "BDJ_GRAPHICS_PIXELFORMAT"};
    OsLeakCheck leaks_;
    DiscRoot root_;
    FakeMount mount_;
};

struct ContentCase {
    const char* name;
    std::string contentId;
    std::string label;
    std::optional<std::string> number;  // nothing: "MISAUTHORED" cleared
    const char* message;
};

TEST_F(Misauthored, ContentIdsOfTheManifest) {
    const ContentCase cases[] = {
        {"first row", "80000000000000007444000000000000", "MOVIE", "1",
         "Misauthored Disc: Good Night Good Luck"},
        {"a middle row", "8000000000000001ABB100000000000A", "MOVIE", "18", "Misauthored Disc: MTD300"},
        {"last row", "10000000000000016082000000000001", "MOVIE", "45", "Misauthored Disc: JTD100"},
        {"JTD700 on a JTD-900 disc", kJtd700, "BDATESTING", "41", "Misauthored Disc: JTD-900"},
        {"JTD700 on a GEM-300 disc", kJtd700, "BDROM-GEM300", "36", "Misauthored Disc: GEM-300"},
        {"JTD700 on another disc", kJtd700, "SOME_TITLE", "22", "Misauthored Disc: JTD700"},
        {"compared case-sensitively", "8000000000000001606a000000000000", "BDATESTING", std::nullopt,
         nullptr},
        {"an unknown disc", "00000000000000000000000000000000", "BDATESTING", std::nullopt, nullptr},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        root_.write(kManifest, manifestFor(c.contentId));
        mount_.label = c.label;
        stale();
        LogCapture log;
        EXPECT_EQ(IndexCheckForMisAuthoredDisk(), 0);
        EXPECT_EQ(misauthored(), c.number);
        EXPECT_TRUE(log.contains("CONTENT ID = " + c.contentId)) << log.text();
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << log.text();
        }
        if (c.number) {
            EXPECT_TRUE(
                log.contains("IndexCheckForMisAuthoredDisk: Set MISAUTHORED=" + *c.number + " SUCCESS!!"));
        }
    }
    // Only the shared test-authoring ID asks the mount for its label.
    mount_.requests = 0;
    root_.write(kManifest, manifestFor("8000000000000001606A000000000000"));
    EXPECT_EQ(IndexCheckForMisAuthoredDiskWapper(), 0);
    EXPECT_EQ(misauthored(), "2");
    EXPECT_EQ(mount_.requests, 0);
}

TEST_F(Misauthored, WithoutManifestTheVolumeLabelDecides) {
    struct LabelCase {
        std::string label;
        std::optional<std::string> number;
    };
    const LabelCase cases[] = {
        {"BDATESTING", "41"},
        {"BDATESTING_DISC2", "41"},  // compared over its ten bytes
        {"BDROM-GEM300", "36"},
        {"BDROM-GEM300X", std::nullopt},  // compared over 32 bytes, padding included
        {"BDROM-GEM30", std::nullopt},
        {std::string(SYS_VOLIDENT_SIZE, 'A'), std::nullopt},  // a label that fills the buffer
        {"", std::nullopt},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.label);
        mount_.label = c.label;
        stale();
        LogCapture log;
        EXPECT_EQ(IndexCheckForMisAuthoredDisk(), 0);
        EXPECT_EQ(misauthored(), c.number);
        EXPECT_TRUE(log.contains("IndexCheckForMisAuthoredDisk: Failed to open managed copy file"));
        EXPECT_TRUE(log.contains("indexCheckVolumeID: Mounted Volume Label: " + c.label.substr(0, 63) + " "))
            << log.text();
    }
}

TEST_F(Misauthored, VolumeLabelThatCannotBeRead) {
    stale();
    mount_.fail = true;
    LogCapture log;
    EXPECT_EQ(IndexCheckForMisAuthoredDisk(), 0);
    EXPECT_EQ(misauthored(), std::nullopt);
    EXPECT_TRUE(log.contains("indexCheckVolumeID() -- Error doing ioctl GETVOLIDENT")) << log.text();
    EXPECT_TRUE(log.contains("src/core/bdrom/indexdb/"));

    // JTD700 then keeps its own number.
    root_.write(kManifest, manifestFor(kJtd700));
    EXPECT_EQ(IndexCheckForMisAuthoredDisk(), 0);
    EXPECT_EQ(misauthored(), "22");
}

TEST(MisauthoredNoMount, NothingMountedClearsTheNumber) {
    OsLeakCheck leaks;
    DiscRoot root;  // no /mnt/cdrom below it
    ASSERT_EQ(EnvSet("MISAUTHORED", "7"), 0);
    LogCapture log;
    EXPECT_EQ(IndexCheckForMisAuthoredDisk(), 0);
    EXPECT_EQ(misauthored(), std::nullopt);
    EXPECT_TRUE(log.contains("indexCheckVolumeID() -- Error opening /mnt/cdrom for GETVOLIDENT"))
        << log.text();
    leaks.expectNothingLeft();
}

TEST_F(Misauthored, ManifestSizeAndReadLimits) {
    const std::string id = "8000000000000001CE2A000000000004";  // 24
    struct SizeCase {
        const char* name;
        std::string text;
        int result;
        std::optional<std::string> number;
        const char* line;
    };
    const SizeCase cases[] = {
        {"99 bytes", padded(id, 99), 0, std::nullopt, "Managed copy file not big enough"},
        {"100 bytes", padded(id, 100), 0, "24", nullptr},
        {"ID ending at byte 2000", padded(id, 2100, 2000 - 45), 0, "24", nullptr},
        // The manifest is read up to 2000 bytes: an ID cut there matches nothing.
        {"ID cut at byte 2000", padded(id, 2100, 2000 - 44), 0, std::nullopt, nullptr},
        {"key beyond 2000 bytes", padded(id, 2100, 2000), -1, std::nullopt, "CONTENT ID DOES NOT EXIST"},
        {"no content ID", std::string(500, 'x'), -1, std::nullopt, "CONTENT ID DOES NOT EXIST"},
        {"file ends after the key", std::string(200, ' ') + "contentID=\"0x8000", 0, std::nullopt, nullptr},
    };
    mount_.label = "BDATESTING";
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        root_.write(kManifest, c.text);
        stale();
        LogCapture log;
        EXPECT_EQ(IndexCheckForMisAuthoredDisk(), c.result);
        EXPECT_EQ(misauthored(), c.number);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
    }
}

TEST_F(Misauthored, GraphicsPixelFormatOnSmallMemoryBoards) {
    ASSERT_EQ(EnvSet("MemoryMode256MB", "y"), 0);
    mount_.label = "BDATESTING";
    EXPECT_EQ(IndexCheckForMisAuthoredDisk(), 0);
    EXPECT_EQ(EnvGet("BDJ_GRAPHICS_PIXELFORMAT"), "ARGB4444");
    // A disc that is not recognised takes the setting away again.
    mount_.label = "OTHER";
    EXPECT_EQ(IndexCheckForMisAuthoredDisk(), 0);
    EXPECT_EQ(EnvGet("BDJ_GRAPHICS_PIXELFORMAT"), std::nullopt);

    // Only exactly "y" counts as a small-memory board.
    ASSERT_EQ(EnvSet("MemoryMode256MB", "yes"), 0);
    mount_.label = "BDATESTING";
    EXPECT_EQ(IndexCheckForMisAuthoredDisk(), 0);
    EXPECT_EQ(EnvGet("BDJ_GRAPHICS_PIXELFORMAT"), std::nullopt);
    ASSERT_EQ(EnvSet("BDJ_GRAPHICS_PIXELFORMAT", "ARGB8888"), 0);
    mount_.label = "OTHER";
    EXPECT_EQ(IndexCheckForMisAuthoredDisk(), 0);
    EXPECT_EQ(EnvGet("BDJ_GRAPHICS_PIXELFORMAT"), "ARGB8888");
}

}  // namespace
