// Picture-quality settings on the stand-in decode windows: the single-value
// setters and getters of the main window with their ranges and refusals,
// sharpness and post-processing, the deinterlacing and filtering blocks of
// either window, and the PiP window's luma key.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "decoder/bdvd_display.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_display.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/windows/pe_iconfig_picture.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"

namespace {

using Settings = bdvd_decode_window_settings;
// Values for the primary argument, which the fixture's helpers test for non-zero. The single-value
// calls take no such argument; the deinterlacing and filtering calls do.
constexpr u32 kMain = 1, kPip = 0;

// Gives a test a freshly reset platform, a PE and both decode windows, whose handles live in the
// engine's globals WexaDecodeWindow and WexaDecodeWindowScnd. The calls under test find the
// windows through those globals, so a test that closes or replaces one changes what the engine
// sees.
class PictureTest : public ::testing::Test {
protected:
    // The reset comes first so that nothing from an earlier test carries over. A failed assertion
    // here skips the test body, but TearDown still runs, possibly with no PE and no windows.
    void SetUp() override {
        ASSERT_TRUE(standin::decode::ResetForTests());
        ASSERT_EQ(PECreate(&pe_, PE_ICONFIGURE_VIDEO_FORMAT_1080I), PE_SUCCESS);
        WexaDecodeWindow = bdvd_decode_window_open(bdvd_decode_window_main, WexaDisplay);
        WexaDecodeWindowScnd = bdvd_decode_window_open(bdvd_decode_window_pip, WexaDisplay);
        ASSERT_TRUE(WexaDecodeWindow.load() && WexaDecodeWindowScnd.load());
    }
    // Undoes SetUp in reverse: the windows go before the PE, and both steps tolerate what was
    // never created.
    void TearDown() override {
        CloseWindows();
        if (pe_) {
            EXPECT_EQ(PEDelete(pe_), PE_SUCCESS);
        }
        // Has to come last, since a PE or window still open at this point would count as left
        // over.
        leaks_.expectNothingLeft();
    }
    // Exchanging the global with null takes the handle and clears it in one step. A second call
    // therefore finds null and does nothing, which lets a test close the windows itself and
    // TearDown call this again.
    static void CloseWindows() {
        if (bdvd_decode_window* w = WexaDecodeWindowScnd.exchange(nullptr)) (void)bdvd_decode_window_close(w);
        if (bdvd_decode_window* w = WexaDecodeWindow.exchange(nullptr)) (void)bdvd_decode_window_close(w);
    }

    // Looks the window up by its identifier and not by its handle, so the record can still be
    // asked for after CloseWindows. Its sets count tells whether a call really wrote to the
    // window: tests take it before a call and compare afterwards.
    static standin::display::WindowRecord Record(u32 primary) {
        return standin::display::Window(primary ? bdvd_decode_window_main : bdvd_decode_window_pip);
    }
    // Reads the settings straight from the platform, so that a setter is checked without relying
    // on the engine's getter. The check is an EXPECT because a fatal assertion cannot be used in a
    // function that returns a value.
    static Settings Read(u32 primary) {
        Settings s{};
        EXPECT_EQ(bdvd_decode_window_get(primary ? WexaDecodeWindow.load() : WexaDecodeWindowScnd.load(), &s),
                  bdvd_ok);
        return s;
    }
    // Writes the window's settings as another part of the engine would.
    static void Write(u32 primary, const std::function<void(Settings&)>& change) {
        // Starting from the current settings keeps the members that the change does not touch. The
        // platform call takes the whole structure, so starting from an empty one would reset the
        // rest.
        Settings s = Read(primary);
        change(s);
        // A failure here only leaves Write; the calling test goes on.
        ASSERT_EQ(bdvd_decode_window_set(primary ? WexaDecodeWindow.load() : WexaDecodeWindowScnd.load(), &s),
                  bdvd_ok);
    }

