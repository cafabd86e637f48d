// The rec tree's playlist of a TU-map clip, typed as a recorder types it: the
// clip manager finds no EP maps, so trick rates and jumps are refused before
// they reach the reader, while pausing and slow play still go.
#include <gtest/gtest.h>

#include <string>

#include "bdav_trick_refusals.h"
#include "unit/core/bdav/database/bdav_tree_expect.h"

namespace {

class BdavTimeUnitsTree : public bdavmgrtest::TrickRefusalTest {
protected:
    bdavtree::TreeInDrive disc_{"rec"};
};

TEST_F(BdavTimeUnitsTree, TheTimeUnitPlaylistRefusesTrickRatesAndJumps) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(disc_.listing().One("playlist", {"0", "00005.rpls"}).U("type"), 2u);
    ASSERT_EQ(StartPlaylist(0, "00005.rpls"), 0);
    ASSERT_EQ(manager_->GetClipManager()->IsEPMapAvailable(), 0);
    ExpectTrickPlayRefused();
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
