// Status event 60 at a playlist's set-up (playback-control event 16): the
// kind of the running title, the slide-show application types and the
// access type of the title's entry in the generated disc hdmv/'s index
// (title 2 has access type 1, title 3 access type 2).
#include <fstream>
#include <iterator>
#include <string>

#include "core/bdrom/indexdb/indexdb.h"
#include "pbcevt_fixture.h"

namespace pbcevt {
namespace {

std::vector<u8> FixtureIndex() {
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv/BDMV/index.bdmv";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path << " is missing: tools/fixtures/bdmv writes it at build time";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TitleKind : public PlayctrlEvents {
protected:
    void SetUp() override {
        PlayctrlEvents::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(IndexCreate(), 0);
        const std::vector<u8> index = FixtureIndex();
        ASSERT_EQ(IndexLoadFromBytes(std::span<const u8>(index), std::nullopt), 0);
    }
    void TearDown() override {
        EXPECT_EQ(IndexDelete(), 0);
        PlayctrlEvents::TearDown();
    }
};

TEST_F(TitleKind, FlagsOfTitleTypeApplicationTypeAndAccessType) {
    ASSERT_NE(IndexGetTitle(3), nullptr);
    ASSERT_EQ(IndexGetTitle(2)->access_type, 1u);
    ASSERT_EQ(IndexGetTitle(3)->access_type, 2u);
    struct Case {
        u32 titleType;
        u32 title;  // PSR 4
        u8 applicationType;
        u32 flags;
    };
    const Case cases[] = {
        {MODMGR_TITLE_HDMV_INTERACTIVE, 3, 3, 0x59},
        {MODMGR_TITLE_HDMV_MOVIE, 1, 1, 0x05},
        {MODMGR_TITLE_HDMV_MOVIE, 2, 2, 0x35},
        {MODMGR_TITLE_BDJ_MOVIE, 3, 1, 0x46},
        {MODMGR_TITLE_BDJ_INTERACTIVE, kModMgrTopMenu, 0, 0x0A},
        {MODMGR_TITLE_NONE, kModMgrFirstPlayback, 3, 0x10},
        {MODMGR_TITLE_HDMV_MOVIE, 4, 4, 0x05},  // beyond the title table: no entry
        {7, 2, 1, 0x20},                        // no title type known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("title type " + std::to_string(c.titleType) + ", title " + std::to_string(c.title) +
                     ", application type " + std::to_string(c.applicationType));
        Publish(c.titleType);
        Current().title = c.title;
        u8 applicationType = c.applicationType;
        Raise(16, &applicationType);
        EXPECT_EQ(status_, (std::vector<Status>{{60, c.flags, 0, 0}}));
        EXPECT_TRUE(standin::bdj::Events().empty());
    }
}

}  // namespace
}  // namespace pbcevt
