// The navigator's order of calls with a real SRT image, the SRT reader, the
// renderer and the box's fonts, on the virtual clock: what the plane shows at
// each step of a life, missing font files, and 200 lives that leave no task,
// semaphore, allocation, surface or font behind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "decoder/standin_graphics.h"
#include "doubles/externalst_doubles.h"
#include "externalst/Source/ExternalST_api.h"
#include "externalst/Source/ExternalST_formats.h"
#include "externalst_engine_rig.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"

namespace externalst_test {
namespace {

const std::string kSrt =
    "1\r\n00:00:01,500 --> 00:00:02,500\r\nHello\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:04,000\r\nWorld\r\n\r\n"
    "3\r\n00:00:05,000 --> 00:00:07,000\r\nThird one\r\n\r\n";

// The file image: a heap copy of exact size, as a mapping has no terminator.
struct Image {
    explicit Image(const std::string& s) : size(static_cast<u32>(s.size())), bytes(new u8[s.size()]) {
        std::memcpy(bytes.get(), s.data(), s.size());
    }
    u32 size;
    std::unique_ptr<u8[]> bytes;
};

bool AnyInk() {
    standin::graphics::LayerPixels px;
    if (!standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &px)) return false;
    for (u32 argb : px.argb)
        if (argb >> 24) return true;
    return false;
}

TEST(ExternalStLifecycle, AnSrtFileFromCreateToDelete) {
    TempRoot root("extst_life");
    LinkBoxFonts();
    EngineRig rig;
    const u32 fontsBefore = standin::graphics::LiveObjects().fonts;
    const Image image(kSrt);
    ASSERT_EQ(ExternalSTCreate(&rig.handle, kPe), 0);
    ASSERT_EQ(ExternalSTAddData(rig.handle, image.bytes.get(), image.size, 3, EXTST_TYPE_SRT), 0);
    ASSERT_EQ(gpfnExtSTParseInit, ExternalSTParseSRT_Init);
    ASSERT_EQ(gpfnExtSTParseInit(rig.handle), 0);
    EXPECT_EQ(rig.handle->bParseInit, 1u);
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, fontsBefore + 4) << "the standard font set";
    // Start in the middle of the third entry.
    ASSERT_EQ(gpfnExtSTSkipInit(rig.handle), 0);
    ASSERT_EQ(gpfnExtSTSkip(rig.handle, Ms(5500)), 0);
    EXPECT_EQ(rig.handle->ui32StartTime, Ms(5000));
    EXPECT_EQ(rig.handle->ui32EndTime, Ms(7000));
    VideoTimeRunsFrom(Ms(5500));
    ASSERT_EQ(ExternalSTParserStart(rig.handle), 0);
    EngineRig::Until(Ms(6600));
    EXPECT_FALSE(AnyInk()) << "hidden, as created";
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    EngineRig::Until(Ms(6606));
    EXPECT_TRUE(AnyInk()) << "showing redraws the entry on screen";
    ASSERT_EQ(ExternalSTShow(rig.handle, 2), 0);
    EngineRig::Until(Ms(6612));
    EXPECT_FALSE(AnyInk()) << "hiding erases at once";
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    EngineRig::Until(Ms(6700));
    EXPECT_TRUE(AnyInk());
    EngineRig::Until(Ms(7006));
    EXPECT_FALSE(AnyInk()) << "erased at its end";
    // The end of the file: nothing more, and the engine idles in state 0.
    EngineRig::Until(Ms(8000));
    EXPECT_FALSE(AnyInk());
    EXPECT_EQ(rig.handle->ui32ParseState, EXTST_PARSE_NEXT);
    ASSERT_EQ(ExternalSTDelete(rig.handle), 0);
    rig.handle = nullptr;
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, fontsBefore);
}

TEST(ExternalStLifecycle, WithoutTheFontFilesTheEntriesComeAndGoUndrawn) {
    TempRoot root("extst_nofont");  // no box fonts below it
    EngineRig rig;
    const Image image(kSrt);
    ASSERT_EQ(ExternalSTCreate(&rig.handle, kPe), 0);
    ASSERT_EQ(ExternalSTAddData(rig.handle, image.bytes.get(), image.size, 3, EXTST_TYPE_SRT), 0);
    ASSERT_EQ(gpfnExtSTParseInit(rig.handle), 0);
    EXPECT_EQ(gpstRegFonts, nullptr);
    ASSERT_EQ(ExternalSTShow(rig.handle, 1), 0);
    VideoTimeRunsFrom(0);
    ASSERT_EQ(ExternalSTParserStart(rig.handle), 0);
    EngineRig::Until(Ms(2000));
    EXPECT_EQ(rig.handle->ui32ParseState, EXTST_PARSE_SHOWN) << "the entry is current";
    EXPECT_FALSE(AnyInk());
    EngineRig::Until(Ms(3500));
    EXPECT_FALSE(AnyInk());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.handle->pui8Text)), "World");
}

TEST(ExternalStLifecycle, TwoHundredLivesWithTheSrtReaderLeaveNothingBehind) {
    TempRoot root("extst_lives");
    LinkBoxFonts();
    EngineRig rig;
    LogCapture log;
    const Image image(kSrt);
    const standin::graphics::Live before = standin::graphics::LiveObjects();
    OsLeakCheck leaks;
    for (int life = 0; life < 200; ++life) {
        tagEXTERNALST_INFO* h = nullptr;
        ASSERT_EQ(ExternalSTCreate(&h, kPe), 0) << life;
        ASSERT_EQ(ExternalSTAddData(h, image.bytes.get(), image.size, 3, EXTST_TYPE_SRT), 0);
        ASSERT_EQ(gpfnExtSTParseInit(h), 0) << life;
        (void)ExternalSTShow(h, 1);
        // Lives end before the start, while waiting for an entry, while one
        // is shown, after the file.
        if (life % 4 != 0) {
            VideoTimeRunsFrom(Ms(1000));
            ASSERT_EQ(ExternalSTParserStart(h), 0);
            (void)OS_TaskDelayMsec(life % 4 == 1 ? 100 : life % 4 == 2 ? 1200 : 6500);
        }
        ASSERT_EQ(ExternalSTDelete(h), 0) << life;
    }
    leaks.expectNothingLeft();
    const standin::graphics::Live after = standin::graphics::LiveObjects();
    EXPECT_EQ(after.surfaces, before.surfaces);
    EXPECT_EQ(after.layerInterfaces, before.layerInterfaces);
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_TRUE(log.errorLines().empty()) << log.errorLines().front();
}

}  // namespace
}  // namespace externalst_test
