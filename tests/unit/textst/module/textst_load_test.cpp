// Loading: the dialog style set into pool records and the dialog count, the
// fonts from the disc's AUXDATA folder, the converters, the user styles and
// the flush that empties the module again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "recorders/log_capture.h"
#include "module_rig.h"
#include "runtime/temp_root.h"
#include "fixtures/textst_stream.h"

namespace {

using namespace stream_build;
using parts_double::Journal;
using Strings = std::vector<std::string>;

// Hands a whole stream to the module in one call. The ASSERT returns only from this helper when it
// fails, so the calling test goes on and its next checks fail as well.
void Feed(ModuleRig& rig, const Bytes& stream) {
    ASSERT_EQ(TextSTAddData(rig.handle, stream.data(), static_cast<u32>(stream.size())), 0);
}

Bytes WriterStream(const char* name) {
    return textst_fixture::CollectPes(textst_fixture::ReadFile(textst_fixture::Dir() + "/" + name + ".m2ts"));
}

// Blocks the pool can still give.
u32 FreeBlocks(const tag_TextSTInfo* info) {
    // Drains the pool by asking for single bytes until it gives null. Each request costs one block
    // however small it is, so the number of pointers equals the number of free blocks.
    std::vector<void*> taken;
    while (void* block = OS_MemPoolAlloc(info->pool, 1)) taken.push_back(block);
    // Every block goes back before the count is returned, so measuring leaves the pool as full as
    // it was and the helper can be called repeatedly in one test.
    for (void* block : taken) EXPECT_EQ(OS_MemPoolFree(info->pool, block), 0);
    return static_cast<u32>(taken.size());
}

// Follows one set through load, second load and flush, checking the records against the
// description of the same fixture and the pool against a block count taken before anything was
// fed.
TEST(TextSTLoad, TheWritersSetAndDialogCount) {
    const textst_fixture::Description want = textst_fixture::Describe("styles");
    ModuleRig rig;
    rig.create();
    const u32 blocks = FreeBlocks(rig.info());
    Feed(rig, WriterStream("styles"));
    ASSERT_EQ(TextSTLoad(rig.handle), 0);
    const tag_TextSTInfo* info = rig.info();
    ASSERT_NE(info->dss, nullptr);
    EXPECT_EQ(info->dssLoaded, 1u);
    EXPECT_EQ(info->numberOfDialogs, want.dialogs.size());
    EXPECT_EQ(info->dss->numberOfRegionStyles, want.styles.size());
    EXPECT_EQ(TextSTGetNumberOfUserStyles(rig.handle), want.users.size());
    for (std::size_t i = 0; i < want.styles.size(); ++i) {
        const tag_TextSTRegionStyle& s = info->dss->regionStyles[i];
        EXPECT_EQ(s.regionHorizontalPosition, want.styles[i].x) << i;
        EXPECT_EQ(s.fontSize, want.styles[i].fontSize) << i;
        ASSERT_NE(s.userStyles, nullptr);
        EXPECT_EQ(s.userStyles[1].fontSizeIncDec, 1) << "the second user style makes the font smaller";
        EXPECT_EQ(s.userStyles[1].fontSizeDelta, 8);
    }
    // The palette is handed over as raw bytes, 5 to an entry, so 4 entries would be journalled as
    // LoadPalette(20). The comparison is with the whole journal, so the load must make no other
    // journalled call.
    EXPECT_EQ(Journal(), (Strings{"LoadPalette(" + std::to_string(5 * want.palette.size()) + ")"}));
    // The set record, its region styles and one user-style array per style.
    EXPECT_EQ(FreeBlocks(info), blocks - 2 - want.styles.size());
    // A second load keeps the set and reads the palette and the count again.
    ASSERT_EQ(TextSTLoad(rig.handle), 0);
    // Taking the set from the pool again would lower this count, so an equal count shows that the
    // second load reused the records.
    EXPECT_EQ(FreeBlocks(info), blocks - 2 - want.styles.size());
    ASSERT_EQ(TextSTFlush(rig.handle), 0);
    EXPECT_EQ(FreeBlocks(info), blocks) << "the flush returns the set";
    EXPECT_EQ(info->dss, nullptr);
    EXPECT_EQ(TextSTGetNumberOfUserStyles(rig.handle), 0u);
}

// Each failure returns what was taken from the pool and leaves no set.
TEST(TextSTLoad, RefusedSetsReturnEveryRecord) {
    // Byte 5 is the low byte of the packet length in a PES header. Raising it by one moves the end
    // of the style packet into the dialog packet, so the dialog no longer starts where the first
    // packet ends.
    Bytes longFirstPacket = StylePacket(1) + DialogPacket({0, 1});
    longFirstPacket[5] += 1;  // the first packet claims the first dialog's first byte
    // 255 region styles fail at the one array that holds them all. The 30 styles of the row with
    // user styles get past that array and fail later, at the arrays allocated per style.
    Bytes manyStyles = StylePacket(0, 255);
    // Kept as a named object because the last row takes begin and end from it. Two separate
    // StylePacket(0) calls would give iterators into different temporaries.
    const Bytes whole = StylePacket(0);
    Bytes manyUsers = StylePacket(0, 30, 1);  // more user-style arrays than the pool has blocks
    struct Row {
        const char* name;
        Bytes stream;
        const char* logged;
    };
    const Row rows[] = {
        {"first dialog", longFirstPacket, "textstLoadDSS: First DPS at"},
        {"region styles", manyStyles, "textstLoadDSS: Failed to allocate buffer for DSS region styles!"},
        {"user styles", manyUsers, "textstLoadDSS: Failed to allocate buffer for DSS user styles!"},
        {"cut short", Bytes(whole.begin(), whole.end() - 3), "textstLoadDSS: DSS runs past"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new module for each row gives every set a full pool, so one row's outcome cannot
        // depend on the row before.
        ModuleRig rig;
        rig.create();
        const u32 blocks = FreeBlocks(rig.info());
        Feed(rig, row.stream);
        LogCapture log;
        EXPECT_EQ(TextSTLoad(rig.handle), -1);
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
        EXPECT_TRUE(log.contains("TextSTLoad: Failed to load the DSS!"));
        EXPECT_EQ(rig.info()->dss, nullptr);
        EXPECT_EQ(rig.info()->dssLoaded, 0u);
        // This matters most for the user-styles row: the set record, the region styles and the
        // first user-style arrays are already taken when the pool runs out, and all of them have
        // to come back.
        EXPECT_EQ(FreeBlocks(rig.info()), blocks);
    }
    ModuleRig rig;
    rig.create();
    Feed(rig, Stream({{0, 1}}));
    // Here the set itself is well formed and only the palette step fails, which has its own log
    // line but the same result of -1.
    parts_double::Fail("LoadPalette");
    LogCapture log;
    EXPECT_EQ(TextSTLoad(rig.handle), -1);
    EXPECT_TRUE(log.contains("TextSTLoad: Failed to load palette!"));
}

TEST(TextSTLoad, EncodingsOfTheCharacterCodes) {
    ModuleRig rig;
    rig.create();
    // The codes are set one after another on the same module, so each pass after the first
    // replaces an open converter.
    for (u32 code = 1; code <= 7; ++code) {
        EXPECT_EQ(TextSTSetEncoding(rig.handle, code), 0) << code;
        EXPECT_NE(rig.info()->converter, nullptr) << code;
    }
    EXPECT_EQ(TextSTSetEncoding(rig.handle, 0), 0);
    EXPECT_EQ(rig.info()->converter, nullptr) << "code 0 closes the converter";
    for (const u32 code : {8u, 255u}) {
        // Opens a converter first, so that the null check after the refusal shows a real closing
        // and not a converter that was never there.
        ASSERT_EQ(TextSTSetEncoding(rig.handle, 3), 0);
        LogCapture log;
        EXPECT_EQ(TextSTSetEncoding(rig.handle, code), -1);
        EXPECT_TRUE(log.contains("TextSTSetEncoding: Unrecognized encoding " + std::to_string(code) + "!"));
        EXPECT_EQ(rig.info()->converter, nullptr) << "the old converter is closed first";
    }
}

// Puts two real fonts under the host folder that stands for the disc's AUXDATA path, so the font
// tests go through real file access without a disc.
class TextSTFonts : public testing::Test {
protected:
    void SetUp() override {
        auxdata_ = root_.host("/mnt/cdrom/BDMV/AUXDATA");
        std::filesystem::create_directories(auxdata_);
        for (const char* name : {"00000.otf", "00001.otf"})
            std::filesystem::copy_file(textst_fixture::AuxdataRoot() + "/BDMV/AUXDATA/" + name,
                                       auxdata_ + "/" + name);
    }
    // Builds the list as a count byte followed by the identifiers, with no separators or
    // terminator. Two identifiers of five characters make 1 + 10 = 11 bytes, so an identifier of
    // another length would shift all those after it.
    static Bytes List(const std::vector<std::string>& ids) {
        Bytes list{static_cast<u8>(ids.size())};
        for (const std::string& id : ids) list.insert(list.end(), id.begin(), id.end());
        return list;
    }
    TempRoot root_{"textst_fonts"};
    std::string auxdata_;
};

TEST_F(TextSTFonts, ReadWholeInTheListsOrder) {
    ModuleRig rig;
    rig.create();
    // The order is the reverse of the file names, so loading in directory or name order would fail
    // the comparison below.
    const Bytes list = List({"00001", "00000"});
    ASSERT_EQ(TextSTLoadFonts(rig.handle, list.data()), 0);
    ASSERT_EQ(rig.info()->fontCount, 2u);
    for (u32 i = 0; i < 2; ++i) {
        const std::vector<u8> file = TempRoot::Read(auxdata_ + (i == 0 ? "/00001.otf" : "/00000.otf"));
        EXPECT_EQ(
            std::vector<u8>(rig.info()->fonts[i].data, rig.info()->fonts[i].data + rig.info()->fonts[i].size),
            file)
            << i;
    }
    const Bytes none{0};
    ASSERT_EQ(TextSTLoadFonts(rig.handle, none.data()), 0);
    EXPECT_EQ(rig.info()->fontCount, 0u) << "a count of 0 unloads and loads nothing";
    // A null list is a bad argument with its own code, -5, unlike a count of 0, which is accepted.
    EXPECT_EQ(TextSTLoadFonts(rig.handle, nullptr), -5);
}

// Any failure unloads the fonts read before it; nothing is left allocated.
TEST_F(TextSTFonts, AFailureUnloadsEveryFont) {
    { std::ofstream big(auxdata_ + "/00002.otf"); }
    // One byte above 32 MiB: 33,554,432 + 1 = 33,554,433, the number the log line must show.
    // Resizing an empty file reaches that size without the test writing the data.
    std::filesystem::resize_file(auxdata_ + "/00002.otf", (32u << 20) + 1);
    { std::ofstream empty(auxdata_ + "/00003.otf"); }
    struct Row {
        const char* name;
        std::string lastId;
        const char* logged;
    };
    // Each identifier is five characters long, so the list stays aligned and the row fails for the
    // reason it names. "../00" has the right length but would lead out of the font folder.
    const Row rows[] = {
        {"missing", "00009", "TextSTLoadFonts() -- Error getting file stats!"},
        {"above the cap", "00002", "TextSTLoadFonts: Font file of 33554433 bytes refused!"},
        {"empty", "00003", "TextSTLoadFonts: Font file of 0 bytes refused!"},
        {"letters", "0000a", "TextSTLoadFonts: Invalid font identifier!"},
        {"path", "../00", "TextSTLoadFonts: Invalid font identifier!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModuleRig rig;
        rig.create();
        // The snapshot is taken after the module is created, so its own allocations are on both
        // sides and only what the font load leaves behind can make a difference.
        OS_ACCOUNTING before{};
        OS_GetAccounting(&before);
        // The bad identifier comes last, behind two good fonts, so a failure while reading it has
        // earlier fonts to unload.
        const Bytes list = List({"00000", "00001", row.lastId});
        LogCapture log;
        EXPECT_EQ(TextSTLoadFonts(rig.handle, list.data()), -1);
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
        EXPECT_EQ(rig.info()->fontCount, 0u);
        OS_ACCOUNTING after{};
        OS_GetAccounting(&after);
        EXPECT_EQ(after.allocations, before.allocations);
        EXPECT_EQ(after.files, before.files);
    }
}

TEST(TextSTStyles, SelectedWhileStoppedAndForgottenByTheFlush) {
    ModuleRig rig;
    rig.create();
    LogCapture log;
    EXPECT_EQ(TextSTStyleChange(rig.handle, 1), -1);
    EXPECT_TRUE(log.contains("TextSTStyleChange: DSS has not been loaded!"));
    Feed(rig, WriterStream("styles"));
    ASSERT_EQ(TextSTLoad(rig.handle), 0);
    EXPECT_EQ(TextSTGetCurrentUserStyle(rig.handle), 0u) << "none selected yet";
    // Identifiers count from 1. The stream has two user styles, so 1 and 2 are valid, and 0 and 3
    // lie just outside on either side.
    for (const u32 refused : {0u, 3u}) {
        EXPECT_EQ(TextSTStyleChange(rig.handle, refused), -1) << refused;
    }
    EXPECT_EQ(Occurrences(log.text(), "TextSTStyleChange: Invalid user style ID!"), 2u);
    // Removes the palette entry left by the load, so that an empty journal below speaks for the
    // style change alone.
    Journal().clear();
    EXPECT_EQ(TextSTStyleChange(rig.handle, 2), 0);
    EXPECT_EQ(TextSTGetCurrentUserStyle(rig.handle), 2u);
    // The module stores an index counted from 0, so identifier 2 is kept as 1 and the getter adds
    // the one back.
    EXPECT_EQ(rig.info()->userStyle, 1);
    EXPECT_TRUE(Journal().empty()) << "stopped: the style is only stored";
    ASSERT_EQ(TextSTFlush(rig.handle), 0);
    EXPECT_EQ(TextSTGetCurrentUserStyle(rig.handle), 0u);
}

}  // namespace
