// The user's preferences, stored into the system parameters in either state;
// while the navigator runs, the system registers follow at once.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/task/nav_task.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// Each accepted value goes into dvd_system_params first, and only then, when fNavRunning is 1, do
// the setters touch the live navigator. Most changes reach it by re-deriving the system registers
// from all the parameters, while the parental level writes register 13 directly. A value set while
// the navigator is stopped therefore stays in the parameters alone.
constexpr u8 kWideFormats = 9;  // video formats from here on take only the wide aspects
constexpr u8 kWideAspect = 4;
constexpr u32 kHighlightShown = 0x8;
constexpr u32 kRedrawHighlight = 2;

void Rederive() {
    if (fNavRunning.load() == 1) sprm_init_from_system_params();
}

u8 LanguageOrNone(u8 language) { return language == 0 ? kLangNone : language; }

}  // namespace

extern "C" {

void DvdAppSetVideoFormat(u8 format) {
    dvd_system_params.video_format = format;
    if (fNavRunning.load() != 1) return;
    sprm_init_from_system_params();
    u32 state = 0;
    // The highlight command goes out only when the query returned 0 and the shown bit is set, so a
    // menu without a visible highlight does not gain one.
    if (PEiConfigureGetSubPicState(tPE, &state) == 0 && state & kHighlightShown) {
        const PEStreamCtrlDvdButton redraw{kRedrawHighlight, 0, 0, 0, 0, 0};
        PEiStreamCtrlSendDVDButtonCmd(tPE, &redraw);
    }
}

void DvdAppSetAspectRatio(u8 aspect) {
    // With a format of 9 or more, aspects 0 to 2 are stored as 4: format 9 with aspect 1 gives 4,
    // while aspect 3 is kept. The test reads the format stored at this moment, so the format has
    // to be set first.
    dvd_system_params.aspect_ratio =
        dvd_system_params.video_format >= kWideFormats && aspect <= 2 ? kWideAspect : aspect;
    if (fNavRunning.load() == 1) TV_Type_Changed = 1;
    Rederive();
}

void DvdAppSetAudioLanguage(u8 language) {
    dvd_system_params.audio_lang = LanguageOrNone(language);
    dvd_system_params.audio_selected = 0;
    Rederive();
}

void DvdAppSetSubtitleLanguage(u8 language) {
    dvd_system_params.subpicture_lang = LanguageOrNone(language);
    dvd_system_params.subpicture_selected = 0;
    Rederive();
}

void DvdAppSetMenuLanguage(u8 language) {
    dvd_system_params.menu_lang = LanguageOrNone(language);
    Rederive();
}

void DvdAppSetCountry(u8 country) {
    dvd_system_params.country = country;
    Rederive();
}

void DvdAppSetDigitalAudioOutput(u8 mode) {
    dvd_system_params.digital_audio_output = mode;
    Rederive();
}

void DvdAppSetParentalLevel(u8 level) {
    if ((level < 1 || level > 8) && level != kParentalOff) {
        AppLog("%s(): warning did not set parental level\n", "DvdAppSetParentalLevel");
        return;
    }
    dvd_system_params.parental_level = level;
    // During parental play the new level is kept in the parameters, but register 13 is left alone.
    if (fNavRunning.load() != 1 || fParental_Play != 0) return;
    // This comparison has to precede set_sprm, after which the register would already equal the
    // new level.
    if (get_sprm(13) != level && nav_state.load() == NAV_STATE_RESUME_STOP)
        dvd_system_params.parental_changed = 1;
    set_sprm(13, level);
}

}  // extern "C"
