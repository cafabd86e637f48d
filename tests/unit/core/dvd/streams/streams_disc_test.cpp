// dvd.iso's title 1 through the virtual drive: its streams as libdvdread reads
// them, and the streams its first VOB starts with for each preferred language.
#include <algorithm>

#include "core/dvd/readdir/readdir.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_nav_disc.h"
#include "streams_rig.h"
#include "util/env.h"

namespace streams_test {
namespace {

class StreamsDiscTest : public StreamsTest {
protected:
    void SetUp() override {
        StreamsTest::SetUp();
        (void)EnvUnset("MISAUTHORED");
        ASSERT_TRUE(disc_.insert(dvdnav_test::Fixture("dvd.iso"), true));
        // Title set 1 and its first title PGC.
        next_vts_sa = vts_file[0].ifoLba;
        next_vtsn = 1;
        last_sector_address = 0;
        ASSERT_EQ(get_vtsi_ifo(next_vts_sa), 0);
        sprm[13] = kParentalOff;
        pgc_domain = DOMAIN_TITLE;
        u16 pgcn = 1;
        ASSERT_EQ(parse_pgci(&pgcn), 0);
    }
    dvdnav_test::DvdNavDisc disc_;
};

TEST_F(StreamsDiscTest, TitleOneStartsWithTheLanguageAskedFor) {
    const auto sets = dvdifo::ReadTitleSets(dvdnav_test::Fixture("dvd.iso"));
    ASSERT_FALSE(sets.empty());
    const dvdifo::TitleSet& vts = sets[0];
    ASSERT_EQ(vts.audio.size(), 2u);
    ASSERT_EQ(vts.subpictures.size(), 1u);
    const auto chains = dvdifo::ReadProgramChains(dvdnav_test::Fixture("dvd.iso"));
    const auto chain = std::ranges::find_if(chains, [](const dvdifo::ProgramChain& c) {
        return c.domain == DOMAIN_TITLE && c.titleSet == 1 && c.pgcn == 1;
    });
    ASSERT_NE(chain, chains.end());

    // The tables as the navigator loaded them, against libdvdread.
    ASSERT_EQ(vtsi_mat.vts_audio_count[1], vts.audio.size());
    for (u32 i = 0; i < vts.audio.size(); ++i) {
        EXPECT_EQ(vtsi_mat.vts_audio_attr[i].attr[0] >> 5, vts.audio[i].coding) << i;
        EXPECT_EQ(vtsi_mat.vts_audio_attr[i].lang_code, vts.audio[i].language) << i;
    }
    EXPECT_EQ(vtsi_mat.vts_subp_attr[0].lang_code, vts.subpictures[0].language);
    EXPECT_EQ(LangName(vts.audio[0].language), "en");
    EXPECT_EQ(LangName(vts.audio[1].language), "fr");
    EXPECT_EQ(LangName(vts.subpictures[0].language), "en");

    struct Case {
        u8 audioLang;  // index into lang_string
        u32 stream;
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.audioLang);
        resetRegisters();
        dvd_system_params.audio_lang = c.audioLang;
        dvd_system_params.subpicture_lang = 1;  // en
        sprm[1] = 15;
        sprm[2] = 62;
        vob_init();
        EXPECT_EQ(get_sprm(1), c.stream);
        EXPECT_EQ(LangName(get_sprm(16)), LangName(vts.audio[c.stream].language));
        const u64 number = chain->audioControl[c.stream] >> 8 & 0x07;
        EXPECT_EQ(number, c.stream) << "dvdauthor numbers the streams in order";
        ASSERT_EQ(vts.audio[c.stream].coding, 0) << "AC-3";
        const auto added = navcalls::Named("PEiStreamCtrlDemuxAddAudioPS");
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(std::vector<u64>(added[0].args.begin(), added[0].args.begin() + 4),
                  (std::vector<u64>{0xBD, 0x80 + number, 0, 5}));
        // The English sub-picture stream, with the number of the variant the
        // title's picture uses on this display.
        EXPECT_EQ(get_sprm(2), 64u);
        const u64 subNumber = chain->subpControl[0] >> (24 - 8 * which_sp) & 0x1F;
        EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"),
                  (std::vector<std::vector<u64>>{{0xBD, 0x20 | subNumber}}));
        EXPECT_EQ(events(), (std::vector<Event>{{17, 0}}));
    }
}

}  // namespace
}  // namespace streams_test
