// Output-format selection: the user's settings, the source format and the
// TV's capabilities decide each display's format, the outputs on it, the
// stereoscopic format, the HDMI signal settings and the aspect handling.
#include "pe/pe_iconfig/display/pe_iconfig_select.h"

#include <array>
#include <iterator>

#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/log.h"

// Turns the handle's settings, the source format and the TV's HDMI data into display settings
// through separate entry points. peiConfigProcessOutput builds one Selection per call, which tries
// stereoscopic output, then the manual choice, then HDMI Auto, and finally attaches the outputs.
// HDMI Auto ranks the listed formats with peiConfigFormatCompare, whose rank table is shared by
// the whole process. The HDMI signal and aspect functions fill in their own settings without
// touching the format. This settle time is written at the end of each selection, so it holds 80
// until the first one has run.
std::atomic<u32> g_displaySettleTimeMs{80};

namespace {

constexpr const char* kProcessOutput = "peiConfigProcessOutput";
constexpr const char* kFilmTimingLine =
    "%s @ %d: pe_film_uses_ntsc_output_timings is set, forcing NTSC output timing\n";

// Bounds check that must come before an index into peiConfigFormats or supportedFormats; the
// helpers below answer false for a value outside the table.
bool IsFormat(u32 f) { return f < kPeFormatCount; }
bool HasRate24(u32 f) { return IsFormat(f) && peiConfigFormats[f].rate == 24; }
bool Is1080Progressive(u32 f) {
    return IsFormat(f) && peiConfigFormats[f].lines == 1080 && peiConfigFormats[f].scan == 1;
}
bool IsHd(u32 f) { return IsFormat(f) && peiConfigFormats[f].lines >= 720; }

// Classes without a case here, the 60-Hz ones among them, take 80, the same value the global
// starts with.
u32 SettleTimeOfClass(int frameRateClass) {
    switch (frameRateClass) {
        case PE_FRAME_RATE_30P:
            return 165;
        case PE_FRAME_RATE_24P:
            return 205;
        case PE_FRAME_RATE_50P:
        case PE_FRAME_RATE_50I:
            return 100;
        case PE_FRAME_RATE_25P:
            return 200;
        default:
            return 80;
    }
}

// ---- HDMI Auto rank table ---------------------------------------------------

// Rows: source frame-rate class; columns: PE format. 0 means no rank. The
// film-dependent cells of the 24p row (1080P; 1080P_24 and 1080P_23_976) are
// given by the film mode of each call rather than stored, so that callers
// with different film modes never see each other's values.
constexpr u8 kBaseRank[7][kPeFormatCount] = {
    {12, 12, 13, 12, 13, 13, 13, 10, 11, 2, 7, 8, 9, 0, 0, 1, 3, 5, 5, 4, 6},
    {12, 12, 13, 12, 13, 13, 13, 10, 11, 3, 7, 8, 9, 0, 0, 1, 4, 5, 5, 2, 6},
    {12, 12, 13, 12, 13, 13, 13, 10, 11, 2, 8, 3, 9, 0, 0, 1, 4, 6, 6, 5, 7},
    {12, 12, 13, 12, 13, 13, 13, 10, 11, 6, 7, 8, 9, 0, 0, 0, 3, 0, 0, 5, 4},
    {13, 13, 12, 13, 12, 12, 12, 11, 10, 7, 2, 9, 8, 0, 0, 3, 1, 5, 5, 6, 4},
    {13, 13, 12, 13, 12, 12, 12, 11, 10, 7, 3, 9, 8, 0, 0, 4, 1, 5, 5, 6, 2},
    {13, 13, 12, 13, 12, 12, 12, 11, 10, 8, 2, 9, 3, 0, 0, 4, 1, 6, 6, 7, 5}};
// Larger than the highest stored rank, 13, and a lower rank wins, so an unranked format loses to
// every ranked one. Two unranked formats tie.
constexpr u8 kNeverWins = 22;

// Process-wide and kept: a cell found without rank holds 22 from then on.
using RankTable = std::array<std::array<std::atomic<u8>, kPeFormatCount>, 7>;
// Built on first use and not freed, so it stays valid until the process ends. The cells are
// atomics because a comparison on any thread may rewrite one; each cell stands alone, so relaxed
// order is enough.
RankTable& Ranks() {
    static RankTable* table = [] {
        auto* t = new RankTable;
        for (u32 c = 0; c < 7; ++c)
            for (u32 f = 0; f < kPeFormatCount; ++f)
                (*t)[c][f].store(kBaseRank[c][f], std::memory_order_relaxed);
        return t;
    }();
    return *table;
}

// A lower result is better. sourceClass indexes the seven rows without a check, so the caller must
// have turned away a source without a frame-rate class.
u8 RankOf(int sourceClass, u32 format, u32 filmMode, _tagPE_ICONFIGURE_VIDEO_FORMAT source,
          const char* which) {
    // These cells are 0 in the stored 24p row, so they must be answered before the table is read;
    // otherwise they would be logged as unknown and set to 22. In film mode 1 the 24-Hz formats
    // get 1 and 1080P gets 2; in other modes it is the reverse.
    if (sourceClass == PE_FRAME_RATE_24P) {
        if (format == PE_ICONFIGURE_VIDEO_FORMAT_1080P) return filmMode == 1 ? 2 : 1;
        if (format == PE_ICONFIGURE_VIDEO_FORMAT_1080P_24 ||
            format == PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976)
            return filmMode == 1 ? 1 : 2;
    }
    // A format outside the table has no cell: it gets 22 too, but is logged on each call because
    // there is nowhere to remember it.
    std::atomic<u8>* cell = IsFormat(format) ? &Ranks()[sourceClass][format] : nullptr;
    const u8 rank = cell ? cell->load(std::memory_order_relaxed) : 0;
    if (rank != 0) return rank;
    AppLog("%s: Unknown HDMI Auto rank for %s format (out=%d, src=%d)\n", "peiConfigFormatCompare", which,
           static_cast<int>(format), static_cast<int>(source));
    // Storing 22 makes the next lookup return early, so the message is not repeated for this cell.
    // Threads that meet here at once store the same value.
    if (cell) cell->store(kNeverWins, std::memory_order_relaxed);
    return kNeverWins;
}

// ---- one selection ---------------------------------------------------------

struct Choice {
    _tagPE_ICONFIGURE_VIDEO_FORMAT format = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    bool sixty = false;  // picks display 1's SD format
};

// State of one selection. The constructor settles the TV's 50/60-Hz family and the film rule, and
// Run must follow, as it fills both displays and writes usePreferredFormat back into the handle.
class Selection {
public:
    Selection(tagICONFIGUREHANDLE& h, _tagPE_ICONFIGURE_VIDEO_FORMAT source)
        : h_{h}, tx_{h.hdmiTxInfo}, source_{source} {
        hdmiPrimary_ = h.primaryDisplay == 0;
        switch (h.tvType) {
            case PE_ICONFIGURE_TV_TYPE_PAL:
            case PE_ICONFIGURE_TV_TYPE_PAL_N:
            case PE_ICONFIGURE_TV_TYPE_PAL_Nc:
                tv60_ = false;
                break;
            case PE_ICONFIGURE_TV_TYPE_NTSC:
            case PE_ICONFIGURE_TV_TYPE_NTSC_JAPAN:
            case PE_ICONFIGURE_TV_TYPE_PAL_M:
                tv60_ = true;
                break;
            default:
                AppLog("%s @ %d: Invalid tvType setting %i\n", kProcessOutput, __LINE__,
                       static_cast<int>(h.tvType));
                tv60_ = true;
                break;
        }
        // Worked out before tv60_ may change below: the rule concerns a 24-Hz source on a 50-Hz
        // TV, and a 60-Hz TV gets 60-Hz timing without it.
        filmRule_ = g_peFilmUsesNtscOutputTimings && HasRate24(source) && !tv60_;
        // Without HDMI as primary there is no TV list to consult, so the whole selection moves to
        // 60 Hz at once. With HDMI primary, FilmVariant decides for each format instead.
        if (filmRule_ && !hdmiPrimary_) {
            AppLog(kFilmTimingLine, kProcessOutput, __LINE__);
            tv60_ = true;
        }
    }

