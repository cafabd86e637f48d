// Audio output configuration: read-modify-write of the platform's audio
// output record, one group of settings per call.
#include "pe/pe_iconfig/audio/pe_iconfig_audio_out.h"

#include <algorithm>
#include <array>

#include "decoder/bdvd_audio.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "util/log.h"

namespace {

constexpr u32 kDigitalModeLast = 6;   // 0 to 6 can be set
constexpr u32 kDigitalModeShown = 5;  // 0 to 5 read back as they are; the rest as 6
constexpr u32 kPcmRateLast = 2;
constexpr u32 kSizeLast = 2;  // 0, 1, 2 (2 large)
constexpr u32 kSizeLarge = 2;
constexpr u32 kCrossoverLast = 3;
constexpr u32 kEncoderFormatLast = 1;
constexpr u32 kEncoderBitDepthLast = 2;
// The position is the engine's mode and the value is the platform's: engine mode 3 is written as
// 6, and a 6 read back gives 3. The encoder getter and setter both go through this table, which
// keeps them inverse to each other.
constexpr std::array<u32, 5> kEncoderChannelModes{1, 2, 3, 6, 7};  // by the engine's channel mode 0 to 4
constexpr u32 kNeoModeLast = 2;
constexpr u32 kMixerStreams = 10;  // streams with their own switches
constexpr i32 kStreamTypeBdRom = 4;

// The Neo mode's two parameters per mode 1 and 2.
struct NeoParams {
    u32 first, second;
};
// Indexed directly by the mode once it has passed the kNeoModeLast check, so the table needs an
// entry for each mode up to that limit. Entry 0 only fills the place: mode 0 writes no parameters.
constexpr std::array<NeoParams, 3> kNeoParams{NeoParams{0, 0}, NeoParams{1, 100}, NeoParams{1, 30}};

// Reads the record under g_bdvdMutex, lets `change` edit it and writes it
// back when `change` says so. PE_FAILURE for a failed read, a refused change
// or a failed write.
template <class Change>
u32 EditConfig(void* pe, Change change) {
    // Held until the function returns, so the read, the edit and the write are one step for
    // everyone who takes the same mutex. Without it, two callers could read the same record and
    // the later write would undo the earlier one's change.
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_audio_output_config config{};
    if (bdvd_audio_output_get_config(&config) != bdvd_ok) return PE_FAILURE;
    // A refusal returns before the write. Whatever `change` had already altered is only in the
    // local copy and is dropped, so the platform keeps its old record whole.
    if (!change(config)) return PE_FAILURE;
    return bdvd_audio_output_set_config(&config) == bdvd_ok ? PE_SUCCESS : PE_FAILURE;
}

// Reads the record under g_bdvdMutex for `read`, which answers the result.
template <class Read>
u32 ReadConfig(void* pe, Read read) {
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_audio_output_config config{};
    if (bdvd_audio_output_get_config(&config) != bdvd_ok) return PE_FAILURE;
    // The cast hands `read` a const record, since nothing here is written back. The lock is still
    // held while `read` fills the caller's structure.
    return read(static_cast<const bdvd_audio_output_config&>(config));
}

// Shared by the two digital getters. `which` is a pointer to member that picks the S/PDIF or the
// HDMI part of the record, so both are translated in the same way.
u32 GetDigital(void* pe, bdvd_audio_digital_output bdvd_audio_output_config::*which,
               _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* out) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!out) return PE_NULL_POINTER;
    return ReadConfig(pe, [&](const bdvd_audio_output_config& c) {
        const bdvd_audio_digital_output& d = c.*which;
        // Modes 0 to 5 pass through; 6 and anything above, say 9, both read back as 6.
        out->mode = d.mode <= kDigitalModeShown ? d.mode : kDigitalModeLast;
        // A rate above 2 is not reported: the caller's pcmRate keeps what it held and the call
        // still succeeds.
        if (d.pcm_rate <= kPcmRateLast) out->pcmRate = d.pcm_rate;
        // The platform stores the opposite sense, so disabled 0 reads as enable 1 and any other
        // value as 0.
        out->enable = d.disabled == 0 ? 1 : 0;
        return PE_SUCCESS;
    });
}

// A size of a main speaker: 0, 1 or 2.
bool ValidSize(u32 size) { return size <= kSizeLast; }

