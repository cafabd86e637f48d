// The disc workarounds the DVD playback task applies after each clip record:
// what "MISAUTHORED" and the record's disc marker switch on the primary
// decoder and its window, what they put back, and what they leave alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "decoder/bdvd.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_display.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_consumer_dvd/pe_dvd_workarounds.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/env.h"

namespace {

// The primary decoder and its window as stream control holds them.
class DvdWorkaroundsTest : public ::testing::Test {
protected:
    // The workaround call gets only a mutex, a marker and a name, so the decoder and window have
    // to be placed in the globals it shares with stream control. The old values are kept for
    // TearDown. The window is opened on the display and so comes after it.
    void SetUp() override {
        ASSERT_TRUE(standin::decode::ResetForTests());
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        display_ = bdvd_display_open(bdvd_display_primary);
        window_ = bdvd_decode_window_open(bdvd_decode_window_main, display_);
        decoder_ = bdvd_decode_open(bdvd_decode_primary, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ASSERT_NE(decoder_, nullptr);
        previousDecoder_ = WexaDecode.exchange(decoder_);
        previousWindow_ = WexaDecodeWindow.exchange(window_);
        mutex_ = OS_SemBCreateNamed(0, 1, "test bdvdMutex");
    }
    // The globals get their old values back before the handles are closed, so they never point at
    // a closed decoder or window. The leak check comes last, once the mutex and the decoder
    // library's objects are gone. The variable belongs to the process and would otherwise reach
    // the next test.
    void TearDown() override {
        (void)EnvUnset("MISAUTHORED");
        WexaDecode = previousDecoder_;
        WexaDecodeWindow = previousWindow_;
        OS_SemDelete(mutex_);
        bdvd_decode_close(decoder_);
        bdvd_decode_window_close(window_);
        bdvd_display_close(display_);
        bdvd_uninit();
        leaks_.expectNothingLeft();
    }

    // Every switch the workarounds touch, set to `on` (the pull-down pair to a
    // value neither setting uses).
    void Preset(bool on) {
        ASSERT_EQ(bdvd_decode_force_progressive_chromainterpolation(window_, on), bdvd_ok);
        ASSERT_EQ(bdvd_decode_set_still_both_fields(decoder_, on), bdvd_ok);
        ASSERT_EQ(bdvd_decode_set_still_single_field(decoder_, on), bdvd_ok);
        // Read, changed and written back whole, so that the window's other settings keep their
        // values.
        bdvd_decode_window_settings s{};
        ASSERT_EQ(bdvd_decode_window_get(window_, &s), bdvd_ok);
        // The expected results are 0, 2500 and 2890, so a 7 found afterwards proves that the step
        // wrote nothing here; a preset of 0 could not be told from a written 0.
        s.reverse32[0] = s.reverse32[1] = 7;
        s.reverse22_enable = on ? 1 : 0;
        ASSERT_EQ(bdvd_decode_window_set(window_, &s), bdvd_ok);
    }

    // First member, so it is constructed before SetUp opens anything.
    OsLeakCheck leaks_;
    bdvd_display* display_ = nullptr;
    bdvd_decode_window* window_ = nullptr;
    bdvd_decode* decoder_ = nullptr;
    bdvd_decode* previousDecoder_ = nullptr;
    bdvd_decode_window* previousWindow_ = nullptr;
    u32 mutex_ = 0;
};

// Each case runs from switches all off and all on. One start would not do: a switch found off
// after starting off may have been cleared or just left alone.
TEST_F(DvdWorkaroundsTest, DiscAndChapterPickTheSettings) {
    constexpr std::optional<bool> kKept;
    struct Case {
        const char* misauthored;  // null: unset
        u8 marker;
        // A value must result from either preset; an empty optional means that the preset must
        // survive.
        std::optional<bool> chroma, bothFields, singleField;
        bool pulldownTouched;
        u32 reverse32First, reverse32Second;
        u8 reverse22;
        const char* line;  // a line the step logs, null none
    };
    // Chroma and both-fields are written in every row, if only to clear them, while the
    // single-field switch changes only under "20" and the pull-down pair only under "21". "3"
    // behaves like an unset variable. For "21" the marker picks among three results: 0xFE gives
    // 2500/2890 with reverse22 on, 0xFF zeros with it off, 0x00 zeros with it on.
    const Case cases[] = {
        {nullptr, 0xFF, false, false, kKept, false, 0, 0, 0, nullptr},
        {"3", 0xFF, false, false, kKept, false, 0, 0, 0, nullptr},
        {"9", 0xFF, true, false, kKept, false, 0, 0, 0,
         "+++++++++ PlaybackTask(): Forcing chroma on misauthored chapter of HQV Benchmark DVD +++++++++"},
        {"9", 0x00, false, false, kKept, false, 0, 0, 0,
         "+++++++++ PlaybackTask(): NOT forcing chroma on misauthored chapter of HQV Benchmark DVD "
         "+++++++++"},
        {"15", 0xFF, false, true, kKept, false, 0, 0, 0,
         "+++++++++ PlaybackTask(): Forcing display of both fields on misauthored chapter of LVP00.06 FLLC "
         "DVD "
         "+++++++++"},
        {"15", 0xFE, false, false, kKept, false, 0, 0, 0,
         "+++++++++ PlaybackTask(): NOT forcing both fields display on misauthored chapter of LVP00.06 FLLC "
         "DVD +++++++++"},
        {"20", 0xFF, false, false, true, false, 0, 0, 0,
         "+++++++++ PlaybackTask(): Forcing display of single field on misauthored chapter of NF200 PAL DVD "
         "+++++++++"},
        {"20", 0x10, false, false, false, false, 0, 0, 0,
         "+++++++++ PlaybackTask(): NOT Forcing display of single field on misauthored chapter of NF200 PAL "
         "DVD +++++++++"},
        {"21", 0xFE, false, false, kKept, true, 2500, 2890, 1,
         "+++++++++ PlaybackTask(): GENESIS TEST DVD Chapter 19: use workaround Reverse32Settings +++++++++"},
        {"21", 0xFF, false, false, kKept, true, 0, 0, 0,
         "+++++++++ PlaybackTask(): GENESIS TEST DVD Chapter 20: Disable Reverse22Pulldown +++++++++"},
        {"21", 0x00, false, false, kKept, true, 0, 0, 1,
         "+++++++++ PlaybackTask(): GENESIS TEST DVD: use default Reverse32Settings +++++++++"},
    };
    for (const Case& c : cases) {
        for (const bool preset : {false, true}) {
            SCOPED_TRACE(std::string(c.misauthored ? c.misauthored : "unset") + " marker " +
                         std::to_string(c.marker) + (preset ? " from on" : " from off"));
            Preset(preset);
            // The null case unsets the variable explicitly, since the process may have inherited
            // one or an earlier round may have set it.
            if (c.misauthored)
                ASSERT_EQ(EnvSet("MISAUTHORED", c.misauthored), 0);
            else
                ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
            // Starts after the preset, so the text holds the step's own lines.
            LogCapture log;
            PeDvdApplyDiscWorkarounds(mutex_, c.marker, "PlaybackTask");

            const auto window = standin::display::Window(bdvd_decode_window_main);
            const auto decoder = standin::decode::Decoder(bdvd_decode_primary);
            // With the variable unset and the preset on, chroma must be false because the row says
            // so, while the single-field switch, kept, must still be true.
            EXPECT_EQ(window.chroma_interpolation, c.chroma.value_or(preset));
            EXPECT_EQ(decoder.still_both_fields, c.bothFields.value_or(preset));
            EXPECT_EQ(decoder.still_single_field, c.singleField.value_or(preset));
            if (c.pulldownTouched) {
                EXPECT_EQ(window.settings.reverse32[0], c.reverse32First);
                EXPECT_EQ(window.settings.reverse32[1], c.reverse32Second);
                EXPECT_EQ(window.settings.reverse22_enable, c.reverse22);
            } else {
                EXPECT_EQ(window.settings.reverse32[0], 7u);
                EXPECT_EQ(window.settings.reverse22_enable, preset ? 1 : 0);
            }
            if (c.line) {
                EXPECT_TRUE(log.contains(c.line)) << log.text();
            } else {
                // Every workaround line carries this row of plus signs, so its absence shows that
                // no workaround was announced, whatever its wording.
                EXPECT_EQ(log.text().find("+++++++++"), std::string::npos) << log.text();
            }
        }
    }
}

// The mutex is given back after every step: a caller holding none finds it free.
TEST_F(DvdWorkaroundsTest, MutexIsFreeAfterwards) {
    // This pair makes the step write the pull-down settings as well, so the mutex is tested after
    // a run that does more than clear switches.
    ASSERT_EQ(EnvSet("MISAUTHORED", "21"), 0);
    PeDvdApplyDiscWorkarounds(mutex_, 0xFE, "PlaybackTask");
    // Without a wait, a mutex still held shows as a failed check and not as a hang.
    EXPECT_EQ(OS_SemTakeTrack(mutex_, OS_NO_WAIT, __FILE__, __LINE__), 0);
    OS_SemGive(mutex_);
}

}  // namespace
