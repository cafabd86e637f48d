/*
 * Builds sound files byte by byte, whole or deliberately damaged, and checks how the sound
 * database takes them by return code, log line and what can still be queried afterwards. Two ways
 * in are covered: the global database, which must be created before a load and deleted after it
 * and copies the samples into a block of its own, and a parse into a caller's record, whose sounds
 * point into the caller's image. A SoundSpec describes a file, soundFile turns it into bytes, and
 * the fixtures check after each test that nothing is left allocated.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/bdrom/sounddb/sounddb.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace dbfix;

namespace {

// One index entry. The coding byte holds the channel configuration in its high four bits and the
// sampling frequency in its low four, and bits keeps its value in the top two: 0x31 reads as 3 and
// 1, 0xC0 as 3.
struct Sound {
    u8 coding = 0x11;  // channel configuration 1, sampling frequency 1
    u8 bits = 0x40;    // bits per sample 1
    u32 start = 0;
    u32 length = 0;
};

// By default three sounds lie back to back at 0 to 1000, 1000 to 5000 and 5000 to 7000, so they
// fill the 7000 sample bytes exactly. Tests change single fields to break one rule at a time.
struct SoundSpec {
    std::string type = "BCLK";
    std::string version = "0200";
    std::vector<Sound> sounds = {{.start = 0, .length = 1000},
                                 {.start = 1000, .length = 4000},
                                 {.coding = 0x31, .bits = 0xC0, .start = 5000, .length = 2000}};
    std::optional<u32> indexLength{};  // written when not the one the entries make
    std::optional<u32> dataStart{};    // written when not right behind the entries
    std::size_t dataBytes = 7000;      // sample bytes that follow the sound data start
};

// Sample byte i of the sound data: distinct enough to tell the sounds apart.
u8 sample(std::size_t i) { return static_cast<u8>(i * 7 + i / 251); }

// The entries start at byte 46: 4 type, 4 version, 4 data start, 4 extension, 24 zeros, 4 index
// length, 1 zero byte and 1 count. Each entry takes 10 bytes and 2 bytes of padding follow, so
// three sounds give 46 + 30 + 2 = 78.
std::size_t dataStartOf(const SoundSpec& s) { return 46 + 10 * s.sounds.size() + 2; }

Bytes soundFile(const SoundSpec& s) {
    Bytes b;
    putText(b, s.type);
    putText(b, s.version);
    const std::size_t start = dataStartOf(s);
    // An override changes just the stored address; the samples are still written at the computed
    // start.
    put32(b, s.dataStart.value_or(static_cast<u32>(start)));
    put32(b, 0);  // extension data
    zeros(b, 24);
    // The length covers the zero byte, the count and the entries, but not its own four bytes: 2 +
    // 30 = 32 for three sounds.
    put32(b, s.indexLength.value_or(static_cast<u32>(2 + 10 * s.sounds.size())));
    put8(b, 0);
    put8(b, static_cast<unsigned>(s.sounds.size()));
    for (const Sound& e : s.sounds) {
        put8(b, e.coding);
        put8(b, e.bits);
        put32(b, e.start);
        put32(b, e.length);
    }
    zeros(b, start - b.size());
    // The i / 251 term in sample breaks the 256-byte period that i * 7 alone would have: sample(0)
    // is 0 and sample(256) is 1.
    for (std::size_t i = 0; i < s.dataBytes; ++i) b.push_back(sample(i));
    return b;
}

int load(const Bytes& file) { return SOUNDDBLoadFromBytes(std::span<const u8>(file)); }

// Index 0 is the strictest probe, because it is refused only when the count is zero or there is no
// database.
void expectNoSounds() {
    u8 attr[3];
    u8* data = nullptr;
    u32 length = 0;
    EXPECT_EQ(SOUNDDBGetSoundInfo(0, attr), -1);
    EXPECT_EQ(SOUNDDBGetSoundData(0, &data, &length), -1);
}

class SoundDb : public ::testing::Test {
protected:
    // leaks_ is a member, so it already exists when the database is created here.
    void SetUp() override { ASSERT_EQ(SOUNDDBCreate(), 0); }
    void TearDown() override {
        // Every test must leave the database in existence, even after failed loads. The leak check
        // has to follow the delete, which releases the tables and the block.
        EXPECT_EQ(SOUNDDBDelete(), 0);
        leaks_.expectNothingLeft();
    }
    OsLeakCheck leaks_;
};

TEST_F(SoundDb, SoundsAreGivenOutFromTheirBlock) {
    const Bytes file = soundFile({});
    ASSERT_EQ(load(file), 0);
    u8* first = nullptr;
    u32 length = 0;
    ASSERT_EQ(SOUNDDBGetSoundData(0, &first, &length), 0);
    EXPECT_EQ(length, 1000u);
    u8* third = nullptr;
    ASSERT_EQ(SOUNDDBGetSoundData(2, &third, &length), 0);
    // The sounds share one block, so the distance between two pointers equals the distance between
    // their start offsets.
    EXPECT_EQ(third, first + 5000);
    EXPECT_EQ(length, 2000u);
    // The block holds the 7000 bytes from the sound data start, copied.
    const std::size_t start = dataStartOf({});
    EXPECT_NE(third, file.data() + start + 5000);
    // The indexes cover both ends of the block and the border between the second and third sound.
    for (std::size_t i : {0u, 4999u, 5000u, 6999u}) EXPECT_EQ(first[i], sample(i)) << i;

    u8 attr[3] = {};
    ASSERT_EQ(SOUNDDBGetSoundInfo(2, attr), 0);
    // The three bytes are channel configuration, sampling frequency and bits per sample, unpacked
    // from 0x31 and 0xC0.
    EXPECT_EQ(attr[0], 3);
    EXPECT_EQ(attr[1], 1);
    EXPECT_EQ(attr[2], 3);
    ASSERT_EQ(SOUNDDBGetSoundInfo(0, attr), 0);
    EXPECT_EQ(attr[0], 1);
    EXPECT_EQ(attr[2], 1);
}

// One file with its expected return code and log line; line is null for files that load.
struct Case {
    const char* name;
    Bytes file;
    int code;
    const char* line;
};

SoundSpec withSounds(std::vector<Sound> sounds, std::size_t dataBytes) {
    return {.sounds = std::move(sounds), .dataBytes = dataBytes};
}

TEST_F(SoundDb, LoadBoundsAndLimits) {
    const Bytes good = soundFile({});
    SoundSpec startPastEnd{};
    // One past the size is needed for the failure: a start exactly at the end is accepted, as the
    // empty sound in EmptyIndexes shows.
    startPastEnd.dataStart = static_cast<u32>(good.size() + 1);
    SoundSpec countBeyondEntries{};
    countBeyondEntries.dataBytes = 0;
    Bytes fewerEntries = soundFile(countBeyondEntries);
    // The count still says three, but only entries 0 and 1 and half of entry 2 are there.
    fewerEntries.resize(46 + 25);  // two and a half entries

    // The last sound's end sets the size of the block. With a last end of 7000, a first sound
    // reaching 9000 is refused although the file holds 9000 bytes. 0xFFFFFFF0 + 0x20 wraps to 16
    // in 32 bits, which would match the 16 bytes present, so the sum itself must be checked. The
    // last cuts follow the layout: the index length is at bytes 40 to 43 and the count at byte 45.
    const Case cases[] = {
        {"exact size", good, 0, nullptr},
        {"one sample byte short", cut(good, good.size() - 1), -3, "SOUNDDBLoad: Failed to LOAD SOUNDDATA!"},
        {"entries cut short", fewerEntries, -3, "Failed to read!"},
        {"sound data start past the end", soundFile(startPastEnd), -3, "Failed to seek in file!"},
        {"an earlier sound ends beyond the last one",
         soundFile(withSounds({{.start = 0, .length = 9000}, {.start = 5000, .length = 2000}}, 9000)), -4,
         "sound 0 lies outside the sound data!"},
        {"the size sum wraps",
         soundFile(withSounds({{.start = 0, .length = 16}, {.start = 0xFFFFFFF0, .length = 0x20}}, 16)), -4,
         "size of the sound data overflows!"},
        {"a sound beyond the end of 32 bits",
         soundFile(withSounds({{.start = 0xFFFFFFFF, .length = 0xFFFFFFFF}}, 0)), -4,
         "size of the sound data overflows!"},
        {"type", soundFile({.type = "MOBJ"}), -4, "SOUNDDBLoad: Invalid type indicator!"},
        {"0088", soundFile({.version = "0088"}), -4, "SOUNDDBLoad: Version Number Invalid!"},
        {"0089", soundFile({.version = "0089"}), 0, nullptr},
        {"fifteen bytes", cut(good, 15), -3, "SOUNDDBLoad: Failed to read type indicator!"},
        {"cut before the index length", cut(good, 39), -3, "Failed to seek in file!"},
        {"cut inside the index length", cut(good, 42), -3, "SOUNDDBLoad: Failed to read length!"},
        {"cut before the count", cut(good, 45), -3, "Failed to read!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps a line logged by an earlier file from satisfying this
        // one.
        LogCapture log;
        // All cases load into the same database. Failures that follow a successful load, such as
        // the one after "exact size", also show that the earlier sounds are dropped.
        EXPECT_EQ(load(c.file), c.code);
        // Must come before the log check, because a successful case has no line to look for.
        if (c.code == 0) continue;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        // Never a count without its tables and samples.
        expectNoSounds();
    }
}

TEST_F(SoundDb, SourcePathAndLineInTheSharedLines) {
    LogCapture log;
    EXPECT_EQ(load(cut(soundFile({}), 45)), -3);
    EXPECT_TRUE(log.contains("src/core/bdrom/sounddb/")) << log.text();
}

TEST_F(SoundDb, EmptyIndexes) {
    LogCapture log;
    // The count and three entries are still in the file; a zero index length overrides them, and
    // the load succeeds with no sounds.
    ASSERT_EQ(load(soundFile({.indexLength = 0})), 0);
    EXPECT_TRUE(log.contains("length is zero!"));
    expectNoSounds();
    // A non-zero length that lists no sound holds no sounds either.
    ASSERT_EQ(load(soundFile({.sounds = {}, .dataBytes = 0})), 0);
    expectNoSounds();
    // Empty sounds still have an address.
    ASSERT_EQ(load(soundFile(withSounds({{.start = 0, .length = 0}}, 0))), 0);
    u8* data = nullptr;
    // Starts at 7 so that the zero expected below proves the call wrote it.
    u32 length = 7;
    ASSERT_EQ(SOUNDDBGetSoundData(0, &data, &length), 0);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(SoundDb, QueriesCheckTheirArguments) {
    ASSERT_EQ(load(soundFile({})), 0);
    u8 attr[3];
    u8* data = nullptr;
    u32 length = 0;
    LogCapture log;
    // With three sounds the valid indexes are 0 to 2, so 3 is the first one refused. A bad index
    // gives -1 and a null pointer -2.
    EXPECT_EQ(SOUNDDBGetSoundInfo(3, attr), -1);
    EXPECT_TRUE(log.contains("SOUNDDBGetSoundInfo: Index too large!"));
    EXPECT_EQ(SOUNDDBGetSoundData(3, &data, &length), -1);
    EXPECT_TRUE(log.contains("SOUNDDBGetSoundData: Index too large!"));
    EXPECT_EQ(SOUNDDBGetSoundInfo(0, nullptr), -2);
    EXPECT_TRUE(log.contains("SOUNDDBGetSoundInfo: NULL pointer!"));
    EXPECT_EQ(SOUNDDBGetSoundData(0, nullptr, &length), -2);
    EXPECT_EQ(SOUNDDBGetSoundData(0, &data, nullptr), -2);
    EXPECT_TRUE(log.contains("SOUNDDBGetSoundData: NULL pointer!"));
    // The sound number is eight bits: 256 is sound 0.
    const int n = 256;
    // The cast keeps the low eight bits, so 256 becomes 0 and the length is that of the first
    // sound, 1000.
    ASSERT_EQ(SOUNDDBGetSoundData(static_cast<u8>(n), &data, &length), 0);
    EXPECT_EQ(length, 1000u);
}

TEST_F(SoundDb, ReloadFreesThePreviousSounds) {
    ASSERT_EQ(load(soundFile({})), 0);
    ASSERT_EQ(load(soundFile(withSounds({{.start = 0, .length = 3}}, 3))), 0);
    u8* data = nullptr;
    u32 length = 0;
    ASSERT_EQ(SOUNDDBGetSoundData(0, &data, &length), 0);
    EXPECT_EQ(length, 3u);
    // Index 1 was valid in the first file, so this fails if the old count or tables survive the
    // reload.
    EXPECT_EQ(SOUNDDBGetSoundData(1, &data, &length), -1);
    // A failing load leaves no sound of the previous one.
    EXPECT_EQ(load(soundFile({.version = "0001"})), -4);
    expectNoSounds();
    LogCapture log;
    // An empty optional stands for a file that couldn't be opened.
    EXPECT_EQ(SOUNDDBLoadFromBytes(std::nullopt), -1);
    EXPECT_TRUE(log.contains("SOUNDDBLoad: Could not open file!"));
}

TEST_F(SoundDb, TheDiscsFile) {
    DiscRoot root;
    // Sounds are loaded first so that the failing SOUNDDBLoad has something to clear.
    ASSERT_EQ(load(soundFile({})), 0);
    LogCapture log;
    EXPECT_EQ(SOUNDDBLoad(), -1);  // no sound.bdmv on this disc
    EXPECT_TRUE(log.contains("SOUNDDBLoad: Could not open file!"));
    expectNoSounds();
    // The query's complaint is about the index and not a missing database: after a failed load the
    // database still exists, with a count of zero.
    EXPECT_TRUE(log.contains("Index too large!"));

    root.write("/mnt/cdrom/BDMV/AUXDATA/sound.bdmv", soundFile({}));
    ASSERT_EQ(SOUNDDBLoad(), 0);
    u8* data = nullptr;
    u32 length = 0;
    ASSERT_EQ(SOUNDDBGetSoundData(1, &data, &length), 0);
    EXPECT_EQ(length, 4000u);
    // The second sound starts at offset 1000 of the sample data, so its first byte is
    // sample(1000).
    EXPECT_EQ(data[0], sample(1000));
}

// ---- a sound image in the caller's memory ----

class SoundParse : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs after every test, including those that already freed the record or never filled it,
        // so freeing twice or freeing a zeroed record must do no harm. That is why record_ starts
        // out zeroed.
        SOUNDDBParsedFree(&record_);
        leaks_.expectNothingLeft();
    }
    OsLeakCheck leaks_;
    tagSOUNDDB_db record_{};
};

TEST_F(SoundParse, PointsIntoTheImage) {
    Bytes image = soundFile({});
    ASSERT_EQ(SOUNDDBParse(image.data(), &record_), 0);
    u8* data = nullptr;
    u32 length = 0;
    ASSERT_EQ(SOUNDDBGetParsedSoundData(&record_, 2, &data, &length), 0);
    // Nothing is copied: the third sound is at 78 + 5000 = 5078 in the image. The image must
    // therefore outlive any use of the record's sounds.
    EXPECT_EQ(data, image.data() + dataStartOf({}) + 5000);
    EXPECT_EQ(length, 2000u);
    u8 attr[3] = {};
    ASSERT_EQ(SOUNDDBGetParsedSoundInfo(&record_, 2, attr), 0);
    EXPECT_EQ(attr[0], 3);

    LogCapture log;
    EXPECT_EQ(SOUNDDBGetParsedSoundData(&record_, 3, &data, &length), -1);
    EXPECT_TRUE(log.contains("SOUNDDBGetParsedSoundData: Index 3 too large. Num sound entries 3 !"))
        << log.text();
    EXPECT_EQ(SOUNDDBGetParsedSoundInfo(&record_, 3, attr), -1);
    EXPECT_TRUE(log.contains("SOUNDDBGetParsedSoundInfo: Index too large!"));
    EXPECT_EQ(SOUNDDBGetParsedSoundData(nullptr, 0, &data, &length), -1);
    EXPECT_TRUE(log.contains("SOUNDDBGetParsedSoundData: Database not created!"));
    EXPECT_EQ(SOUNDDBGetParsedSoundInfo(&record_, 0, nullptr), -2);

    SOUNDDBParsedFree(&record_);
    // Freeing resets the count, so even index 0 is refused afterwards.
    EXPECT_EQ(SOUNDDBGetParsedSoundData(&record_, 0, &data, &length), -1);
    SOUNDDBParsedFree(nullptr);
}

TEST_F(SoundParse, RefusedImages) {
    Bytes badVersion = soundFile({.version = "0088"});
    Bytes badType = soundFile({.type = "bclk"});
    // The last sound ends at 5, while sound 0 ends at 10 and sound 1 at 6. Both reach too far, and
    // the first one is reported.
    Bytes outside = soundFile(
        withSounds({{.start = 0, .length = 10}, {.start = 2, .length = 4}, {.start = 0, .length = 5}}, 10));
    const Case cases[] = {
        {"0088", badVersion, -4, "SOUNDDBParse: Version Number Invalid!"},
        {"type", badType, -4, "SOUNDDBParse: Invalid type indicator!"},
        {"a sound beyond the last one's end", outside, -4, "sound 0 lies outside the sound data!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parse takes a pointer to writable bytes, while the table is const, so each case
        // works on its own copy.
        Bytes image = c.file;
        LogCapture log;
        EXPECT_EQ(SOUNDDBParse(image.data(), &record_), c.code);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        // A refused image must leave an empty record, with neither a count nor a table that a
        // caller could go on to use.
        EXPECT_EQ(record_.number_of_sound_entries, 0);
        EXPECT_EQ(record_.attributes, nullptr);
    }
    EXPECT_EQ(SOUNDDBParse(nullptr, &record_), -1);
    Bytes image = soundFile({});
    EXPECT_EQ(SOUNDDBParse(image.data(), nullptr), -1);
}

TEST_F(SoundParse, EmptyIndex) {
    Bytes image = soundFile({.indexLength = 0});
    // 44 bytes end right after the index length, so this parse fails if it reads the zero byte or
    // the count.
    image.resize(44);  // nothing of the index beyond its length is needed
    ASSERT_EQ(SOUNDDBParseFromBytes(image, &record_), 0);
    EXPECT_EQ(record_.number_of_sound_entries, 0);
    image = soundFile({.indexLength = 0});
    // This entry point gets no length, so it is given the complete image.
    ASSERT_EQ(SOUNDDBParse(image.data(), &record_), 0);
    EXPECT_EQ(record_.number_of_sound_entries, 0);
}

TEST_F(SoundParse, WithItsLengthTheSamplesMustBeInside) {
    Bytes image = soundFile({});
    std::span<u8> whole(image);
    ASSERT_EQ(SOUNDDBParseFromBytes(whole, &record_), 0);
    EXPECT_EQ(record_.number_of_sound_entries, 3);
    // The record is released before the next parse writes into it, so its tables are not lost.
    SOUNDDBParsedFree(&record_);

    LogCapture log;
    // The image is 7078 bytes and the last sound ends on its final byte, so dropping one byte is
    // enough for a refusal.
    EXPECT_EQ(SOUNDDBParseFromBytes(whole.first(whole.size() - 1), &record_), -3);
    EXPECT_TRUE(log.contains("sound data lies beyond the image!")) << log.text();
    EXPECT_EQ(record_.number_of_sound_entries, 0);
    // 50 bytes stop four bytes into the first entry, so this fails in the index and not in the
    // samples.
    EXPECT_EQ(SOUNDDBParseFromBytes(whole.first(50), &record_), -3);
    EXPECT_EQ(record_.attributes, nullptr);
}

// ---- life cycle ----

TEST(SoundDbLifeCycle, CreateTwiceAndMissingDatabase) {
    OsLeakCheck leaks;
    LogCapture log;
    // A plain TEST is used because the SoundDb fixture would already have created the database.
    // With none there, each call must fail with -1 and a line of its own.
    EXPECT_EQ(SOUNDDBDelete(), -1);
    EXPECT_TRUE(log.contains("SOUNDDBDelete: Database doesn't exist!"));
    EXPECT_EQ(SOUNDDBLoad(), -1);
    EXPECT_TRUE(log.contains("SOUNDDBLoad: Database doesn't exist!"));
    u8 attr[3];
    EXPECT_EQ(SOUNDDBGetSoundInfo(0, attr), -1);
    EXPECT_TRUE(log.contains("SOUNDDBGetSoundInfo: Database not created!"));
    u8* data = nullptr;
    u32 length = 0;
    EXPECT_EQ(SOUNDDBGetSoundData(0, &data, &length), -1);
    EXPECT_TRUE(log.contains("SOUNDDBGetSoundData: Database not created!"));

    ASSERT_EQ(SOUNDDBCreate(), 0);
    ASSERT_EQ(load(soundFile({})), 0);
    // The refused second create must not disturb what is loaded; the query for sound 2 below works
    // only if all three sounds are still there.
    EXPECT_EQ(SOUNDDBCreate(), -1);
    EXPECT_TRUE(log.contains("SOUNDDBCreate: Database already created!"));
    EXPECT_EQ(SOUNDDBGetSoundInfo(2, attr), 0);  // the first handle is intact
    EXPECT_EQ(SOUNDDBDelete(), 0);               // frees the tables and the block
    leaks.expectNothingLeft();
}

}  // namespace