// The LFE has no small size: 1 counts as large.
bool LfeSize(u32 size, u32* out) {
    if (size == 0) {
        *out = 0;
        return true;
    }
    if (size <= kSizeLast) {
        *out = kSizeLarge;
        return true;
    }
    // From 3 up, *out is left as it was; both callers log the value and turn this into their own
    // failure.
    return false;
}

// Speaker processing is off only for the full large set-up with an LFE and
// neither distances nor levels.
u8 SpeakerProcessing(const bdvd_audio_output_config& c) {
    // Reads the sizes, distances and levels out of the record itself, so they must be stored there
    // before this is called. The front pair has a single size, which is why six speakers are
    // compared and not seven.
    const bool allLarge = c.size_front == kSizeLarge && c.size_center == kSizeLarge &&
                          c.size_left_surround == kSizeLarge && c.size_right_surround == kSizeLarge &&
                          c.size_left_back == kSizeLarge && c.size_right_back == kSizeLarge;
    const bool flat = std::ranges::all_of(c.distance, [](u32 v) { return v == 0; }) &&
                      std::ranges::all_of(c.level, [](u32 v) { return v == 0; });
    // With all six sizes at 2, the LFE at 2 and only zeros in both arrays the answer is 0. A
    // center of 1, an LFE of 0 or a single non-zero distance is enough to make it 1.
    return allLarge && c.size_lfe != 0 && flat ? 0 : 1;
}

}  // namespace

