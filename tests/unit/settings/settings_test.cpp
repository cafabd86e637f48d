/*
 * Runs Settings against an Elektra database whose file lives under a KdbRoot, and checks return
 * codes, key order, log text and the static handle and reference count. Most cases store keys in
 * an inner scope, let the objects die so that the handle closes, then open new ones to see what
 * reached the database. In these checks 0 means success, 1 a failed write, 2 a null argument and 3
 * a name that was not found. The handle and the count are shared by all Settings objects in the
 * process, so every test has to destroy its objects before the fixture's TearDown.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "sys/sys.h"
#include "kdb_root.h"

namespace {

// "<method>(): Line <n>: <call> Error: <error>\n" with some line number.
bool HasFailureLine(const std::string& text, const std::string& method, const std::string& call,
                    const std::string& error) {
    const std::string head = method + "(): Line ";
    const std::string tail = ": " + call + " Error: " + error + "\n";
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        std::size_t digits = at + head.size();
        const std::size_t first = digits;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
        // At least one digit is required. The scan stops at text.size() at the latest, a position
        // compare() still accepts, so a log cut off after the number just fails to match.
        if (digits > first && text.compare(digits, tail.size(), tail) == 0) return true;
    }
    return false;
}

// GoogleTest builds a new fixture for each test, so root_ and log_ start fresh, but the statics in
// Settings carry over. They are therefore checked both before and after each test.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a leaked object from an
        // earlier test is not mistaken for a fault in the next one.
        ASSERT_EQ(Settings::m_RefCount, 0);
        ASSERT_EQ(Settings::m_pKDB, nullptr);
    }
    void TearDown() override {
        // The QA level outlives the fixture, and QaOutputFollowsTheGates leaves it raised, so it
        // is put back to -1 for the next test.
        QAPrintSetLevel(-1);
        EXPECT_EQ(Settings::m_RefCount, 0) << "a test left a Settings object alive";
        EXPECT_EQ(Settings::m_pKDB, nullptr);
    }

    // Create already places the key in the object's set; Store then writes it to the database,
    // with nullptr standing for the object's own set. A failed ASSERT leaves only this helper, not
    // the test that called it.
    static void StoreString(Settings& s, const char* name, const char* value) {
        ckdb::_Key* k = s.Create(name);
        ASSERT_NE(k, nullptr);
        ckdb::keySetString(k, value);
        ASSERT_EQ(s.Store(k, nullptr), 0);
    }
    static void StoreInt(Settings& s, const char* name, int value) {
        ckdb::_Key* k = s.Create(name);
        ASSERT_NE(k, nullptr);
        // The value is kept as the raw bytes of an int, the form and size that IntOf insists on
        // when reading back.
        ckdb::keySetBinary(k, &value, sizeof value);
        ASSERT_EQ(s.Store(k, nullptr), 0);
    }
    // A missing key still returns 0 and shows only as a null pointer, hence nullopt, which stays
    // distinct from an empty string. The last argument 0 leaves the key in the set, so it must not
    // be deleted here.
    static std::optional<std::string> StringOf(Settings& s, const char* name) {
        ckdb::_Key* k = nullptr;
        EXPECT_EQ(s.Retrieve(name, &k, 0), 0);
        if (!k) return std::nullopt;
        return std::string(ckdb::keyString(k));
    }
    static std::optional<int> IntOf(Settings& s, const char* name) {
        ckdb::_Key* k = nullptr;
        EXPECT_EQ(s.Retrieve(name, &k, 0), 0);
        // The size must equal sizeof(int) before the memcpy below, which would otherwise read past
        // a shorter value.
        if (!k || ckdb::keyIsBinary(k) != 1 || ckdb::keyGetValueSize(k) != sizeof(int)) return std::nullopt;
        int v = 0;
        std::memcpy(&v, ckdb::keyValue(k), sizeof v);
        return v;
    }
    // Names come back in the set's own order, which callers compare exactly. GetNext moves a
    // cursor held by the object, so Rewind has to come first, and the cursor is left at the end
    // afterwards.
    static std::vector<std::string> BaseNames(Settings& s) {
        std::vector<std::string> names;
        EXPECT_EQ(s.Rewind(), 0);
        // GetNext skips keys named after the set; the tests here avoid such names.
        while (ckdb::_Key* k = s.GetNext()) names.emplace_back(ckdb::keyBaseName(k));
        return names;
    }

    // These members outlive the Settings objects local to a test body as well as TearDown, so the
    // database location and the log remain available while those objects are destroyed.
    KdbRoot root_;
    LogCapture log_;
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
    {
        Settings player;  // the set "Settings"
        Settings network("Network");
        StoreString(player, "language", "fra");
        StoreInt(player, "volume", 42);
        StoreString(network, "proxy", "none");
        ASSERT_NE(player.Create("unsaved"), nullptr);  // made, never stored
    }
    // A null handle shows that the database was really closed, so what follows is read back from
    // storage and not from memory.
    ASSERT_EQ(Settings::m_pKDB, nullptr);

    Settings player("Settings");
    Settings network("Network");
    // "unsaved" is absent because Create alone changes only the set in memory.
    EXPECT_EQ(BaseNames(player), (std::vector<std::string>{"language", "volume"}));
    EXPECT_EQ(StringOf(player, "language"), "fra");
    EXPECT_EQ(IntOf(player, "volume"), 42);
    EXPECT_EQ(BaseNames(network), std::vector<std::string>{"proxy"});
    // Key names carry the set's name as a prefix, so "language" in one set is invisible in the
    // other.
    EXPECT_EQ(StringOf(network, "language"), std::nullopt);
}

// The unique_ptrs let the object that opened the handle die first. The count goes 1, 2, 1, 0, and
// the handle closes only at 0.
TEST_F(SettingsTest, ObjectsShareOneHandle) {
    auto first = std::make_unique<Settings>("A");
    ckdb::_KDB* handle = Settings::m_pKDB;
    ASSERT_NE(handle, nullptr);
    auto second = std::make_unique<Settings>("B");
    EXPECT_EQ(Settings::m_pKDB, handle);
    EXPECT_EQ(Settings::m_RefCount, 2);
    StoreString(*second, "k", "v");

    first.reset();
    EXPECT_EQ(Settings::m_pKDB, handle);
    EXPECT_EQ(Settings::m_RefCount, 1);
    second.reset();
    EXPECT_EQ(Settings::m_pKDB, nullptr);
    EXPECT_EQ(Settings::m_RefCount, 0);

    Settings third("B");
    // Only non-null is checked, because a reopened handle may or may not land at the old address.
    EXPECT_NE(Settings::m_pKDB, nullptr);
    EXPECT_EQ(Settings::m_RefCount, 1);
    EXPECT_EQ(StringOf(third, "k"), "v");
}

// The constructor throws its own this pointer. Construction never finished, so the destructor does
// not run and the pointer may be compared but not used or deleted.
TEST_F(SettingsTest, NullNameThrowsTheObjectUnderConstruction) {
    Settings alive("A");
    ckdb::_KDB* handle = Settings::m_pKDB;
    alignas(Settings) unsigned char storage[sizeof(Settings)];
    try {
        // Placement new into a local buffer fixes the object's address in advance, so the thrown
        // pointer can be compared with it.
        new (storage) Settings(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (Settings* thrown) {
        EXPECT_EQ(static_cast<void*>(thrown), static_cast<void*>(storage));
    }
    // The failed construction must leave the count at 1, or the handle that "alive" uses would be
    // closed too early or never.
    EXPECT_EQ(Settings::m_RefCount, 1);
    EXPECT_EQ(Settings::m_pKDB, handle);
    EXPECT_TRUE(log_.contains("src/settings/settings::Settings(): pKeySetName invalid\n")) << log_.text();
}

// No other object is alive, so this constructor has to open the database itself, and it must leave
// both count and handle as they were.
TEST_F(SettingsTest, UnopenableDatabaseThrows) {
    std::filesystem::create_directories(root_.db());  // a directory where the file belongs
    EXPECT_THROW(Settings("A"), Settings*);
    EXPECT_EQ(Settings::m_RefCount, 0);
    EXPECT_EQ(Settings::m_pKDB, nullptr);
    EXPECT_TRUE(log_.contains("src/settings/settings::Settings(): kdbOpen Error: Is a directory\n"))
        << log_.text();
}

TEST_F(SettingsTest, DamagedDatabaseIsKeptAsideAndTheStoreStartsEmpty) {
    {
        Settings s;
        StoreString(s, "language", "fra");
        StoreInt(s, "volume", 7);
    }
    const std::vector<unsigned char> good = KdbRoot::Read(root_.db());
    // Keeps the halving and the size() - 2 index below meaningful: at the minimum of 21 bytes they
    // give 10 bytes and index 19.
    ASSERT_GT(good.size(), 20u);
    std::vector<unsigned char> flipped = good;
    // Flipping one bit keeps the length unchanged, so this damage shows only in the content,
    // unlike the truncated case.
    flipped[flipped.size() - 2] ^= 0x01;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"truncated", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)},
        {"corrupt", flipped},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KdbRoot::Write(root_.db(), c.bytes);
        // Cleared so that the damage message of the previous case cannot satisfy the check for
        // this one.
        log_.clear();
        {
            Settings s;
            EXPECT_EQ(s.GetCount(), 0);
            EXPECT_TRUE(log_.contains("kdb: " + root_.db() + " is damaged (")) << log_.text();
            // The copy set aside must hold the damaged bytes unchanged.
            EXPECT_EQ(KdbRoot::Read(root_.db() + ".bad.1"), c.bytes);
            StoreString(s, "language", "deu");
        }
        Settings again;
        EXPECT_EQ(StringOf(again, "language"), "deu");
        // A count of 1 shows that "volume" from the damaged database did not come back beside the
        // new key.
        EXPECT_EQ(again.GetCount(), 1);
        // Removed so that the next case's copy gets the suffix ".bad.1" again.
        std::filesystem::remove(root_.db() + ".bad.1");
    }
}

TEST_F(SettingsTest, RetrieveOneKey) {
    Settings s;
    StoreString(s, "language", "fra");

    // Starting from a non-null pointer, never dereferenced, proves that Retrieve itself writes
    // nullptr when the key is missing.
    ckdb::_Key* k = reinterpret_cast<ckdb::_Key*>(&s);  // anything but null
    EXPECT_EQ(s.Retrieve("missing", &k, 0), 0);
    EXPECT_EQ(k, nullptr);

    EXPECT_EQ(s.Retrieve("language", &k, 0), 0);
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(ckdb::keyName(k), "system/Settings/language");
    EXPECT_EQ(s.GetCount(), 1);

    // From another set, and with pop: the key leaves the set and is ours.
    ckdb::_KeySet* other = ckdb::ksNew(1, ckdb::keyNew("system/Settings/elsewhere", KEY_END), KS_END);
    // The key exists only in the other set, so it is found there, while the next call, with
    // nullptr for the set, searches the object's own and finds nothing.
    EXPECT_EQ(s.Retrieve("elsewhere", other, &k, 0), 0);
    EXPECT_NE(k, nullptr);
    EXPECT_EQ(s.Retrieve("elsewhere", nullptr, &k, 0), 0);
    EXPECT_EQ(k, nullptr);
    ckdb::ksDel(other);

    // With pop set, the key leaves the set and the caller must delete it. keyDel returns 0 once no
    // keyset holds the key any more.
    EXPECT_EQ(s.Retrieve("language", &k, 1), 0);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(ckdb::keyDel(k), 0);
}

TEST_F(SettingsTest, RetrieveRefusesNullArguments) {
    Settings s;
    ckdb::_Key* k = nullptr;
    ckdb::_KeySet* set = nullptr;
    // The casts give a bare null a type, which selects the overload under test.
    const int results[] = {
        s.Retrieve(nullptr, &k, 0),
        s.Retrieve("x", static_cast<ckdb::_Key**>(nullptr), 0),
        s.Retrieve(nullptr, nullptr, &k, 1),
        s.Retrieve(nullptr, &set),
        s.Retrieve("x", static_cast<ckdb::_KeySet**>(nullptr)),
    };
    for (int r : results) EXPECT_EQ(r, 2);
    const std::string text = log_.text();
    std::size_t lines = 0;
    // Counts the matches; stepping one past each hit keeps find from returning the same one
    // forever. Five calls must log exactly five lines.
    for (std::size_t at = 0;
         (at = text.find("src/settings/settings::Retrieve(): Invalid Parameter\n", at)) != std::string::npos;
         ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 5u) << text;
}

TEST_F(SettingsTest, RetrieveASubtree) {
    {
        Settings s;
        for (const char* name : {"group", "group/a", "group/a/x", "group/b", "other"})
            StoreString(s, name, name);
    }
    Settings s;
    // Only the direct children were loaded.
    EXPECT_EQ(BaseNames(s), (std::vector<std::string>{"group", "other"}));

    ckdb::_KeySet* set = nullptr;
    // Unlike the lookup of a single key, a missing parent is an error here: the result is 3 and a
    // line is logged.
    EXPECT_EQ(s.Retrieve("missing", &set), 3);
    EXPECT_EQ(set, nullptr);
    EXPECT_TRUE(log_.contains("src/settings/settings::Retrieve(): missing Not Found\n")) << log_.text();

    // The direct children of the key that have nothing below them, rewound.
    ASSERT_EQ(s.Retrieve("group", &set), 0);
    ASSERT_NE(set, nullptr);
    ckdb::_Key* first = ckdb::ksNext(set);
    // "group/a" is left out because "group/a/x" lies below it, and "group/a/x" because it is not a
    // direct child, which leaves "group/b" alone.
    EXPECT_STREQ(ckdb::keyName(first), "system/Settings/group/b");
    EXPECT_STREQ(ckdb::keyString(first), "group/b");
    EXPECT_EQ(ckdb::ksNext(set), nullptr);

    // Flushing the caller's set removes just those keys from the database.
    EXPECT_EQ(s.Flush(set), 0);
    EXPECT_EQ(ckdb::ksGetSize(set), 0);
    // Flush empties the caller's set but does not free it.
    ckdb::ksDel(set);
    ckdb::_KeySet* again = nullptr;
    ASSERT_EQ(s.Retrieve("group", &again), 0);
    // Empty although "group/a" is still stored, since it still has a key below it.
    EXPECT_EQ(ckdb::ksGetSize(again), 0);
    ckdb::ksDel(again);
    EXPECT_EQ(s.Reload(), 2);
}

TEST_F(SettingsTest, DeleteRemovesFromSetAndDatabase) {
    {
        Settings s;
        StoreString(s, "keep", "1");
        StoreString(s, "drop", "2");
        EXPECT_EQ(s.Delete("drop"), 0);
        EXPECT_EQ(StringOf(s, "drop"), std::nullopt);
        EXPECT_EQ(s.GetCount(), 1);

        EXPECT_EQ(s.Delete("nope"), 3);
        EXPECT_TRUE(log_.contains("src/settings/settings::Delete(): Key nope not found \n")) << log_.text();
        // A null name is treated as a name that was not found, giving 3 and "(null)" in the log,
        // where other methods return 2.
        EXPECT_EQ(s.Delete(nullptr), 3);
        EXPECT_TRUE(log_.contains("src/settings/settings::Delete(): Key (null) not found \n")) << log_.text();
        EXPECT_FALSE(log_.contains("Invalid Parameter"));

        // A key made but never stored goes as well.
        ASSERT_NE(s.Create("fresh"), nullptr);
        EXPECT_EQ(s.Delete("fresh"), 0);
        EXPECT_EQ(s.Reload(), 1);
    }
    Settings s;
    EXPECT_EQ(BaseNames(s), std::vector<std::string>{"keep"});
}

TEST_F(SettingsTest, FlushEmptiesTheSetAndTheDatabase) {
    {
        Settings s;
        Settings other("Other");
        for (const char* name : {"a", "b", "c"}) StoreString(s, name, name);
        StoreString(other, "x", "x");
        // nullptr means the object's own set; the keys of "Other" must survive.
        EXPECT_EQ(s.Flush(nullptr), 0);
        EXPECT_EQ(s.GetCount(), 0);
        // Reload reads the database again, so 0 shows the keys are gone there too and not just
        // from memory.
        EXPECT_EQ(s.Reload(), 0);
    }
    Settings s;
    Settings other("Other");
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(StringOf(other, "x"), "x");
}

// A failed write is reported with its call, line and error, and the database
// keeps what it had.
TEST_F(SettingsTest, FailedWritesReturnOneAndLoseNothing) {
    {
        Settings s;
        for (const char* name : {"a", "b", "c"}) StoreString(s, name, "old");
        // Blocked only after the three "old" values are stored, so each later write fails against
        // known contents.
        root_.blockWrites();

        ckdb::_Key* k = nullptr;
        ASSERT_EQ(s.Retrieve("a", &k, 0), 0);
        ckdb::keySetString(k, "new");
        EXPECT_EQ(s.Store(k, nullptr), 1);
        EXPECT_TRUE(
            HasFailureLine(log_.text(), "Store", "kdbSetKey(Settings::m_pKDB, pKey)", "Is a directory"))
            << log_.text();

        EXPECT_EQ(s.Delete("b"), 1);
        EXPECT_TRUE(
            HasFailureLine(log_.text(), "Delete", "kdbSetKey(Settings::m_pKDB, pKey)", "Is a directory"))
            << log_.text();

        // Flush stops at the first failure; the keys not yet taken stay.
        EXPECT_EQ(s.Reload(), 3);
        EXPECT_EQ(s.Flush(nullptr), 1);
        EXPECT_TRUE(
            HasFailureLine(log_.text(), "Flush", "kdbSetKey(Settings::m_pKDB, pKey)", "Is a directory"))
            << log_.text();
        // Of three keys, the first was taken out of the set before its write failed, so two
        // remain.
        EXPECT_EQ(s.GetCount(), 2);
        root_.unblockWrites();
    }
    Settings s;
    EXPECT_EQ(BaseNames(s), (std::vector<std::string>{"a", "b", "c"}));
    // The "new" value lived only in memory, since its Store failed.
    EXPECT_EQ(StringOf(s, "a"), "old");
}

TEST_F(SettingsTest, StoreAndCreateArguments) {
    Settings s;
    EXPECT_EQ(s.Store(nullptr, nullptr), 2);
    EXPECT_TRUE(log_.contains("src/settings/settings::Store(): Invalid Parameter\n"));
    EXPECT_EQ(s.Create(nullptr), nullptr);
    EXPECT_TRUE(log_.contains("src/settings/settings::Create(): Invalid Parameter\n"));

    // Store into another set: the key joins that set and the database, not ours.
    ckdb::_KeySet* other = ckdb::ksNew(0, KS_END);
    ckdb::_Key* k = ckdb::keyNew("system/Settings/side", KEY_VALUE, "v", KEY_END);
    EXPECT_EQ(s.Store(k, other), 0);
    EXPECT_EQ(ckdb::ksGetSize(other), 1);
    EXPECT_EQ(s.GetCount(), 0);
    // Freeing the other set leaves the stored copy intact, so the Reload below brings the key into
    // the object's own set.
    ckdb::ksDel(other);
    EXPECT_EQ(s.Reload(), 1);
    EXPECT_EQ(StringOf(s, "side"), "v");
}

TEST_F(SettingsTest, LongNamesAreCutTo127Characters) {
    const std::string name(200, 'k');
    // The prefix "system/Settings/" takes 16 characters, which leaves 111 of the 200 k's. Names
    // that agree in their first 111 characters therefore reach the same key.
    const std::string cut = ("system/Settings/" + name).substr(0, 127);
    {
        Settings s;
        ckdb::_Key* k = s.Create(name.c_str());
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(std::string(ckdb::keyName(k)), cut);
        ckdb::keySetString(k, "long");
        ASSERT_EQ(s.Store(k, nullptr), 0);
        // A lookup by a different name with the same 127 first characters finds it.
        EXPECT_EQ(StringOf(s, (name + "tail").c_str()), "long");
    }
    Settings s;
    ckdb::_Key* k = nullptr;
    ASSERT_EQ(s.Retrieve(name.c_str(), &k, 0), 0);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(std::string(ckdb::keyName(k)), cut);
}

// A key counts as named after the set when its base name begins with the set's name, and only one
// is passed over in a call. With prefsA, prefsB, z the first call skips prefsA and returns prefsB
// unchecked.
TEST_F(SettingsTest, GetNextSkipsOnceAKeyNamedAfterTheSet) {
    struct Case {
        std::vector<const char*> keys;
        std::vector<std::string> seen;
    } cases[] = {
        {{"a", "prefsX", "z"}, {"a", "z"}},
        {{"prefsA", "prefsB", "z"}, {"prefsB", "z"}},  // skipped once, not twice
        {{"prefs"}, {}},
        {{"pref", "z"}, {"pref", "z"}},  // shorter than the set's name
        {{"a", "b"}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        // The keys are created but never stored, so each case starts with an empty set.
        Settings s("prefs");
        for (const char* key : c.keys) ASSERT_NE(s.Create(key), nullptr);
        std::vector<std::string> seen;
        ASSERT_EQ(s.Rewind(), 0);
        while (ckdb::_Key* k = s.GetNext()) seen.emplace_back(ckdb::keyBaseName(k));
        EXPECT_EQ(seen, c.seen) << c.keys.size() << " keys from " << c.keys.front();
    }
}

TEST_F(SettingsTest, QaOutputFollowsTheGates) {
    {
        Settings s;
        StoreString(s, "language", "fra");
        StoreInt(s, "volume", 42);
        ckdb::_Key* shortBinary = s.Create("mode");
        // Read as the low bytes of a little-endian integer, 0x02 and 0x01 give 2 + 1 * 256 = 258,
        // the number expected in the output below.
        const unsigned char two[] = {0x02, 0x01};
        ckdb::keySetBinary(shortBinary, two, sizeof two);
        ASSERT_EQ(s.Store(shortBinary, nullptr), 0);
    }
    struct Case {
        int level;
        bool keys;
        bool frame;
    } cases[] = {{-1, false, false}, {1, true, false}, {2, true, true}};
    // The output comes from the constructor, so the level is set and the log cleared before the
    // object is made. Level -1 prints neither part, 1 the keys, and 2 also the frame around them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        QAPrintSetLevel(c.level);
        log_.clear();
        Settings s;
        const std::string text = log_.text();
        EXPECT_EQ(text.find(" @@@ QA_OUTPUT KeySet: Settings @@@ \n") != std::string::npos, c.frame) << text;
        EXPECT_EQ(text.find(" @@@ QA_OUTPUT KeySet EOF @@@ \n") != std::string::npos, c.frame);
        EXPECT_EQ(text.find("language: \tfra \n") != std::string::npos, c.keys);
        EXPECT_EQ(text.find("volume: \t42 \n") != std::string::npos, c.keys);
        // A binary value shorter than an integer is read as far as it goes.
        EXPECT_EQ(text.find("mode: \t258 \n") != std::string::npos, c.keys);
        if (c.frame) {
            EXPECT_LT(text.find("KeySet: Settings"), text.find("language: "));
            EXPECT_LT(text.find("volume: "), text.find("KeySet EOF"));
        }
    }
    Settings s;
    s.PrintKey(nullptr);
    s.PrintKeySet(nullptr, nullptr);
    ckdb::_KeySet* set = ckdb::ksNew(0, KS_END);
    // A valid set does not make up for the null first argument.
    s.PrintKeySet(nullptr, set);
    ckdb::ksDel(set);
    EXPECT_TRUE(log_.contains("src/settings/settings::PrintKey(): Invalid Parameter\n"));
    EXPECT_TRUE(log_.contains("src/settings/settings::PrintKeySet(): Invalid Parameter\n"));
}

TEST_F(SettingsTest, ReloadDropsUnstoredKeysAndCounts) {
    Settings s;
    StoreString(s, "kept", "1");
    ASSERT_NE(s.Create("temp"), nullptr);
    EXPECT_EQ(s.GetCount(), 2);
    // Reload returns the number of keys loaded, here only "kept", because "temp" was never written
    // to the database.
    EXPECT_EQ(s.Reload(), 1);
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_EQ(StringOf(s, "temp"), std::nullopt);
    EXPECT_EQ(s.Rewind(), 0);
}

}  // namespace
