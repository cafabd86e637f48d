// The subtitle render attributes of a media item: the Matroska fixture's
// font, as the engine's header names it, in an entry of its own with
// mkvextract's bytes and mkvmerge's UID; 20 attached fonts filling the 18
// entries; fonts that are too large or leave the file left out; the
// buffers freed once.
#include <directfb.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/stream_video/stream_video_app/external_subtitle.h"
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "decoder/graphics_dfb_map.h"
#include "fixtures/media_files.h"
#include "oracles/outside_programs.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/media_play_rig.h"

namespace {

namespace fs = std::filesystem;

// Loads subtitle fonts through SubtitleFonts::loadSubtitleFonts and inspects the entries that
// attributes() then shows. One fixture takes real Matroska files, has the media engine parse their
// headers and compares the result with what the mkvtoolnix programs report. The other writes font
// segments into an otherwise empty header over a plain file and needs no engine. In both, entry 0
// is the default font given as a path, and later entries hold font bytes in memory, which Bytes
// copies out, giving an empty vector for a null location.
std::vector<u8> Bytes(const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& e) {
    const auto* p = static_cast<const u8*>(e.fontLocation);
    return p ? std::vector<u8>(p, p + e.fontDataSize) : std::vector<u8>{};
}
// key[0] is the low half and key[1] the high half. The widening to u64 comes before the shift,
// which would be undefined on a 32-bit value.
u64 Key(const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& e) { return u64{e.key[1]} << 32 | e.key[0]; }

// What every entry this navigator writes shares: white on an opaque black
// box with its margins, a 48-pixel font.
void ExpectLook(const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& e) {
    // The first byte of a colour is its alpha: the black box has 255 there and zeros in the other
    // three.
    const u8 text[4] = {255, 255, 255, 255}, box[4] = {255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(e.textColour, text, 4), 0);
    EXPECT_EQ(std::memcmp(e.boxColour, box, 4), 0);
    EXPECT_EQ(e.boxVerticalPadding, 10u);
    EXPECT_EQ(e.boxHorizontalPadding, 30u);
    // The description is kept as raw bytes in the entry, so it is copied into the typed field
    // before it is read. Flags equal to DFDESC_HEIGHT alone mean that no other member of the
    // description is in use.
    dfbmap::FontDescriptionField d{};
    std::memcpy(d.bytes, e.fontDescription, sizeof d.bytes);
    EXPECT_EQ(d.description.flags, DFDESC_HEIGHT);
    EXPECT_EQ(d.description.height, 48);
}

// The default entry names a font file, so its location is a path string, its data size is 0 and
// its key is 0. A failed ASSERT ends this helper but not the calling test.
void ExpectDefaultFirst(const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& a) {
    ASSERT_GE(a.count, 1u);
    const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& e = a.fonts[0];
    EXPECT_EQ(Key(e), 0u);
    EXPECT_EQ(e.fontType, PE_ICONFIGURE_SUBTITLE_FONT_FILE);
    ASSERT_NE(e.fontLocation, nullptr);
    EXPECT_STREQ(static_cast<const char*>(e.fontLocation), "/usr/local/share/fonts/arial.ttf");
    EXPECT_EQ(e.fontDataSize, 0u);
    ExpectLook(e);
}

// mkvmerge's view of a file's attachments, in order: UID and name.
struct Attachment {
    u64 uid;
    std::string name;
};
// The script prints one "uid name" pair per line and the stream extraction splits at white space,
// so attachment names must contain none. Python keeps whole numbers exact, so a 64-bit UID arrives
// without rounding. The path stands in single quotes in the shell command and must not contain
// one.
std::vector<Attachment> MkvmergeAttachments(const std::string& path) {
    const std::string out = outside::Run(
        "mkvmerge -J '" + path +
        "' | python3 -c 'import json,sys; [print(a[\"properties\"][\"uid\"], a[\"file_name\"]) "
        "for a in json.load(sys.stdin)[\"attachments\"]]'");
    std::vector<Attachment> list;
    std::istringstream in(out);
    Attachment a{};
    while (in >> a.uid >> a.name) list.push_back(a);
    return list;
}
// Attachment `n` (from 1) as mkvextract writes it.
std::vector<u8> MkvextractAttachment(const std::string& path, int n, const std::string& scratch) {
    // The number in the file name keeps the extractions of one test apart in the shared scratch
    // directory.
    const std::string out = scratch + "/attachment" + std::to_string(n);
    int status = 0;
    outside::Run("mkvextract '" + path + "' attachments '" + std::to_string(n) + ":" + out + "' >/dev/null 2>&1",
                 &status);
    EXPECT_EQ(status, 0);
    return media::ReadFile(out);
}

// The header of `path` as the engine parses it, for the video navigator.
_tagPE_ICONFIGURE_MEDIA_STREAM_INFO HeaderOf(mediarig::MediaEngineRig& rig, const std::string& path) {
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO header{};
    // A failure is recorded but does not stop the test, which then goes on with whatever the
    // header holds.
    EXPECT_TRUE(rig.Header(path, &header)) << path;
    return header;
}

class SubtitleFontsTest : public ::testing::Test {
protected:
    // A missing program fails the test rather than skipping it, and a fatal failure in SetUp keeps
    // the test body from running.
    void SetUp() override {
        for (const char* tool : {"mkvmerge", "mkvextract", "python3"})
            ASSERT_EQ(outside::Missing(tool), "") << tool;
    }
    // The HTTP file size is held outside the fixture, so it is put back to 0 for the tests that
    // follow.
    void TearDown() override { mediaNavSetHttpFileSize(0); }
    media::TempDir scratch_;
};

TEST_F(SubtitleFontsTest, TheMatroskaFixturesFontFollowsTheDefault) {
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/media/video/clip.mkv";
    mediarig::MediaEngineRig rig;
    ASSERT_TRUE(rig.up());
    const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO header = HeaderOf(rig, path);
    const std::vector<Attachment> attached = MkvmergeAttachments(path);
    ASSERT_EQ(attached.size(), 1u);

    SubtitleFonts fonts;
    // The loader takes a writable character pointer, hence a copy of the path.
    std::string uri = path;
    fonts.loadSubtitleFonts(rig.pe(), uri.data(), false, header);
    const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& a = fonts.attributes();
    ASSERT_EQ(a.count, 2u);
    ExpectDefaultFirst(a);
    const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& e = a.fonts[1];
    EXPECT_EQ(e.fontType, PE_ICONFIGURE_SUBTITLE_FONT_IN_MEMORY);
    EXPECT_EQ(Key(e), attached[0].uid) << "matched by the subtitle stream's identifier";
    EXPECT_EQ(Bytes(e), MkvextractAttachment(path, 1, scratch_.path())) << "the font itself";
    ExpectLook(e);
    // Entries past the count must be blank, here 2 to 17.
    for (u32 i = a.count; i < PE_ICONFIGURE_SUBTITLE_FONT_ENTRIES; ++i) EXPECT_EQ(a.fonts[i].fontType, 0u);
    fonts.releaseSubtitleFonts();
    EXPECT_EQ(fonts.attributes().count, 0u);
}

TEST_F(SubtitleFontsTest, TwentyAttachedFontsFillTheEighteenEntries) {
    const std::string path = scratch_.path() + "/fonts.mkv";
    const std::string clip = std::string(METANAV_FIXTURES_DIR) + "/media/video/clip.mkv";
    std::string attach;
    for (int i = 0; i < 20; ++i) {
        const std::string font = scratch_.path() + "/f" + std::to_string(i) + ".ttf";
        // Each file differs in both length and content: the first is 1000 times 'a', the last 1703
        // times 't'. They are not real fonts, so the loader has to take the bytes as they are,
        // without parsing them.
        std::ofstream(font, std::ios::binary) << std::string(1000 + i * 37, static_cast<char>('a' + i));
        attach += " --attachment-mime-type font/ttf --attach-file '" + font + "'";
    }
    // The options -A, -S and -M leave out the clip's audio, subtitles and attachments. Without -M
    // its own font would come along and the count would be 21.
    media::MakeWith("mkvmerge", "--quiet -o '" + path + "' -A -S -M '" + clip + "'" + attach, path);
    const std::vector<Attachment> attached = MkvmergeAttachments(path);
    ASSERT_EQ(attached.size(), 20u);

    mediarig::MediaEngineRig rig;
    ASSERT_TRUE(rig.up());
    const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO header = HeaderOf(rig, path);
    SubtitleFonts fonts;
    std::string uri = path;
    fonts.loadSubtitleFonts(rig.pe(), uri.data(), false, header);
    const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& a = fonts.attributes();
    ASSERT_EQ(a.count, 18u) << "the default and 17 attached";
    ExpectDefaultFirst(a);
    // Entry 0 is the default, so entry i belongs to attached[i - 1], which mkvextract, counting
    // from 1, calls number i. The last three attachments find no room.
    for (u32 i = 1; i < a.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.fonts[i].fontType, PE_ICONFIGURE_SUBTITLE_FONT_IN_MEMORY);
        EXPECT_EQ(Key(a.fonts[i]), attached[i - 1].uid);
        EXPECT_EQ(Bytes(a.fonts[i]), MkvextractAttachment(path, static_cast<int>(i), scratch_.path()));
    }
}

