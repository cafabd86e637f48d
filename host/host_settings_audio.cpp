// `set` and `get` rows of the audio outputs: digital output modes, speakers,
// downmix, dynamic range, dialogue normalisation, the encoder, volume, mutes
// and the test noise.
#include <array>
#include <cstdio>
#include <iterator>
#include <string>

#include "core/metanav/engine/metanav.h"
#include "host_names.h"
#include "host_setting_table.h"

namespace {

using E = cMetaNav;
using A = HostArgs;

// In the order of the engine's speaker records; speaker numbers count from 1.
constexpr std::array<const char*, 8> kSpeakers{"left",           "right", "center",    "left-surround",
                                               "right-surround", "lfe",   "left-back", "right-back"};

// Answers with one text for all speakers, each with its name and its three values, in the order of
// kSpeakers. The index counts from 0 here, whereas the `speaker-volume` rows take numbers from 1:
// center is index 2 here and speaker 3 there.
HostAnswer Speakers(E& e, const A&) {
    // Zeroed first, because the fields are printed whatever the status is; a field the engine
    // leaves alone then shows as 0 and not as a random value.
    tag_ZEBU_SPEAKER_SETTINGS s{};
    const u32 status = e.GetSpeakerSettings(&s);
    std::string text;
    // The separator goes in front of every speaker but the first, so the text neither begins nor
    // ends with one. kSpeakers sets the number of rounds and must not hold more names than the
    // record has speakers.
    for (size_t i = 0; i < kSpeakers.size(); ++i)
        text += std::string(i ? "; " : "") + kSpeakers[i] + HostField("size", s.speaker[i].size) +
                HostField("distance", s.speaker[i].distance) + HostField("volume", s.speaker[i].volume);
    return HostFields(status, text);
}

// The whole record at once: a change of one speaker through a read and a
// write would carry the others' levels through the percent conversion, which
// is not exact, and so change them.
HostAnswer SetSpeakers(E& e, const A& a) {
    tag_ZEBU_SPEAKER_SETTINGS s{};
    // Three arguments go to each speaker, so speaker i starts at argument 3 * i: for lfe, index 5,
    // the size is argument 15, the distance 16 and the volume 17. The last speaker ends at
    // argument 23, which fits the 24 letters of the `speakers` row; loop and letters must change
    // together. The braces fill the members by position.
    for (size_t i = 0; i < kSpeakers.size(); ++i) s.speaker[i] = {a.u(3 * i), a.b(3 * i + 1), a.b(3 * i + 2)};
    return HostStatus(e.SetSpeakerSettings(&s));
}

HostAnswer DownmixSettings(E& e, const A&) {
    // Word 0 (the mode) is not filled by the engine; `get downmix-mode` shows it.
    tag_ZEBU_DOWNMIX_SETTINGS s{};
    const u32 status = e.GetDownmixSettings(&s);
    std::string text;
    // Starts at 1 to pass over the mode. The printed name carries the index in the record, so
    // word1 is s.words[1], which matches WORD1 to WORD14 of the `set` row.
    for (size_t i = 1; i < std::size(s.words); ++i)
        text += (i > 1 ? " " : "") + ("word" + std::to_string(i) + "=" + HostHex(s.words[i]));
    return HostFields(status, text);
}

// Writes the whole record, mode included. To change one word, the caller has to give the other
// fourteen again, and the mode has to come from `get downmix-mode`, since the read of this record
// does not show it.
HostAnswer SetDownmixSettings(E& e, const A& a) {
    tag_ZEBU_DOWNMIX_SETTINGS s{};
    // Argument i becomes word i with no shift, so argument 0 is the mode. The bound comes from the
    // record and the number of arguments from the fifteen letters of the row; a longer record
    // would need more letters there.
    for (size_t i = 0; i < std::size(s.words); ++i) s.words[i] = a.u(i);
    return HostStatus(e.SetDownmixSettings(&s));
}

// A row holds the name, the argument letters, the argument names, a description and the handler.
// The letters fix how the handler reads its arguments: w goes with a.u and b with a.b, and the
// position of a letter is the index. A name may stand twice, once for `set` and once for `get`.
// The element type is deduced from the rows, so they must all be of one type.
constexpr std::array kRows = {
    HostSet("spdif-audio", "w", "MODE", "digital output mode of SPDIF",
            &HostCallSet<&E::SetDigitalAudioOutputSPDIF>),
    HostGet("spdif-audio", "", "", "digital output mode of SPDIF (3 on failure)",
            &HostCallValue<&E::GetDigitalAudioOutputSPDIF>),
    HostSet("hdmi-audio", "w", "MODE", "digital output mode of HDMI",
            &HostCallSet<&E::SetDigitalAudioOutputHDMI>),
    HostGet("hdmi-audio", "", "", "digital output mode of HDMI (3 on failure)",
            &HostCallValue<&E::GetDigitalAudioOutputHDMI>),
    HostSet("spdif-downsample", "w", "VALUE", "PCM down-sampling of SPDIF",
            &HostCallSet<&E::SetPCMDownSampleSPDIF>),
    HostGet("spdif-downsample", "", "", "PCM down-sampling of SPDIF",
            &HostCallValue<&E::GetPCMDownSampleSPDIF>),
    HostSet("hdmi-downsample", "w", "VALUE", "PCM down-sampling of HDMI",
            &HostCallSet<&E::SetPCMDownSampleHDMI>),
    HostGet("hdmi-downsample", "", "", "PCM down-sampling of HDMI", &HostCallValue<&E::GetPCMDownSampleHDMI>),
    HostGet("speakers", "", "", "size, distance and volume (percent) of each speaker", &Speakers),
    HostSet("speakers", "wbbwbbwbbwbbwbbwbbwbbwbb", "SIZE DISTANCE VOLUME (x8)",
            "size, distance and volume of all eight speakers, in the order 'get speakers' shows",
            &SetSpeakers),
    HostSet("speaker-volume", "bb", "SPEAKER PERCENT", "volume of one speaker (1 to 8)",
            [](E& e, const A& a) { return HostStatus(e.SetSpeakerVolume(a.b(1), a.b(0))); }),
    HostGet("speaker-volume", "b", "SPEAKER", "volume of one speaker in percent",
            [](E& e, const A& a) {
                u8 percent = 0;
                // The speaker number goes to the engine as typed, counted from 1; nothing is taken
                // off it, as would be needed for an index into kSpeakers.
                const u32 status = e.GetSpeakerVolume(&percent, a.b(0));
                // std::to_string takes the u8 as a number, so 65 is printed as 65; appending the
                // u8 itself to a string would add the letter A.
                return HostFields(status, std::to_string(percent));
            }),
    HostSet("crossover", "w", "FREQUENCY", "crossover frequency code",
            &HostCallSet<&E::SetCrossoverFrequency>),
    HostGet("crossover", "", "", "crossover frequency code", &HostCallValue<&E::GetCrossoverFrequency>),
    HostSet("downmix-mode", "w", "MODE", "downmix mode (0, 1, 2)", &HostCallSet<&E::SetDownmixMode>),
    HostGet("downmix-mode", "", "", "downmix mode", &HostCallOut<&E::GetDownmixMode>),
    HostSet("downmix-settings", "wwwwwwwwwwwwwww", "MODE WORD1 ... WORD14",
            "the fifteen words of the downmix record", &SetDownmixSettings),
    HostGet("downmix-settings", "", "", "words 1 to 14 of the downmix record", &DownmixSettings),
    HostSet("drc", "wbb", "MODE SCALE1 SCALE2", "dynamic range control (scales in percent)",
            [](E& e, const A& a) {
                // All three values are written at once, so changing one scale means giving the
                // mode and the other scale again.
                tag_ZEBU_DRC_SETTINGS s{a.u(0), a.b(1), a.b(2)};
                return HostStatus(e.SetDynamicRangeControl(&s));
            }),
    HostGet("drc", "", "", "dynamic range control",
            [](E& e, const A&) {
                tag_ZEBU_DRC_SETTINGS s{};
                const u32 status = e.GetDynamicRangeControl(&s);
                // The first field is written out and the others come from HostField. No separator
                // is added here, so HostField has to bring it.
                return HostFields(status, "mode=" + std::to_string(s.mode) + HostField("scale1", s.scale1) +
                                              HostField("scale2", s.scale2));
            }),
    HostSet("dialog-norm", "wb", "MODE VALUE", "dialogue normalisation",
            [](E& e, const A& a) {
                tag_ZEBU_DIALOG_NORM_SETTINGS s{a.u(0), a.b(1)};
                return HostStatus(e.SetDialogNormalization(&s));
            }),
    HostGet("dialog-norm", "", "", "dialogue normalisation",
            [](E& e, const A&) {
                tag_ZEBU_DIALOG_NORM_SETTINGS s{};
                const u32 status = e.GetDialogNormalization(&s);
                return HostFields(status, "mode=" + std::to_string(s.mode) + HostField("value", s.value));
            }),
    HostSet("audio-encoder", "www", "FORMAT CHANNELS DEPTH", "encoder of the digital outputs",
            [](E& e, const A& a) {
                // The braces fill by position and rely on the members being declared as format,
                // channelMode, bitDepth, the names the read below uses.
                tag_ZEBU_AUDIO_ENCODER_SETTINGS s{a.u(0), a.u(1), a.u(2)};
                return HostStatus(e.SetAudioEncoderSettings(&s));
            }),
    HostGet("audio-encoder", "", "", "encoder of the digital outputs",
            [](E& e, const A&) {
                tag_ZEBU_AUDIO_ENCODER_SETTINGS s{};
                const u32 status = e.GetAudioEncoderSettings(&s);
                return HostFields(status, "format=" + std::to_string(s.format) +
                                              HostField("channels", s.channelMode) +
                                              HostField("depth", s.bitDepth));
            }),
    HostSet("neo6", "w", "MODE", "Neo:6 mode", &HostCallSet<&E::SetAudioNeo6Mode>),
    HostGet("audio-capability", "", "", "audio capability bits",
            [](E& e, const A&) {
                u32 bits = 0;
                const u32 status = e.GetAudioCapability(&bits);
                // Enough for the longest case: 0x, eight digits for a full u32 and the closing
                // zero make 11 characters.
                char text[16];
                std::snprintf(text, sizeof text, "0x%x", bits);
                return HostFields(status, text);
            }),
    HostSet("volume", "w", "PERCENT", "master volume of all outputs (0 to 100; un-mutes)",
            &HostCallSet<&E::SetVolume>),
    HostGet("audio-mute", "", "", "all outputs muted", &HostCallValue<&E::IsAudioMute>),
    HostSet("hdmi-audio-mute", "i", "ON", "mute the HDMI audio", &HostCallSet<&E::MuteHDMIAudio>),
    HostSet("i2s-lines", "i", "ON", "enable the audio output lines", &HostCallSet<&E::ConfigureI2SLines>),
    HostSet("speaker-test", "ww", "NOISE SPEAKER", "start the test noise (noise 0 to 2, speaker 0 to 8)",
            [](E& e, const A& a) { return HostStatus(e.StartSpeakerTestNoise(a.u(0), a.u(1))); }),
    HostSet("speaker-test-stop", "", "", "stop the test noise", &HostCallStatus<&E::StopSpeakerTestNoise>),
    HostGet("decode-status", "", "", "audio status of the main decoder",
            [](E& e, const A&) {
                tagZEBU_AUDIO_DECODE_STATUS s{};
                const u32 status = e.GetDecodeStatus(&s);
                return HostFields(status, "channel-mode=" + std::to_string(s.channelMode) +
                                              HostField("value", s.value) +
                                              HostField("multichannel", s.multichannel));
            }),
    HostGet("audio-format", "", "", "type and attributes of the audio playing",
            [](E& e, const A&) {
                _tagPE_ISTREAMCTRL_AUDIO_TYPE type = 0;
                _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES at{};
                // One status covers both outputs, so the answer cannot tell whether the type or
                // the attributes were missing.
                const u32 status = e.GetCurrentAudioFormat(&type, &at);
                return HostFields(status, "type=" + std::to_string(type) +
                                              HostField("frequency", at.samplingFrequency) +
                                              HostField("channels", at.channels));
            }),
};

}  // namespace

// The way into this table from outside, since the rest sits in an unnamed namespace. The span
// points at kRows without copying it, which holds because kRows lives as long as the program.
std::span<const HostSetting> HostAudioSettings() { return kRows; }
