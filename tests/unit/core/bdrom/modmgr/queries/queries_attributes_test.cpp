// The stream queries: the host's codes for audio and video attributes, the
// packed language codes of audio and subtitle streams (a text subtitle's
// language sits one byte later than a PG stream's), and the attribute
// queries' refusals.
#include <cstring>
#include <functional>

#include "core/bdrom/modmgr/queries/modmgr_attributes.h"
#include "queries_fixture.h"

namespace queriestest {
namespace {

tagSTREAM_ATTRIBUTES_db Record(u8 coding, u8 b1, u8 b2, u8 b3 = 0, u8 b4 = 0, u8 b5 = 0) {
    tagSTREAM_ATTRIBUTES_db a{};
    a.stream_coding_type = coding;
    const u8 bytes[5] = {b1, b2, b3, b4, b5};
    std::memcpy(a.attr.bytes, bytes, sizeof bytes);
    return a;
}

TEST_F(Queries, AudioAttributesMapToTheHostsCodes) {
    struct Case {
        u8 coding, presentation, frequency;
        u32 codingCode, channelsCode, frequencyCode;
        const char* unknownLine;  // null: every value known
    } const cases[] = {
        {0x80, 1, 1, 2, 0, 7, nullptr},
        {0x81, 3, 4, 0, 2, 8, nullptr},
        {0x82, 6, 5, 3, 9, 9, nullptr},
        {0x83, 6, 5, 10, 9, 9, nullptr},
        {0x84, 12, 12, 9, 10, 9, nullptr},
        {0xA1, 3, 14, 9, 2, 8, nullptr},
        {0x85, 1, 1, 4, 0, 7, nullptr},
        {0x86, 1, 1, 5, 0, 7, nullptr},
        {0xA2, 1, 1, 8, 0, 7, nullptr},
        {0x87, 1, 1, 14, 0, 7, "ModMgrMapAudioAttributes: Unknown audio type"},
        {0x80, 2, 1, 2, 15, 7, "ModMgrMapAudioAttributes: Unknown number of channels"},
        {0x80, 1, 3, 2, 0, 23, "ModMgrMapAudioAttributes: Unknown sampling frequency"},
    };
    for (const Case& c : cases) {
        log_.clear();
        const tagSTREAM_ATTRIBUTES_db in = Record(c.coding, c.presentation, c.frequency, 'e', 'n', 'g');
        tagZEBU_AUDIO_ATTR out{99, 99, 99, 99};
        ModMgrMapAudioAttributes(&in, &out);
        const std::string what = "coding " + std::to_string(c.coding) + " presentation " +
                                 std::to_string(c.presentation) + " frequency " + std::to_string(c.frequency);
        EXPECT_EQ(out.coding, c.codingCode) << what;
        EXPECT_EQ(out.channelMode, c.channelsCode) << what;
        EXPECT_EQ(out.samplingFrequency, c.frequencyCode) << what;
        EXPECT_EQ(out.reserved, 0x656E67u) << what;
        EXPECT_EQ(log_.contains(c.unknownLine ? c.unknownLine : "ModMgrMapAudioAttributes"),
                  c.unknownLine != nullptr)
            << what;
    }
}

TEST_F(Queries, VideoAttributesMapToTheHostsCodes) {
    constexpr u32 kUntouched = 77;
    struct Case {
        u8 coding, format, rate, aspect;
        u32 codecCode, formatCode, aspectCode;
        const char* unknownLine;
    } const cases[] = {
        {0x1B, 6, 1, 3, 2, 16, 1, nullptr},  // 1080p 23.976 AVC 16:9
        {0x1B, 6, 4, 3, 2, 15, 1, nullptr},
        {0x02, 1, 4, 2, 1, 0, 0, nullptr},
        {0xEA, 2, 3, 2, 3, 2, 0, nullptr},
        {0x20, 3, 4, 2, 4, 3, 0, nullptr},
        {0x1B, 4, 3, 3, 2, 8, 1, nullptr},
        {0x1B, 4, 4, 3, 2, 7, 1, nullptr},
        {0x1B, 5, 1, 3, 2, 12, 1, nullptr},
        {0x1B, 5, 2, 3, 2, 11, 1, nullptr},
        {0x1B, 5, 6, 3, 2, 10, 1, nullptr},
        {0x1B, 5, 7, 3, 2, 9, 1, nullptr},
        {0x1B, 7, 3, 2, 2, 6, 0, nullptr},
        {0x24, 6, 1, 3, 5, 16, 1, "ModMgrMapVideoAttributes: Unknown video codec"},
        {0x1B, 0, 1, 3, 2, kUntouched, 1, "ModMgrMapVideoAttributes: Unknown video format"},
        {0x1B, 8, 1, 3, 2, kUntouched, 1, "ModMgrMapVideoAttributes: Unknown video format"},
        {0x1B, 6, 1, 1, 2, 16, 2, "ModMgrMapVideoAttributes: Unknown aspect ratio"},
    };
    for (const Case& c : cases) {
        log_.clear();
        const tagSTREAM_ATTRIBUTES_db in = Record(c.coding, c.format, c.rate, c.aspect);
        tagZEBU_VIDEO_ATTR out{};
        out.videoFormat = kUntouched;
        ModMgrMapVideoAttributes(&in, &out);
        const std::string what = "coding " + std::to_string(c.coding) + " format " +
                                 std::to_string(c.format) + " rate " + std::to_string(c.rate) + " aspect " +
                                 std::to_string(c.aspect);
        EXPECT_EQ(out.codingType, c.codecCode) << what;
        EXPECT_EQ(out.videoFormat, c.formatCode) << what;
        EXPECT_EQ(out.aspectRatio, c.aspectCode) << what;
        EXPECT_EQ(log_.contains(c.unknownLine ? c.unknownLine : "ModMgrMapVideoAttributes"),
                  c.unknownLine != nullptr)
            << what;
    }
}

TEST_F(Queries, LanguageCodesOfThePlayItemsStreams) {
    Manager(MODMGR_TITLE_HDMV_MOVIE);
    LoadPlaylist("hdmv", 1);  // audio eng, fra, jpn; PG eng
    SetPsr(7, 0);
    EXPECT_EQ(ModMgrGetPrimaryAudioLanguageCode(0), 0x656E67u);
    EXPECT_EQ(ModMgrGetPrimaryAudioLanguageCode(1), 0x667261u);
    EXPECT_EQ(ModMgrGetPrimaryAudioLanguageCode(2), 0x6A706Eu);
    EXPECT_EQ(ModMgrGetPrimaryAudioLanguageCode(3), 0u) << "beyond the entries";
    EXPECT_EQ(ModMgrGetPrimaryAudioLanguageCode(0x10001), 0x667261u) << "the index is taken mod 65536";
    EXPECT_EQ(ModMgrGetPGTextSTLanguageCode(0), 0x656E67u);
    EXPECT_EQ(ModMgrGetPGTextSTLanguageCode(1), 0u);
    EXPECT_EQ(ModMgrGetSecondaryAudioLanguageCode(0), 0u);
    EXPECT_FALSE(log_.contains("FAILED!"));
}

TEST_F(Queries, TextSubtitleLanguageFollowsItsCharacterCode) {
    Manager(MODMGR_TITLE_HDMV_MOVIE);
    LoadPlaylist("bdrom_play", 1);  // item 0: PG eng, then text subtitle eng
    SetPsr(7, 0);
    ASSERT_EQ(ModMgrGetNumberOfPGTextST(), 2u);
    EXPECT_EQ(ModMgrGetPGTextSTLanguageCode(0), 0x656E67u);
    EXPECT_EQ(ModMgrGetPGTextSTLanguageCode(1), 0x656E67u);
}

TEST_F(Queries, LanguageCodeWithoutPlaybackControlFails) {
    Manager(MODMGR_TITLE_HDMV_MOVIE);
    EXPECT_EQ(ModMgrGetPrimaryAudioLanguageCode(0), 0u);
    EXPECT_TRUE(log_.contains("ModMgrGetPrimaryAudioLanguageCode: FAILED!"));
}

TEST_F(Queries, AudioAttributesOfThePlayItemsStreams) {
    Manager(MODMGR_TITLE_HDMV_MOVIE);
    LoadPlaylist("hdmv", 1);
    SetPsr(7, 0);
    Playing();
    ASSERT_EQ(ModMgrGetNumberOfAudio(), 3u);
    const u32 languages[] = {0x656E67u, 0x667261u, 0x6A706Eu};
    for (u32 i = 0; i < 3; ++i) {
        tagZEBU_AUDIO_ATTR out{};
        ASSERT_EQ(ModMgrGetPrimaryAudioAttributes(i, &out), 0) << i;
        EXPECT_EQ(out.reserved, languages[i]) << i;
        EXPECT_NE(out.coding, 14u) << i << ": a coding type of the disc";
        EXPECT_NE(out.samplingFrequency, 23u) << i;
    }
    EXPECT_FALSE(log_.contains("Unknown"));
}

TEST_F(Queries, AttributeQueriesRefuseANullRecordAndAStreamBeyondTheTable) {
    Manager(MODMGR_TITLE_HDMV_MOVIE);
    LoadPlaylist("hdmv", 1);
    SetPsr(7, 0);
    Playing();
    ASSERT_EQ(ModMgrGetNumberOfAudio(), 3u);
    tagZEBU_AUDIO_ATTR audio{1, 2, 3, 4};
    tagZEBU_VIDEO_ATTR video{};
    video.codingType = 9;
    struct Case {
        const char* name;
        std::function<i32()> query;
        i32 result;
        const char* line;
    } const cases[] = {
        {"primary audio null", [] { return ModMgrGetPrimaryAudioAttributes(0, nullptr); }, -2,
         "ModMgrGetPrimaryAudioAttributes: Null pointer"},
        {"secondary audio null", [] { return ModMgrGetSecondaryAudioAttributes(0, nullptr); }, -2,
         "ModMgrGetSecondaryAudioAttributes: Null pointer"},
        {"primary video null", [] { return ModMgrGetPrimaryVideoAttributes(0, nullptr); }, -2,
         "ModMgrGetPrimaryVideoAttributes: Null pointer"},
        {"secondary video null", [] { return ModMgrGetSecondaryVideoAttributes(0, nullptr); }, -2,
         "ModMgrGetSecondaryVideoAttributes: Null pointer"},
        {"primary audio 3 of 3", [&] { return ModMgrGetPrimaryAudioAttributes(3, &audio); }, -1,
         "ModMgrGetPrimaryAudioAttributes: Invalid stream number"},
        {"primary audio 0x10000", [&] { return ModMgrGetPrimaryAudioAttributes(0x10000, &audio); }, -1,
         "ModMgrGetPrimaryAudioAttributes: Invalid stream number"},
        {"secondary audio 0 of 0", [&] { return ModMgrGetSecondaryAudioAttributes(0, &audio); }, -1,
         "ModMgrGetSecondaryAudioAttributes: Invalid stream number"},
        {"primary video 1", [&] { return ModMgrGetPrimaryVideoAttributes(1, &video); }, -1,
         "ModMgrGetPrimaryVideoAttributes: Invalid stream number"},
        {"secondary video 0 of 0", [&] { return ModMgrGetSecondaryVideoAttributes(0, &video); }, -1,
         "ModMgrGetSecondaryVideoAttributes: Invalid stream number"},
    };
    for (const Case& c : cases) {
        log_.clear();
        EXPECT_EQ(c.query(), c.result) << c.name;
        EXPECT_TRUE(log_.contains(c.line)) << c.name;
    }
    EXPECT_EQ(audio.coding, 1u) << "a refused query leaves the record";
    EXPECT_EQ(audio.reserved, 4u);
    EXPECT_EQ(video.codingType, 9u);
}

TEST_F(Queries, AnAttributeThatCannotBeReadFailsTheQuery) {
    // Index 0 of the primary video always passes; without playback control
    // its attributes cannot be read.
    tagZEBU_VIDEO_ATTR video{};
    video.codingType = 9;
    EXPECT_EQ(ModMgrGetPrimaryVideoAttributes(0, &video), -1);
    EXPECT_TRUE(log_.contains("ModMgrGetPrimaryVideoAttributes: Failed to get attributes!"));
    EXPECT_EQ(video.codingType, 9u);
}

}  // namespace
}  // namespace queriestest