    void Run(bdvd_display_settings& d0, bdvd_display_settings& d1) {
        // Cleared up front because HdmiAuto sets it just on its preferred-format path; a value
        // from an earlier selection would otherwise survive a manual or 3D choice. The same holds
        // for stereo_3d, which one 3D branch alone sets.
        h_.usePreferredFormat = 0;
        d0.stereo_3d = 0;
        bool componentOnD0 = false;
        if (!StereoChoice(d0, d1)) {
            Choice c = ManualChoice();
            // The Auto test comes first, so SinkTakes neither checks nor logs the Auto value as an
            // unsupported format.
            if (c.format == PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO || !SinkTakes(c.format)) c = HdmiAuto();
            componentOnD0 = true;
            if (Is1080Progressive(c.format)) {
                if (hdmiPrimary_) {
                    // HDMI keeps 1080p on display 0, and component moves to display 1, where it
                    // carries SD. Example: setting 1080P on a PAL TV that lists 1080P_50, film
                    // rule off, gives 1080P_50 on display 0 and PAL on display 1.
                    componentOnD0 = false;
                } else {
                    // The analogue outputs cannot carry 1080p: stay with 1080i on them.
                    const bool sixty = tv60_ || FilmVariant(PE_ICONFIGURE_VIDEO_FORMAT_1080I);
                    c = {sixty ? PE_ICONFIGURE_VIDEO_FORMAT_1080I : PE_ICONFIGURE_VIDEO_FORMAT_1080I_25,
                         sixty};
                }
            }
            // With neither HDMI nor component on display 0 nothing there can show HD, so it drops
            // to the TV's SD format and both displays run the same one.
            if (componentOnD0 && !hdmiPrimary_ && h_.componentDisabled) c = {tv60_ ? Sd60() : Sd50(), tv60_};
            // Kept as a PE format because the settle time below is looked up from it, not from the
            // platform format.
            chosen_ = c.format;
            d0.format = PE2bdvd_VideoFormat(c.format);
            d1.format = SdFormatFor(d0.format, c.sixty);
        }
        // Reached by the 3D path as well, with componentOnD0 still false: component then goes to
        // the SD display, as the analogue outputs do not get the 3D format.
        Attach(d0, d1, componentOnD0);
        g_displaySettleTimeMs.store(SettleTimeOfClass(peiconfigFormat2FrameRate(chosen_)),
                                    std::memory_order_relaxed);
    }

private:
    bool Listed(u32 f) const { return IsFormat(f) && tx_.supportedFormats[f] != 0; }
    _tagPE_ICONFIGURE_VIDEO_FORMAT Sd60() const {
        // A 50-Hz TV type can arrive here through the film rule or a 60-Hz Auto choice, and gets
        // NTSC.
        return h_.tvType == PE_ICONFIGURE_TV_TYPE_PAL_M        ? PE_ICONFIGURE_VIDEO_FORMAT_PAL_M
               : h_.tvType == PE_ICONFIGURE_TV_TYPE_NTSC_JAPAN ? PE_ICONFIGURE_VIDEO_FORMAT_NTSC_JAPAN
                                                               : PE_ICONFIGURE_VIDEO_FORMAT_NTSC;
    }
    _tagPE_ICONFIGURE_VIDEO_FORMAT Sd50() const {
        // The counterpart for 50 Hz: a 60-Hz TV type, for instance when Auto picks a 50-Hz format,
        // gets PAL.
        return h_.tvType == PE_ICONFIGURE_TV_TYPE_PAL_N    ? PE_ICONFIGURE_VIDEO_FORMAT_PAL_N
               : h_.tvType == PE_ICONFIGURE_TV_TYPE_PAL_Nc ? PE_ICONFIGURE_VIDEO_FORMAT_PAL_Nc
                                                           : PE_ICONFIGURE_VIDEO_FORMAT_PAL;
    }

