// Language codes, platform pass-through queries, the millisecond clock, and
// the interface entries that have nothing to do on this player.
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"

#include <cstring>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_power.h"
#include "decoder/bmem.h"
#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "util/log.h"

namespace {

// Answers small independent queries, either from a fixed table or by checking and translating what
// a platform call returns, and gives constant results for features this player lacks. The entries
// do not call one another, keep no state here and take no lock. The two groups of empty entries
// differ for a caller: the audio ones report PE_NOT_IMPLEMENTED, while the device hooks report
// success, so a caller carries on as if the hook had run. PeExtDeviceStateOf builds the by-value
// record that the update hook takes.
struct LanguageRow {
    u32 id;
    const char* code;
};

// Ids of the host's ZEBU_MULTI_LANGUAGE that have a code; all others give "XX".
constexpr LanguageRow kLanguages[] = {
    {1, "eng"},   {2, "fra"},   {3, "spa"},   {4, "ita"},   {5, "deu"},   {6, "nld"},   {7, "por"},
    {8, "zho"},   {9, "jpn"},   {10, "tha"},  {11, "swe"},  {12, "nor"},  {13, "dan"},  {14, "fin"},
    {15, "heb"},  {20, "ara"},  {24, "aze"},  {27, "bul"},  {30, "ben"},  {35, "ces"},  {38, "ell"},
    {40, "est"},  {42, "fas"},  {46, "gle"},  {50, "guj"},  {51, "hau"},  {52, "hin"},  {53, "hrv"},
    {54, "hun"},  {62, "jav"},  {67, "kan"},  {68, "kor"},  {75, "lit"},  {76, "lav"},  {80, "mal"},
    {83, "mar"},  {84, "msa"},  {85, "mlt"},  {86, "mya"},  {91, "ori"},  {92, "pan"},  {93, "pol"},
    {99, "ron"},  {100, "rus"}, {103, "snd"}, {107, "slk"}, {108, "slv"}, {113, "srp"}, {116, "sun"},
    {118, "tam"}, {119, "tel"}, {126, "tur"}, {130, "ukr"}, {131, "urd"}, {133, "vie"}, {137, "yor"},
};

// Two letters where the table's codes have three, so code that copies or compares a fixed three
// characters takes in the terminator here.
constexpr const char* kNoLanguage = "XX";

}  // namespace