    OsLeakCheck leaks_;
    void* pe_ = nullptr;
    LogCapture log_;
};

// ---- single values -------------------------------------------------------------

struct RangedCase {
    // One setter and getter pair over an unsigned value with an upper limit.
    const char* name;
    u32 (*set)(void*, u32);
    u32 (*get)(void*, u32*);
    // The largest value still accepted; the test also tries limit + 1.
    u32 limit;
    const char* refusal;  // the message for limit + 1
    // Fetches the window member behind the setting, widened to u32 so that members of different
    // types compare with limit in the same way.
    u32 (*member)(const Settings&);
};

// The two contrast stretches run from 0 to 2047 and the other three from 0 to 4. The refusal texts
// contain the offending number, 2048 or 5, so changing a limit means changing its text as well.
const RangedCase kRangedCases[] = {
    {"WhiteStretch", PEiConfigureSetVideoQualityDynamicContrastWhiteStretch,
     PEiConfigureGetVideoQualityDynamicContrastWhiteStretch, 2047,
     "PEiConfigureSetVideoQualityDynamicContrastWhiteStretch: dynamicContrastWhiteStretch value, 2048, is "
     "out "
     "of range",
     [](const Settings& s) -> u32 { return s.white_stretch; }},
    {"BlackStretch", PEiConfigureSetVideoQualityDynamicContrastBlackStretch,
     PEiConfigureGetVideoQualityDynamicContrastBlackStretch, 2047,
     "PEiConfigureSetVideoQualityDynamicContrastBlackStretch: dynamicContrastBlackStretch value, 2048, is "
     "out "
     "of range",
     [](const Settings& s) -> u32 { return s.black_stretch; }},
    {"BlueStretch", PEiConfigureSetVideoQualityBlueStretch, PEiConfigureGetVideoQualityBlueStretch, 4,
     "PEiConfigureSetVideoQualityBlueStretch: blueStretch value, 5, is out of range",
     [](const Settings& s) -> u32 { return s.blue_stretch; }},
    {"GreenStretch", PEiConfigureSetVideoQualityGreenStretch, PEiConfigureGetVideoQualityGreenStretch, 4,
     "PEiConfigureSetVideoQualityGreenStretch: greenStretch value, 5, is out of range",
     [](const Settings& s) -> u32 { return s.green_stretch; }},
    {"AutoFlesh", PEiConfigureSetVideoQualityAutoFlesh, PEiConfigureGetVideoQualityAutoFlesh, 4,
     "PEiConfigureSetVideoQualityAutoFlesh: autoFlesh value, 5, is out of range",
     [](const Settings& s) -> u32 { return s.auto_flesh; }},
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const RangedCase& c, std::ostream* os) { *os << c.name; }

class RangedSetting : public PictureTest, public ::testing::WithParamInterface<RangedCase> {};

// The steps build on each other: the first set leaves the window at the limit, and the
// unchanged-value and refusal checks that follow compare against that state.
TEST_P(RangedSetting, AcceptsUpToTheLimitRefusesBeyondAndSkipsAnUnchangedValue) {
    const RangedCase& c = GetParam();
    ASSERT_EQ(c.set(pe_, c.limit), PE_SUCCESS);
    EXPECT_EQ(c.member(Read(kMain)), c.limit);
    // Lies above both limits in the table, so finding the limit here afterwards proves that the
    // getter wrote it.
    u32 got = 0xDEAD;
    ASSERT_EQ(c.get(pe_, &got), PE_SUCCESS);
    EXPECT_EQ(got, c.limit);

    // Taken after the first set, so the count stays valid for the repeated value and for both
    // refusals.
    const u32 sets = Record(kMain).sets;
    EXPECT_EQ(c.set(pe_, c.limit), PE_SUCCESS);
    EXPECT_EQ(Record(kMain).sets, sets) << "the value it already holds is not written again";

    EXPECT_EQ(c.set(pe_, c.limit + 1), PE_INVALID_PARAM);
    EXPECT_TRUE(log_.contains(c.refusal)) << log_.text();
    // As a signed number this is -1, which would slip through an upper-bound check done in signed
    // arithmetic.
    EXPECT_EQ(c.set(pe_, 0xFFFFFFFFu), PE_INVALID_PARAM);
    EXPECT_EQ(Record(kMain).sets, sets);
    EXPECT_EQ(c.member(Read(kMain)), c.limit);
}

INSTANTIATE_TEST_SUITE_P(Picture, RangedSetting, ::testing::ValuesIn(kRangedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The setter takes 16 bits and the getter delivers 32, so a negative value shows whether the sign
// survives the widening.
struct SignedCase {
    const char* name;
    u32 (*set)(void*, i16);
    u32 (*get)(void*, i32*);
    i16 Settings::*member;
};

TEST_F(PictureTest, ColourAdjustmentsAreSignedAndLeaveTheRestOfTheWindowAlone) {
    const SignedCase cases[] = {
        {"saturation", PEiConfigureSetVideoQualitySaturation, PEiConfigureGetVideoQualitySaturation,
         &Settings::saturation},
        {"hue", PEiConfigureSetVideoQualityHue, PEiConfigureGetVideoQualityHue, &Settings::hue},
        {"contrast", PEiConfigureSetVideoQualityContrast, PEiConfigureGetVideoQualityContrast,
         &Settings::contrast},
        {"brightness", PEiConfigureSetVideoQualityBrightness, PEiConfigureGetVideoQualityBrightness,
         &Settings::brightness},
    };
    // Gives unrelated members known values first. A setter that wrote back a fresh structure
    // instead of the one it read would wipe them, and the checks at the end would see it.
    Write(kMain, [](Settings& s) {
        s.position = {10, 20, 640, 360};
        s.white_stretch = 1000;
    });
    // Starts at the lowest i16, the value most likely to suffer from a wrong conversion.
    i16 value = -32768;
    for (const SignedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.set(pe_, value), PE_SUCCESS);
        i32 got = 0;
        ASSERT_EQ(c.get(pe_, &got), PE_SUCCESS);
        EXPECT_EQ(got, value) << "sign-extended";
        // Counts from after the first write, so the repeated call has to leave it unchanged.
        const u32 sets = Record(kMain).sets;
        EXPECT_EQ(c.set(pe_, value), PE_SUCCESS);
        EXPECT_EQ(Record(kMain).sets, sets);
        // Gives the next setting a different value, so that mixed-up members show. Division
        // truncates toward zero: -32768 / 2 + 7 = -16377, then -8188 + 7 = -8181, then -4090 + 7 =
        // -4083.
        value = static_cast<i16>(value / 2 + 7);
    }
    // Reads all four together once the loop is over, which also shows that no later setter
    // disturbed an earlier member.
    const Settings s = Read(kMain);
    EXPECT_EQ(s.saturation, -32768);
    EXPECT_EQ(s.hue, -16377);
    EXPECT_EQ(s.contrast, -8181);
    EXPECT_EQ(s.brightness, -4083);
    EXPECT_EQ(s.position.x, 10);
    EXPECT_EQ(s.position.width, 640u);
    EXPECT_EQ(s.white_stretch, 1000);
    EXPECT_EQ(Read(kPip).hue, 0) << "the single values are the main window's";
}

TEST_F(PictureTest, TheSingleValueFamilyRefusesANullHandleAClosedWindowAndANullOut) {
    // Wraps setters with u32, i16 and i32 arguments into one shape. The value 1 is within range
    // for each of them, so a refusal can only come from the handle or the window.
    const std::vector<std::pair<const char*, std::function<u32(void*)>>> setters = {
        {"white", [](void* pe) { return PEiConfigureSetVideoQualityDynamicContrastWhiteStretch(pe, 1); }},
        {"black", [](void* pe) { return PEiConfigureSetVideoQualityDynamicContrastBlackStretch(pe, 1); }},
        {"blue", [](void* pe) { return PEiConfigureSetVideoQualityBlueStretch(pe, 1); }},
        {"green", [](void* pe) { return PEiConfigureSetVideoQualityGreenStretch(pe, 1); }},
        {"flesh", [](void* pe) { return PEiConfigureSetVideoQualityAutoFlesh(pe, 1); }},
        {"saturation", [](void* pe) { return PEiConfigureSetVideoQualitySaturation(pe, 1); }},
        {"hue", [](void* pe) { return PEiConfigureSetVideoQualityHue(pe, 1); }},
        {"contrast", [](void* pe) { return PEiConfigureSetVideoQualityContrast(pe, 1); }},
        {"brightness", [](void* pe) { return PEiConfigureSetVideoQualityBrightness(pe, 1); }},
        {"sharpness", [](void* pe) { return PEiConfigureSetVideoQualitySharpness(pe, 1); }},
        {"postproc", [](void* pe) { return PEiConfigureSetVideoQualityPostProcMode(pe, 1); }},
    };
    // Shared by the getters below, which capture them by reference; one check after a loop
    // therefore covers the whole list.
    u32 u = 0;
    i32 i = 0;
    // The bool chooses between a real output pointer and null, so one entry serves both the handle
    // test and the null-output test.
    const std::vector<std::pair<const char*, std::function<u32(void*, bool)>>> getters = {
        {"white",
         [&](void* pe, bool out) {
             return PEiConfigureGetVideoQualityDynamicContrastWhiteStretch(pe, out ? &u : nullptr);
         }},
        {"black",
         [&](void* pe, bool out) {
             return PEiConfigureGetVideoQualityDynamicContrastBlackStretch(pe, out ? &u : nullptr);
         }},
        {"blue",
         [&](void* pe, bool out) { return PEiConfigureGetVideoQualityBlueStretch(pe, out ? &u : nullptr); }},
        {"green",
         [&](void* pe, bool out) { return PEiConfigureGetVideoQualityGreenStretch(pe, out ? &u : nullptr); }},
        {"flesh",
         [&](void* pe, bool out) { return PEiConfigureGetVideoQualityAutoFlesh(pe, out ? &u : nullptr); }},
        {"saturation",
         [&](void* pe, bool out) { return PEiConfigureGetVideoQualitySaturation(pe, out ? &i : nullptr); }},
        {"hue", [&](void* pe, bool out) { return PEiConfigureGetVideoQualityHue(pe, out ? &i : nullptr); }},
        {"contrast",
         [&](void* pe, bool out) { return PEiConfigureGetVideoQualityContrast(pe, out ? &i : nullptr); }},
        {"brightness",
         [&](void* pe, bool out) { return PEiConfigureGetVideoQualityBrightness(pe, out ? &i : nullptr); }},
        {"sharpness",
         [&](void* pe, bool out) { return PEiConfigureGetVideoQualitySharpness(pe, out ? &i : nullptr); }},
        {"postproc",
         [&](void* pe, bool out) { return PEiConfigureGetVideoQualityPostProcMode(pe, out ? &i : nullptr); }},
    };
    // Runs while the windows are open, so the missing handle is the only thing wrong with these
    // calls.
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        EXPECT_EQ(set(nullptr), PE_INVALID_HANDLE);
    }
    for (const auto& [name, get] : getters) {
        SCOPED_TRACE(name);
        EXPECT_EQ(get(nullptr, true), PE_INVALID_HANDLE);
        // The single-value getters answer a null output with PE_INVALID_PARAM; the block calls
        // further down use PE_NULL_POINTER for it.
        EXPECT_EQ(get(pe_, false), PE_INVALID_PARAM);
    }
    const u32 sets = Record(kMain).sets;
    // Leaves both globals null while the PE stays valid. That is the case the family reports as
    // PE_INVALID_STATE, unlike a stale handle, which gives PE_FAILURE.
    CloseWindows();
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        EXPECT_EQ(set(pe_), PE_INVALID_STATE);
    }
    // Neither variable may change from here on, since a refused getter must leave the caller's
    // value alone.
    u = 77;
    i = 77;
    for (const auto& [name, get] : getters) {
        SCOPED_TRACE(name);
        EXPECT_EQ(get(pe_, true), PE_INVALID_STATE);
    }
    EXPECT_EQ(u, 77u);
    EXPECT_EQ(i, 77);
    EXPECT_EQ(Record(kMain).sets, sets);
}

