// The feature playlist played on the virtual clock.
#include "playlist_feature.h"

namespace pbcplay {
namespace {

TEST_F(PlaylistFeature, ThreeItemsPlayInTurnWithTheReaderOneItemAhead) { PlayFeatureAndCheck(); }

}  // namespace
}  // namespace pbcplay