extern "C" {

// Sets mode, PCM rate and enable of one digital output; the S/PDIF and HDMI setters below only
// choose `which`. The arguments are checked before EditConfig, so a bad output number touches
// neither the mutex nor the platform.
u32 peiConfigSetDigAudioOutput(void* pe, u32 which,
                               const _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config) {
    static const char* const kName = "peiConfigSetDigAudioOutput";
    if (!pe) return PE_INVALID_HANDLE;
    if (!config) return PE_NULL_POINTER;
    if (which != PE_DIG_AUDIO_OUTPUT_SPDIF && which != PE_DIG_AUDIO_OUTPUT_HDMI) {
        AppLog("%s: invalid digital audio output %u\n", kName, which);
        return PE_INVALID_PARAM;
    }
    return EditConfig(pe, [&](bdvd_audio_output_config& c) {
        // A reference into the local copy: the assignments below reach the platform only through
        // the write in EditConfig.
        bdvd_audio_digital_output& d = which == PE_DIG_AUDIO_OUTPUT_SPDIF ? c.spdif : c.hdmi;
        // An invalid mode or rate is only reported: the rest still applies.
        if (config->mode <= kDigitalModeLast)
            d.mode = config->mode;
        else
            AppLog("%s: invalid digital audio format!\n", kName);
        if (config->pcmRate <= kPcmRateLast)
            d.pcm_rate = config->pcmRate;
        else
            AppLog("%s: invalid digital audio sample rate!\n", kName);
        // Any non-zero enable counts as on, and the flag is stored inverted, as GetDigital expects
        // to find it.
        d.disabled = config->enable == 0 ? 1 : 0;
        // Accepts the edit even after a logged mode or rate, whose old value then goes back
        // unchanged. PE_FAILURE therefore means only that the platform's read or write failed.
        return true;
    });
}

u32 PEiConfigureAMSetSPDIFOutputConfig(void* pe,
                                       const _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config) {
    return peiConfigSetDigAudioOutput(pe, PE_DIG_AUDIO_OUTPUT_SPDIF, config);
}

u32 PEiConfigureAMSetHDMIOutputConfig(void* pe, const _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config) {
    return peiConfigSetDigAudioOutput(pe, PE_DIG_AUDIO_OUTPUT_HDMI, config);
}

u32 PEiConfigureAMGetSPDIFOutputConfig(void* pe, _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config) {
    return GetDigital(pe, &bdvd_audio_output_config::spdif, config);
}

u32 PEiConfigureAMGetHDMIOutputConfig(void* pe, _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config) {
    return GetDigital(pe, &bdvd_audio_output_config::hdmi, config);
}

u32 PEiConfigureAMSetSPDIFCategory(void* pe, u32 category) {
    if (!pe) return PE_INVALID_HANDLE;
    // An unknown category is replaced, not refused, so the caller can still get PE_SUCCESS
    // although another category than the requested one was stored.
    if (category >= PE_SPDIF_CATEGORY_COUNT) {
        AppLog("%s: -- unknown spdifCategory (%d), using DVD\n", "PEiConfigureAMSetSPDIFCategory",
               static_cast<int>(category));
        category = PE_SPDIF_CATEGORY_DVD;
    }
    return EditConfig(pe, [&](bdvd_audio_output_config& c) {
        c.spdif_category = category;
        return true;
    });
}

u32 PEiConfigureAMGetMultiChannelOutputConfig(void* pe, _tagPE_ICONFIGURE_AUDIO_MULTICHANNEL_CONFIG* config) {
    static const char* const kName = "PEiConfigureAMGetMultiChannelOutputConfig";
    if (!pe) return PE_INVALID_HANDLE;
    if (!config) return PE_NULL_POINTER;
    return ReadConfig(pe, [&](const bdvd_audio_output_config& c) {
        // The length copied is that of the platform's array, so the caller's distance and level
        // arrays must be at least as long.
        std::ranges::copy(c.distance, config->distance);
        std::ranges::copy(c.level, config->level);
        config->extra = c.speaker_extra;
        // Turned to PE_FAILURE by any bad value below and never set back, so one later good value
        // cannot hide an earlier bad one.
        u32 result = PE_SUCCESS;
        // Each value the platform holds outside the set is reported and
        // left out; the others are still given.
        auto size = [&](u32 value, u32* word, const char* line) {
            if (ValidSize(value)) {
                *word = value;
            } else {
                AppLog(line, kName, static_cast<int>(value));
                result = PE_FAILURE;
            }
        };
        // Written out instead of going through `size` because one platform value fills two words
        // here.
        if (ValidSize(c.size_front)) {
            config->frontLeft = c.size_front;
            config->frontRight = c.size_front;
        } else {
            AppLog("%s invalid front speaker size %d\n", kName, static_cast<int>(c.size_front));
            result = PE_FAILURE;
        }
        size(c.size_left_surround, &config->leftSurround, "%s invalid left surround speaker size %d\n");
        size(c.size_right_surround, &config->rightSurround, "%s invalid right surround speaker size %d\n");
        size(c.size_left_back, &config->leftBack, "%s invalid left rear speaker size %d\n");
        size(c.size_right_back, &config->rightBack, "%s invalid right rear speaker size %d\n");
        size(c.size_center, &config->center, "%s invalid center speaker size %d\n");
        // Goes through LfeSize in both directions, so a 1 held by the platform is given to the
        // caller as 2.
        if (!LfeSize(c.size_lfe, &config->lfe)) {
            AppLog("%s invalid LFE speaker size %d\n", kName, static_cast<int>(c.size_lfe));
            result = PE_FAILURE;
        }
        if (c.crossover <= kCrossoverLast) {
            config->crossover = c.crossover;
        } else {
            AppLog("%s invalid crossover frequency %d\n", kName, static_cast<int>(c.crossover));
            result = PE_FAILURE;
        }
        // After PE_FAILURE the structure may still be partly filled: the fields logged above keep
        // the caller's earlier contents, the rest are current. A failed platform read, in
        // contrast, leaves all of it untouched.
        return result;
    });
}

// Replaces the whole speaker set-up or nothing. All values are checked in one pass over the local
// copy, and the record is written only when each of them was valid.
u32 PEiConfigureAMSetMultiChannelOutputConfig(void* pe,
                                              const _tagPE_ICONFIGURE_AUDIO_MULTICHANNEL_CONFIG* config) {
    static const char* const kName = "PEiConfigureAMSetMultiChannelOutputConfig";
    if (!pe) return PE_INVALID_HANDLE;
    if (!config) return PE_NULL_POINTER;
    return EditConfig(pe, [&](bdvd_audio_output_config& c) {
        // Here the caller's array gives the length, so the platform's arrays must be at least as
        // long as the caller's.
        std::ranges::copy(config->distance, c.distance);
        std::ranges::copy(config->level, c.level);
        c.speaker_extra = config->extra;
        bool ok = true;
        // Every invalid value is reported, not only the first.
        auto size = [&](u32 value, u32* field, const char* line) {
            if (ValidSize(value)) {
                *field = value;
            } else {
                AppLog(line, kName, static_cast<int>(value));
                ok = false;
            }
        };
        // One front size at the platform: the left one stands for both.
        size(config->frontLeft, &c.size_front, "%s invalid left size %d\n");
        size(config->leftSurround, &c.size_left_surround, "%s invalid left_surround size %d\n");
        size(config->rightSurround, &c.size_right_surround, "%s invalid right_surround size %d\n");
        size(config->leftBack, &c.size_left_back, "%s invalid left_back size %d\n");
        size(config->rightBack, &c.size_right_back, "%s invalid right_back size %d\n");
        size(config->center, &c.size_center, "%s invalid center size %d\n");
        if (!LfeSize(config->lfe, &c.size_lfe)) {
            AppLog("%s invalid lfe size %d\n", kName, static_cast<int>(config->lfe));
            ok = false;
        }
        if (config->crossover <= kCrossoverLast) {
            c.crossover = config->crossover;
        } else {
            AppLog("%s invalid crossover frequency %d\n", kName, static_cast<int>(config->crossover));
            ok = false;
        }
        // Has to follow the assignments above, since it is worked out from the new sizes,
        // distances and levels. Moved further up it would judge the previous set-up.
        c.speaker_processing = SpeakerProcessing(c);
        // False makes EditConfig skip the write. With a center of 3, for example, even the valid
        // distances and crossover are not applied, unlike the digital output setter, which applies
        // what it can.
        return ok;
    });
}

u32 PEiConfigureAMGetStereoOutputConfig(void* pe, u32* mode) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!mode) return PE_NULL_POINTER;
    return ReadConfig(pe, [&](const bdvd_audio_output_config& c) {
        *mode = c.stereo_mode;
        return PE_SUCCESS;
    });
}