// Font segments written by the test over a plain file: which of them load.
class SubtitleFontSegments : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = scratch_.path() + "/media.bin";
        std::ofstream out(path_, std::ios::binary);
        // Multiplying by 7 alone would repeat every 256 bytes; the added i >> 8 changes each
        // block. Byte 0 is 0 and byte 256 is 1, so a read that is off by a whole block shows.
        for (u32 i = 0; i < kFileBytes; ++i) out.put(static_cast<char>(i * 7 + (i >> 8)));
    }
    void TearDown() override { mediaNavSetHttpFileSize(0); }
    struct Segment {
        u32 type;
        u64 id, offset, size;
    };
    // Each segment's id becomes the key of the font loaded from it. The PE is null, so the fonts
    // load but installing the attributes fails, which these tests accept. An empty path means the
    // fixture's own file, and calling again with the same `fonts` plays the next item.
    void Load(SubtitleFonts& fonts, const std::vector<Segment>& segments, bool http = false,
              const std::string& path = "") {
        _tagPE_ICONFIGURE_MEDIA_STREAM_INFO header{};
        for (const Segment& s : segments) header.segments[header.segmentCount++] = {s.type, 0, {s.id, s.offset, s.size}};
        std::string uri = path.empty() ? path_ : path;
        fonts.loadSubtitleFonts(nullptr, uri.data(), http, header);
    }
    // The range must lie inside the file, as the iterators are not checked; the caller asks only
    // for rows that load.
    std::vector<u8> At(u64 offset, u64 size) const {
        const std::vector<u8> all = media::ReadFile(path_);
        return {all.begin() + static_cast<long>(offset), all.begin() + static_cast<long>(offset + size)};
    }

    static constexpr u32 kFileBytes = 65536;
    media::TempDir scratch_;
    std::string path_;
};

