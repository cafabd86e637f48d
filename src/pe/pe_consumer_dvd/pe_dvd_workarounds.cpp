/*
 * Switches decoder and decode window settings according to the MISAUTHORED number and the marker
 * byte of the current clip. A table holds the plain on/off switches, and ApplyField decides for
 * each row whether to call its setter. ApplyPulldown handles one more disc by reading the window
 * settings, changing them and writing them back. No state is kept here between calls, so each call
 * works out its settings afresh.
 */
#include "pe/pe_consumer_dvd/pe_dvd_workarounds.h"

#include <array>
#include <cstdlib>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "os/os.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr u8 kMarkedChapter = 0xFF;
constexpr u8 kReverse32Chapter = 0xFE;
constexpr int kGenesisTestDisc = 21;

// Read anew at each step: the navigator may change it between clips.
int Misauthored() {
    const auto value = EnvGet("MISAUTHORED");
    // An unset value gives -1 and text without a leading number gives 0; neither matches a disc
    // number used here.
    return value ? std::atoi(value->c_str()) : -1;
}

// A switch the disc's marked chapters turn on and every other clip turns off.
struct FieldWorkaround {
    int disc;                 // the MISAUTHORED value
    bool offForOtherDiscs;    // also switched off when another disc (or none) plays
    void (*set)(bool on);     // the platform call on the primary decoder or its window
    const char* forcingLine;  // marked chapter
    const char* notForcingLine;
};

// The pointer is loaded once into a local, so the null test and the call use the same window.
// Without a window the switch is skipped.
void SetChroma(bool on) {
    if (bdvd_decode_window* window = WexaDecodeWindow.load())
        (void)bdvd_decode_force_progressive_chromainterpolation(window, on);
}
void SetBothFields(bool on) {
    if (bdvd_decode* decoder = WexaDecode.load()) (void)bdvd_decode_set_still_both_fields(decoder, on);
}
void SetSingleField(bool on) {
    if (bdvd_decode* decoder = WexaDecode.load()) (void)bdvd_decode_set_still_single_field(decoder, on);
}

constexpr std::array kFieldWorkarounds{
    FieldWorkaround{
        9, true, SetChroma,
        "+++++++++ %s(): Forcing chroma on misauthored chapter of HQV Benchmark DVD +++++++++\n",
        "+++++++++ %s(): NOT forcing chroma on misauthored chapter of HQV Benchmark DVD +++++++++\n"},
    FieldWorkaround{15, true, SetBothFields,
                    "+++++++++ %s(): Forcing display of both fields on misauthored chapter of LVP00.06 FLLC "
                    "DVD +++++++++\n",
                    "+++++++++ %s(): NOT forcing both fields display on misauthored chapter of LVP00.06 FLLC "
                    "DVD +++++++++\n"},
    FieldWorkaround{
        20, false, SetSingleField,
        "+++++++++ %s(): Forcing display of single field on misauthored chapter of NF200 PAL DVD +++++++++\n",
        "+++++++++ %s(): NOT Forcing display of single field on misauthored chapter of NF200 PAL DVD "
        "+++++++++\n"},
};

// With MISAUTHORED at 15 and marker 0xFF, row 9 is switched off without a log line, row 15 is
// switched on and logged, and row 20 returns early because offForOtherDiscs is false. Marker 0xFE
// counts as unmarked here.
void ApplyField(const FieldWorkaround& row, u8 discMarker, const char* caller) {
    const bool thisDisc = Misauthored() == row.disc;
    if (!thisDisc && !row.offForOtherDiscs) return;
    const bool on = thisDisc && discMarker == kMarkedChapter;
    // The chosen text is itself the format string, so a new row's lines need exactly one %s for
    // the caller.
    if (thisDisc) AppLog(on ? row.forcingLine : row.notForcingLine, caller);
    row.set(on);
}

// The decode window's reverse pull-down settings for the test disc's chapters 19 and 20.
void ApplyPulldown(u8 discMarker, const char* caller) {
    if (Misauthored() != kGenesisTestDisc) return;
    bdvd_decode_window* window = WexaDecodeWindow.load();
    bdvd_decode_window_settings settings{};
    // The current settings are read first so that the fields not changed below are written back as
    // they were.
    if (!window || bdvd_decode_window_get(window, &settings) != bdvd_ok) {
        AppLog("%s(): decode window settings not read, pull-down workaround skipped\n", caller);
        return;
    }
    // The two tests are independent. Marker 0xFE gives reverse32 2500/2890 with reverse22 on, 0xFF
    // gives 0/0 with reverse22 off, and other markers give 0/0 with reverse22 on.
    if (discMarker == kReverse32Chapter) {
        settings.reverse32[0] = 2500;
        settings.reverse32[1] = 2890;
        AppLog("+++++++++ %s(): GENESIS TEST DVD Chapter 19: use workaround Reverse32Settings +++++++++\n",
               caller);
    } else {
        settings.reverse32[0] = 0;
        settings.reverse32[1] = 0;
        AppLog("+++++++++ %s(): GENESIS TEST DVD: use default Reverse32Settings +++++++++\n", caller);
    }
    if (discMarker == kMarkedChapter) {
        settings.reverse22_enable = 0;
        AppLog("+++++++++ %s(): GENESIS TEST DVD Chapter 20: Disable Reverse22Pulldown +++++++++\n", caller);
    } else {
        settings.reverse22_enable = 1;
        AppLog("+++++++++ %s(): GENESIS TEST DVD: allow Reverse22Pulldown +++++++++\n", caller);
    }
    if (bdvd_decode_window_set(window, &settings) != bdvd_ok)
        AppLog("%s(): decode window settings not written\n", caller);
}

}  // namespace

void PeDvdApplyDiscWorkarounds(u32 bdvdMutex, u8 discMarker, const char* caller) {
    for (const FieldWorkaround& row : kFieldWorkarounds) {
        // Taken per row rather than around the loop, so other tasks can get the mutex between
        // steps.
        OS_SemTakeTrack(bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        ApplyField(row, discMarker, caller);
        OS_SemGive(bdvdMutex);
    }
    OS_SemTakeTrack(bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    ApplyPulldown(discMarker, caller);
    OS_SemGive(bdvdMutex);
}