u32 PEiConfigureAMSetStereoOutputConfig(void* pe, const u32* mode) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!mode) return PE_NULL_POINTER;
    return EditConfig(pe, [&](bdvd_audio_output_config& c) {
        // The mode is passed on as given, without a range check here; a refusal can come only from
        // the platform's write.
        c.stereo_mode = *mode;
        return true;
    });
}

u32 PEiConfigureAMGetEncoderConfig(void* pe, _tagPE_ICONFIGURE_AUDIO_ENCODER_CONFIG* config) {
    static const char* const kName = "PEiConfigureAMGetEncoderConfig";
    if (!pe) return PE_INVALID_HANDLE;
    if (!config) return PE_NULL_POINTER;
    return ReadConfig(pe, [&](const bdvd_audio_output_config& c) {
        u32 result = PE_SUCCESS;
        if (c.encoder_format <= kEncoderFormatLast) {
            config->format = c.encoder_format;
        } else {
            AppLog("%s: Invalid format!\n", kName);
            result = PE_FAILURE;
        }
        // Looks the platform's value up to get its position: 7 is found at position 4, so the
        // caller gets 4. A value absent from the table, such as 5, is logged and leaves
        // channelMode as it was.
        const auto mode = std::ranges::find(kEncoderChannelModes, c.encoder_channel_mode);
        if (mode != kEncoderChannelModes.end()) {
            config->channelMode = static_cast<u32>(mode - kEncoderChannelModes.begin());
        } else {
            AppLog("%s: invalid channel mode!\n", kName);
            result = PE_FAILURE;
        }
        if (c.encoder_bit_depth <= kEncoderBitDepthLast) {
            config->bitDepth = c.encoder_bit_depth;
        } else {
            AppLog("%s: Invalid bitdepth!\n", kName);
            result = PE_FAILURE;
        }
        // Given even when one of the other fields was bad, so enable is valid whenever the
        // platform's read succeeded.
        config->enable = c.encoder_enable != 0 ? 1 : 0;
        return result;
    });
}

