// Each item gets the file source its own location and byte-seek flag call
// for, and the disc reader's file layer is set up again only when that set
// changes: a ranged server, then one without ranges, then a local file.
#include "core/stream_video/stream_video_app/media_nav_file_source.h"

#include <gtest/gtest.h>

#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "dr/dr_base/drdi.h"

namespace {

TEST(MediaNavFileSource, TheSetFollowsTheItem) {
    EXPECT_EQ(mediaNavSourceSetFor(false, false), MediaNavSourceSet::Direct);
    EXPECT_EQ(mediaNavSourceSetFor(false, true), MediaNavSourceSet::Direct);
    EXPECT_EQ(mediaNavSourceSetFor(true, true), MediaNavSourceSet::Direct);
    EXPECT_EQ(mediaNavSourceSetFor(true, false), MediaNavSourceSet::Download);
}

// Which source the layer would call: the open function reached through a
// file-layer open of a name that no source has.
bool LayerInstalled() {
    u32 type = DRDI_SOURCE_NONE;
    return DRDIGetSourceType(&type) == DRDI_SUCCESS && type == 3;
}

TEST(MediaNavFileSource, ReinstalledOnlyWhenTheSetChanges) {
    int loader = 0;
    MediaNavFileSource source;
    struct Step {
        const char* what;
        bool http, byteSeek;
        MediaNavSourceSet set;
    };
    const Step items[] = {
        {"a ranged server", true, true, MediaNavSourceSet::Direct},
        {"a local file after it: the same set stays", false, true, MediaNavSourceSet::Direct},
        {"a server without ranges", true, false, MediaNavSourceSet::Download},
        {"another one: the same set stays", true, false, MediaNavSourceSet::Download},
        {"a local file: the direct set again", false, false, MediaNavSourceSet::Direct},
    };
    for (const Step& item : items) {
        SCOPED_TRACE(item.what);
        mediaNavLoaderHandle = nullptr;
        ASSERT_EQ(source.Install(&loader, mediaNavSourceSetFor(item.http, item.byteSeek)), DRDI_SUCCESS);
        EXPECT_EQ(source.installed(), item.set);
        EXPECT_EQ(mediaNavLoaderHandle, &loader);
        EXPECT_TRUE(LayerInstalled());
        // The layer refuses a second table: it holds exactly one, ours.
        const DRDI_CONFIG other{0, 3, mediaNavOpen, mediaNavClose, mediaNavRead, nullptr, nullptr};
        EXPECT_NE(DRDIInitialize(3, &other), DRDI_SUCCESS);
    }
    source.Remove();
    EXPECT_EQ(source.installed(), MediaNavSourceSet::None);
    EXPECT_FALSE(LayerInstalled());
    source.Remove();  // nothing installed: the layer is not touched
    EXPECT_EQ(DRDIUninitialize(), DRDI_NOT_INITIALIZED);
}

TEST(MediaNavFileSource, AFailedInstallLeavesNothingInstalled) {
    // Another owner's table in the layer: ours is refused and not recorded.
    const DRDI_CONFIG foreign{0, 3, mediaNavOpenTask, mediaNavCloseTask, mediaNavReadTask,
                              [](i32, i32, i64) { return 0; }, [](i32, u64*) { return 0; }};
    ASSERT_EQ(DRDIInitialize(3, &foreign), DRDI_SUCCESS);
    MediaNavFileSource source;
    EXPECT_EQ(source.Install(nullptr, MediaNavSourceSet::Direct), DRDI_ALREADY_INITIALIZED);
    EXPECT_EQ(source.installed(), MediaNavSourceSet::None);
    source.Remove();
    EXPECT_TRUE(LayerInstalled());  // not ours to remove
    EXPECT_EQ(DRDIUninitialize(), DRDI_SUCCESS);
}

}  // namespace