    // With HDMI primary, the film rule takes the 60-Hz variant of a choice
    // when the TV lists it.
    bool FilmVariant(u32 sixtyHzFormat) const {
        // The message is logged just when the variant is taken, so callers may try several formats
        // in turn.
        if (!filmRule_ || !hdmiPrimary_ || !Listed(sixtyHzFormat)) return false;
        AppLog(kFilmTimingLine, kProcessOutput, __LINE__);
        return true;
    }

    // A 60-Hz format on a 60-Hz TV (or by the film rule), else the 50-Hz one.
    Choice Family(_tagPE_ICONFIGURE_VIDEO_FORMAT sixty, _tagPE_ICONFIGURE_VIDEO_FORMAT fifty) const {
        // Example: a PAL TV, a 24-Hz source, HDMI primary and the film setting on. If the TV lists
        // 720P the result is 720P with sixty true, otherwise 720P_50 with sixty false.
        if (tv60_ || FilmVariant(sixty)) return {sixty, true};
        return {fifty, false};
    }

    bool StereoChoice(bdvd_display_settings& d0, bdvd_display_settings& d1) {
        const bool use1080p60 = g_peUse1080p60_3d && Listed(PE_ICONFIGURE_VIDEO_FORMAT_1080P);
        // Returning false leaves both displays' formats untouched, and Run goes on with the 2D
        // choice. Past this line at least one of tv3D60, tv3D50 and use1080p60 holds, which the
        // branches below rely on.
        if (!hdmiPrimary_ || !h_.srcIs3D || !(tx_.tv3D60 || tx_.tv3D50 || use1080p60)) return false;
        AppLog("%s: In 3D StereoScopic playback mode so HDMI output will be 3D\n", kProcessOutput);
        if (use1080p60) {
            AppLog("%s: Using 1080P_60 3D over HDMI 1.3 mode\n", kProcessOutput);
            Set3D(d0, d1, bdvd_video_format_1080p60, PE_ICONFIGURE_VIDEO_FORMAT_1080P, Sd60());
            // The 1080p60 format value is the plain 2D one, so the flag has to carry the 3D
            // information; the other branches use format values that are 3D themselves.
            d0.stereo_3d = 1;
        } else if (source_ == PE_ICONFIGURE_VIDEO_FORMAT_720P_50) {
            // use1080p60 is false here, so a TV without tv3D50 must have tv3D60. The source's own
            // rate is preferred, and the other rate is the fallback.
            if (tx_.tv3D50)
                Set3D(d0, d1, bdvd_video_format_720p50_3d, PE_ICONFIGURE_VIDEO_FORMAT_720P_50, Sd50());
            else
                Set3D(d0, d1, bdvd_video_format_720p60_3d, PE_ICONFIGURE_VIDEO_FORMAT_720P, Sd60());
        } else if (source_ == PE_ICONFIGURE_VIDEO_FORMAT_720P) {
            // The mirror case: without tv3D60, the check at the top guarantees tv3D50.
            if (tx_.tv3D60)
                Set3D(d0, d1, bdvd_video_format_720p60_3d, PE_ICONFIGURE_VIDEO_FORMAT_720P, Sd60());
            else
                Set3D(d0, d1, bdvd_video_format_720p50_3d, PE_ICONFIGURE_VIDEO_FORMAT_720P_50, Sd50());
        } else {
            if (source_ != PE_ICONFIGURE_VIDEO_FORMAT_1080P_24 &&
                source_ != PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976)
                AppLog("%s: Unexpected SrcVideoFormat, %s, in 3D mode, using 1080P_24_3D output format\n",
                       kProcessOutput, PeVideoFormatName(source_));
            Set3D(d0, d1, bdvd_video_format_1080p24_3d, source_, tv60_ ? Sd60() : Sd50());
        }
        return true;
    }