u32 PEiConfigureAMSetEncoderConfig(void* pe, const _tagPE_ICONFIGURE_AUDIO_ENCODER_CONFIG* config) {
    static const char* const kName = "PEiConfigureAMSetEncoderConfig";
    if (!pe) return PE_INVALID_HANDLE;
    if (!config) return PE_NULL_POINTER;
    return EditConfig(pe, [&](bdvd_audio_output_config& c) {
        bool ok = true;
        if (config->format <= kEncoderFormatLast) {
            c.encoder_format = config->format;
        } else {
            AppLog("%s Invalid audio encoder format! %d\n", kName, static_cast<int>(config->format));
            ok = false;
        }
        // Compared with the table's size because the value is used as an index on the next line; 4
        // is the highest accepted and is stored as 7.
        if (config->channelMode < kEncoderChannelModes.size()) {
            c.encoder_channel_mode = kEncoderChannelModes[config->channelMode];
        } else {
            AppLog("%s Invalid audio encoder channel mode! %d\n", kName,
                   static_cast<int>(config->channelMode));
            ok = false;
        }
        if (config->bitDepth <= kEncoderBitDepthLast) {
            c.encoder_bit_depth = config->bitDepth;
        } else {
            AppLog("%s Invalid audio encoder bit depth! %d\n", kName, static_cast<int>(config->bitDepth));
            ok = false;
        }
        c.encoder_enable = config->enable != 0 ? 1 : 0;
        // One bad field refuses the whole edit, the enable switch included: turning the encoder
        // off with an invalid bit depth leaves it as it was.
        return ok;
    });
}

u32 PEiConfigureAMIsMetaDataProcessingOn(void* pe, u32* on) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!on) return PE_NULL_POINTER;
    *on = 0;
    // *on was cleared beforehand, so a failed read leaves the caller with 0 as well as PE_FAILURE.
    return ReadConfig(pe, [&](const bdvd_audio_output_config& c) {
        *on = c.metadata_processing != 0 ? 1 : 0;
        return PE_SUCCESS;
    });
}

u32 PEiConfigureAMSetMetaDataProcessingOn(void* pe, u32 on) {
    static const char* const kName = "PEiConfigureAMSetMetaDataProcessingOn";
    if (!pe) return PE_INVALID_HANDLE;
    // The same steps as in EditConfig, spelled out with a log line for a failed write. The lock
    // has to cover both platform calls here too.
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_audio_output_config config{};
    if (bdvd_audio_output_get_config(&config) != bdvd_ok) return PE_FAILURE;
    // Only exactly 1 switches it on; a 2 switches it off. This differs from the enable fields
    // above, where any non-zero value means on.
    config.metadata_processing = on == 1 ? 1 : 0;
    if (bdvd_audio_output_set_config(&config) != bdvd_ok) {
        AppLog("%s: bdvd_audio_output_set_config failed\n", kName);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 PEiConfigureAMSetMixerBypass(void* pe, u32 bypass) {
    if (!pe) return PE_INVALID_HANDLE;
    return EditConfig(pe, [&](bdvd_audio_output_config& c) {
        // As with the metadata switch, only exactly 1 turns the bypass on.
        c.mixer_bypass = bypass == 1 ? 1 : 0;
        return true;
    });
}

u32 PEiConfigureAMGetNeoMode(void* pe, u32* mode) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!mode) return PE_NULL_POINTER;
    return ReadConfig(pe, [&](const bdvd_audio_output_config& c) {
        // An unknown mode is logged but not turned into a failure: *mode keeps the caller's value
        // and the answer is PE_SUCCESS.
        if (c.neo_mode <= kNeoModeLast)
            *mode = c.neo_mode;
        else
            AppLog("%s invalid neo mode! %d\n", "PEiConfigureAMGetNeoMode", static_cast<int>(c.neo_mode));
        return PE_SUCCESS;
    });
}

u32 PEiConfigureAMSetNeoMode(void* pe, u32 mode) {
    if (!pe) return PE_INVALID_HANDLE;
    return EditConfig(pe, [&](bdvd_audio_output_config& c) {
        if (mode > kNeoModeLast) {
            AppLog("%s invalid neo mode! %d\n", "PEiConfigureAMSetNeoMode", static_cast<int>(mode));
            return true;  // still written back unchanged
        }
        c.neo_mode = mode;
        // Mode 1 stores the parameters 1 and 100, mode 2 stores 1 and 30. Mode 0 leaves the pair
        // of the previous mode in the record.
        if (mode != 0) {
            c.neo_param[0] = kNeoParams[mode].first;
            c.neo_param[1] = kNeoParams[mode].second;
        }
        return true;
    });
}

