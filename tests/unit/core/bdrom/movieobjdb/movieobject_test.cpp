/*
 * Builds movie object files in memory, loads them into the movie object database and checks the
 * tables through its getters. A MobjSpec describes a file, mobjFile() turns it into bytes, and a
 * test damages it by a false count in the spec or by cutting the bytes short. load() passes the
 * result on, with a BACKUP twin where the test has one. The database is one global object, so the
 * fixture creates it before a test and deletes it afterwards, then checks that nothing leaked. The
 * life cycle test works without the fixture, because it needs the state before creation.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace dbfix;

namespace {

using Command = std::array<u32, 3>;

// One object as it goes into the file. An explicit count is written in place of the true one,
// while the commands that follow stay as listed, which is how a test makes the two disagree.
struct Mobj {
    // Bit 7 is the resume intention, bit 6 the menu call mask and bit 5 the title search mask; the
    // lower five bits are ignored.
    u8 flags = 0;  // the first terminal-info byte
    std::vector<Command> commands{};
    u8 second = 0;               // the second terminal-info byte, not used
    std::optional<u16> count{};  // the command count written, when not the commands' number
};

// The defaults describe a valid file of two objects with one and two commands. Several tests rely
// on exactly that, expecting 2 objects or reading the second command of object 1, so a change here
// reaches them.
struct MobjSpec {
    std::string type = "MOBJ";
    std::string version = "0200";
    std::vector<Mobj> objects = {{.flags = 0x80, .commands = {{0x50400001, 1, 0}}},
                                 {.flags = 0x00, .commands = {{0x21810000, 2, 0}, {0x00020000, 0, 0}}}};
    std::optional<u16> count{};  // the object count written, when not the objects' number
};

// Follows from the layout that mobjFile() writes: 4 bytes of type, 4 of version, 32 zeros, 4 of
// section length and 4 reserved bytes make 48.
constexpr std::size_t kCountAt = 48;

// The section length is taken from the bytes really written, so a false count in the spec is the
// only contradiction in the file. The default spec gives a section of 6 + 16 + 28 = 50 bytes and a
// file of 94.
Bytes mobjFile(const MobjSpec& s) {
    Bytes b;
    putText(b, s.type);
    putText(b, s.version);
    zeros(b, 32);
    Bytes body;
    zeros(body, 4);  // reserved
    put16(body, s.count.value_or(static_cast<u16>(s.objects.size())));
    for (const Mobj& o : s.objects) {
        put8(body, o.flags);
        put8(body, o.second);
        put16(body, o.count.value_or(static_cast<u16>(o.commands.size())));
        for (const Command& c : o.commands)
            for (u32 w : c) put32(body, w);
    }
    // The length stands in front of the section, so the section is built in a buffer of its own
    // first.
    put32(b, static_cast<u32>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The twin is taken by value, so the span made from it stays valid until the loader returns, even
// when the caller passes a temporary. Without a twin the loader gets nullopt.
int load(const Bytes& main, std::optional<Bytes> twin = std::nullopt) {
    std::optional<std::span<const u8>> twinSpan;
    if (twin) twinSpan = std::span<const u8>(*twin);
    return MvObjLoadFromBytes(std::span<const u8>(main), twinSpan);
}

// Dereferences without a check, so it may be called only while the database exists; without one
// the getter returns null.
u16 objectCount() { return *MvObjGetNumberOfMvObjs(); }

class MovieObjectDb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(MvObjCreate(), 0); }
    // Deletion has to succeed here, so a test on this fixture must not delete the database itself.
    // The leak check comes after it, because the tables are still allocated until then.
    void TearDown() override {
        EXPECT_EQ(MvObjDelete(), 0);
        leaks_.expectNothingLeft();
    }
    OsLeakCheck leaks_;
};

struct Case {
    const char* name;
    Bytes file;
    int code;
    const char* line;
};

Bytes withVersion(const char* v) { return mobjFile({.version = v}); }

// Version 0089 is the lowest one accepted here and 0088 is refused. Seven bytes end inside the
// version field, which counts as a read failure (-3) and not as an invalid value (-4).
TEST_F(MovieObjectDb, HeaderVersionRuleAndTypeIndicator) {
    const Case cases[] = {
        {"0089", withVersion("0089"), 0, nullptr},
        {"0100", withVersion("0100"), 0, nullptr},
        {"0240", withVersion("0240"), 0, nullptr},
        {"0088", withVersion("0088"), -4, "mvobjLoadIndicator: Version Number Invalid!"},
        {"another type", mobjFile({.type = "INDX"}), -4, "mvobjLoadIndicator: Invalid type indicator!"},
        {"seven bytes", cut(withVersion("0200"), 7), -3,
         "mvobjLoadIndicator: Failed to read type indicator!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(load(c.file), c.code);
        if (c.code == 0) {
            EXPECT_EQ(objectCount(), 2);
            // The accepted cases have no log line, and their null pointer must not reach
            // contains().
            continue;
        }
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("MvObjLoad: Failed to load indicator!"));
        // The accepted cases run first and leave two objects loaded, so a count of 0 shows that a
        // refused header also empties the tables.
        EXPECT_EQ(objectCount(), 0);
    }
}

// Separates two kinds of failure: a count above what the tables hold is an invalid value (-4),
// while a count or a cut that runs past the data is a failed read (-3).
TEST_F(MovieObjectDb, ObjectsSectionBoundsAndLimits) {
    const Bytes good = mobjFile({});
    MobjSpec mostObjects{};
    mostObjects.objects.assign(MVOBJ_MAX_OBJECTS, Mobj{.flags = 0x20});
    // Copies the full set of 1001 and adds one object, so the file itself is consistent and only
    // the limit can refuse it.
    MobjSpec tooMany = mostObjects;
    tooMany.objects.push_back({});
    MobjSpec countBeyondData{};
    countBeyondData.count = 3;
    MobjSpec commandsBeyondData{};
    commandsBeyondData.objects[1].count = 3;  // two commands follow
    MobjSpec hugeCount{};
    hugeCount.objects[1].count = 0xFFFF;  // a count with no commands behind it asks for no memory

    // The cuts follow the layout: 39 bytes end just before the section length at 40, 49 bytes hold
    // half of the object count, and 53 bytes hold the first object's two flag bytes and half of
    // its command count.
    const Case cases[] = {
        {"exact size", good, 0, nullptr},
        {"1001 objects fill the tables", mobjFile(mostObjects), 0, nullptr},
        {"one byte short", cut(good, good.size() - 1), -3,
         "mvobjLoadMobj_NavCmds: Failed to read navigation command!"},
        {"more objects than the tables hold", mobjFile(tooMany), -4,
         "MvObjLoad: Invalid number of mobjs 1002"},
        {"object count above the objects present", mobjFile(countBeyondData), -3,
         "mvobjLoadMobj_TermInfo: Failed to read terminal info!"},
        {"command count above the commands present", mobjFile(commandsBeyondData), -3,
         "mvobjLoadMobj_NavCmds: Failed to read navigation command!"},
        {"65535 commands announced", mobjFile(hugeCount), -3,
         "mvobjLoadMobj_NavCmds: Failed to read navigation command!"},
        {"cut before the section", cut(good, 39), -3, "mvobjLoadMobjs:  Failed to seek in file!"},
        {"cut inside the count", cut(good, kCountAt + 1), -3, "MvObjLoad: Failed to read number of mobjs!"},
        {"cut inside a command count", cut(good, kCountAt + 2 + 3), -3,
         "mvobjLoadMobj_NavCmds: Failed to number of navigation commands!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(load(c.file), c.code);
        if (c.code == 0) continue;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("MvObjLoad: Failed to load movie objects!"));
        // Never an object count whose objects lack their programs.
        EXPECT_EQ(objectCount(), 0);
        // Asks for object 0 because in some of these files it was read completely before a later
        // object failed; its commands must be gone all the same.
        EXPECT_EQ(MvObjGetNavCmds(0), nullptr);
    }
    // Loaded again because the failing cases have emptied the tables since. Id 1000 is the last of
    // the 1001 objects.
    ASSERT_EQ(load(mobjFile(mostObjects)), 0);
    EXPECT_EQ(objectCount(), MVOBJ_MAX_OBJECTS);
    EXPECT_EQ(MvObjGetTermInfo(1000)->title_search_mask, 1u);
}

// The id in the message counts from 0. Object 1 announces five commands and has two, so it fails
// on its commands; with three objects announced and two present, id 2 already fails on its
// terminal info.
TEST_F(MovieObjectDb, FailedObjectNamesItsId) {
    MobjSpec s{};
    s.objects[1].count = 5;
    LogCapture log;
    EXPECT_EQ(load(mobjFile(s)), -3);
    EXPECT_TRUE(log.contains("MvObjLoad: mobj_id = 1, failed to load navcmds!")) << log.text();

    s = {};
    s.count = 3;
    log.clear();
    EXPECT_EQ(load(mobjFile(s)), -3);
    EXPECT_TRUE(log.contains("MvObjLoad: mobj_id = 2, failed to load terminfo!")) << log.text();
}

// 0xA0 has bits 7 and 5 set, giving resume 1, menu call 0 and title search 1. 0x1F with a second
// byte of 0xFF gives no flag at all, so neither the low bits nor the second byte leak into the
// result.
TEST_F(MovieObjectDb, TerminalInfoFlags) {
    struct Flags {
        u8 first, second;
        tagMOBJ_TERMINFO_db want;
    };
    const Flags cases[] = {
        {0xA0, 0x00, {1, 0, 1}}, {0x40, 0x00, {0, 1, 0}}, {0x1F, 0xFF, {0, 0, 0}}, {0xE0, 0xFF, {1, 1, 1}}};
    // Starts without the default objects, so that an object's id equals the index of its case.
    MobjSpec s{.objects = {}};
    for (const Flags& f : cases) s.objects.push_back({.flags = f.first, .second = f.second});
    ASSERT_EQ(load(mobjFile(s)), 0);
    for (u32 id = 0; id < std::size(cases); ++id) {
        SCOPED_TRACE(id);
        const tagMOBJ_TERMINFO_db* t = MvObjGetTermInfo(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->resume_intention_flag, cases[id].want.resume_intention_flag);
        EXPECT_EQ(t->menu_call_mask, cases[id].want.menu_call_mask);
        EXPECT_EQ(t->title_search_mask, cases[id].want.title_search_mask);
    }
}

// The bytes of the first command all differ, so a word read in the wrong byte order or from the
// wrong place shows up. The second object is empty and must give a count of 0 with a null array,
// not an invalid id.
TEST_F(MovieObjectDb, CommandsInHostOrder) {
    MobjSpec s{
        .objects = {{.commands = {{0x01020304, 0x05060708, 0x090A0B0C}, {0xFFFFFFFF, 0, 0x80000000}}}, {}}};
    ASSERT_EQ(load(mobjFile(s)), 0);
    ASSERT_EQ(*MvObjGetNumberOfNavCmds(0), 2);
    const tagMVOBJ_NAV_COMMAND* c = MvObjGetNavCmds(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c[0].opcode, 0x01020304u);
    EXPECT_EQ(c[0].destination, 0x05060708u);
    EXPECT_EQ(c[0].source, 0x090A0B0Cu);
    EXPECT_EQ(c[1].opcode, 0xFFFFFFFFu);
    EXPECT_EQ(c[1].source, 0x80000000u);
    // An object without commands.
    EXPECT_EQ(*MvObjGetNumberOfNavCmds(1), 0);
    EXPECT_EQ(MvObjGetNavCmds(1), nullptr);
}

// An empty object list is a successful load, yet id 0 is then already past the end.
TEST_F(MovieObjectDb, NoObjectsMakesEveryIdInvalid) {
    ASSERT_EQ(load(mobjFile({.objects = {}})), 0);
    EXPECT_EQ(objectCount(), 0);
    EXPECT_EQ(MvObjGetTermInfo(0), nullptr);
}

// The default two objects and one more make ids 0 to 2 valid, so 3 is the first one refused.
// 0xFFFFFFFF checks the far end of the range.
TEST_F(MovieObjectDb, IdsAtAndBeyondTheCount) {
    MobjSpec s{};
    s.objects.push_back({.flags = 0x40});
    ASSERT_EQ(load(mobjFile(s)), 0);
    EXPECT_NE(MvObjGetTermInfo(2), nullptr);
    LogCapture log;
    EXPECT_EQ(MvObjGetTermInfo(3), nullptr);
    EXPECT_TRUE(log.contains("MvObjGetTermInfo: Invalid movie object ID!"));
    EXPECT_EQ(MvObjGetNumberOfNavCmds(3), nullptr);
    EXPECT_TRUE(log.contains("MvObjGetNumberOfNavCmds: Invalid movie object ID!"));
    EXPECT_EQ(MvObjGetNavCmds(0xFFFFFFFF), nullptr);
    EXPECT_TRUE(log.contains("MvObjGetNavCmds: Invalid movie object ID!"));
}

// The first file gives object 0 a command and the second gives it none, so the null array shows
// that nothing of the earlier load survives.
TEST_F(MovieObjectDb, ReloadReplacesEverything) {
    ASSERT_EQ(load(mobjFile({})), 0);
    ASSERT_EQ(load(mobjFile({.objects = {{.flags = 0x40}}})), 0);
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(MvObjGetNavCmds(0), nullptr);
    EXPECT_EQ(MvObjGetTermInfo(0)->menu_call_mask, 1u);
    EXPECT_EQ(MvObjGetTermInfo(1), nullptr);
    // A failed load leaves nothing of the previous one.
    ASSERT_EQ(load(mobjFile({})), 0);
    EXPECT_EQ(load(withVersion("0001")), -4);
    EXPECT_EQ(objectCount(), 0);
}

// ---- BACKUP twin ----

TEST_F(MovieObjectDb, DamagedObjectsComeWholeFromTheTwin) {
    // Only object 1 is damaged; object 0 of the main file reads well, with its resume flag set.
    // The twin's object 0 has that flag clear, so the result shows that the two files are not
    // mixed object by object.
    MobjSpec damaged{};
    damaged.objects[1].count = 9;
    MobjSpec whole{.objects = {{.flags = 0x20}, {}, {.commands = {{7, 8, 9}}}}};
    LogCapture log;
    ASSERT_EQ(load(mobjFile(damaged), mobjFile(whole)), 0);
    EXPECT_EQ(objectCount(), 3);
    EXPECT_EQ(MvObjGetTermInfo(0)->title_search_mask, 1u);
    EXPECT_EQ(MvObjGetTermInfo(0)->resume_intention_flag, 0u);
    ASSERT_NE(MvObjGetNavCmds(2), nullptr);
    EXPECT_EQ(MvObjGetNavCmds(2)->source, 9u);
}

// Header and objects fall back to the twin separately. The refused version sends only the header
// there, and the single object of the main file is kept instead of the twin's two.
TEST_F(MovieObjectDb, ObjectsComeFromTheMainFileWhenOnlyItsHeaderFailed) {
    MobjSpec mainSpec{.version = "0088", .objects = {{.flags = 0x80}}};
    ASSERT_EQ(load(mobjFile(mainSpec), mobjFile({})), 0);
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(MvObjGetTermInfo(0)->resume_intention_flag, 1u);
}

// 45 bytes end inside the reserved bytes in front of the object count, so the twin cannot supply
// the objects either.
TEST_F(MovieObjectDb, TwinFailingTooEndsWithItsCode) {
    MobjSpec damaged{};
    damaged.objects[1].count = 9;
    LogCapture log;
    EXPECT_EQ(load(mobjFile(damaged), cut(mobjFile({}), 45)), -3);
    EXPECT_TRUE(log.contains("MvObjLoad: Failed to load movie objects!"));
    EXPECT_EQ(objectCount(), 0);
}

// Goes through MvObjLoad() and the disc paths in three steps: no file, only the twin, then both.
// The twin holds one object and the main file two, so the count tells which of them was used.
TEST_F(MovieObjectDb, TheDiscsFiles) {
    DiscRoot root;
    LogCapture log;
    EXPECT_EQ(MvObjLoad(), -3);
    EXPECT_TRUE(log.contains("MvObjLoad: Could not open movie object file!"));

    root.write("/mnt/cdrom/BDMV/BACKUP/MovieObject.bdmv", mobjFile({.objects = {{.flags = 0x40}}}));
    ASSERT_EQ(MvObjLoad(), 0);  // only the twin opens
    EXPECT_EQ(objectCount(), 1);

    root.write("/mnt/cdrom/BDMV/MovieObject.bdmv", mobjFile({}));
    ASSERT_EQ(MvObjLoad(), 0);
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(MvObjGetNavCmds(1)[1].opcode, 0x00020000u);
}

// ---- life cycle ----

TEST(MovieObjectDbLifeCycle, CreateTwiceAndMissingDatabase) {
    // The getters and the load are tried before creation, where each has to fail with its own
    // message. The log may run on through the test because each line names its function, so one
    // call cannot satisfy the check of another.
    OsLeakCheck leaks;
    LogCapture log;
    EXPECT_EQ(MvObjDelete(), -1);
    EXPECT_TRUE(log.contains("MvObjDelete: Database not created!"));
    EXPECT_EQ(MvObjLoad(), -1);
    EXPECT_TRUE(log.contains("MvObjLoad: Database not created!"));
    EXPECT_EQ(MvObjGetNumberOfMvObjs(), nullptr);
    EXPECT_TRUE(log.contains("MvObjGetNumberOfMvObjs: Database not created!"));
    EXPECT_EQ(MvObjGetNumberOfNavCmds(0), nullptr);
    EXPECT_TRUE(log.contains("MvObjGetNumberOfNavCmds: Database not created!"));
    EXPECT_EQ(MvObjGetNavCmds(0), nullptr);
    EXPECT_TRUE(log.contains("MvObjGetNavCmds: Database not created!"));
    EXPECT_EQ(MvObjGetTermInfo(0), nullptr);
    EXPECT_TRUE(log.contains("MvObjGetTermInfo: Database not created!"));

    ASSERT_EQ(MvObjCreate(), 0);
    EXPECT_EQ(objectCount(), 0);
    ASSERT_EQ(load(mobjFile({})), 0);
    // A second creation is refused and must leave the loaded database alone, so the two objects
    // are still there afterwards.
    EXPECT_EQ(MvObjCreate(), -1);
    EXPECT_TRUE(log.contains("MvObjCreate: Database already created!"));
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(MvObjDelete(), 0);  // frees the command arrays too
    leaks.expectNothingLeft();
}

}  // namespace
