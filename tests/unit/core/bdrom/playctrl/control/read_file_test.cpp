// PlayCtrlReadFile on a generated disc in the virtual drive: byte ranges of
// disc and virtual-package files, and every path that leaves the two trees
// refused before the reader is asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "rigs/bdrom_reader_rig.h"
#include "rigs/playctrl_handle_fixture.h"

namespace {

// Reads files through PlayCtrlReadFile and compares them with the bytes on the host. SetUp starts
// the reader rig on a disc tree, gives its reader to a player handle, and lays out a virtual
// package, a file outside both trees and a link leading to it. The tests then read valid ranges,
// try paths that must be refused, and pass bad arguments.
std::vector<char> HostBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReadFile : public bdromtest::BdromReaderTest {
protected:
    std::string Tree() const override { return bdromtest::TreePath("hdmv"); }
    void SetUp() override {
        BdromReaderTest::SetUp();
        // The handle borrows the rig's reader, so it is made after the base SetUp and reset before
        // the base TearDown.
        handle_.emplace();
        (*handle_)->drHandle = h_;
        // The virtual package beside the disc, with a link out of it.
        std::filesystem::create_directories(HostPath("/mnt/bdd/BDMV"));
        // The temporary stream closes at the end of the statement, so the contents are on disk
        // before a test reads them.
        std::ofstream(HostPath("/mnt/bdd/BDMV/update.bin")) << "virtual package bytes";
        std::ofstream(root_.dir() + "/secret") << "outside every tree";
        std::filesystem::create_symlink(root_.dir() + "/secret", HostPath("/mnt/bdd/BDMV/link"));
        std::filesystem::create_directories(HostPath("/mnt/pstor"));
        // This file really exists, so refusing it below cannot be put down to a missing file.
        std::ofstream(HostPath("/mnt/pstor/settings")) << "persistent storage";
    }
    void TearDown() override {
        handle_.reset();
        BdromReaderTest::TearDown();
    }
    std::optional<PlayCtrlHandle> handle_;
};

TEST_F(ReadFile, ReadsAByteRangeOfADiscFile) {
    const std::vector<char> whole = HostBytes(Tree() + "/BDMV/index.bdmv");
    ASSERT_GT(whole.size(), 40u);
    std::vector<char> buffer(32, 0);
    // The last two arguments are the first and last byte, both included: 8 to 39 is 32 bytes,
    // exactly the buffer.
    ASSERT_EQ(PlayCtrlReadFile("/mnt/cdrom/BDMV/index.bdmv", buffer.data(), 32, 8, 39), 0);
    EXPECT_EQ(buffer, std::vector<char>(whole.begin() + 8, whole.begin() + 40));
    // A single dot in the path is accepted, unlike the double dots refused further down.
    ASSERT_EQ(PlayCtrlReadFile("/mnt/cdrom/BDMV/./index.bdmv", buffer.data(), 32, 0, 3), 0);
    EXPECT_EQ(std::string(buffer.data(), 4), "INDX");
}

TEST_F(ReadFile, ReadsAVirtualPackageFile) {
    std::vector<char> buffer(7, 0);
    ASSERT_EQ(PlayCtrlReadFile("/mnt/bdd/BDMV/update.bin", buffer.data(), 7, 0, 6), 0);
    EXPECT_EQ(std::string(buffer.data(), 7), "virtual");
}

TEST_F(ReadFile, PathsOutsideBothTreesAreRefused) {
    const std::string outside = root_.dir() + "/secret";
    // /mnt/cdromx shares its first characters with the disc's root, so a plain prefix match would
    // let it in. The link lies inside the package by name but leads out of it, and /mnt/cdrom is a
    // directory, not a file.
    for (const std::string& path : {
             std::string("/mnt/cdrom/../pstor/settings"),
             std::string("/mnt/cdrom/BDMV/../../pstor/settings"),
             std::string("/mnt/bdd/../cdrom/BDMV/index.bdmv"),  // inside, but by a ".." all the same
             std::string("../mnt/cdrom/BDMV/index.bdmv"),
             std::string("BDMV/index.bdmv"),
             std::string("/mnt/pstor/settings"),
             std::string("/mnt/cdromx/BDMV/index.bdmv"),
             std::string("/mnt/cdrom"),
             std::string("/mnt/bdd/BDMV/link"),  // a link out of the package
             outside,
             std::string("/mnt/cdrom/BDMV/missing.bdmv"),
         }) {
        // The fill of x shows that a refused read leaves the caller's buffer untouched.
        std::vector<char> buffer(4, 'x');
        // Emptied for each path, so the message found below belongs to this one.
        log_.clear();
        EXPECT_EQ(PlayCtrlReadFile(path.c_str(), buffer.data(), 4, 0, 3), -1) << path;
        EXPECT_EQ(buffer, std::vector<char>(4, 'x')) << path;
        EXPECT_TRUE(
            log_.contains("PlayCtrlReadFile: " + path + " is not a file of the disc or the virtual package"))
            << path;
    }
}

TEST_F(ReadFile, BadArgumentsAndReaderRefusals) {
    char buffer[4];
    EXPECT_EQ(PlayCtrlReadFile(nullptr, buffer, 4, 0, 3), -2);
    EXPECT_EQ(PlayCtrlReadFile("/mnt/cdrom/BDMV/index.bdmv", nullptr, 4, 0, 3), -2);
    EXPECT_TRUE(log_.contains("PlayCtrlReadFile: NULL pointer"));
    // Bytes 0 to 3 need four bytes of room and only three are offered. The path itself is valid,
    // so -1 here is not the path refusal, and null pointers give -2.
    EXPECT_EQ(PlayCtrlReadFile("/mnt/cdrom/BDMV/index.bdmv", buffer, 3, 0, 3), -1)
        << "buffer below the range";
    EXPECT_EQ(PlayCtrlReadFile("/mnt/cdrom/BDMV/index.bdmv", buffer, 4, 3, 0), -1) << "range backwards";
    EXPECT_TRUE(log_.contains("PlayCtrlReadFile: DR failed to read the file"));
}

}  // namespace
