/*
 * Tests the key, key set and database calls of the settings store, and what it does with a damaged
 * file. The Kdb fixture gives each test its own root directory and one handle, and its helpers
 * turn the C calls into strings and vectors. A second writer and checksum, built here from the
 * file layout, check the bytes the store writes and also make broken files for it to open. The
 * damage tests put such bytes in place before opening, then expect an empty store, the old bytes
 * kept under a new name and a log line.
 */
#include "kdb/kdb.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "kdb_root.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Uses the set's own cursor: it rewinds first and leaves the cursor at the end, which
// SortedWithOneCursor relies on.
std::vector<std::string> Names(ckdb::_KeySet* ks) {
    std::vector<std::string> names;
    ckdb::ksRewind(ks);
    while (ckdb::_Key* k = ckdb::ksNext(ks)) names.emplace_back(ckdb::keyName(k));
    return names;
}

// The documented checksum, written independently of the store.
std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
    // Standard CRC-32, lowest bit first: it starts with all bits set and is inverted at the end,
    // so empty input gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

std::uint32_t Get32(const Bytes& b, std::size_t at) {
    // Little-endian. The top byte is widened to unsigned before the shift, since a byte of 0x80 or
    // more moved up by 24 would not fit in an int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Overwrites four bytes in place and never grows the vector, so the caller has to make the room
// first.
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// The checksum sits at offset 16 and covers the bytes from 20 to the end, not the header. It has
// to be set after the last edit of a record, and the vector must hold at least the 20 header
// bytes.
void FixChecksum(Bytes& b) { Set32(b, 16, Crc32(b.data() + 20, b.size() - 20)); }

struct Record {
    unsigned char type;
    std::string name;
    std::string value;
};
// The header holds the magic, version at 4, key count at 8, record bytes at 12 and checksum at 16.
// A record is a type byte, name length, name, value length and value, so "system/z" with "zz"
// takes 1 + 4 + 8 + 4 + 2 = 19 bytes. Records are written as given, neither sorted nor checked,
// which lets tests build bad files.
Bytes Build(const std::vector<Record>& records) {
    Bytes b{'M', 'K', 'D', 'B'};
    b.resize(20);
    Set32(b, 4, 1);
    Set32(b, 8, static_cast<std::uint32_t>(records.size()));
    for (const Record& r : records) {
        b.push_back(r.type);
        // An index and not a pointer, because the resize may move the bytes.
        const std::size_t at = b.size();
        b.resize(at + 4);
        Set32(b, at, static_cast<std::uint32_t>(r.name.size()));
        b.insert(b.end(), r.name.begin(), r.name.end());
        const std::size_t vat = b.size();
        b.resize(vat + 4);
        Set32(b, vat, static_cast<std::uint32_t>(r.value.size()));
        b.insert(b.end(), r.value.begin(), r.value.end());
    }
    // The length is known only after the last record, and the checksum needs the records complete.
    Set32(b, 12, static_cast<std::uint32_t>(b.size() - 20));
    FixChecksum(b);
    return b;
}

// The handle is closed in TearDown, before root_ and the files below it go away.
class Kdb : public ::testing::Test {
protected:
    void TearDown() override {
        if (handle_) ckdb::kdbClose(handle_);
    }
    // Closes the handle it had, so a test can call it repeatedly. A failed open leaves handle_
    // null, and TearDown then has nothing to close.
    ckdb::_KDB* open() {
        if (handle_) ckdb::kdbClose(handle_);
        handle_ = ckdb::kdbOpen();
        return handle_;
    }
    void close() {
        ckdb::kdbClose(handle_);
        // Without this, TearDown would close the same handle again.
        handle_ = nullptr;
    }
    int set(const char* name, const char* value) {
        ckdb::_Key* k = ckdb::keyNew(name, KEY_VALUE, value, KEY_END);
        const int r = ckdb::kdbSetKey(handle_, k);
        // The test still owns the key after storing it, whether that worked or not.
        // FailedWriteChangesNothing reads errno after this call, so deleting a key must leave
        // errno alone.
        ckdb::keyDel(k);
        return r;
    }
    int setBinary(const char* name, const Bytes& value) {
        ckdb::_Key* k = ckdb::keyNew(name, KEY_END);
        // Takes an explicit size, so zero bytes inside the value are kept.
        ckdb::keySetBinary(k, value.data(), value.size());
        const int r = ckdb::kdbSetKey(handle_, k);
        ckdb::keyDel(k);
        return r;
    }
    // Every stored key below `parent`, recursively.
    std::vector<std::string> stored(const char* parent, ckdb::option_t options = KDB_O_NONE) {
        ckdb::_KeySet* ks = ckdb::ksNew(0, KS_END);
        // KDB_O_DEL hands the parent key over to the call, which is why no pointer to it is kept
        // here.
        EXPECT_GE(ckdb::kdbGet(handle_, ks, ckdb::keyNew(parent, KEY_END), options | KDB_O_DEL), 0);
        std::vector<std::string> names = Names(ks);
        ckdb::ksDel(ks);
        return names;
    }
    // Gives nullopt for a missing key and an empty string for a key with an empty value. A binary
    // value comes back as the text "(binary)", so it needs a different reader.
    std::optional<std::string> value(const char* name) {
        ckdb::_KeySet* ks = ckdb::ksNew(0, KS_END);
        ckdb::kdbGet(handle_, ks, ckdb::keyNew(name, KEY_END), KDB_O_DEL);
        ckdb::_Key* k = ckdb::ksLookupByName(ks, name, KDB_O_NONE);
        std::optional<std::string> v;
        // The text is copied before the set is deleted, since the key goes with it.
        if (k) v = ckdb::keyString(k);
        ckdb::ksDel(ks);
        return v;
    }

    KdbRoot root_;
    ckdb::_KDB* handle_ = nullptr;
};

// ---- keys and key sets -------------------------------------------------------

TEST(KdbKey, NamesAreCanonicalOrRefused) {
    // Repeated and trailing slashes are dropped. The first part must be exactly system or user:
    // "systemx/a" is refused although it starts with the right letters.
    struct Case {
        const char* given;
        const char* canonical;  // null: refused
    } cases[] = {
        {"system/a", "system/a"}, {"system//a///b/", "system/a/b"},
        {"user/x", "user/x"},     {"system", "system"},
        {"system/", "system"},    {"", nullptr},
        {"settings/a", nullptr},  {"systemx/a", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "(null)");
        // Cleared for each case, so the EINVAL of an earlier refusal cannot pass for this one.
        errno = 0;
        ckdb::_Key* k = ckdb::keyNew(c.given, KEY_END);
        if (!c.canonical) {
            EXPECT_EQ(k, nullptr);
            EXPECT_EQ(errno, EINVAL);
            continue;
        }
        ASSERT_NE(k, nullptr);
        EXPECT_STREQ(ckdb::keyName(k), c.canonical);
        ckdb::keyDel(k);
    }
    ckdb::_Key* k = ckdb::keyNew("system/a/bc", KEY_END);
    EXPECT_STREQ(ckdb::keyBaseName(k), "bc");
    ckdb::keyDel(k);
}

TEST(KdbKey, StringAndBinaryValues) {
    ckdb::_Key* k = ckdb::keyNew("system/v", KEY_VALUE, "hi", KEY_END);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(ckdb::keyIsBinary(k), 0);
    EXPECT_STREQ(ckdb::keyString(k), "hi");
    EXPECT_EQ(ckdb::keyGetValueSize(k), 3);  // the NUL counts

    const unsigned char raw[] = {1, 0, 2, 0, 3};
    EXPECT_EQ(ckdb::keySetBinary(k, raw, sizeof raw), 5);
    EXPECT_EQ(ckdb::keyIsBinary(k), 1);
    EXPECT_EQ(ckdb::keyGetValueSize(k), 5);
    EXPECT_EQ(std::memcmp(ckdb::keyValue(k), raw, sizeof raw), 0);
    // A binary value is never handed out as a C string; the caller gets this fixed text.
    EXPECT_STREQ(ckdb::keyString(k), "(binary)");

    EXPECT_EQ(ckdb::keySetBinary(k, nullptr, 0), 0);
    EXPECT_EQ(ckdb::keyValue(k), nullptr);

    // A null string is stored as an empty one: the size 1 is its NUL, and the key turns from
    // binary back to string.
    EXPECT_EQ(ckdb::keySetString(k, nullptr), 1);
    EXPECT_EQ(ckdb::keyIsBinary(k), 0);
    EXPECT_STREQ(ckdb::keyString(k), "");
    ckdb::keyDel(k);

    errno = 0;
    EXPECT_EQ(ckdb::keyNew("system/v", 77, "x", KEY_END), nullptr);  // unknown option
    EXPECT_EQ(errno, EINVAL);

    // With a null key, calls that return a number give -1, and calls that return text give an
    // empty string, never a null pointer.
    EXPECT_EQ(ckdb::keyDel(nullptr), -1);
    EXPECT_EQ(ckdb::keySetString(nullptr, "x"), -1);
    EXPECT_EQ(ckdb::keyGetValueSize(nullptr), -1);
    EXPECT_STREQ(ckdb::keyName(nullptr), "");
    EXPECT_STREQ(ckdb::keyString(nullptr), "");
}

TEST(KdbKeySet, SortedWithOneCursor) {
    // The first argument is no limit: other tests start with 0 and append. The keys go in as b, a,
    // c and must come out sorted.
    ckdb::_KeySet* ks = ckdb::ksNew(3, ckdb::keyNew("system/b", KEY_END), ckdb::keyNew("system/a", KEY_END),
                                    ckdb::keyNew("system/c", KEY_END), KS_END);
    ASSERT_NE(ks, nullptr);
    EXPECT_EQ(ckdb::ksGetSize(ks), 3);
    EXPECT_EQ(Names(ks), (std::vector<std::string>{"system/a", "system/b", "system/c"}));
    EXPECT_EQ(ckdb::ksNext(ks), nullptr);  // stays at the end
    EXPECT_EQ(ckdb::ksNext(ks), nullptr);

    // Appending puts the cursor on the new key.
    EXPECT_EQ(ckdb::ksAppendKey(ks, ckdb::keyNew("system/bb", KEY_END)), 4);
    // The set is now a, b, bb, c with the cursor on bb, so the next key is c and not the first
    // one.
    EXPECT_STREQ(ckdb::keyName(ckdb::ksNext(ks)), "system/c");

    ckdb::_Key* last = ckdb::ksPop(ks);
    EXPECT_STREQ(ckdb::keyName(last), "system/c");
    // A popped key belongs to the caller; 0 means that no set holds it and it was freed.
    EXPECT_EQ(ckdb::keyDel(last), 0);
    EXPECT_EQ(ckdb::ksGetSize(ks), 3);
    EXPECT_STREQ(ckdb::keyName(ckdb::ksNext(ks)), "system/a");  // taking a key out rewound

    ckdb::ksDel(ks);
    EXPECT_EQ(ckdb::ksPop(nullptr), nullptr);
    EXPECT_EQ(ckdb::ksRewind(nullptr), -1);
    EXPECT_EQ(ckdb::ksGetSize(nullptr), -1);
    EXPECT_EQ(ckdb::ksAppendKey(nullptr, nullptr), -1);
}

// Ownership mistakes show up under AddressSanitizer: a double free, a use
// after free or a leak at exit.
TEST(KdbKeySet, SetsShareKeysByReference) {
    ckdb::_Key* shared = ckdb::keyNew("system/s", KEY_VALUE, "one", KEY_END);
    ckdb::_KeySet* first = ckdb::ksNew(0, KS_END);
    ckdb::_KeySet* second = ckdb::ksNew(0, KS_END);
    ckdb::ksAppendKey(first, shared);
    ckdb::ksAppendKey(first, shared);  // already there: no second reference
    ckdb::ksAppendKey(second, shared);
    EXPECT_EQ(ckdb::ksGetSize(first), 1);
    // The result is the number of sets still holding the key. The test gives up its own claim here
    // and may use the pointer only while one of them lives.
    EXPECT_EQ(ckdb::keyDel(shared), 2);  // held by two sets: not freed
    ckdb::ksDel(first);
    EXPECT_STREQ(ckdb::keyString(shared), "one");  // still alive through `second`

    // A key of the same name replaces the old one, which is freed.
    ckdb::ksAppendKey(second, ckdb::keyNew("system/s", KEY_VALUE, "two", KEY_END));
    EXPECT_EQ(ckdb::ksGetSize(second), 1);
    // The probe only supplies a name: the lookup returns the set's own key, and the probe stays
    // the test's to delete.
    ckdb::_Key* probe = ckdb::keyNew("system/s", KEY_END);
    EXPECT_STREQ(ckdb::keyString(ckdb::ksLookup(second, probe, KDB_O_NONE)), "two");
    ckdb::keyDel(probe);

    // The name is made canonical before the search, so this spelling finds "system/s". KDB_O_POP
    // moves the key out to the caller, who then deletes it.
    ckdb::_Key* popped = ckdb::ksLookupByName(second, "system//s/", KDB_O_POP);
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(ckdb::ksGetSize(second), 0);
    EXPECT_EQ(ckdb::ksLookupByName(second, "system/s", KDB_O_NONE), nullptr);
    EXPECT_EQ(ckdb::keyDel(popped), 0);
    ckdb::ksDel(second);
}

// ---- the database ------------------------------------------------------------

TEST_F(Kdb, GetSelectsByOptions) {
    ASSERT_NE(open(), nullptr);
    // "system/apple" shares the letters of the parent but is not below it, and "user/app/a" lies
    // in the other namespace; neither may show up. Each value is its key's name, which the checks
    // further down rely on.
    for (const char* name : {"system/app", "system/app/a", "system/app/b", "system/app/b/x",
                             "system/app/b/x/y", "system/apple", "user/app/a"}) {
        ASSERT_EQ(set(name, name), 0) << name;
    }
    // KDB_O_NODIR drops keys that have keys below them. With KDB_O_NORECURSIVE only "system/app/a"
    // remains: "system/app/b" still counts as a directory, although its children are not listed.
    struct Case {
        ckdb::option_t options;
        std::vector<std::string> names;
    } cases[] = {
        {KDB_O_NONE, {"system/app", "system/app/a", "system/app/b", "system/app/b/x", "system/app/b/x/y"}},
        {KDB_O_SORT | KDB_O_NORECURSIVE, {"system/app", "system/app/a", "system/app/b"}},
        {KDB_O_NORECURSIVE | KDB_O_SORT | KDB_O_NODIR, {"system/app/a"}},
        {KDB_O_NODIR, {"system/app/a", "system/app/b/x/y"}},
    };
    // Pins the numeric values of these option combinations; renumbering a flag stops the build.
    static_assert((KDB_O_NORECURSIVE | KDB_O_SORT | KDB_O_DEL) == 0xC01);
    static_assert((KDB_O_NORECURSIVE | KDB_O_SORT | KDB_O_NODIR) == 0xC04);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(stored("system/app", c.options), c.names);
    }

    // Keys already in the set take the stored values in place; the result is
    // the set's size. Without KDB_O_DEL the parent stays the caller's.
    ckdb::_Key* old = ckdb::keyNew("system/app/a", KEY_VALUE, "old", KEY_END);
    ckdb::_KeySet* ks = ckdb::ksNew(1, old, KS_END);
    ckdb::_Key* parent = ckdb::keyNew("system/app", KEY_END);
    // Three keys: the parent, a and b. The set already held a, so only two are added.
    EXPECT_EQ(ckdb::kdbGet(handle_, ks, parent, KDB_O_NORECURSIVE), 3);
    EXPECT_EQ(ckdb::ksLookupByName(ks, "system/app/a", KDB_O_NONE), old);
    EXPECT_STREQ(ckdb::keyString(old), "system/app/a");
    EXPECT_EQ(ckdb::keyDel(parent), 0);

    // A parent that the set itself holds survives, KDB_O_DEL only drops the
    // caller's claim on it.
    ckdb::_Key* held = ckdb::ksLookupByName(ks, "system/app", KDB_O_NONE);
    // Changes the key in memory only, so the next get must bring the stored value back into the
    // same object.
    ckdb::keySetString(held, "changed");
    EXPECT_EQ(ckdb::kdbGet(handle_, ks, held, KDB_O_DEL | KDB_O_NORECURSIVE), 3);
    EXPECT_EQ(ckdb::ksLookupByName(ks, "system/app", KDB_O_NONE), held);
    EXPECT_STREQ(ckdb::keyString(held), "system/app");
    ckdb::ksDel(ks);

    errno = 0;
    // The parent is given up on failure as well, since nothing here could delete it afterwards.
    EXPECT_EQ(ckdb::kdbGet(nullptr, nullptr, ckdb::keyNew("system/app", KEY_END), KDB_O_DEL), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(Kdb, KeysPersistAcrossReopen) {
    ASSERT_NE(open(), nullptr);
    // Zero bytes at the start, in the middle and at the end would be lost if the value were
    // handled as a string.
    const Bytes binary{0, 1, 0, 255, 0};
    ASSERT_EQ(set("system/s/text", "value with spaces"), 0);
    ASSERT_EQ(set("system/s/empty", ""), 0);
    ASSERT_EQ(setBinary("system/s/blob", binary), 0);
    ASSERT_EQ(set("system/s/gone", "x"), 0);
    ASSERT_EQ(set("system/s/text", "replaced"), 0);

    ckdb::_Key* gone = ckdb::keyNew("system/s/gone", KEY_END);
    // Only marks the key; the removal happens when it is passed to kdbSetKey. The mark stays, so
    // the same key can be sent again.
    ckdb::keyRemove(gone);
    EXPECT_EQ(ckdb::kdbSetKey(handle_, gone), 0);
    EXPECT_EQ(ckdb::kdbSetKey(handle_, gone), 0);  // nothing left to remove is no failure
    ckdb::keyDel(gone);

    // After the reopen the values must come from the file and not from the old handle's memory.
    close();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(stored("system/s"),
              (std::vector<std::string>{"system/s/blob", "system/s/empty", "system/s/text"}));
    EXPECT_EQ(value("system/s/text"), "replaced");
    EXPECT_EQ(value("system/s/empty"), "");

    ckdb::_KeySet* ks = ckdb::ksNew(0, KS_END);
    ckdb::kdbGet(handle_, ks, ckdb::keyNew("system/s/blob", KEY_END), KDB_O_DEL);
    ckdb::_Key* blob = ckdb::ksLookupByName(ks, "system/s/blob", KDB_O_NONE);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(ckdb::keyIsBinary(blob), 1);
    ASSERT_EQ(ckdb::keyGetValueSize(blob), static_cast<ssize_t>(binary.size()));
    EXPECT_EQ(std::memcmp(ckdb::keyValue(blob), binary.data(), binary.size()), 0);
    ckdb::ksDel(ks);
}

// The file is what the header documents: checked with a reader of our own.
TEST_F(Kdb, FileFormatIsTheDocumentedOne) {
    ASSERT_NE(open(), nullptr);
    // Stored in the order z, a; the file must hold a first, as the comparison with Build below
    // shows.
    ASSERT_EQ(set("system/z", "zz"), 0);
    ASSERT_EQ(setBinary("system/a", {7, 8}), 0);
    const Bytes file = KdbRoot::Read(root_.db());
    ASSERT_GE(file.size(), 20u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "MKDB");
    EXPECT_EQ(Get32(file, 4), 1u);
    EXPECT_EQ(Get32(file, 8), 2u);
    EXPECT_EQ(Get32(file, 12), file.size() - 20);
    EXPECT_EQ(Get32(file, 16), Crc32(file.data() + 20, file.size() - 20));
    EXPECT_EQ(file, Build({{1, "system/a", std::string("\x07\x08", 2)}, {0, "system/z", "zz"}}));
}

TEST_F(Kdb, FailedWriteChangesNothing) {
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(set("system/k", "before"), 0);
    const Bytes file = KdbRoot::Read(root_.db());

    root_.blockWrites();
    errno = 0;
    EXPECT_EQ(set("system/k", "after"), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(set("system/new", "x"), -1);
    // A removal rewrites the file too, so it has to fail in the same way. The marked key is kept
    // and succeeds once writing works again.
    ckdb::_Key* k = ckdb::keyNew("system/k", KEY_END);
    ckdb::keyRemove(k);
    EXPECT_EQ(ckdb::kdbSetKey(handle_, k), -1);
    EXPECT_EQ(KdbRoot::Read(root_.db()), file);
    EXPECT_EQ(value("system/k"), "before");  // the handle's image is unchanged too
    EXPECT_EQ(value("system/new"), std::nullopt);

    root_.unblockWrites();
    EXPECT_EQ(ckdb::kdbSetKey(handle_, k), 0);
    ckdb::keyDel(k);
    EXPECT_EQ(value("system/k"), std::nullopt);
    EXPECT_EQ(ckdb::kdbSetKey(nullptr, nullptr), -1);
}

// What a crash in the middle of a write leaves: a partial temporary file next
// to the intact database.
TEST_F(Kdb, LeftoverTemporaryFileIsIgnored) {
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(set("system/k", "kept"), 0);
    close();
    KdbRoot::Write(root_.db() + ".tmp", {'M', 'K', 'D'});
    LogCapture log;
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(value("system/k"), "kept");
    // The leftover is not reported as damage.
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(set("system/k2", "x"), 0);
    // The store writes under the same temporary name and then moves the file into place, so the
    // old leftover is gone as well.
    EXPECT_FALSE(std::filesystem::exists(root_.db() + ".tmp"));
}

TEST_F(Kdb, OpenFailsCleanlyWhenTheFileCannotBeRead) {
    // An unreadable path is an error for the caller, unlike a damaged file, which is set aside and
    // replaced by an empty store.
    std::filesystem::create_directories(root_.db());  // a directory in the file's place
    errno = 0;
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(errno, EISDIR);
    std::filesystem::remove(root_.db());

    std::filesystem::remove_all(root_.host("/mnt/pstor"));
    KdbRoot::Write(root_.host("/mnt/pstor"), {'x'});  // a file in a directory's place
    errno = 0;
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(KdbRoot::Read(root_.host("/mnt/pstor")), Bytes{'x'});
}

// ---- damaged files -----------------------------------------------------------

class KdbDamaged : public Kdb {
protected:
    // Opens over `bytes`: the store must start empty, keep the bytes aside
    // and say so once.
    void expectKeptAside(const Bytes& bytes, const char* reason = nullptr) {
        KdbRoot::Write(root_.db(), bytes);
        LogCapture log;
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(stored("system"), std::vector<std::string>{});
        EXPECT_EQ(root_.asideFiles(), std::vector<std::string>{"keys.db.bad.1"});
        EXPECT_EQ(KdbRoot::Read(root_.db() + ".bad.1"), bytes);
        // The damaged file is moved, not copied, and no new one appears until something is stored.
        EXPECT_FALSE(std::filesystem::exists(root_.db()));
        const std::string expected = "kdb: " + root_.db() + " is damaged (";
        EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
        EXPECT_NE(log.text().find("; kept as " + root_.db() + ".bad.1, starting empty\n"), std::string::npos);
        EXPECT_EQ(log.text().rfind("app ", 0), 0u);
        if (reason) {
            EXPECT_NE(log.text().find(std::string("(") + reason + ")"), std::string::npos) << log.text();
        }
        close();
        // Frees the name for the next call: the loops below run this many times and expect number
        // 1 each time.
        std::filesystem::remove(root_.db() + ".bad.1");
    }

    Bytes valid() const {
        // Holds a string, a binary value with zero bytes and an empty value, in sorted order. The
        // records take 33 + 33 + 30 bytes, so the file has 116.
        return Build({{0, "system/Settings/alpha", "one"},
                      {1, "system/Settings/beta", std::string("\x2a\0\0\0", 4)},
                      {0, "system/Settings/gamma", ""}});
    }
};

TEST_F(KdbDamaged, EveryTruncationIsCaught) {
    const Bytes good = valid();
    // Starts at 0: an empty file counts as damaged too, not as a new database.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        expectKeptAside(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        // A failed ASSERT in the helper only leaves the helper, so the loop has to stop by itself.
        if (HasFatalFailure()) return;
    }
}

TEST_F(KdbDamaged, EveryCorruptedByteIsCaught) {
    const Bytes good = valid();
    for (std::size_t at = 0; at < good.size(); ++at) {
        SCOPED_TRACE(at);
        Bytes bad = good;
        // Flips one bit and leaves the checksum as it was, so damage to a record shows up as a
        // wrong sum.
        bad[at] ^= 0x10;
        expectKeptAside(bad);
        if (HasFatalFailure()) return;
    }
    Bytes longer = good;
    // The length at offset 12 still says 96, but 97 bytes now follow the header.
    longer.push_back(0);
    expectKeptAside(longer, "length does not match");
}

// Damage that a checksum over the records cannot see: the records are
// consistent with their checksum but not a database.
TEST_F(KdbDamaged, WellSummedNonsenseIsCaught) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    // Edits a good file and sums it again, so that the checksum holds and a later check has to
    // find the fault.
    auto edited = [&](const char* what, auto edit, const char* reason) {
        Bytes b = valid();
        edit(b);
        FixChecksum(b);
        cases.push_back({what, b, reason});
    };
    // Records are counted from 0: after three good ones, no bytes are left for record 3.
    edited(
        "one key more than present", [](Bytes& b) { Set32(b, 8, 4); }, "record 3 is damaged");
    edited(
        "one key fewer than present", [](Bytes& b) { Set32(b, 8, 2); }, "key count does not match");
    // Gives a different reason than a count of 4, so such a count is refused before the records
    // are walked.
    edited(
        "huge key count", [](Bytes& b) { Set32(b, 8, 0xFFFFFFFF); }, "key count does not match");
    edited(
        "unknown value type", [](Bytes& b) { b[20] = 2; }, "record 0 is damaged");
    // Offset 21 is the first record's name length. The value is so near the 32-bit limit that
    // adding an offset in 32 bits could wrap and look small.
    edited(
        "name longer than the file", [](Bytes& b) { Set32(b, 21, 0xFFFFFFF0); }, "record 0 is damaged");
    edited(
        "version 2", [](Bytes& b) { Set32(b, 4, 2); }, "version 2 not supported");
    edited(
        "bad magic", [](Bytes& b) { b[0] = 'X'; }, "not a key database");
    cases.push_back(
        {"name outside the namespaces", Build({{0, "settings/x", "v"}}), "record 0 has a bad name"});
    cases.push_back({"name not canonical", Build({{0, "system//x/", "v"}}), "record 0 has a bad name"});
    // The explicit length of 10 keeps the NUL and the b after it in the name.
    cases.push_back(
        {"name with a NUL", Build({{0, std::string("system/a\0b", 10), "v"}}), "record 0 has a bad name"});
    cases.push_back({"names out of order", Build({{0, "system/b", ""}, {0, "system/a", ""}}),
                     "record 1 is out of order"});
    // Names must rise strictly, so an equal name is reported as out of order.
    cases.push_back(
        {"name twice", Build({{0, "system/a", "1"}, {0, "system/a", "2"}}), "record 1 is out of order"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectKeptAside(c.bytes, c.reason);
        if (HasFatalFailure()) return;
    }
}

TEST_F(KdbDamaged, StoreIsUsableAfterwardsAndNothingIsOverwritten) {
    const Bytes first{'g', 'a', 'r', 'b', 'a', 'g', 'e'};
    KdbRoot::Write(root_.db(), first);
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(set("system/after", "yes"), 0);
    close();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(value("system/after"), "yes");
    close();

    const Bytes whole = valid();
    // Cuts the file ten bytes into the first record.
    const Bytes second(whole.begin(), whole.begin() + 30);
    KdbRoot::Write(root_.db(), second);
    ASSERT_NE(open(), nullptr);
    // The second damaged file takes the next free number, so the first one is still there
    // unchanged.
    EXPECT_EQ(root_.asideFiles(), (std::vector<std::string>{"keys.db.bad.1", "keys.db.bad.2"}));
    EXPECT_EQ(KdbRoot::Read(root_.db() + ".bad.1"), first);
    EXPECT_EQ(KdbRoot::Read(root_.db() + ".bad.2"), second);
}

TEST_F(KdbDamaged, ValidFileLoadsExactly) {
    // Shows that the store accepts what Build makes, so the damaged cases fail because of their
    // edits and not because of the helper.
    KdbRoot::Write(root_.db(), valid());
    LogCapture log;
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(
        stored("system/Settings"),
        (std::vector<std::string>{"system/Settings/alpha", "system/Settings/beta", "system/Settings/gamma"}));
    EXPECT_EQ(value("system/Settings/alpha"), "one");
    EXPECT_EQ(value("system/Settings/gamma"), "");
    EXPECT_EQ(root_.asideFiles(), std::vector<std::string>{});
    EXPECT_EQ(log.text(), "");
}

}  // namespace