    void Set3D(bdvd_display_settings& d0, bdvd_display_settings& d1, bdvd_video_format_e format,
               _tagPE_ICONFIGURE_VIDEO_FORMAT chosen, _tagPE_ICONFIGURE_VIDEO_FORMAT sd) {
        d0.format = format;
        d1.format = PE2bdvd_VideoFormat(sd);
        chosen_ = chosen;
    }

    Choice ManualChoice() const {
        const u32 v = h_.videoFormat;
        // SD settings, standby and values out of range end up here. The TV type decides the SD
        // standard, not the exact setting: NTSC chosen on a PAL TV still gives PAL unless the film
        // rule applies.
        if (v <= PE_ICONFIGURE_VIDEO_FORMAT_SECAM || v == PE_ICONFIGURE_VIDEO_STANDBY ||
            v >= PE_ICONFIGURE_VIDEO_FORMAT_INVALID) {
            if (tv60_) return {Sd60(), true};
            if (FilmVariant(PE_ICONFIGURE_VIDEO_FORMAT_NTSC)) return {PE_ICONFIGURE_VIDEO_FORMAT_NTSC, true};
            if (FilmVariant(PE_ICONFIGURE_VIDEO_FORMAT_NTSC_JAPAN))
                return {PE_ICONFIGURE_VIDEO_FORMAT_NTSC_JAPAN, true};
            return {Sd50(), false};
        }
        // The setting fixes the resolution and the TV type fixes the rate. Example: 720P_50 or
        // 720P_24 on an NTSC TV becomes 720P.
        switch (v) {
            case PE_ICONFIGURE_VIDEO_FORMAT_480P:
            case PE_ICONFIGURE_VIDEO_FORMAT_576P_25:
                return Family(PE_ICONFIGURE_VIDEO_FORMAT_480P, PE_ICONFIGURE_VIDEO_FORMAT_576P_25);
            case PE_ICONFIGURE_VIDEO_FORMAT_1080I:
            case PE_ICONFIGURE_VIDEO_FORMAT_1080I_25:
                return Family(PE_ICONFIGURE_VIDEO_FORMAT_1080I, PE_ICONFIGURE_VIDEO_FORMAT_1080I_25);
            case PE_ICONFIGURE_VIDEO_FORMAT_720P:
            case PE_ICONFIGURE_VIDEO_FORMAT_720P_50:
            case PE_ICONFIGURE_VIDEO_FORMAT_720P_24:
            case PE_ICONFIGURE_VIDEO_FORMAT_720P_23_976:
                return Family(PE_ICONFIGURE_VIDEO_FORMAT_720P, PE_ICONFIGURE_VIDEO_FORMAT_720P_50);
            case PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO:
                return {PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO, false};
            default:  // 1080P to 1080P_25
                // Needs all three: film mode 1, a TV that lists 1080P_24 and a 24-Hz source.
                // Otherwise the 24-Hz setting, like the other 1080p ones, becomes 1080P or
                // 1080P_50.
                if (h_.filmMode == 1 && Listed(PE_ICONFIGURE_VIDEO_FORMAT_1080P_24) && HasRate24(source_))
                    return {PE_ICONFIGURE_VIDEO_FORMAT_1080P_24, tv60_};
                return Family(PE_ICONFIGURE_VIDEO_FORMAT_1080P, PE_ICONFIGURE_VIDEO_FORMAT_1080P_50);
        }
    }

