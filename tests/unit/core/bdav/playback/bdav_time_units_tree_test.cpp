// The rec tree's playlist of a TU-map clip, typed as a recorder types it: the
// clip manager finds no EP maps, so trick rates and jumps are refused before
// they reach the reader, while pausing and slow play still go.
#include <gtest/gtest.h>

#include <string>

#include "bdav_manager_fixture.h"
#include "unit/core/bdav/database/bdav_tree_expect.h"

namespace {

class BdavTimeUnitsTree : public bdavmgrtest::ManagerTest {
protected:
    bdavtree::TreeInDrive disc_{"rec"};
};

TEST_F(BdavTimeUnitsTree, TheTimeUnitPlaylistRefusesTrickRatesAndJumps) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(disc_.listing().One("playlist", {"0", "00005.rpls"}).U("type"), 2u);
    ASSERT_EQ(StartPlaylist(0, "00005.rpls"), 0);
    ASSERT_EQ(manager_->GetClipManager()->IsEPMapAvailable(), 0);
    struct Row {
        ZEBU_COMMAND code;
        unsigned int parameter;
        int result;
    };
    const Row rows[] = {
        {ZEBU_COMMAND_FWD_PLAY, 4000, 1}, {ZEBU_COMMAND_BWD_PLAY, 1000, 1}, {ZEBU_COMMAND_NEXT_CHAPTER, 0, 1},
        {ZEBU_COMMAND_PREV_CHAPTER, 0, 1}, {ZEBU_COMMAND_GOTO_TIME, 0, 1}, {ZEBU_COMMAND_PAUSE_ON, 0, 0},
        {ZEBU_COMMAND_PLAY, 0, 0},        {ZEBU_COMMAND_FWD_PLAY, 500, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        SCOPED_TRACE(row.parameter);
        ClearEvents();
        EXPECT_EQ(Host(row.code, row.parameter), row.result);
        EXPECT_EQ(Prohibited(), row.result == 1 ? 1 : 0);
        if (row.result == 1) {
            EXPECT_TRUE(bdavcalls::Plays().empty());
            EXPECT_TRUE(bdavhost::Named("DRStopStream").empty()) << "refused before it was posted";
        }
    }
}

// The same commands on the tree's playlist of an EP-map clip are taken.
TEST_F(BdavTimeUnitsTree, APlaylistOfEpMapsBesideItTakesATrickRate) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    ASSERT_NE(manager_->GetClipManager()->IsEPMapAvailable(), 0);
    ClearEvents();
    EXPECT_EQ(Host(ZEBU_COMMAND_FWD_PLAY, 4000), 0);
    EXPECT_EQ(Prohibited(), 0);
}

}  // namespace