TEST_F(PictureTest, SharpnessSwitchesWithItsLevelAndTruncatesAnOversizedOne) {
    // Too large a level is logged but still accepted, unlike the stretch values, which are
    // refused.
    ASSERT_EQ(PEiConfigureSetVideoQualitySharpness(pe_, 40000), PE_SUCCESS);
    EXPECT_TRUE(
        log_.contains("PEiConfigureSetVideoQualitySharpness: Sharpness level (40000) exceeds valid range"));
    Settings s = Read(kMain);
    EXPECT_EQ(s.sharpness_enable, 1);
    // Only the low 16 bits are kept: 40000 - 65536 = -25536, which is also what the getter
    // returns.
    EXPECT_EQ(s.sharpness, static_cast<i16>(40000));
    i32 got = 0;
    ASSERT_EQ(PEiConfigureGetVideoQualitySharpness(pe_, &got), PE_SUCCESS);
    EXPECT_EQ(got, -25536);

    // The earlier message would otherwise still be in the log and spoil the check that no new one
    // appears.
    log_.clear();
    ASSERT_EQ(PEiConfigureSetVideoQualitySharpness(pe_, -32768), PE_SUCCESS);
    EXPECT_FALSE(log_.contains("exceeds valid range")) << "-32768 fits";
    EXPECT_EQ(Read(kMain).sharpness, -32768);

    // Level 0 is the off switch: it clears the enable flag along with the level, while the two
    // non-zero levels before it did not need a separate call to switch sharpening on.
    ASSERT_EQ(PEiConfigureSetVideoQualitySharpness(pe_, 0), PE_SUCCESS);
    s = Read(kMain);
    EXPECT_EQ(s.sharpness_enable, 0);
    EXPECT_EQ(s.sharpness, 0);
    // A value the getter cannot have left behind by accident, so the 0 that follows must have been
    // written.
    got = 99;
    ASSERT_EQ(PEiConfigureGetVideoQualitySharpness(pe_, &got), PE_SUCCESS);
    EXPECT_EQ(got, 0);

    // A level the window holds while sharpening is off reads as 0.
    Write(kMain, [](Settings& w) {
        w.sharpness_enable = 0;
        w.sharpness = 12;
    });
    ASSERT_EQ(PEiConfigureGetVideoQualitySharpness(pe_, &got), PE_SUCCESS);
    EXPECT_EQ(got, 0);
}