    // A manual choice the connected TV does not list goes to HDMI Auto.
    bool SinkTakes(u32 f) const {
        // With no TV connected there is no list to check against, so the manual choice stands. The
        // override setting skips the check even with a TV connected.
        if (g_peAllowUnsupportedResolution || !tx_.connected || Listed(f)) return true;
        AppLog("%s: %s is not supported by HDMI Receiver, using HDMI Auto\n", kProcessOutput,
               PeVideoFormatName(f));
        return false;
    }

    Choice HdmiAuto() {
        if (!tx_.connected) return Fallback();
        const u32 preferred = tx_.preferredFormat;
        const bool filmPreferred = preferred == PE_ICONFIGURE_VIDEO_FORMAT_1080P_24 ||
                                   preferred == PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976;
        // The TV's preferred format wins over the ranking if it is listed and shows the source
        // without frame-rate conversion loss. A 24-Hz preference also needs film mode 1.
        if (g_peConsiderTvPreferredFormat && preferred != PE_ICONFIGURE_VIDEO_FORMAT_INVALID &&
            (!filmPreferred || h_.filmMode == 1) && Listed(preferred)) {
            const int loss = peiconfigFrameRateConversionLossLevel(peiconfigFormat2FrameRate(source_),
                                                                   peiconfigFormat2FrameRate(preferred));
            h_.usePreferredFormat = loss == 0 ? 1 : 0;
            if (loss == 0) return WithSixtyFlag(preferred);
        }
        // kPeFormatCount marks that nothing has been found yet. If it remains after the loop, the
        // TV listed no format and the 1080i fallback is used.
        u32 best = kPeFormatCount;
        for (u32 f = 0; f < kPeFormatCount; ++f) {
            if (!Listed(f)) continue;
            // Strictly better is required, so a tie keeps the lower format number. For a source
            // without a rate class each comparison gives 0, and the first listed format wins.
            // Example: a 24p source with 1080P and 1080P_24 listed picks 1080P_24 in film mode 1
            // and 1080P otherwise.
            if (best == kPeFormatCount || peiConfigFormatCompare(f, best, source_, h_.filmMode) > 0) best = f;
        }
        if (best == kPeFormatCount) return Fallback();
        return WithSixtyFlag(best);
    }

    Choice WithSixtyFlag(u32 f) const {
        const u32 rate = peiConfigFormats[f].rate;
        // Rates 60 and 30 divide by 30 and 50 and 25 divide by 25. 24 divides by neither, so the
        // TV's own family decides. f must be inside the table; both callers pass listed formats.
        const bool sixty = rate % 30 == 0 ? true : rate % 25 == 0 ? false : tv60_;
        return {f, sixty};
    }

    Choice Fallback() const {
        return Family(PE_ICONFIGURE_VIDEO_FORMAT_1080I, PE_ICONFIGURE_VIDEO_FORMAT_1080I_25);
    }

    // Display 1 always carries SD.
    bdvd_video_format_e SdFormatFor(bdvd_video_format_e hd, bool sixty) const {
        // Display 0 is already SD, so display 1 copies it rather than deriving a second standard.
        if (hd <= bdvd_video_format_secam) return hd;
        // 1080p24 belongs to neither family, so the passed flag is replaced. On a PAL TV with the
        // film rule active this gives NTSC on display 1 beside 1080p24.
        if (hd == bdvd_video_format_1080p24) sixty = tv60_ || filmRule_;
        return PE2bdvd_VideoFormat(sixty ? Sd60() : Sd50());
    }

    // A null output means not attached. The two component conditions exclude each other, so
    // component is opened for one display at most. Without HDMI as primary, neither display gets
    // the HDMI output.
    void Attach(bdvd_display_settings& d0, bdvd_display_settings& d1, bool componentOnD0) const {
        const bool componentOn = !h_.componentDisabled;
        d0.hdmi = hdmiPrimary_ ? h_.hdmiOutput : nullptr;
        d0.component = componentOnD0 && componentOn ? bdvd_output_component_open(1, 101) : nullptr;
        d0.composite = nullptr;
        d0.svideo = nullptr;
        d1.hdmi = nullptr;
        d1.component = !componentOnD0 && componentOn ? bdvd_output_component_open(1, 101) : nullptr;
        d1.composite = h_.compositeDisabled ? nullptr : bdvd_output_composite_open(1);
        d1.svideo = h_.svideoDisabled ? nullptr : bdvd_output_svideo_open(1);
    }

