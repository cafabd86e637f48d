/*
 * Runs the BDAV info database against generated info.bdav files under /mnt/cdrom and checks return
 * codes, decoded tables and logged lines. Directory 0 is BDAV and directory n is BDAVn, each with
 * a copy of its file under BACKUP. A test creates its directories first, then initializes the
 * database, loads a directory by number, reads it through the getters and unloads it. The fixture
 * owns the disc root and uninitializes the database after each test.
 */
#include "core/bdav/database/bdav_infodb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdav_info_file.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace bdavinfo;

namespace {

std::vector<std::string> Names(std::size_t n) {
    std::vector<std::string> out;
    char name[32];
    for (std::size_t i = 0; i < n; ++i) {
        // The modulo keeps the number at five digits, so each name has 10 characters: i = 199
        // gives 00200.rpls.
        std::snprintf(name, sizeof name, "%05u.rpls", static_cast<unsigned>(i + 1) % 100000);
        out.push_back(name);
    }
    return out;
}

class BdavInfoDb : public ::testing::Test {
protected:
    // The result is dropped because two tests uninitialize the database themselves, so this call
    // may find it already closed.
    void TearDown() override { (void)BDAVInfoDBUninitialize(); }
    void Dirs(std::initializer_list<const char*> dirs) {
        for (const char* d : dirs) root_.makeDir(std::string("/mnt/cdrom/") + d);
    }
    dbfix::DiscRoot root_;
};

TEST_F(BdavInfoDb, DirectoriesAreCountedUpToTheFirstGap) {
    // BDAV with BDAV2 counts as 1, because the missing BDAV1 ends the count before BDAV2 is
    // reached.
    const std::pair<std::vector<const char*>, int> cases[] = {
        {{}, 0}, {{"BDAV"}, 1}, {{"BDAV", "BDAV2"}, 1}, {{"BDAV", "BDAV1", "BDAV2", "BDAV3", "BDAV4"}, 5}};
    for (const auto& [dirs, count] : cases) {
        dbfix::DiscRoot root;
        for (const char* d : dirs) root.makeDir(std::string("/mnt/cdrom/") + d);
        ASSERT_EQ(BDAVInfoDBInitialize(), 0);
        // No case expects 9, so an output left unwritten would fail the comparison.
        unsigned char n = 9;
        EXPECT_EQ(BDAVInfoDBGetNumberOfBDAV(&n), 0);
        EXPECT_EQ(n, count) << dirs.size();
        // Directories are numbered from 0, so the count itself is the first number out of range:
        // with five directories, 4 is the last valid one and 5 gives -2.
        EXPECT_EQ(BDAVInfoDBLoad(static_cast<unsigned char>(count)), -2);
        EXPECT_EQ(BDAVInfoDBUninitialize(), 0);
    }
}

TEST_F(BdavInfoDb, ADirectoryLoadsAsItsFileDescribesIt) {
    OsLeakCheck leaks;
    Dirs({"BDAV", "BDAV1"});
    Info info;
    info.flags = 3;
    // This value only draws a log line; the load below still has to return 0.
    info.charset = 0x11;
    info.name = "Holiday 2009 and more text after the length";
    // 12 covers exactly "Holiday 2009" (7 + 1 + 4), so the rest of the text must not appear in the
    // decoded name.
    info.nameLength = 12;
    info.menuThumbnail = 7;
    // 200 names must still load; the next test shows that 201 are refused.
    info.playlists = Names(200);
    info.withMakers = true;
    // One entry with 3 bytes, one without data and one with 40 bytes. The empty one must come back
    // as a null pointer, and the one after it must still find its own data.
    info.makers = {Maker{1, 2, {9, 8, 7}}, Maker{3, 4, {}}, Maker{5, 6, Bytes(40, 0x55)}};
    root_.write("/mnt/cdrom/BDAV1/info.bdav", File(info));
    ASSERT_EQ(BDAVInfoDBInitialize(), 0);
    LogCapture cap;
    ASSERT_EQ(BDAVInfoDBLoad(1), 0);
    EXPECT_TRUE(cap.contains("Character set is not ASCII"));
    EXPECT_EQ(BDAVInfoDBLoad(1), -5) << "already loaded";

    tagBDAV_INFO_UIAPP* ui = nullptr;
    ASSERT_EQ(BDAVInfoDBGetUIAppInfo(1, &ui), 0);
    EXPECT_EQ(ui->is_protected, 1u);
    EXPECT_EQ(ui->resume_valid, 1u);
    // The PIN and the file names are compared by fixed length, so no terminator is relied on,
    // while the directory name below must be terminated. PIN and resume playlist are not set above
    // and come from the defaults of Info.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ui->PIN), 4), "1234");
    EXPECT_EQ(std::string(ui->resume_playlist, 10), "00001.rpls");
    EXPECT_EQ(ui->menu_thumbnail_index, 7);
    EXPECT_STREQ(ui->name, "Holiday 2009") << "cut at its length";
    tagBDAV_INFO_PLAYLIST_TABLE* t = nullptr;
    ASSERT_EQ(BDAVInfoDBGetPlaylistTable(1, &t), 0);
    ASSERT_EQ(t->number_of_playlists, 200);
    EXPECT_EQ(std::string(t->file_names[199], 10), "00200.rpls");
    tagBDAV_MAKERS_PRIVATE_DATA* m = nullptr;
    ASSERT_EQ(BDAVInfoDBGetMakersPrivateData(1, &m), 0);
    ASSERT_EQ(m->number_of_entries, 3);
    EXPECT_EQ(m->maker_model_code[2], 6);
    ASSERT_EQ(m->length[0], 3u);
    EXPECT_EQ(m->data[0][2], 7);
    EXPECT_EQ(m->data[1], nullptr);
    EXPECT_EQ(m->data[2][39], 0x55);
    // Two kinds of failure are kept apart: -5 when the directory is not loaded, -2 for a bad
    // argument.
    EXPECT_EQ(BDAVInfoDBGetUIAppInfo(0, &ui), -5) << "directory 0 not loaded";
    EXPECT_EQ(BDAVInfoDBGetUIAppInfo(1, nullptr), -2);
    EXPECT_EQ(BDAVInfoDBUnload(1), 0);
    EXPECT_EQ(BDAVInfoDBGetUIAppInfo(1, &ui), -5);
    // The leak recorder is a local and ends before TearDown runs, so the database has to be closed
    // here, within its lifetime.
    EXPECT_EQ(BDAVInfoDBUninitialize(), 0);
}

TEST_F(BdavInfoDb, BadContentLeavesTheDirectoryUnloaded) {
    struct Case {
        const char* name;
        // Each row edits a default Info through a lambda without captures, which converts to this
        // plain function pointer.
        void (*change)(Info&);
        int code;
        const char* line;
    };
    const Case cases[] = {
        {"201 playlists", [](Info& i) { i.playlists = Names(201); }, -6, "Invalid number of playlists"},
        {"6 maker entries",
         [](Info& i) {
             i.withMakers = true;
             i.makers.assign(6, Maker{});
         },
         -6, "Invalid number of maker entries"},
        {"a block past its segment",
         [](Info& i) {
             i.withMakers = true;
             i.makers = {Maker{1, 1, {1, 2}}};
             i.declaredMakers = 1;
         },
         0, ""},
    };
    Dirs({"BDAV"});
    ASSERT_EQ(BDAVInfoDBInitialize(), 0);
    for (const Case& k : cases) {
        Info info;
        k.change(info);
        root_.write("/mnt/cdrom/BDAV/info.bdav", File(info));
        LogCapture cap;
        EXPECT_EQ(BDAVInfoDBLoad(0), k.code) << k.name;
        // Rows that fail must also log their line and leave directory 0 unloaded; a row with code
        // 0 checks the return code alone.
        if (k.code != 0) {
            EXPECT_TRUE(cap.contains(k.line)) << k.name;
            tagBDAV_INFO_UIAPP* ui = nullptr;
            EXPECT_EQ(BDAVInfoDBGetUIAppInfo(0, &ui), -5) << k.name;
        }
        (void)BDAVInfoDBUnload(0);
    }
    // A block whose start and length run past the segment, and one whose
    // start plus length wraps in 32 bits.
    for (u32 length : {3u, 0xFFFFFFF0u}) {
        Info info;
        info.withMakers = true;
        info.makers = {Maker{1, 1, {1, 2}}};
        Layout l;
        Bytes file = File(info, &l);
        // Patches the data length of the first maker entry. The block holds 2 bytes, so 3 runs one
        // byte too far. With 0xFFFFFFF0 a start of 0x20, say, would sum to 0x10 in 32 bits and
        // seem in range, so a plain comparison of the sum is not enough.
        dbfix::setBe32(file, l.makers + 12 + 8, length);
        root_.write("/mnt/cdrom/BDAV/info.bdav", file);
        LogCapture cap;
        EXPECT_EQ(BDAVInfoDBLoad(0), -6) << length;
        EXPECT_TRUE(cap.contains("Invalid data length/address")) << length;
    }
    Info empty;
    empty.withMakers = true;
    root_.write("/mnt/cdrom/BDAV/info.bdav", File(empty));
    ASSERT_EQ(BDAVInfoDBLoad(0), 0) << "a segment of length 0";
    tagBDAV_MAKERS_PRIVATE_DATA* m = nullptr;
    ASSERT_EQ(BDAVInfoDBGetMakersPrivateData(0, &m), 0);
    EXPECT_EQ(m->number_of_entries, 0);
}

TEST_F(BdavInfoDb, TheCopyStandsInSegmentBySegment) {
    Dirs({"BDAV"});
    Info info;
    info.playlists = Names(3);
    info.withMakers = true;
    info.makers = {Maker{1, 2, {4, 5}}};
    Layout l;
    const Bytes good = File(info, &l);
    // Only the copy is written at this point, so the first load has to work without a primary.
    root_.write("/mnt/cdrom/BDAV/BACKUP/info.bdav", good);
    ASSERT_EQ(BDAVInfoDBInitialize(), 0);
    ASSERT_EQ(BDAVInfoDBLoad(0), 0) << "a missing primary";
    ASSERT_EQ(BDAVInfoDBUnload(0), 0);

    // The number selects the kind of damage below: 0 and 40 are cuts, the other two are segment
    // offsets taken from the layout.
    const std::pair<const char*, std::size_t> damage[] = {
        {"header", 0}, {"UIAppInfo", 40}, {"playlist table", l.playlistTable}, {"makers", l.makers}};
    for (const auto& [name, at] : damage) {
        // Each pass damages one thing in a fresh good file. Cutting to 10 bytes breaks the header
        // and cutting to 100 breaks UIAppInfo. For the other two, the segment's address in the
        // header, at byte 8 or 12, is pointed far past the end of the file.
        Bytes primary = good;
        if (at == 0)
            primary.resize(10);
        else if (at == 40)
            primary.resize(100);
        else
            dbfix::setBe32(primary, at == l.playlistTable ? 8 : 12, 0x7FFFFFF0);
        root_.write("/mnt/cdrom/BDAV/info.bdav", primary);
        ASSERT_EQ(BDAVInfoDBLoad(0), 0) << name;
        tagBDAV_INFO_PLAYLIST_TABLE* t = nullptr;
        ASSERT_EQ(BDAVInfoDBGetPlaylistTable(0, &t), 0);
        EXPECT_EQ(t->number_of_playlists, 3) << name;
        tagBDAV_MAKERS_PRIVATE_DATA* m = nullptr;
        ASSERT_EQ(BDAVInfoDBGetMakersPrivateData(0, &m), 0);
        EXPECT_EQ(m->number_of_entries, 1) << name;
        ASSERT_EQ(BDAVInfoDBUnload(0), 0);
    }
    Bytes bad = good;
    // With the same address broken in primary and copy there is nothing to fall back on, so the
    // load fails and the log names the segment.
    dbfix::setBe32(bad, 8, 0x7FFFFFF0);
    root_.write("/mnt/cdrom/BDAV/info.bdav", bad);
    root_.write("/mnt/cdrom/BDAV/BACKUP/info.bdav", bad);
    LogCapture cap;
    EXPECT_EQ(BDAVInfoDBLoad(0), -4) << "both damaged";
    EXPECT_TRUE(cap.contains("Failed to load PlaylistTable"));
}

}  // namespace