u32 PEiConfigureAMGetMixerStreamSettings(void* pe, u32 stream,
                                         _tagPE_ICONFIGURE_AUDIO_MIXER_STREAM_SETTINGS* settings) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!settings) return PE_NULL_POINTER;
    return ReadConfig(pe, [&](const bdvd_audio_output_config& c) {
        // Streams 0 to 9 have four bytes each; every number from 10 up reads the one shared entry,
        // so no stream number is out of range.
        const u8* bytes = stream < kMixerStreams ? c.mixer_stream[stream] : c.mixer_other_stream;
        settings->a = bytes[0];
        // The middle two are crossed: the platform keeps c in byte 1 and b in byte 2. The setter
        // below uses the same order, and the two must stay in step.
        settings->c = bytes[1];
        settings->b = bytes[2];
        settings->d = bytes[3];
        return PE_SUCCESS;
    });
}

u32 PEiConfigureAMSetMixerStreamSettings(void* pe, u32 stream,
                                         const _tagPE_ICONFIGURE_AUDIO_MIXER_STREAM_SETTINGS* settings) {
    if (!pe) return PE_INVALID_HANDLE;
    // Looked up before `settings` is checked, so with no stream control the answer is
    // PE_INVALID_STATE even for null settings.
    const tagISTREAMCTRLHANDLE* sc = static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl;
    if (!sc) return PE_INVALID_STATE;
    if (!settings) return PE_NULL_POINTER;
    // Read once, ahead of the edit, so all four bytes are chosen by the same stream type even if
    // it changes meanwhile.
    const bool bdRom = sc->StreamType.load(std::memory_order_relaxed) == kStreamTypeBdRom;
    return EditConfig(pe, [&](bdvd_audio_output_config& c) {
        if (stream < kMixerStreams) {
            // Platform order a, c, b, d: BD-ROM uses the first pair, the
            // other stream types the second.
            u8* bytes = c.mixer_stream[stream];
            // The pair not in use is forced to 0 whatever the caller asked for. With all four
            // settings non-zero, BD-ROM stores 1, 0, 1, 0 and any other type 0, 1, 0, 1, so
            // reading back need not return what was set.
            bytes[0] = bdRom && settings->a != 0;
            bytes[1] = !bdRom && settings->c != 0;
            bytes[2] = bdRom && settings->b != 0;
            bytes[3] = !bdRom && settings->d != 0;
        } else {
            // From stream 10 up the contents of `settings` are not used, though the pointer must
            // still not be null. The shared entry always gets these four bytes.
            const std::array<u8, 4> fixed{1, 0, 0, 0};
            std::ranges::copy(fixed, c.mixer_other_stream);
        }
        return true;
    });
}

// Derives the HDMI audio level from the video format and pixel repetition, and stores it in the
// output record. It depends on both, so a change of either calls for a new call.
u32 peiConfigUpdateHDMIAudioOutput(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format, u32 pixelRepetition) {
    static const char* const kName = "peiConfigUpdateHDMIAudioOutput";
    if (!pe) return PE_INVALID_HANDLE;
    bdvd_audio_output_config config{};
    if (bdvd_audio_output_get_config(&config) != bdvd_ok) {
        AppLog("%s @ %d: bdvd_audio_output_get_config failed!\n", kName, __LINE__);
        return PE_FAILURE;
    }
    // The range test must come first, as it guards the table lookup. A format outside the table
    // counts as not HD and goes on to the other tests.
    const bool hd = format < kPeFormatCount && peiConfigFormats[format].lines >= 720;
    const bool sdProgressive =
        format == PE_ICONFIGURE_VIDEO_FORMAT_480P || format == PE_ICONFIGURE_VIDEO_FORMAT_576P_25;
    // The order decides: 480p with repetition 2 already gets level 3 here, with repetition 1 it
    // gets 2 from the next test, and with any other repetition it falls to 1.
    if (hd || pixelRepetition == 2)
        config.hdmi_audio_level = 3;
    else if (sdProgressive && pixelRepetition == 1)
        config.hdmi_audio_level = 2;
    else
        config.hdmi_audio_level = 1;
    // The platform takes the record as a whole, so the other fields go back as they were read
    // above.
    if (bdvd_audio_output_set_config(&config) != bdvd_ok) {
        AppLog("%s @ %d: bdvd_audio_output_set_config failed!\n", kName, __LINE__);
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

}  // extern "C"