    tagICONFIGUREHANDLE& h_;
    const _tagPE_ICONFIGURE_HDMI_TX_INFO& tx_;
    _tagPE_ICONFIGURE_VIDEO_FORMAT source_;
    // Format on display 0 in PE terms, set by Set3D or Run before the settle time is taken from
    // it.
    _tagPE_ICONFIGURE_VIDEO_FORMAT chosen_ = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    bool hdmiPrimary_ = false;
    bool tv60_ = true;
    bool filmRule_ = false;
};

// ---- HDMI signal settings -----------------------------------------------------

struct SdTimings {
    // Unused places hold 0, which is also a real index, so loops must stop at count.
    u32 flags[3];  // indices into sd4x3 / sd16x9 of this timing group
    u32 count;
    int fourfold;  // index of the 4x flag
    int twofold;   // index of the 2x flag; -1: always available
};

// Null for a format without SD timings; PixelRepetition then asks for no repetition. The flag
// indices are shared with sd4x3 and sd16x9 and must match their layout.
const SdTimings* TimingsOf(u32 format) {
    static constexpr SdTimings k480i{{0, 1, 0}, 2, 1, -1};
    static constexpr SdTimings k576i{{5, 6, 0}, 2, 6, -1};
    static constexpr SdTimings k480p{{2, 3, 4}, 3, 4, 3};
    static constexpr SdTimings k576p{{7, 8, 9}, 3, 9, 8};
    switch (format) {
        case PE_ICONFIGURE_VIDEO_FORMAT_NTSC:
        case PE_ICONFIGURE_VIDEO_FORMAT_NTSC_JAPAN:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL_M:
            return &k480i;
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL_N:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL_Nc:
        case PE_ICONFIGURE_VIDEO_FORMAT_SECAM:
            return &k576i;
        case PE_ICONFIGURE_VIDEO_FORMAT_480P:
            return &k480p;
        case PE_ICONFIGURE_VIDEO_FORMAT_576P_25:
            return &k576p;
        default:
            return nullptr;
    }
}

bool AnySet(const u32 (&flags)[10], const SdTimings& t) {
    for (u32 i = 0; i < t.count; ++i)
        if (flags[t.flags[i]]) return true;
    return false;
}

// A maximum of 0 means that no limit is known, so everything fits.
bool FitsTmds(const _tagPE_ICONFIGURE_HDMI_TX_INFO& tx, u32 format, u32 rep, u32 depth) {
    return tx.maxTmdsRate == 0 || peiconfigGetTMDSRate(format, rep, depth) <= tx.maxTmdsRate;
}

// Tries 4x, then 2x, then none, taking the first that the TV flags and whose rate fits. Mismatched
// aspect data is logged and does not stop the choice.
bdvd_pixel_repetition_e PixelRepetition(const _tagPE_ICONFIGURE_HDMI_TX_INFO& tx, u32 format, u32 aspect) {
    static constexpr const char* kName = "peiConfigProcessHDMISettings";
    const SdTimings* t = TimingsOf(format);
    if (!t) return bdvd_pixel_repetition_none;
    const bool setting4x3 = aspect <= PE_ICONFIGURE_ASPECT_RATIO_4X3_LBOX_REMOVED;
    const bool tv4x3 = AnySet(tx.sd4x3, *t), tv16x9 = AnySet(tx.sd16x9, *t);
    if (!tv4x3 && !tv16x9)
        AppLog("%s: ERROR - HDMI says neither 4:3 nor 16:9 supported at %s\n", kName,
               PeVideoFormatName(format));
    else if (setting4x3 && !tv4x3)
        AppLog("%s: Warning - HDMI says 4:3 not supported but setting is %s\n", kName,
               PeAspectRatioName(aspect));
    else if (!setting4x3 && !tv16x9)
        AppLog("%s: Warning - HDMI says 16:9 not supported but setting is %s\n", kName,
               PeAspectRatioName(aspect));
    // The user's aspect setting picks the array, even when the TV flags nothing in it. 480P then
    // gets no repetition, while 480i may still get 2x, because its twofold of -1 needs no flag.
    const u32(&flags)[10] = setting4x3 ? tx.sd4x3 : tx.sd16x9;

    const bool has4x = flags[t->fourfold] != 0;
    const bool has2x = t->twofold < 0 || flags[t->twofold] != 0;
    if (has4x && FitsTmds(tx, format, bdvd_pixel_repetition_4x, 0)) return bdvd_pixel_repetition_4x;
    if (has2x && FitsTmds(tx, format, bdvd_pixel_repetition_2x, 0)) {
        // Getting here with has4x set means that 4x failed on the rate alone, so the message is
        // accurate.
        if (has4x && PeTraceHdmi())
            AppLog("%s: pixel repetition limited to 2x based on EDID max TMDS rate (%d MHz)\n", kName,
                   static_cast<int>(tx.maxTmdsRate));
        return bdvd_pixel_repetition_2x;
    }
    if ((has4x || has2x) && PeTraceHdmi())
        AppLog("%s: pixel repetition limited to none based on EDID max TMDS rate (%d MHz)\n", kName,
               static_cast<int>(tx.maxTmdsRate));
    return bdvd_pixel_repetition_none;
}

}  // namespace

