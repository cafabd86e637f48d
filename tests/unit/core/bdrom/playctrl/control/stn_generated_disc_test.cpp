// Stream selection over the STN table the fixture writer put on the BD-ROM
// data-path disc: playlist 00001, item 0 lists audio eng and fra, the PG
// stream (eng), the text subtitles of sub-path 0 (eng, UTF-8) and the IG
// menu.
#include <fstream>
#include <iterator>

#include "stn_fixture.h"

using namespace stnfix;

namespace {

class StnGeneratedDisc : public StnTest {
protected:
    const tagSTN_TABLE_db* playItemZero() {
        const std::string path =
            std::string(METANAV_FIXTURES_DIR) + "/bdmv/bdrom_play/BDMV/PLAYLIST/00001.mpls";
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << path << " is made by the fixtures target (ffmpeg, sox)";
        const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (load(bytes) != 0) return nullptr;
        tagPLAYITEM_db* p = item(0);
        return p ? &p->STN_table : nullptr;
    }
};

TEST_F(StnGeneratedDisc, SelectsFromTheWritersTable) {
    const tagSTN_TABLE_db* t = playItemZero();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->number_of_primary_audio_stream_entries, 2);
    ASSERT_EQ(t->number_of_PG_textST_stream_entries, 2);
    ASSERT_EQ(t->number_of_IG_stream_entries, 1);

    tagPBC_STN_PSRS psrs = player();
    psrs.audioCapability = 0x5555;
    u32 result = 0;
    for (const auto& [language, expected] :
         {std::pair{"fra", 2u}, std::pair{"eng", 1u}, std::pair{"jpn", 1u}}) {
        SCOPED_TRACE(language);
        psrs.audioLanguage = lang(language);
        EXPECT_EQ(PbcStnSelectAudioFrom(psrs, 0, t, &result), 0);
        EXPECT_EQ(result, expected);
    }

    // The text subtitles (2) stay while English is renderable, and give way
    // to the PG stream once it is not.
    psrs.subtitleLanguage = lang("eng");
    psrs.textLanguages[51 - 48] = 0x20000;
    EXPECT_EQ(PbcStnSelectPGandSTFrom(psrs, 2, t, &result, 0, 0), 0);
    EXPECT_EQ(result, 2u);
    psrs.textLanguages[51 - 48] = 0;
    EXPECT_EQ(PbcStnSelectPGandSTFrom(psrs, 2, t, &result, 0, 0), 0);
    EXPECT_EQ(result, 1u);

    EXPECT_EQ(PbcStnSelectIG(0, t, &result), 0);
    EXPECT_EQ(result, 1u);
    // The playlist has no secondary streams: the numbers in force stay.
    EXPECT_EQ(PbcStnSelectSecondaryVideoFrom(psrs, 255, t, &result, 1, 0), 0);
    EXPECT_EQ(result, 255u);
    EXPECT_EQ(PbcStnSelectSecondaryAudioFrom(psrs, 255, t, &result, 255, 1), 0);
    EXPECT_EQ(result, 255u);
}

}  // namespace
