// The feature playlist played on the real clock: the engine task, the
// reader's tasks, the consumers' tasks and the decoders' tasks all at once.
#include "playlist_feature.h"

namespace pbcplay {
namespace {

TEST_F(PlaylistFeature, ThreeItemsPlayInTurnOnEveryTaskAtOnce) { PlayFeatureAndCheck(); }

}  // namespace
}  // namespace pbcplay
