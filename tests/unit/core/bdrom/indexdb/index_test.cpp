/*
 * Builds index files byte by byte in memory, loads them into the index database and checks what
 * its getters then return, what is logged and which code comes back. An IndexLayout describes a
 * file, indexFile turns it into bytes, and load hands these over with an optional BACKUP twin. The
 * database is one shared instance, so the fixture creates it before each test and deletes it
 * afterwards, and the life-cycle test does both by hand. In the failures tested here, -3 stands
 * for data that cannot be opened, reached or read, and -4 for data that was read but refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/bdrom/indexdb/indexdb.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "util/env.h"

using namespace dbfix;

namespace {

// One 12-byte object entry as the file writes it: object type 1 HDMV, 2 BD-J;
// playback type 0/1 (HDMV) or 2/3 (BD-J).
struct Obj {
    u8 type = 1;
    u8 playback = 0;
    // Written only when name is null; the two share the same place in the entry.
    u16 id = 0;
    const char* name = nullptr;  // BD-J object file name, five characters
    u8 access = 0;               // titles: the two access-type bits
};

// The access bits are checked for titles, so the first-play and top-menu callers leave them 0.
Obj hdmv(u16 id, u8 playback, u8 access = 0) {
    return {.type = 1, .playback = playback, .id = id, .access = access};
}
// The playback values of BD-J are 2 and 3, where HDMV uses 0 and 1; a test passes others to
// provoke a refusal.
Obj bdj(const char* name, u8 playback, u8 access = 0) {
    return {.type = 2, .playback = playback, .name = name, .access = access};
}

// Byte 0 holds the type in bits 7-6 and the access in bits 5-4, and byte 4 holds the playback type
// in bits 7-6. The last six bytes are the name with a zero, or the 16-bit id with four zeros, so
// both forms are 12 bytes long. bdj("00001", 3, 2) starts with 0xA0 and has 0xC0 in byte 4.
Bytes entry(const Obj& o) {
    Bytes b;
    put8(b, o.type << 6 | o.access << 4);
    zeros(b, 3);
    put8(b, o.playback << 6);
    put8(b, 0);
    if (o.name) {
        // Takes exactly five characters whatever the length, so a name must have at least five.
        putText(b, std::string(o.name, 5));
        put8(b, 0);
    } else {
        put16(b, o.id);
        zeros(b, 4);
    }
    return b;
}

// The defaults make a file that loads without error, so a test changes just the field it is about
// and any failure comes from that field.
struct IndexLayout {
    std::string type = "INDX";
    std::string version = "0200";
    u8 appFlags = 0;   // first AppInfoBDMV byte
    u8 appFormat = 0;  // second: video format and frame rate
    Obj firstPlay = hdmv(0, 0);
    Obj topMenu = hdmv(1, 1);
    // One HDMV and one BD-J title, so a default file has a title count of 2.
    std::vector<Obj> titles = {hdmv(2, 0), bdj("00001", 3, 2)};
    std::optional<u16> count{};  // the title count written, when not the titles' number
};

// The header before AppInfoBDMV takes 40 bytes: type 4, version 4, two addresses of 4 each and 24
// zeros. With the 38 bytes of AppInfoBDMV that makes 78.
constexpr std::size_t kIndexesAt = 78;  // AppInfoBDMV: 4 length bytes + 34

// The default layout gives 132 bytes: 78 up to the Indexes section, its 4 length bytes, and a body
// of 50 made of two entries, the count and two titles. The tests that cut or patch a file rely on
// these offsets.
Bytes indexFile(const IndexLayout& s) {
    Bytes b;
    putText(b, s.type);
    putText(b, s.version);
    // Stands at offset 8, where a test overwrites it to move the section past the end.
    put32(b, kIndexesAt);
    put32(b, 0);  // no extension data
    zeros(b, 24);
    put32(b, 34);
    put8(b, s.appFlags);
    put8(b, s.appFormat);
    zeros(b, 32);
    Bytes body;
    const Bytes fp = entry(s.firstPlay), tm = entry(s.topMenu);
    body.insert(body.end(), fp.begin(), fp.end());
    body.insert(body.end(), tm.begin(), tm.end());
    // A layout can state a count that differs from the entries that follow, to test a count the
    // data does not back.
    put16(body, s.count.value_or(static_cast<u16>(s.titles.size())));
    for (const Obj& t : s.titles) {
        const Bytes e = entry(t);
        body.insert(body.end(), e.begin(), e.end());
    }
    // The body is built apart because its length has to be written in front of it.
    put32(b, static_cast<u32>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The spans point into the parameters, which live until the load has returned.
int load(const Bytes& main, std::optional<Bytes> twin = std::nullopt) {
    std::optional<std::span<const u8>> twinSpan;
    if (twin) twinSpan = std::span<const u8>(*twin);
    return IndexLoadFromBytes(std::span<const u8>(main), twinSpan);
}

// Dereferences the getter's result, which is null without a database, so call it only between
// IndexCreate and IndexDelete.
u16 titleCount() { return *IndexGetNumberOfTitles(); }

// The values a load starts from and keeps when its Indexes section fails.
void expectResetIndexes() {
    const tagINDEX_OBJECT_db* fp = IndexGetFirstPlayback();
    const tagINDEX_OBJECT_db* tm = IndexGetTopMenu();
    EXPECT_EQ(fp->object_type, INDEX_OBJECT_HDMV);
    EXPECT_EQ(fp->mobj_id, INDEX_NO_MOVIE_OBJECT);
    EXPECT_EQ(tm->object_type, INDEX_OBJECT_HDMV);
    EXPECT_EQ(tm->mobj_id, INDEX_NO_MOVIE_OBJECT);
    EXPECT_EQ(titleCount(), 0);
    // With a count of 0 even the first title number must be refused.
    EXPECT_EQ(IndexGetTitle(1), nullptr);
}

// Gives each test a fresh, empty database and checks after the delete that nothing is left over.
class IndexDb : public ::testing::Test {
protected:
    void SetUp() override {
        // The load reads this variable and logs it, so a value from the surrounding environment
        // must not reach the tests.
        ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
        ASSERT_EQ(IndexCreate(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(IndexDelete(), 0);
        // Has to come after IndexDelete, as the database itself would otherwise still be there.
        leaks_.expectNothingLeft();
    }
    // A member, so it is constructed before SetUp creates the database.
    OsLeakCheck leaks_;
};

// ---- header ----

struct HeaderCase {
    const char* name;
    Bytes file;
    int code;
    // The line expected in the log, or null for a file that must load.
    const char* line;
};

Bytes withVersion(const char* v) { return indexFile({.version = v}); }
Bytes withType(const char* t) { return indexFile({.type = t}); }

// The version rule has a lower bound only as far as these rows go: 0089 loads and 0088 does not. A
// file of seven bytes ends one short of the 8 that type and version take, which is a read failure
// with -3 and not a refusal with -4.
TEST_F(IndexDb, HeaderVersionRuleAndTypeIndicator) {
    const HeaderCase cases[] = {
        {"0089 is the first accepted version", withVersion("0089"), 0, nullptr},
        {"0100", withVersion("0100"), 0, nullptr},
        {"0240", withVersion("0240"), 0, nullptr},
        {"0088 is refused", withVersion("0088"), -4, "indexLoadIndicator: Version Number Invalid!"},
        {"another type", withType("MOBJ"), -4, "indexLoadIndicator: Invalid type indicator!"},
        {"seven bytes", cut(withVersion("0200"), 7), -3,
         "indexLoadIndicator: Failed to read type indicator and version!"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per row, so a line logged for an earlier row cannot satisfy this one.
        LogCapture log;
        EXPECT_EQ(load(c.file), c.code);
        if (c.code == 0) {
            EXPECT_EQ(titleCount(), 2);
            continue;
        }
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("IndexLoad: Failed to load indicator!"));
        // The previous row may have loaded two titles, so this also shows that a failed header
        // clears them.
        expectResetIndexes();
    }
}

// The version text follows the refusal in the log as it stood in the file.
TEST_F(IndexDb, RefusedVersionIsPrintedAfterItsLine) {
    LogCapture log;
    EXPECT_EQ(load(withVersion("0088")), -4);
    EXPECT_TRUE(log.contains("version number: 0088")) << log.text();
}

// ---- Indexes section ----

struct IndexesCase {
    const char* name;
    Bytes file;
    int code;
    const char* line;  // the reader's line on failure
};

// The cuts are counted from the section start at 78. Adding 4 length bytes, 12 for first play and
// 5 more gives 99, inside the top menu entry; 78 + 4 + 24 = 106 ends just before the title count.
TEST_F(IndexDb, IndexesSectionBoundsAndLimits) {
    const Bytes good = indexFile({});
    Bytes startPastEnd = good;
    // Offset 8 is the section's start address. The file's size plus one points beyond the data,
    // while every other byte stays valid.
    setBe32(startPastEnd, 8, static_cast<u32>(good.size() + 1));
    IndexLayout tooMany{};
    // One more than the 999 the table holds, with all entries really present, so the count alone
    // is the reason for the refusal.
    tooMany.titles.assign(1000, hdmv(0, 0));
    IndexLayout mostTitles{};
    mostTitles.titles.assign(INDEX_MAX_TITLES, hdmv(7, 1));
    IndexLayout countBeyondData{};
    // The file holds two titles, so reading the third runs off the end.
    countBeyondData.count = 3;

    const IndexesCase cases[] = {
        {"exact size", good, 0, nullptr},
        {"999 titles fill the table", indexFile(mostTitles), 0, nullptr},
        {"one byte short", cut(good, good.size() - 1), -3, "IndexLoad: Failed to read title obj type!"},
        {"count above the titles present", indexFile(countBeyondData), -3,
         "IndexLoad: Failed to read title obj type!"},
        {"more titles than the table holds", indexFile(tooMany), -4,
         "IndexLoad: Invalid number of titles 1000"},
        {"start past the end", startPastEnd, -3, "indexLoadIndexes:  Failed to seek in file!"},
        {"cut inside the top menu", cut(good, kIndexesAt + 4 + 12 + 5), -3,
         "indexLoadIndexes_TopMenu: Failed to read top menu obj type!"},
        {"cut before the title count", cut(good, kIndexesAt + 4 + 24), -3,
         "IndexLoad: Failed to read number of titles!"},
    };
    for (const IndexesCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(load(c.file), c.code);
        if (c.code == 0) continue;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("IndexLoad: Failed to load indexes!"));
        // Never a title count without its titles.
        expectResetIndexes();
    }
    // Loaded again because the last rows of the table failed and left the database empty.
    EXPECT_EQ(load(indexFile(mostTitles)), 0);
    EXPECT_EQ(titleCount(), INDEX_MAX_TITLES);
    // Title numbers start at 1, so the highest valid number equals the count.
    EXPECT_EQ(IndexGetTitle(INDEX_MAX_TITLES)->mobj_id, 7u);
}

// The refused title is the third, after two good ones. The load must therefore drop both the
// previous file's titles and those it had already read from this one.
TEST_F(IndexDb, FailedLoadForgetsThePreviousDiscsTitles) {
    ASSERT_EQ(load(indexFile({})), 0);
    ASSERT_EQ(titleCount(), 2);
    IndexLayout bad{};
    bad.titles.push_back(hdmv(3, 0, 1));  // access-type bits 01
    EXPECT_EQ(load(indexFile(bad)), -4);
    expectResetIndexes();
}

// Object entries: which types and playback types each kind of entry accepts
// and what it stores.
struct EntryCase {
    const char* name;
    IndexLayout layout;
    int code;
    const char* line;
};

// Each helper puts the object in one slot and keeps the default elsewhere, so a refusal can only
// come from that slot. title also reduces the list to a single entry.
IndexLayout fp(Obj o) { return {.firstPlay = o}; }
IndexLayout tm(Obj o) { return {.topMenu = o}; }
IndexLayout title(Obj o) { return {.titles = {o}}; }

// HDMV entries accept playback 0 and 1 only, and the top menu also refuses the movie values 0 for
// HDMV and 2 for BD-J. An HDMV id of 0xFFFF names no object, so first play then skips the playback
// check, but a title with that id is still checked.
TEST_F(IndexDb, ObjectEntriesAcceptedAndRefused) {
    const EntryCase cases[] = {
        {"first play HDMV playback 2", fp(hdmv(0, 2)), -4,
         "indexLoadIndexes_FirstPlay: Invalid HDMV title playback type!"},
        {"first play with no object, playback bits 3", fp(hdmv(0xFFFF, 3)), 0, nullptr},
        {"first play BD-J playback 1", fp(bdj("00000", 1)), -4,
         "indexLoadIndexes_FirstPlay: Invalid BDJ title playback type!"},
        {"first play object type 3", fp({.type = 3}), -4,
         "indexLoadIndexes_FirstPlay: Invalid first play obj type!"},
        {"first play object type 0", fp({.type = 0}), -4,
         "indexLoadIndexes_FirstPlay: Invalid first play obj type!"},
        {"top menu HDMV movie", tm(hdmv(1, 0)), -4,
         "indexLoadIndexes_TopMenu: Invalid HDMV title playback type!"},
        {"top menu BD-J movie", tm(bdj("00002", 2)), -4,
         "indexLoadIndexes_TopMenu: Invalid BDJ title playback type!"},
        {"top menu object type 3", tm({.type = 3, .playback = 1}), -4,
         "indexLoadIndexes_TopMenu: Invalid top menu obj type!"},
        {"title access bits 01", title(hdmv(1, 0, 1)), -4, "IndexLoad: Invalid title acess type!"},
        {"title HDMV playback 3", title(hdmv(1, 3)), -4, "IndexLoad: Invalid HDMV title playback type!"},
        {"title BD-J playback 0", title(bdj("00003", 0)), -4, "IndexLoad: Invalid BDJ title playback type!"},
        {"title object type 3", title({.type = 3}), -4, "IndexLoad: Invalid title obj type!"},
        {"title HDMV id 0xFFFF has no exception", title(hdmv(0xFFFF, 2)), -4,
         "IndexLoad: Invalid HDMV title playback type!"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(load(indexFile(c.layout)), c.code);
        if (c.code != 0) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
    }
}

// The stored values are not the file's. Type 1 or 2 becomes 0 or 1, BD-J playback 2 or 3 becomes 0
// or 1, and access 0, 2 or 3 becomes 0, 1 or 2. So bdj("00009", 3, 3) is expected as type 1,
// playback 1, access 2.
TEST_F(IndexDb, StoredObjects) {
    IndexLayout s{};
    s.firstPlay = bdj("12345", 2);
    s.topMenu = hdmv(0xFFFF, 0);  // names no object: its playback type is not examined
    s.titles = {hdmv(4, 1, 0), hdmv(5, 0, 2), bdj("00009", 3, 3), bdj("00010", 2, 0)};
    ASSERT_EQ(load(indexFile(s)), 0);

    const tagINDEX_OBJECT_db* f = IndexGetFirstPlayback();
    EXPECT_EQ(f->object_type, INDEX_OBJECT_BDJ);
    // Compared by length, so the check does not depend on a terminator after the five characters.
    EXPECT_EQ(std::string(f->bdjo_name, 5), "12345");
    EXPECT_EQ(f->playback_type, 0u);
    EXPECT_EQ(IndexGetTopMenu()->mobj_id, 0xFFFFu);

    struct Expect {
        u32 type, playback, access;
    };
    const Expect titles[] = {{0, 1, 0}, {0, 0, 1}, {1, 1, 2}, {1, 0, 0}};
    ASSERT_EQ(titleCount(), 4);
    for (u16 n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const tagINDEX_OBJECT_db* t = IndexGetTitle(n);
        // Stops the test here, because the lines below dereference the pointer.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->object_type, titles[n - 1].type);
        EXPECT_EQ(t->playback_type, titles[n - 1].playback);
        EXPECT_EQ(t->access_type, titles[n - 1].access);
    }
    EXPECT_EQ(IndexGetTitle(1)->mobj_id, 4u);
    EXPECT_EQ(std::string(IndexGetTitle(3)->bdjo_name, 5), "00009");

    // The top menu accepts BD-J only with playback 3, stored as 1.
    IndexLayout interactive{};
    interactive.topMenu = bdj("00004", 3);
    ASSERT_EQ(load(indexFile(interactive)), 0);
    EXPECT_EQ(IndexGetTopMenu()->object_type, INDEX_OBJECT_BDJ);
    EXPECT_EQ(IndexGetTopMenu()->playback_type, 1u);
}

TEST_F(IndexDb, NoTitlesEndsTheSection) {
    // A count of 0 is valid: the load succeeds and the first-play object is still stored.
    ASSERT_EQ(load(indexFile({.titles = {}})), 0);
    EXPECT_EQ(titleCount(), 0);
    EXPECT_EQ(IndexGetFirstPlayback()->mobj_id, 0u);
}

TEST_F(IndexDb, TitleNumbersOutsideTheTable) {
    ASSERT_EQ(load(indexFile({})), 0);
    EXPECT_NE(IndexGetTitle(2), nullptr);  // the last title
    LogCapture log;
    // One past the count of 2: the limit is the number of titles loaded, not the size of the
    // table.
    EXPECT_EQ(IndexGetTitle(3), nullptr);
    EXPECT_TRUE(log.contains("IndexGetTitle: Invalid title number 3!"));
    // Title 0 is the Top Menu's own getter, not element -1.
    EXPECT_EQ(IndexGetTitle(0), nullptr);
    EXPECT_TRUE(log.contains("IndexGetTitle: Invalid title number 0!"));
    // The largest number a u16 can carry.
    EXPECT_EQ(IndexGetTitle(65535), nullptr);
}

// ---- AppInfoBDMV ----

TEST_F(IndexDb, AppInfoBdmvBits) {
    // Bit 6 of the flags is the output mode preference and bit 5 the stereoscopic content flag.
    // The format byte splits into video format above and frame rate below, so 0x64 gives 6 and 4.
    struct Case {
        u8 flags, format;
        tagAPPINFOBDMV_db want;
    };
    const Case cases[] = {
        {0x40, 0x31, {1, 0, 3, 1}},
        {0x20, 0x64, {0, 1, 6, 4}},
        {0x9F, 0x00, {0, 0, 0, 0}},  // bits other than 6 and 5 mean nothing
        {0x60, 0xFF, {1, 1, 15, 15}},
    };
    for (const Case& c : cases) {
        // The plus signs turn the bytes into ints, so the trace prints numbers instead of
        // characters.
        SCOPED_TRACE(testing::Message() << std::hex << +c.flags << " " << +c.format);
        ASSERT_EQ(load(indexFile({.appFlags = c.flags, .appFormat = c.format})), 0);
        tagAPPINFOBDMV_db* a = nullptr;
        ASSERT_EQ(IndexGetAppInfoBDMV(&a), 0);
        EXPECT_EQ(a->initial_output_mode_preference, c.want.initial_output_mode_preference);
        EXPECT_EQ(a->SS_content_exist_flag, c.want.SS_content_exist_flag);
        EXPECT_EQ(a->video_format, c.want.video_format);
        EXPECT_EQ(a->frame_rate, c.want.frame_rate);
    }
}

// AppInfoBDMV has its length at offset 40 and its data from 44. A file of 43 bytes ends before the
// data, so the seek fails; one of 45 bytes has the flags but not the format byte, so the read
// fails.
TEST_F(IndexDb, AppInfoBdmvCutShort) {
    const Bytes good = indexFile({});
    const std::pair<std::size_t, const char*> cases[] = {
        {43, "indexLoadAppInfoBDMV()::  Failed to seek in file!"},
        {45, "indexLoadAppInfoBDMV()::  Failed to read file!"},
    };
    for (const auto& [bytes, line] : cases) {
        SCOPED_TRACE(bytes);
        LogCapture log;
        EXPECT_EQ(load(cut(good, bytes)), -3);
        EXPECT_TRUE(log.contains(line)) << log.text();
        EXPECT_TRUE(log.contains("IndexLoad: Failed to load AppInfoBDMV"));
    }
    LogCapture log;
    // The start address takes bytes 8 to 11, and a file of 11 bytes lacks the last of them.
    EXPECT_EQ(load(cut(good, 11)), -3);
    EXPECT_TRUE(log.contains("IndexLoad: Failed to read indexes start address!")) << log.text();
}

// ---- BACKUP twin ----

TEST_F(IndexDb, RefusedHeaderLeavesEverySectionToTheTwin) {
    // The stereoscopic flag and the title id 11 mark the main file, so anything taken from it
    // would show in the checks.
    IndexLayout mainLayout{};
    mainLayout.version = "0088";
    mainLayout.appFlags = 0x20;
    mainLayout.titles = {hdmv(11, 0)};
    IndexLayout twinLayout{};
    twinLayout.titles = {hdmv(22, 0), hdmv(23, 0)};
    LogCapture log;
    ASSERT_EQ(load(indexFile(mainLayout), indexFile(twinLayout)), 0);
    EXPECT_TRUE(log.contains("indexLoadIndicator: Version Number Invalid!"));
    // The main file is no index file: nothing after its header is taken from it.
    ASSERT_EQ(titleCount(), 2);
    EXPECT_EQ(IndexGetTitle(1)->mobj_id, 22u);
    tagAPPINFOBDMV_db* a = nullptr;
    ASSERT_EQ(IndexGetAppInfoBDMV(&a), 0);
    // The main file has this flag set and the twin does not, so 0 proves that AppInfoBDMV came
    // from the twin.
    EXPECT_EQ(a->SS_content_exist_flag, 0);
}

TEST_F(IndexDb, DamagedIndexesComeWholeFromTheTwin) {
    IndexLayout mainLayout{};
    // The first title is valid and is read before the second fails, so a mix of both files would
    // show as id 11.
    mainLayout.titles = {hdmv(11, 0), hdmv(12, 0, 1)};  // the second title is refused
    IndexLayout twinLayout{};
    twinLayout.titles = {hdmv(22, 0), hdmv(23, 0), hdmv(24, 1)};
    ASSERT_EQ(load(indexFile(mainLayout), indexFile(twinLayout)), 0);
    ASSERT_EQ(titleCount(), 3);
    EXPECT_EQ(IndexGetTitle(1)->mobj_id, 22u);
    EXPECT_EQ(IndexGetTitle(3)->mobj_id, 24u);
}

TEST_F(IndexDb, MainCutAfterItsHeaderLoadsTheRestFromTheTwin) {
    IndexLayout twinLayout{};
    // Set only in the twin, to show which file AppInfoBDMV was loaded from.
    twinLayout.appFlags = 0x20;
    // Eight bytes are just the type and the version: the header is accepted and each later section
    // has to be fetched from the twin.
    ASSERT_EQ(load(cut(indexFile({}), 8), indexFile(twinLayout)), 0);
    EXPECT_EQ(titleCount(), 2);
    tagAPPINFOBDMV_db* a = nullptr;
    ASSERT_EQ(IndexGetAppInfoBDMV(&a), 0);
    EXPECT_EQ(a->SS_content_exist_flag, 1);
}

// The two files fail with different codes, so the expected -3 can only be the twin's.
TEST_F(IndexDb, TwinFailingTooEndsWithItsCode) {
    IndexLayout mainLayout{};
    mainLayout.titles = {hdmv(11, 0, 1)};                    // -4
    // Ends 88 bytes in: after the section's 4 length bytes and 6 bytes of the first-play entry.
    const Bytes twin = cut(indexFile({}), kIndexesAt + 10);  // -3
    LogCapture log;
    EXPECT_EQ(load(indexFile(mainLayout), twin), -3);
    EXPECT_TRUE(log.contains("IndexLoad: Failed to load indexes!"));
    expectResetIndexes();
}

TEST_F(IndexDb, OnlyTheTwinOpens) {
    const Bytes twin = indexFile({.titles = {hdmv(9, 0)}});
    ASSERT_EQ(IndexLoadFromBytes(std::nullopt, std::span<const u8>(twin)), 0);
    EXPECT_EQ(IndexGetTitle(1)->mobj_id, 9u);
    // The twin stood in for the main file: nothing is left to retry from.
    const Bytes bad = withVersion("0001");
    EXPECT_EQ(IndexLoadFromBytes(std::nullopt, std::span<const u8>(bad)), -4);
}

TEST_F(IndexDb, NeitherFileOpens) {
    LogCapture log;
    EXPECT_EQ(IndexLoadFromBytes(std::nullopt, std::nullopt), -3);
    EXPECT_TRUE(log.contains("IndexLoad: Could not open index file!"));
}

// ---- the files below the mount point, and the workaround number's line ----

TEST_F(IndexDb, LoadsFromTheDiscsFiles) {
    // Only the BACKUP file exists at first, so the first load has to fall back to it.
    DiscRoot root;
    root.write("/mnt/cdrom/BDMV/BACKUP/index.bdmv", indexFile({.titles = {bdj("00005", 2)}}));
    LogCapture log;
    ASSERT_EQ(IndexLoad("/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/BACKUP/index.bdmv"), 0);
    EXPECT_EQ(std::string(IndexGetTitle(1)->bdjo_name, 5), "00005");
    EXPECT_TRUE(log.contains("indexLoadMCMF: MISAUTHORED NOT SET"));

    root.write("/mnt/cdrom/BDMV/index.bdmv", indexFile({}));
    // The variable is read on each load, since the same database logged it as not set a moment
    // ago.
    ASSERT_EQ(EnvSet("MISAUTHORED", "41"), 0);
    log.clear();
    ASSERT_EQ(IndexLoad("/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/BACKUP/index.bdmv"), 0);
    EXPECT_EQ(titleCount(), 2);
    EXPECT_TRUE(log.contains("indexLoadMCMF: diskNumber=41"));
    // The environment outlives the test, so the value is removed here and not left to the next
    // one.
    ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);

    EXPECT_EQ(IndexLoad("/mnt/cdrom/BDMV/none.bdmv", "/mnt/cdrom/BDMV/BACKUP/none.bdmv"), -3);
}

// ---- life cycle ----

TEST(IndexDbLifeCycle, CreateTwiceAndMissingDatabase) {
    // Uses no fixture, because the first half needs the calls to run before a database exists.
    OsLeakCheck leaks;
    LogCapture log;
    EXPECT_EQ(IndexDelete(), -1);
    EXPECT_TRUE(log.contains("IndexDelete: Database not created!"));
    EXPECT_EQ(IndexGetFirstPlayback(), nullptr);
    EXPECT_TRUE(log.contains("IndexGetFirstPlayback: Database not created!"));
    EXPECT_EQ(IndexGetTopMenu(), nullptr);
    EXPECT_TRUE(log.contains("IndexGetTopMenu: Database not created!"));
    EXPECT_EQ(IndexGetTitle(1), nullptr);
    EXPECT_TRUE(log.contains("IndexGetTitle: Database not created!"));
    EXPECT_EQ(IndexGetNumberOfTitles(), nullptr);
    EXPECT_TRUE(log.contains("IndexGetNumberOfTitles: Database not created!"));
    tagAPPINFOBDMV_db* a = nullptr;
    // This getter returns a code and fills a pointer, so it reports the absence as -2 where the
    // others return null.
    EXPECT_EQ(IndexGetAppInfoBDMV(&a), -2);
    EXPECT_TRUE(log.contains("IndexGetAppInfoBDMV(): Database not created!"));
    EXPECT_EQ(IndexLoad("/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/BACKUP/index.bdmv"), -1);
    EXPECT_TRUE(log.contains("IndexLoad: Database not created!"));

    ASSERT_EQ(IndexCreate(), 0);
    // Before any load nothing uninitialised is handed out.
    EXPECT_EQ(titleCount(), 0);
    EXPECT_EQ(IndexGetTopMenu()->object_type, 0u);
    const Bytes file = indexFile({});
    ASSERT_EQ(load(file), 0);
    // A second create must fail without replacing the database, which the title count below
    // confirms.
    EXPECT_EQ(IndexCreate(), -1);
    EXPECT_TRUE(log.contains("IndexCreate: Database already created!"));
    EXPECT_EQ(titleCount(), 2);  // the first handle is intact
    // A null output pointer gives the same code as an absent database, though one exists here.
    EXPECT_EQ(IndexGetAppInfoBDMV(nullptr), -2);
    EXPECT_EQ(IndexDelete(), 0);
    // After the delete the getters behave as they did before the first create.
    EXPECT_EQ(IndexGetNumberOfTitles(), nullptr);
    leaks.expectNothingLeft();
}

}  // namespace