extern "C" {

u32 peiConfigProcessOutput(void* pe, bdvd_display_settings* display0, bdvd_display_settings* display1,
                           _tagPE_ICONFIGURE_VIDEO_FORMAT source) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 status = PeConfigCheck(pe, &h); status != PE_SUCCESS) return status;
    if (!display0 || !display1) {
        AppLog("%s: pointer is NULL (display_settings=%p, display_settings1=%p)\n", kProcessOutput,
               static_cast<void*>(display0), static_cast<void*>(display1));
        return PE_NULL_POINTER;
    }
    Selection(*h, source).Run(*display0, *display1);
    return PE_SUCCESS;
}

// Returns 1 when format1 suits the source better, -1 when format2 does and 0 for a tie.
int peiConfigFormatCompare(_tagPE_ICONFIGURE_VIDEO_FORMAT format1, _tagPE_ICONFIGURE_VIDEO_FORMAT format2,
                           _tagPE_ICONFIGURE_VIDEO_FORMAT source, u32 filmMode) {
    const int sourceClass = peiconfigFormat2FrameRate(source);
    // Must come before RankOf, which uses the class as a row index.
    if (sourceClass == PE_FRAME_RATE_NONE) return 0;
    const u8 rank1 = RankOf(sourceClass, format1, filmMode, source, "output1");
    const u8 rank2 = RankOf(sourceClass, format2, filmMode, source, "output2");
    return rank1 < rank2 ? 1 : rank1 > rank2 ? -1 : 0;
}