extern "C" {

// Scans the table from the front, so a repeated id would give its first row. Id 20 gives "ara"; 16
// lies in a gap between rows and gives "XX". The result is a string literal: not null, valid for
// the whole run and not to be freed.
const char* PEiConfigureGetLanguageCode(u32 id) {
    for (const LanguageRow& row : kLanguages)
        if (row.id == id) return row.code;
    return kNoLanguage;
}

u32 PEiConfigureGetBootReason(void*) {
    const u32 reason = bdvd_get_boot_reason();
    // The value is unsigned, so an upper bound is the only check needed. 12 is returned silently,
    // 13 is logged and also returned as 12; only the log tells the two apart.
    if (reason <= kPeBootReasonLast) return reason;
    AppLog("%s: Unrecognized bdvd_boot_reason returned (%d)\n", "PEiConfigureGetBootReason",
           static_cast<int>(reason));
    return kPeBootReasonLast;
}

u32 PEiConfigureGetBMEMConfiguration(void*) {
    switch (bdvd_bmem_get_boardram_mode()) {
        case PE_BOARDRAM_512MB:
            return 512;
        case PE_BOARDRAM_384MB:
            return 384;
        case PE_BOARDRAM_256MB:
            return 256;
        default:
            AppLog("%s: BMEM Configuration is not available \n", "PEiConfigureGetBMEMConfiguration");
            // Zero is no size, so a caller must test for it before computing with the result.
            return 0;
    }
}

u32 PEiConfigureToggleDiagnosticMonitor(void*) {
    AppLogBare("----- %s called -----\n", "PEiConfigureToggleDiagnosticMonitor");
    AppLogBare("%s:%d calling bdvd_decode_cdbmon_toggle\n", "PEiConfigureToggleDiagnosticMonitor", __LINE__);
    bdvd_decode_cdbmon_toggle();
    return PE_SUCCESS;
}

// With a rate of 1,000,000 and 2,500,000 ticks: 2 * 1000 + 500,000 * 1000 / 1,000,000 = 2500. The
// rate is a divisor and must not be zero.
u32 peGetTimeMsec(void) {
    const u64 ticks = OS_GetTicks64();
    const u64 rate = OS_GetTickRate();
    // Whole seconds and the remainder apart, so that no step overflows and no
    // precision is lost; the u32 result wraps like any millisecond count.
    const u64 msec = ticks / rate * 1000 + ticks % rate * 1000 / rate;
    // Compare times by u32 subtraction, which stays right across the wrap: from 4294967290 to 10
    // is 16 ms.
    return static_cast<u32>(msec);
}

// ---- audio input and capture --------------------------------------------------

u32 PEiConfigureAudioInputEnable(void*, u32) { return PE_NOT_IMPLEMENTED; }
u32 PEiConfigureGetAudioInputSettings(void*, void*) { return PE_NOT_IMPLEMENTED; }
u32 PEiConfigureSetAudioInputSettings(void*, const void*) { return PE_NOT_IMPLEMENTED; }
u32 PEiConfigureAudCaptureBeginOneShotMemCapture(void*, void*, u32) { return PE_NOT_IMPLEMENTED; }
u32 PEiConfigureAudCapturePrepareFileCapture(void*, const char*) { return PE_NOT_IMPLEMENTED; }
u32 PEiConfigureAudCaptureEnable(void*, u32) { return PE_NOT_IMPLEMENTED; }
u32 PEiConfigureGetAudioCaptureSettings(void*, tagPE_AUD_CAPTURE_DATA_SRC, tagPE_AUD_CAPTURE_PARAMS*) {
    return PE_NOT_IMPLEMENTED;
}
u32 PEiConfigureSetAudioCaptureSettings(void*, tagPE_AUD_CAPTURE_DATA_SRC, tagPE_AUD_CAPTURE_PARAMS*) {
    return PE_NOT_IMPLEMENTED;
}
u32 PEiConfigureAudCaptureInit(void*) { return PE_NOT_IMPLEMENTED; }
u32 PEiConfigureAudCaptureShut(void*) { return PE_NOT_IMPLEMENTED; }
u32 PEiConfigureAudCaptureAddBuffer(void*, void*, u32) { return PE_NOT_IMPLEMENTED; }
// Neither output is written, so the caller must check the result before using the buffer or size.
u32 PEiConfigureAudCaptureGetBuffer(void*, void**, u32*) { return PE_NOT_IMPLEMENTED; }

// ---- external video device hooks ------------------------------------------------

u32 PEiConfigureExternalVideoDeviceInit(void** device, PE_EXT_DEVICE_EVENT_CALLBACK, tagICONFIGUREHANDLE*) {
    // The callback and its context are not kept, so no event reaches the caller through them.
    if (device) *device = nullptr;
    return PE_SUCCESS;
}
u32 PEiConfigureExternalVideoDeviceShutdown(void*) { return PE_SUCCESS; }
// Success comes back with the array untouched; a caller that reads it must have filled it
// beforehand.
u32 PEiConfigureExternalVideoDeviceGetCapabilities(void*, u32[4]) { return PE_SUCCESS; }
u32 PEiConfigureExternalVideoDeviceUpdate(void*, tagPE_EXT_DEVICE_STATE) { return PE_SUCCESS; }
u32 PEiConfigureExternalVideoDeviceProcessResolution(void*, _tagPE_ICONFIGURE_VIDEO_FORMAT,
                                                     _tagPE_ICONFIGURE_VIDEO_FORMAT) {
    return PE_SUCCESS;
}
u32 PEiConfigureExtDeviceSetVideoOutputNotify(void*, u32, u32, u32) { return PE_SUCCESS; }
u32 PEiConfigureExtDeviceSetVideoOutput(void*, u32, u32, u32) { return PE_SUCCESS; }
u32 PEiConfigureExtDeviceDisableVideoOutput(void*) { return PE_SUCCESS; }

}  // extern "C"

tagPE_EXT_DEVICE_STATE PeExtDeviceStateOf(const tagICONFIGUREHANDLE* handle) {
    tagPE_EXT_DEVICE_STATE state{};
    // The size is that of the destination, 16 words or 64 bytes, so extDeviceState must hold at
    // least that much. For a null handle the record stays all zero.
    if (handle) std::memcpy(state.words, handle->extDeviceState, sizeof state.words);
    return state;
}
