/*
 * Checks how the engine's ProcessZoom turns a level and a pan direction into a source window. A
 * test starts a navigator through Playing, zooms through Zoomed, then reads the window back from
 * the scaling calls that the navtest doubles record, so no real scaling takes place. The window's
 * position carries over from one call to the next, which makes the order of the zooms within a
 * test part of what it expects. Refused and failed zooms are checked too, by their result, log
 * line, events and the engine's stored level and origin.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav_fixture.h"

namespace {

struct Window {
    u32 x, y, width, height;
    bool operator==(const Window&) const = default;
};

// GoogleTest finds this through the type's own namespace and prints the four numbers when a
// comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Window& w) {
    return out << "{" << w.x << ", " << w.y << ", " << w.width << ", " << w.height << "}";
}

class Zoom : public NavTest {
protected:
    // A navigator runs whose primary video has the given host format.
    void Playing(u32 videoFormat) {
        ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
        // Set after the start, because the running adapter reads the script at each attributes
        // query. ClearEvents then drops what the start sent, so later event counts cover the zooms
        // alone.
        navtest::script().videoFormat = videoFormat;
        ClearEvents();
    }
    // The source window of the last scaling call.
    Window Source() {
        const auto calls = navtest::ScaleCalls();
        EXPECT_FALSE(calls.empty());
        // The failed expectation does not leave the helper, and back() on an empty vector is
        // undefined, hence the zero window.
        if (calls.empty()) return {};
        const auto& s = calls.back().source;
        return {s.x, s.y, s.width, s.height};
    }
    // Directions as the tests use them: 0 none, 1 up, 2 down, 3 left, 4 right.
    u32 Zoomed(u32 level, u32 direction = 0) { return engine().ProcessZoom(level, direction); }
};

TEST_F(Zoom, ADoubleZoomOfAStandardDefinitionTitleCentresAndPansToTheEdge) {
    Playing(0);  // 720 x 480
    ASSERT_EQ(Zoomed(2), 0u);
    EXPECT_EQ(Source(), (Window{180, 120, 360, 240}));
    const auto calls = navtest::ScaleCalls();
    EXPECT_EQ(calls.back().window, 1u);
    EXPECT_EQ(calls.back().destination.width, 0u);  // the full screen
    // A step is 72, a tenth of the picture's width: 180 + 72 = 252, then 324, then 396 is held at
    // 720 - 360 = 360.
    for (u32 x : {252u, 324u, 360u}) {
        ASSERT_EQ(Zoomed(2, 4), 0u);
        EXPECT_EQ(Source().x, x);
    }
    // Vertical steps are 48: 120 goes down to 168, and two steps up lead to 72.
    ASSERT_EQ(Zoomed(2, 2), 0u);
    EXPECT_EQ(Source().y, 168u);
    ASSERT_EQ(Zoomed(2, 1), 0u);
    ASSERT_EQ(Zoomed(2, 1), 0u);
    EXPECT_EQ(Source().y, 72u);
    ASSERT_EQ(Zoomed(2, 1), 0u);
    EXPECT_EQ(Source().y, 24u);
    // 24 - 48 would be negative, so the origin stops at 0.
    ASSERT_EQ(Zoomed(2, 1), 0u);
    EXPECT_EQ(Source().y, 0u);
    const auto zooms = EventsOf(USR_EVENT_ZOOM_ON);
    // A successful call sends one event, pans included: 1 + 3 + 1 + 2 + 1 + 1 = 9. p2 carries the
    // level before the call, 1 for the first zoom and 2 for the pan after it.
    ASSERT_EQ(zooms.size(), 9u);
    EXPECT_EQ(zooms[0].p1, 2u);
    EXPECT_EQ(zooms[0].p2, 1u);
    EXPECT_EQ(zooms[1].p2, 2u);
    EXPECT_EQ(engine().m_ZoomLevel, 2u);
}

TEST_F(Zoom, ADeeperZoomStaysCentredAndLevelOneShowsTheWholePictureAgain) {
    Playing(13);  // 1920 x 1080
    ASSERT_EQ(Zoomed(2), 0u);
    EXPECT_EQ(Source(), (Window{480, 270, 960, 540}));
    ASSERT_EQ(Zoomed(4), 0u);
    EXPECT_EQ(Source(), (Window{720, 405, 480, 270}));  // moved by (960 - 480) / 2
    // The direction has no effect at level one: the stored origin returns to 0, and an all-zero
    // source stands for the whole picture.
    ASSERT_EQ(Zoomed(1, 3), 0u);
    EXPECT_EQ(Source(), (Window{0, 0, 0, 0}));
    EXPECT_EQ(engine().m_ZoomX, 0u);
    EXPECT_EQ(engine().m_ZoomY, 0u);
    const auto last = EventsOf(USR_EVENT_ZOOM_ON).back();
    EXPECT_EQ(last.p1, 1u);
    EXPECT_EQ(last.p2, 4u);
}

// The window's origin is stored unsigned: recentring after a zoom out from a
// corner must not wrap it around or push the window past the picture.
TEST_F(Zoom, ZoomingOutFromACornerKeepsTheWindowInsideThePicture) {
    Playing(9);  // 1280 x 720
    ASSERT_EQ(Zoomed(4), 0u);
    // Level 4 opens at 480, 270. After three steps of 128 and 72 there remain 96 and 54, so the
    // fourth reaches zero.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Zoomed(4, 3), 0u);  // to the left edge
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Zoomed(4, 1), 0u);  // and the top
    EXPECT_EQ(Source(), (Window{0, 0, 320, 180}));
    // Recentring alone would give 0 - (640 - 320) / 2 = -160, which is held at 0.
    ASSERT_EQ(Zoomed(2), 0u);
    EXPECT_EQ(Source(), (Window{0, 0, 640, 360}));

    ASSERT_EQ(Zoomed(3), 0u);
    // The width is 1280 / 3 rounded down, 426. From x = 107 six steps would reach 875, past the
    // limit of 1280 - 426 = 854; y would reach 492, past 480.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(Zoomed(3, 4), 0u);  // to the right edge
    for (int i = 0; i < 6; ++i) ASSERT_EQ(Zoomed(3, 2), 0u);  // and the bottom
    EXPECT_EQ(Source(), (Window{854, 480, 426, 240}));
    // 854 - (640 - 426) / 2 = 747 exceeds the largest origin, 1280 - 640 = 640, and likewise 420
    // exceeds 360.
    ASSERT_EQ(Zoomed(2), 0u);
    EXPECT_EQ(Source(), (Window{640, 360, 640, 360}));  // flush with the far corner
}

struct PictureCase {
    u32 videoFormat;
    u32 width, height;
};

class ZoomPicture : public Zoom, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ZoomPicture, TheWindowIsAQuarterOfThePictureOfTheVideoFormat) {
    const PictureCase c = GetParam();
    Playing(c.videoFormat);
    ASSERT_EQ(Zoomed(4), 0u);
    EXPECT_EQ(Source().width, c.width / 4);
    EXPECT_EQ(Source().height, c.height / 4);
}

INSTANTIATE_TEST_SUITE_P(Formats, ZoomPicture,
                         ::testing::Values(PictureCase{4, 720, 480}, PictureCase{18, 720, 480},
                                           PictureCase{2, 720, 576}, PictureCase{20, 720, 576},
                                           PictureCase{7, 1920, 1080}, PictureCase{16, 1920, 1080},
                                           PictureCase{12, 1280, 720}),
                         [](const auto& info) { return "Format" + std::to_string(info.param.videoFormat); });

// The name becomes part of the test's name, so it must be unique and alphanumeric. arrange is a
// plain function pointer, so its lambdas cannot capture. NoNavigator takes the adapter out of the
// engine before deleting it, which leaves no dangling pointer behind.
struct RefusalCase {
    const char* name;
    u32 level;
    void (*arrange)(cMetaNav&);
    const char* line;
};

class ZoomRefused : public Zoom, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ZoomRefused, ChangesNothingScalesNothingAndSendsNoEvent) {
    const RefusalCase c = GetParam();
    Playing(0);
    // One call both zooms and pans, giving x = 180 + 72 = 252, a state that differs from the
    // defaults and would show a partial change.
    ASSERT_EQ(Zoomed(2, 4), 0u);
    ClearEvents();
    const size_t scaled = navtest::ScaleCalls().size();
    c.arrange(engine());
    EXPECT_EQ(Zoomed(c.level, 4), 1u);
    EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    EXPECT_EQ(navtest::ScaleCalls().size(), scaled);
    EXPECT_TRUE(EventsOf(USR_EVENT_ZOOM_ON).empty());
    EXPECT_EQ(engine().m_ZoomLevel, 2u);
    EXPECT_EQ(engine().m_ZoomX, 252u);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ZoomRefused,
    ::testing::Values(
        RefusalCase{"LevelZero", 0, [](cMetaNav&) {}, "cMetaNav::ProcessZoom Invalid zoom level."},
        RefusalCase{"LevelFive", 5, [](cMetaNav&) {}, "cMetaNav::ProcessZoom Invalid zoom level."},
        RefusalCase{"NoNavigator", 3, [](cMetaNav& e) { delete e.m_MediaNav.exchange(nullptr); },
                    "cMetaNav::ProcessZoom Failed to get attributes"},
        RefusalCase{"AttributesFailed", 3, [](cMetaNav&) { navtest::script().attributesResult = 1; },
                    "cMetaNav::ProcessZoom Failed to get attributes"},
        RefusalCase{"HdmiAutomatic", 3, [](cMetaNav&) { navtest::script().videoFormat = 17; },
                    "PslExternalPrivateDVDZoom: Invalid Video Resolution"}),
    [](const auto& info) { return std::string(info.param.name); });

// The centred origin 180, 120 survives the failure, while the level stays at 1 and no event goes
// out.
TEST_F(Zoom, AFailedScalingKeepsTheNewOriginButNotTheNewLevel) {
    Playing(0);
    navtest::SetScaleResult(0x80000001);
    EXPECT_EQ(Zoomed(2), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::ProcessCommands -- ZEBU_COMMAND_ZOOM FAIL!"));
    EXPECT_EQ(engine().m_ZoomX, 180u);
    EXPECT_EQ(engine().m_ZoomY, 120u);
    EXPECT_EQ(engine().m_ZoomLevel, 1u);
    EXPECT_TRUE(EventsOf(USR_EVENT_ZOOM_ON).empty());
}

}  // namespace