// Works in a fixed order: repetition first, then the colour depth that still fits with it, then
// the colour space that this depth allows. An invalid depth or colour space setting gives
// PE_FAILURE, yet all three settings are still filled with fallback values.
u32 peiConfigProcessHDMISettings(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT output,
                                 bdvd_output_hdmi_settings* settings,
                                 const _tagPE_ICONFIGURE_ASPECT_RATIO* aspect) {
    static constexpr const char* kName = "peiConfigProcessHDMISettings";
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 status = PeConfigCheck(pe, &h); status != PE_SUCCESS) return status;
    if (!settings || !aspect) {
        AppLog("%s: pointer is NULL (settings=%p, aspect=%p)\n", kName, static_cast<void*>(settings),
               static_cast<const void*>(aspect));
        return PE_NULL_POINTER;
    }
    const _tagPE_ICONFIGURE_HDMI_TX_INFO& tx = h->hdmiTxInfo;
    u32 result = PE_SUCCESS;

    const bdvd_pixel_repetition_e rep = PixelRepetition(tx, output, *aspect);
    settings->pixel_repetition = rep;

    bdvd_video_color_depth_e depth = bdvd_video_color_depth_24bit;
    // Steps down until a depth is both supported and within the rate. Example: 36 bits asked for,
    // but too fast with the chosen repetition; the case falls through to 30 bits, and if that
    // fails too, depth keeps its initial 24 bits.
    switch (h->colorDepth) {
        case PE_ICONFIGURE_COLOR_DEPTH_36BIT:
            if (tx.deepColor36 && FitsTmds(tx, output, rep, bdvd_video_color_depth_36bit)) {
                depth = bdvd_video_color_depth_36bit;
                break;
            }
            if (tx.deepColor36 && PeTraceHdmi())
                AppLog("%s: 36-bit color depth exceeds EDID max TMDS rate (%d MHz)\n", kName,
                       static_cast<int>(tx.maxTmdsRate));
            [[fallthrough]];
        case PE_ICONFIGURE_COLOR_DEPTH_30BIT:
            if (tx.deepColor30 && FitsTmds(tx, output, rep, bdvd_video_color_depth_30bit)) {
                depth = bdvd_video_color_depth_30bit;
                break;
            }
            if (tx.deepColor30 && PeTraceHdmi())
                AppLog("%s: 30-bit color depth exceeds EDID max TMDS rate (%d MHz)\n", kName,
                       static_cast<int>(tx.maxTmdsRate));
            break;
        case PE_ICONFIGURE_COLOR_DEPTH_24BIT:
            break;
        default:
            AppLog("%s: Invalid color depth setting = %d\n", kName, static_cast<int>(h->colorDepth));
            result = PE_FAILURE;
            break;
    }
    settings->color_depth = depth;

    u32 space =
        h->colorSpace == PE_ICONFIGURE_COLOR_SPACE_INVALID ? PE_ICONFIGURE_COLOR_SPACE_XVYCC : h->colorSpace;
    // Deep colour in a YCC space needs deepColorY444, so without it the depth is kept and the
    // space is given up. The upper bound lets an unknown setting through unchanged, so the switch
    // below still reports it.
    if (depth != bdvd_video_color_depth_24bit && space != PE_ICONFIGURE_COLOR_SPACE_RGB &&
        space <= PE_ICONFIGURE_COLOR_SPACE_XVYCC && !tx.deepColorY444) {
        AppLog("%s: Forcing RGB color space to get Deeper Color\n", kName);
        space = PE_ICONFIGURE_COLOR_SPACE_RGB;
    }

    const bool hd = IsHd(output);
    const bdvd_video_colorimetry_e rgb =
        tx.isDVI == 1 ? bdvd_video_colorimetry_dvi_full_range_rgb : bdvd_video_colorimetry_hdmi_rgb;
    // A TV without YCbCr gets RGB even for a YCC setting. Otherwise the line count decides: 576P
    // is below 720 lines and uses SMPTE 170M, 720P uses BT.709.
    const bdvd_video_colorimetry_e ycc = !tx.ycbcr ? rgb
                                         : hd      ? bdvd_video_colorimetry_itu_r_bt_709
                                                   : bdvd_video_colorimetry_smpte_170m;
    switch (space) {
        case PE_ICONFIGURE_COLOR_SPACE_RGB:
            settings->colorimetry = rgb;
            break;
        case PE_ICONFIGURE_COLOR_SPACE_YCC:
            settings->colorimetry = ycc;
            break;
        case PE_ICONFIGURE_COLOR_SPACE_XVYCC:
            // The xvYCC flag must match the output's resolution class. An HD output on a TV with
            // xvYCC601 alone falls back to ycc, which may itself be RGB.
            settings->colorimetry = hd && tx.xvYCC709    ? bdvd_video_colorimetry_xvycc_709
                                    : !hd && tx.xvYCC601 ? bdvd_video_colorimetry_xvycc_601
                                                         : ycc;
            break;
        default:
            AppLog("%s @ %d: Unsupported or invalid color space setting = %d\n", kName, __LINE__,
                   static_cast<int>(h->colorSpace));
            settings->colorimetry = bdvd_video_colorimetry_hdmi_rgb;
            result = PE_FAILURE;
            break;
    }
    return result;
}

u32 peiConfigProcessAspectRatio(void* pe, _tagPE_ICONFIGURE_ASPECT_RATIO aspect,
                                bdvd_display_settings* display0, bdvd_display_settings* display1) {
    static constexpr const char* kName = "peiConfigProcessAspectRatio";
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 status = PeConfigCheck(pe, &h); status != PE_SUCCESS) return status;
    if (!display0 || !display1) {
        AppLog("%s: pointer is NULL (display_settings=%p, display_settings1=%p)\n", kName,
               static_cast<void*>(display0), static_cast<void*>(display1));
        return PE_NULL_POINTER;
    }
    struct AspectRow {
        u32 aspect;  // 0 4:3, 1 16:9
        u32 mode;    // 0 full, 2 box, 3 pan and scan
    };
    // Indexed by the aspect setting, so the row order must follow the enumeration. Setting 1 gives
    // 4:3 with box, setting 3 gives 16:9 full.
    static constexpr AspectRow kRows[] = {{0, 3}, {0, 2}, {0, 0}, {1, 0}, {1, 2}};
    u32 result = PE_SUCCESS;
    if (aspect < std::size(kRows)) {
        display0->aspect_ratio = kRows[aspect].aspect;
        display0->content_mode = kRows[aspect].mode;
    } else {
        AppLogBare("%s: ERROR - AspectRatio unknown\n", kName);
        result = PE_INVALID_PARAM;
    }
    // Runs after an unknown setting too: display 0 then keeps the values it came with, and display
    // 1 copies them, so both displays agree in either case.
    display1->aspect_ratio = display0->aspect_ratio;
    display1->content_mode = display0->content_mode;
    return result;
}

}  // extern "C"