TEST_F(PictureTest, PostProcessingModeTakesZeroToThreeAndReportsAnUnknownWindowValueAsFour) {
    // The order matters: the last mode, 2, is what the window must still hold after the refused
    // values below. Going through 0 in the middle shows that it is stored like the others.
    for (i32 mode : {3, 0, 2}) {
        ASSERT_EQ(PEiConfigureSetVideoQualityPostProcMode(pe_, mode), PE_SUCCESS);
        i32 got = -1;
        ASSERT_EQ(PEiConfigureGetVideoQualityPostProcMode(pe_, &got), PE_SUCCESS);
        EXPECT_EQ(got, mode);
    }
    const u32 sets = Record(kMain).sets;
    // The nearest values on either side of 0 to 3. This setter answers them with PE_FAILURE, where
    // the ranged setters use PE_INVALID_PARAM.
    for (i32 mode : {4, -1}) {
        EXPECT_EQ(PEiConfigureSetVideoQualityPostProcMode(pe_, mode), PE_FAILURE);
        EXPECT_TRUE(log_.contains(
            "PEiConfigureSetVideoQualityPostProcMode: Invalid post processing mode setting, mode=" +
            std::to_string(mode)));
    }
    EXPECT_EQ(Record(kMain).sets, sets);
    EXPECT_EQ(Read(kMain).postproc_mode, bdvd_window_postproc_mode_2);

    Write(kMain, [](Settings& s) {
        const u32 unknown = 7;  // not one of the enumeration's values
        // Copied as bytes, which puts the number into the member without a cast to the
        // enumeration.
        std::memcpy(&s.postproc_mode, &unknown, sizeof unknown);
    });
    // Starts as a valid mode, so the 4 below has to come from the getter. It writes that value
    // even though it returns PE_FAILURE.
    i32 got = 0;
    EXPECT_EQ(PEiConfigureGetVideoQualityPostProcMode(pe_, &got), PE_FAILURE);
    EXPECT_EQ(got, 4);
    EXPECT_TRUE(
        log_.contains("PEiConfigureGetVideoQualityPostProcMode: unknown bdvd_window_postproc_mode (7)"));
}

TEST_F(PictureTest, AFailingWindowReadIsReportedAndWritesNothing) {
    // A handle the platform no longer knows (its window closed behind the
    // engine's back): the platform refuses it.
    bdvd_decode_window* main = WexaDecodeWindow.load();
    // Closes the window but leaves the global pointing at it. The engine's test for a missing
    // window then passes, and the error comes from the platform read: PE_FAILURE, not
    // PE_INVALID_STATE.
    ASSERT_EQ(bdvd_decode_window_close(main), bdvd_ok);
    u32 got = 55;
    EXPECT_EQ(PEiConfigureGetVideoQualityBlueStretch(pe_, &got), PE_FAILURE);
    EXPECT_EQ(got, 55u);
    EXPECT_TRUE(log_.contains("PEiConfigureGetVideoQualityBlueStretch: bdvd_decode_window_get failed"));
    EXPECT_EQ(PEiConfigureSetVideoQualityHue(pe_, 3), PE_FAILURE);
    EXPECT_TRUE(log_.contains("PEiConfigureSetVideoQualityHue: bdvd_decode_window_get failed"));
    // The window is already closed, so the global is cleared by hand; otherwise TearDown would
    // close the same handle a second time. The PiP window is still open and is left to TearDown.
    WexaDecodeWindow = nullptr;
}