TEST_F(SubtitleFontSegments, OnlyFontsThatLieInTheFileAndFitTheLimitLoad) {
    struct Row {
        const char* what;
        Segment segment;
        bool loads;
    };
    // The file has 65536 bytes, so offset 65526 with size 10 ends exactly at its end and size 11
    // goes one past it. In the wrapping row, offset 100 plus a size of 2^64 - 51 comes to 49 in 64
    // bits, which a plain comparison of the sum with the file size would let through.
    const Row rows[] = {
        {"a font", {3, 7, 100, 2000}, true},
        {"up to the last byte", {3, 7, kFileBytes - 10, 10}, true},
        {"one byte past the end", {3, 7, kFileBytes - 10, 11}, false},
        {"an offset past the end", {3, 7, kFileBytes + 1, 1}, false},
        {"an offset and size that wrap", {3, 7, 100, ~u64{0} - 50}, false},
        {"above 8 MiB", {3, 7, 0, (8u << 20) + 1}, false},
        {"empty", {3, 7, 100, 0}, false},
        {"another segment type", {1, 7, 100, 2000}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OsLeakCheck leaks;
        {
            // Nothing releases the fonts explicitly here, so the leak check after this scope also
            // covers the destructor.
            SubtitleFonts fonts;
            Load(fonts, {row.segment});
            const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& a = fonts.attributes();
            ExpectDefaultFirst(a);
            ASSERT_EQ(a.count, row.loads ? 2u : 1u);
            if (row.loads) {
                EXPECT_EQ(Bytes(a.fonts[1]), At(row.segment.offset, row.segment.size));
            }
        }
        leaks.expectNothingLeft();
    }
}

TEST_F(SubtitleFontSegments, AFontOfEightMiBLoads) {
    // With 9 MiB the file holds the whole segment from 4096 on, which leaves the size limit as the
    // deciding test. Exactly 8 MiB loads, while the table above refuses one byte more.
    const std::string big = scratch_.path() + "/big.bin";
    std::ofstream(big, std::ios::binary) << std::string(9u << 20, 'f');
    SubtitleFonts fonts;
    Load(fonts, {{3, 1, 4096, 8u << 20}}, false, big);
    ASSERT_EQ(fonts.attributes().count, 2u);
    EXPECT_EQ(fonts.attributes().fonts[1].fontDataSize, 8u << 20);
}

TEST_F(SubtitleFontSegments, BuffersAreFreedOnceAndTheListEmptied) {
    // `fonts` is still alive at the final check, so the buffers must be gone through the release
    // calls and not through its destructor.
    OsLeakCheck leaks;
    SubtitleFonts fonts;
    Load(fonts, {{3, 1, 0, 100}, {3, 2, 200, 100}});
    ASSERT_EQ(fonts.attributes().count, 3u);
    // The next item frees the previous item's buffers before it loads.
    Load(fonts, {{3, 3, 400, 300}});
    ASSERT_EQ(fonts.attributes().count, 2u);
    EXPECT_EQ(Key(fonts.attributes().fonts[1]), 3u);
    // The stop frees them; a second tear-down finds nothing to free again.
    fonts.releaseSubtitleFonts();
    EXPECT_EQ(fonts.attributes().count, 0u);
    // The pointer is cleared along with the count, so a later release cannot meet the old buffer
    // again.
    EXPECT_EQ(fonts.attributes().fonts[1].fontLocation, nullptr);
    fonts.releaseSubtitleFonts();
    leaks.expectNothingLeft();
}

TEST_F(SubtitleFontSegments, HttpItemsAndUnreadableFiles) {
    SubtitleFonts fonts;
    Load(fonts, {{3, 1, 0, 100}});
    ASSERT_EQ(fonts.attributes().count, 2u);
    {
        LogCapture log;
        Load(fonts, {{3, 2, 0, 200}}, true);
        EXPECT_TRUE(log.contains("subtitles not support for http!"));
        // The first item's font with key 1 must survive: for HTTP the loader returns before it
        // frees or replaces anything.
        EXPECT_EQ(fonts.attributes().count, 2u) << "nothing changes for an HTTP item";
        EXPECT_EQ(Key(fonts.attributes().fonts[1]), 1u);
    }
    // A file that cannot be opened still offers the default font, and the
    // attributes are installed (here on no PE, which refuses them).
    LogCapture log;
    Load(fonts, {{3, 2, 0, 200}}, false, scratch_.path() + "/missing.mkv");
    // The earlier font is dropped although the new file gave none, so the count goes from 2 to 1.
    ASSERT_EQ(fonts.attributes().count, 1u);
    ExpectDefaultFirst(fonts.attributes());
    EXPECT_TRUE(log.contains("PEiConfigureSetSubtitleRenderAttributes failed"));
}

}  // namespace