// The getters read the window under the PE's platform mutex: one called while
// another task holds it returns only after that task has given it back.
TEST_F(PictureTest, GettersWaitForThePlatformMutex) {
    u32 u = 0;
    i32 i = 0;
    _tagPE_ICONFIGURE_VIDEO_DEINTERLACING d{};
    _tagPE_ICONFIGURE_VIDEO_FILTERING f{};
    // Covers the single-value getters and both block getters. Deinterlacing is read from the PiP
    // window and filtering from the main one.
    const std::vector<std::pair<const char*, std::function<u32()>>> getters = {
        {"white", [&] { return PEiConfigureGetVideoQualityDynamicContrastWhiteStretch(pe_, &u); }},
        {"black", [&] { return PEiConfigureGetVideoQualityDynamicContrastBlackStretch(pe_, &u); }},
        {"blue", [&] { return PEiConfigureGetVideoQualityBlueStretch(pe_, &u); }},
        {"green", [&] { return PEiConfigureGetVideoQualityGreenStretch(pe_, &u); }},
        {"flesh", [&] { return PEiConfigureGetVideoQualityAutoFlesh(pe_, &u); }},
        {"saturation", [&] { return PEiConfigureGetVideoQualitySaturation(pe_, &i); }},
        {"hue", [&] { return PEiConfigureGetVideoQualityHue(pe_, &i); }},
        {"contrast", [&] { return PEiConfigureGetVideoQualityContrast(pe_, &i); }},
        {"brightness", [&] { return PEiConfigureGetVideoQualityBrightness(pe_, &i); }},
        {"sharpness", [&] { return PEiConfigureGetVideoQualitySharpness(pe_, &i); }},
        {"postproc", [&] { return PEiConfigureGetVideoQualityPostProcMode(pe_, &i); }},
        {"deinterlacing", [&] { return PEiConfigureGetVideoDeinterlacing(pe_, kPip, &d); }},
        {"filtering", [&] { return PEiConfigureGetVideoFiltering(pe_, kMain, &f); }},
    };
    // Shared between the test and a second task, which takes the mutex, announces it, keeps it for
    // about 50 ms and gives it back. The two flags are atomic because both tasks use them.
    struct Holder {
        u32 mutex = 0;
        std::atomic<bool> holding{false};
        std::atomic<u64> givenAt{0};
        static u32 Run(void* self) {
            auto* h = static_cast<Holder*>(self);
            (void)OS_SemTakeTrack(h->mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
            // Set only once the mutex is held, so a getter called after seeing it is sure to meet
            // a taken mutex.
            h->holding = true;
            (void)OS_TaskDelayMsec(50);
            // Stamped before the mutex is given back. In the other order a waiting getter could
            // return while this was still 0 and fail the test wrongly.
            h->givenAt = OS_GetTicks64();
            (void)OS_SemGive(h->mutex);
            return 0;
        }
    };
    for (const auto& [name, get] : getters) {
        SCOPED_TRACE(name);
        Holder holder;
        holder.mutex = static_cast<tagPEHANDLE*>(pe_)->semBdvdMutex;
        const u32 task = OS_TaskSpawnParam("mutex_holder", 100, 0, &Holder::Run, &holder);
        // Without a running task the wait loop below would never end, so a failed spawn has to
        // stop the test here.
        ASSERT_TRUE(task != 0 && task != OS_INVALID_HANDLE);
        while (!holder.holding) (void)OS_TaskDelayMsec(1);
        const u64 called = OS_GetTicks64();
        EXPECT_EQ(get(), PE_SUCCESS);
        const u64 returned = OS_GetTicks64();
        // Still 0 means that the getter came back before the holder was about to release the
        // mutex, that is, without waiting for it.
        EXPECT_NE(holder.givenAt.load(), 0u) << "answered while another task held the platform mutex";
        EXPECT_GE(returned, holder.givenAt.load());
        EXPECT_GT(returned, called);
        // The task works on holder, which lives on this loop's stack, so it has to finish before
        // the iteration ends.
        EXPECT_EQ(OS_TaskJoin(task), 0);
        (void)OS_TaskDelete(task);
    }
}

// ---- deinterlacing ---------------------------------------------------------------

_tagPE_ICONFIGURE_VIDEO_DEINTERLACING DistinctDeinterlacing() {
    // Fills the 25 words so that a mix-up shows: words 3 to 13 hold 1003 to 1013, one value each,
    // and the selectors hold values that are in range.
    _tagPE_ICONFIGURE_VIDEO_DEINTERLACING r{};
    r.word[0] = 5;
    r.word[1] = 9;  // a switch: stored as 1
    r.word[2] = 0;
    for (u32 i = 3; i <= 13; ++i) r.word[i] = 1000 + i;
    r.word[14] = 0;
    r.word[15] = 0x80000000u;
    // Non-zero only in its top bit, so a switch cut down to fewer bits before the test for zero
    // would wrongly come out as 0.
    r.word[16] = 1;
    r.word[17] = 0;
    r.word[18] = 3;
    r.word[19] = 0xCAFEF00Du;
    r.word[20] = 2;
    r.word[21] = 1;
    r.word[22] = 1;
    r.word[23] = 0;
    r.word[24] = 42;
    return r;
}

TEST_F(PictureTest, DeinterlacingFillsTheChosenWindowsBlockByTheRecordsRules) {
    const _tagPE_ICONFIGURE_VIDEO_DEINTERLACING in = DistinctDeinterlacing();
    ASSERT_EQ(PEiConfigureSetVideoDeinterlacing(pe_, kPip, &in), PE_SUCCESS);
    const bdvd_window_deinterlacer d = Read(kPip).deinterlacer;
    EXPECT_EQ(d.mode, 5u);
    EXPECT_EQ(d.switch_a[0], 1);
    EXPECT_EQ(d.switch_a[1], 0);
    // Word 3 + i goes to param[i]; word 3 holds 1003 and lands in param[0], word 13 holds 1013 and
    // lands in param[10].
    for (u32 i = 0; i < 11; ++i) EXPECT_EQ(d.param[i], 1003 + i) << i;
    EXPECT_EQ(d.switch_b[0], 0);
    EXPECT_EQ(d.switch_b[1], 1);
    EXPECT_EQ(d.select2_a, 1u);
    EXPECT_EQ(d.select2_b, 0u);
    EXPECT_EQ(d.select4, 3u);
    EXPECT_EQ(d.param_12, 0xCAFEF00Du);
    EXPECT_EQ(d.select3, 2u);
    EXPECT_EQ(d.select2_c, 1u);
    // The three switches come from words 22, 23 and 24, so the 42 in the last one is stored as 1.
    EXPECT_EQ(d.switch_c[0], 1);
    EXPECT_EQ(d.switch_c[1], 0);
    EXPECT_EQ(d.switch_c[2], 1);
    EXPECT_EQ(Read(kMain).deinterlacer.mode, 0u) << "primary 0 is the PiP window";

    _tagPE_ICONFIGURE_VIDEO_DEINTERLACING out{};
    ASSERT_EQ(PEiConfigureGetVideoDeinterlacing(pe_, kPip, &out), PE_SUCCESS);
    // What is read back equals what was written except for the switches, which return as 0 or 1:
    // words 1, 15 and 24 went in as 9, 0x80000000 and 42.
    _tagPE_ICONFIGURE_VIDEO_DEINTERLACING expected = in;
    expected.word[1] = 1;
    expected.word[15] = 1;
    expected.word[24] = 1;
    for (u32 i = 0; i < 25; ++i) EXPECT_EQ(out.word[i], expected.word[i]) << "word " << i;
}

TEST_F(PictureTest, OutOfRangeSelectorsLeaveTheirMemberAndTheRestIsStillWritten) {
    const _tagPE_ICONFIGURE_VIDEO_DEINTERLACING first = DistinctDeinterlacing();
    ASSERT_EQ(PEiConfigureSetVideoDeinterlacing(pe_, kMain, &first), PE_SUCCESS);

    // Starts from the accepted record, so the selectors changed below are the only out-of-range
    // words. The call still succeeds; each bad selector just keeps the value the first call
    // stored.
    _tagPE_ICONFIGURE_VIDEO_DEINTERLACING second = first;
    second.word[0] = 8;
    second.word[16] = 2;
    second.word[17] = 0xFFFFFFFFu;
    second.word[18] = 7;
    second.word[20] = 3;
    second.word[21] = 2;
    second.word[3] = 1;  // a parameter, written regardless
    const u32 sets = Record(kMain).sets;
    ASSERT_EQ(PEiConfigureSetVideoDeinterlacing(pe_, kMain, &second), PE_SUCCESS);
    // The single-value setters skip an unchanged value; this call makes no such comparison to rely
    // on.
    EXPECT_EQ(Record(kMain).sets, sets + 1) << "the block is written back unconditionally";
    const bdvd_window_deinterlacer d = Read(kMain).deinterlacer;
    EXPECT_EQ(d.mode, 5u);
    EXPECT_EQ(d.select2_a, 1u);
    EXPECT_EQ(d.select2_b, 0u);
    EXPECT_EQ(d.select4, 3u);
    EXPECT_EQ(d.select3, 2u);
    EXPECT_EQ(d.select2_c, 1u);
    EXPECT_EQ(d.param[0], 1u);

    // Window members outside their enumeration leave the caller's words.
    Write(kMain, [](Settings& s) {
        // Puts selectors into the window that the setter would not have stored, since Write goes
        // past the engine to the platform.
        s.deinterlacer.mode = 9;
        s.deinterlacer.select4 = 4;
        s.deinterlacer.select3 = 3;
    });
    _tagPE_ICONFIGURE_VIDEO_DEINTERLACING out{};
    // A recognisable pattern shows which words the getter skipped. A zeroed record could not,
    // because 0 is a valid selector.
    for (u32& w : out.word) w = 0xEEEEEEEEu;
    ASSERT_EQ(PEiConfigureGetVideoDeinterlacing(pe_, kMain, &out), PE_SUCCESS);
    EXPECT_EQ(out.word[0], 0xEEEEEEEEu);
    EXPECT_EQ(out.word[18], 0xEEEEEEEEu);
    EXPECT_EQ(out.word[20], 0xEEEEEEEEu);
    // Words with valid members are still filled in, so one bad selector does not cut the read
    // short.
    EXPECT_EQ(out.word[16], 1u);
    EXPECT_EQ(out.word[3], 1u);
}

// ---- filtering ---------------------------------------------------------------------

void PutLe(_tagPE_ICONFIGURE_VIDEO_FILTERING& r, u32 offset, u32 bytes, u32 value) {
    // Lowest byte first: 0xFF9C at offset 0 becomes 0x9C in byte 0 and 0xFF in byte 1.
    for (u32 i = 0; i < bytes; ++i) r.bytes[offset + i] = static_cast<u8>(value >> (8 * i));
}

// One row per field of the record: where it is, what the test puts there,
// what the window member must then hold and what reads back.
struct FilterRow {
    u32 offset;
    u32 bytes;
    u32 value;
    // 64 bits wide so that it holds signed members such as -32768 and unsigned ones such as
    // 0xA1B2C3D4 without either changing value.
    i64 member;    // expected window member
    u32 readBack;  // expected record value after a read
    i64 (*get)(const Settings&);
};

// The path is pasted behind "s.", so it may name a nested member or an array element. The lambda
// captures nothing and can therefore be stored as a plain function pointer.
#define ROW(off, n, v, m, back, path)                                       \
    FilterRow {                                                             \
        off, n, v, m, back, [](const Settings& s) -> i64 { return s.path; } \
    }

// Switches turn any non-zero number into 1, such as 0x100 or 0x80000000. The colour members and
// the two offsets are signed, so 0xFF9C becomes -100 and the byte 0x80 becomes -128, while levels
// and parameters are not sign-extended. The white stretch of 0x8001 shows that the limit of 2047
// in the single-value setter does not apply to this block.
const std::vector<FilterRow>& FilterRows() {
    static const std::vector<FilterRow> rows = {
        ROW(0, 2, 0xFF9C, -100, 0xFF9C, contrast),
        ROW(2, 2, 0x0102, 0x0102, 0x0102, saturation),
        ROW(4, 2, 0x8000, -32768, 0x8000, hue),
        ROW(6, 2, 0x7FFF, 32767, 0x7FFF, brightness),
        ROW(8, 4, 0x100, 1, 1, filter.switches[0]),
        ROW(12, 4, 0x11223344, 0x11223344, 0x11223344, filter.params[0]),
        ROW(16, 4, 0, 0, 0, filter.switches[1]),
        ROW(20, 4, 0xA1B2C3D4, 0xA1B2C3D4, 0xA1B2C3D4, filter.params[1]),
        ROW(24, 4, 0x80000000, 1, 1, filter.switches[2]),
        ROW(28, 4, 7, 7, 7, filter.params[2]),
        ROW(32, 1, 0xF1, 0xF1, 0xF1, filter.byte_1),
        ROW(33, 1, 3, 3, 3, auto_flesh),
        ROW(34, 1, 2, 2, 2, green_stretch),
        ROW(35, 1, 4, 4, 4, blue_stretch),
        ROW(36, 4, 1, 1, 1, filter.switches[3]),
        ROW(40, 2, 0xFFFF, 0xFFFF, 0xFFFF, filter.levels[0]),
        ROW(42, 2, 0x0042, 0x0042, 0x0042, filter.levels[1]),
        ROW(44, 2, 0x0044, 0x0044, 0x0044, filter.levels[2]),
        ROW(46, 2, 0x0046, 0x0046, 0x0046, filter.levels[3]),
        ROW(48, 2, 0x0048, 0x0048, 0x0048, filter.levels[4]),
        ROW(50, 2, 0x8050, 0x8050, 0x8050, filter.levels[5]),
        ROW(52, 2, 2047, 2047, 2047, black_stretch),
        ROW(54, 2, 0x8001, 0x8001, 0x8001, white_stretch),
        ROW(56, 4, 0x56565656, 0x56565656, 0x56565656, filter.params[3]),
        ROW(60, 4, 0x60606060, 0x60606060, 0x60606060, filter.params[4]),
        ROW(64, 1, 0x80, -128, 0x80, filter.offsets[0]),
        ROW(65, 1, 0x7F, 127, 0x7F, filter.offsets[1]),
        ROW(68, 4, 2, 1, 1, filter.switches[4]),
        ROW(72, 2, 0xFFFE, 0xFFFE, 0xFFFE, filter.params[5]),
        ROW(74, 2, 0x0074, 0x0074, 0x0074, filter.params[6]),
        ROW(76, 2, 0x8076, 0x8076, 0x8076, filter.params[7]),
        ROW(80, 4, 1, 1, 1, filter.switches[5]),
        ROW(84, 4, 0, 0, 0, filter.switches[6]),
        ROW(88, 2, 0x0088, 0x0088, 0x0088, filter.params[8]),
        ROW(90, 2, 0x0090, 0x0090, 0x0090, filter.params[9]),
        ROW(92, 2, 0x0092, 0x0092, 0x0092, filter.params[10]),
        ROW(94, 2, 0x0094, 0x0094, 0x0094, filter.params[11]),
        ROW(96, 2, 0x9696, 0x9696, 0x9696, filter.params[12]),
        ROW(100, 4, 0xFFFFFFFF, 1, 1, filter.switches[7]),
        ROW(104, 2, 0x0104, 0x0104, 0x0104, filter.params[13]),
        ROW(106, 2, 0x0106, 0x0106, 0x0106, filter.params[14]),
        ROW(108, 4, 1, 1, 1, filter.switches[8]),
        ROW(112, 2, 0x0112, 0x0112, 0x0112, filter.params[15]),
        ROW(114, 2, 0xF114, 0xF114, 0xF114, filter.params[16]),
        ROW(116, 4, 3, 1, 1, filter.switches[9]),
    };
    return rows;
}

#undef ROW

TEST_F(PictureTest, FilteringMapsEveryFieldOfTheRecordAndReadsItBack) {
    _tagPE_ICONFIGURE_VIDEO_FILTERING in{};
    std::memset(in.bytes, 0x5A, sizeof in.bytes);  // the gaps carry noise that must go nowhere
    // Overwrites the noise at the fields only; the bytes between them keep 0x5A.
    for (const FilterRow& r : FilterRows()) PutLe(in, r.offset, r.bytes, r.value);
    ASSERT_EQ(PEiConfigureSetVideoFiltering(pe_, kMain, &in), PE_SUCCESS);

    const Settings s = Read(kMain);
    for (const FilterRow& r : FilterRows()) EXPECT_EQ(r.get(s), r.member) << "offset " << r.offset;
    EXPECT_EQ(Read(kPip).contrast, 0) << "primary non-zero is the main window";
    EXPECT_EQ(s.sharpness, 0) << "the record carries no sharpness";

    // A 32-bit parameter fed from 16 bits reads back as its low half.
    Write(kMain, [](Settings& w) { w.filter.params[5] = 0x12345678; });
    _tagPE_ICONFIGURE_VIDEO_FILTERING out{};
    // Differs from the noise used for writing, so bytes left alone can be told from bytes copied
    // back.
    std::memset(out.bytes, 0xEE, sizeof out.bytes);
    ASSERT_EQ(PEiConfigureGetVideoFiltering(pe_, kMain, &out), PE_SUCCESS);
    for (const FilterRow& r : FilterRows()) {
        u32 got = 0;
        for (u32 i = 0; i < r.bytes; ++i) got |= static_cast<u32>(out.bytes[r.offset + i]) << (8 * i);
        // The row at offset 72 is backed by params[5], which was just changed to 0x12345678; its
        // two-byte field can only return 0x5678. The other rows return what the table says.
        const u32 expected = r.offset == 72 ? 0x5678 : r.readBack;
        EXPECT_EQ(got, expected) << "offset " << r.offset;
    }
    // The bytes between fields: after the two offsets at 64 and 65, after the field at 76, and
    // after the one at 96.
    for (u32 at : {66u, 67u, 78u, 79u, 98u, 99u})
        EXPECT_EQ(out.bytes[at], 0xEE) << "gap byte " << at << " is not written";
}

// ---- refusals of the block calls and luma keying -----------------------------------------------

TEST_F(PictureTest, BlockCallsRefuseNullsAndReportAFailingWindow) {
    _tagPE_ICONFIGURE_VIDEO_DEINTERLACING d{};
    _tagPE_ICONFIGURE_VIDEO_FILTERING f{};
    const u8 key[3] = {1, 2, 3};
    // The other arguments are valid, so only the null handle can cause these results.
    EXPECT_EQ(PEiConfigureSetVideoDeinterlacing(nullptr, kMain, &d), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetVideoDeinterlacing(nullptr, kMain, &d), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureSetVideoFiltering(nullptr, kMain, &f), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetVideoFiltering(nullptr, kMain, &f), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureSetLumaKeying(nullptr, 1, key), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureSetVideoDeinterlacing(pe_, kMain, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureGetVideoDeinterlacing(pe_, kMain, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureSetVideoFiltering(pe_, kMain, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureGetVideoFiltering(pe_, kMain, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureSetLumaKeying(pe_, 1, nullptr), PE_NULL_POINTER);

    // Without windows the platform refuses the read; the block calls pass
    // that on rather than testing the handle themselves.
    CloseWindows();
    // With the globals null, the single-value calls answer PE_INVALID_STATE. Here the same
    // situation gives PE_FAILURE, so a caller cannot expect one code for a closed window from both
    // families.
    EXPECT_EQ(PEiConfigureSetVideoDeinterlacing(pe_, kPip, &d), PE_FAILURE);
    EXPECT_TRUE(log_.contains("PEiConfigureSetVideoDeinterlacing: bdvd_decode_window_get failed"));
    EXPECT_EQ(PEiConfigureGetVideoFiltering(pe_, kMain, &f), PE_FAILURE);
    EXPECT_TRUE(log_.contains("PEiConfigureGetVideoFiltering: bdvd_decode_window_get failed"));
    EXPECT_EQ(PEiConfigureSetLumaKeying(pe_, 1, key), PE_FAILURE);
}

TEST_F(PictureTest, LumaKeyingSetsThePipWindowOnceAndSkipsAnUnchangedKey) {
    const u8 key[3] = {0x10, 0xEB, 0x80};
    // Any non-zero enable counts as on: the 5 is stored as 1, and the repeat with 1 further down
    // therefore has to count as unchanged.
    ASSERT_EQ(PEiConfigureSetLumaKeying(pe_, 5, key), PE_SUCCESS);
    Settings s = Read(kPip);
    EXPECT_EQ(s.luma_key_enable, 1);
    EXPECT_EQ(s.luma_key[0], 0x10);
    EXPECT_EQ(s.luma_key[1], 0xEB);
    EXPECT_EQ(s.luma_key[2], 0x80);
    EXPECT_EQ(Read(kMain).luma_key_enable, 0);

    const u32 sets = Record(kPip).sets;
    ASSERT_EQ(PEiConfigureSetLumaKeying(pe_, 1, key), PE_SUCCESS);
    EXPECT_EQ(Record(kPip).sets, sets) << "same enable and key: nothing written";

    // Only the last byte differs, so a comparison that stopped before the third byte would wrongly
    // skip the write.
    const u8 other[3] = {0x10, 0xEB, 0x81};
    ASSERT_EQ(PEiConfigureSetLumaKeying(pe_, 1, other), PE_SUCCESS);
    EXPECT_EQ(Record(kPip).sets, sets + 1);
    // The key is the same as before and only the switch changes, which is enough for a write.
    // Turning keying off keeps the key in the window.
    ASSERT_EQ(PEiConfigureSetLumaKeying(pe_, 0, other), PE_SUCCESS);
    s = Read(kPip);
    EXPECT_EQ(s.luma_key_enable, 0);
    EXPECT_EQ(s.luma_key[2], 0x81);
}

}  // namespace
