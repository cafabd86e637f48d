/*
 * Sorts the streams of one program sequence into video, audio and subtitle objects and answers
 * lookups by number. LoadStreams fills the code tables, counts the audio streams and then creates
 * the objects, asking the derived class for the audio ones through CreateAudioStream. One list
 * owns the objects and the three typed lists point into it. The audio count and the dual-mono flag
 * gathered while loading later decide how many audio objects GetNumberOfAudio offers.
 */
#include <utility>

#include "core/bdav/playback/bdav_stream.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_tasks.h"
#include "util/log.h"
#include "core/media/media_log.h"

namespace {

constexpr const char* kSource = "src/core/bdav/playback/bdav_streams_array";

constexpr u8 kPresentationGraphics = 0x90;
// Dual-mono output modes of the three objects of one stream; mode 2 (both
// channels) is never offered.
constexpr u32 kDualMonoModes[] = {0, 1, 3};
constexpr unsigned int kNoPid = 0xFFFFFFFFu;

}  // namespace

BDAVStreamsArray::~BDAVStreamsArray() {
    // The typed lists hold plain pointers to objects owned by all_, so they are emptied before the
    // objects are destroyed.
    video_.clear();
    audio_.clear();
    subtitle_.clear();
    all_.clear();
}

void BDAVStreamsArray::SetStreamInfoMapping() {
    for (const auto& [key, type] : {std::pair<u8, _tagPE_ISTREAMCTRL_VIDEO_TYPE>{0x01, 3}, {0x02, 0}, {0x1B, 1}})
        videoTypes_[key] = type;
    // This table also defines what counts as audio: a coding type without an entry is neither
    // counted nor turned into streams.
    for (const auto& [key, type] : {std::pair<u8, _tagPE_ISTREAMCTRL_AUDIO_TYPE>{0x03, 0},
                                    {0x04, 1},
                                    {0x0F, 18},
                                    {0x80, 3},
                                    {0x81, 5}})
        audioTypes_[key] = type;
    // Several presentation codes share one engine layout: 3, 4, 13 and 14 all give 2, and 5 and 6
    // both give 9. The original code cannot be recovered from the layout.
    for (const auto& [key, layout] : {std::pair<u8, _tagPE_ISTREAMCTRL_AUDIO_CHANNELS>{1, 0},
                                      {2, 1},
                                      {3, 2},
                                      {4, 2},
                                      {5, 9},
                                      {6, 9},
                                      {13, 2},
                                      {14, 2},
                                      {15, 11}})
        channels_[key] = layout;
    for (const auto& [key, rate] : {std::pair<u8, _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY>{1, 7},
                                    {2, 6},
                                    {3, 5},
                                    {4, 8},
                                    {5, 9},
                                    {15, 11}})
        sampling_[key] = rate;
}

// Meant for a freshly made array: the counters start again at 0, but new streams are appended to
// whatever the lists already hold.
int BDAVStreamsArray::LoadStreams() {
    if (!sequence_) {
        MediaLog(kSource, __LINE__, "NULL pointer");
        return -6;
    }
    SetStreamInfoMapping();
    audioCount_ = 0;
    // Counting needs a pass of its own, because AddAudioStreams compares the final count with 1.
    // Counted on the way, the first of two audio streams would look like the only one and be made
    // three times.
    for (u8 i = 0; i < sequence_->number_of_streams; ++i) {
        if (audioTypes_.contains(sequence_->streams[i].stream_coding_type)) ++audioCount_;
        AppLog("%s audio stream num:%d\n", "LoadStreams", static_cast<int>(audioCount_));
    }
    dualMonoPresent_ = 0;
    for (u8 i = 0; i < sequence_->number_of_streams; ++i) {
        const tagBDAV_CLPI_STREAM& s = sequence_->streams[i];
        const u8 c = s.stream_coding_type;
        // A coding type that is not video, audio or presentation graphics is passed over without
        // an error.
        if (const auto video = videoTypes_.find(c); video != videoTypes_.end()) {
            auto stream = std::make_unique<BDAVVideoStream>(s.stream_PID, video->second);
            video_.push_back(stream.get());
            all_.push_back(std::move(stream));
        } else if (audioTypes_.contains(c)) {
            AddAudioStreams(s);
        } else if (c == kPresentationGraphics) {
            auto stream = std::make_unique<BDAVPGStream>(s.stream_PID);
            subtitle_.push_back(stream.get());
            all_.push_back(std::move(stream));
        }
    }
    return 0;
}

// The first attribute word carries the presentation type in bits 0-3 and the
// sampling-frequency code in bits 4-7; codes outside the tables give 0.
void BDAVStreamsArray::AddAudioStreams(const tagBDAV_CLPI_STREAM& s) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    // A first attribute word of 0x31 has sampling code 3, which gives 5, and presentation code 1,
    // which gives layout 0. The map's operator[] adds a zero entry for an unknown code, which is
    // where the 0 comes from.
    attributes.samplingFrequency = static_cast<u32>(sampling_[static_cast<u8>((s.attribute_1 >> 4) & 0xF)]);
    attributes.channels = static_cast<u32>(channels_[static_cast<u8>(s.attribute_1 & 0xF)]);
    const bool dualMono = attributes.channels == PE_ISTREAMCTRL_AUDIO_CHANNELS_DUAL_MONO;
    if (dualMono) dualMonoPresent_ = 1;
    for (u32 mode : kDualMonoModes) {
        attributes.reserved2 = mode;
        BDAVAudioStream* stream = CreateAudioStream(s.stream_PID, audioTypes_[s.stream_coding_type], attributes);
        // CreateAudioStream returns a new object that the caller owns; all_ takes it over and
        // audio_ only refers to it.
        audio_.push_back(stream);
        all_.emplace_back(stream);
        // An ordinary stream among several stops after mode 0. A program with one dual-mono and
        // one ordinary stream thus ends with 3 + 1 = 4 audio objects.
        if (!dualMono && audioCount_ != 1) break;
    }
}

unsigned char BDAVStreamsArray::GetNumberOfVideo() { return static_cast<unsigned char>(video_.size()); }

unsigned char BDAVStreamsArray::GetNumberOfSubtitle() { return static_cast<unsigned char>(subtitle_.size()); }

// The only audio stream of a program is made as three objects but offered as
// one unless the engine reports dual mono.
unsigned char BDAVStreamsArray::GetNumberOfAudio() {
    // The engine is asked anew at each call, so the answer for a sole stream can change between 1
    // and 3 during playback. Once the clip data itself declares dual mono, the whole list is
    // offered without asking.
    if (!dualMonoPresent_ && audioCount_ == 1) {
        u32 layout = 0;
        PEiConfigureGetCurrentBdavAudioChannels(&layout);
        if (layout != PE_ISTREAMCTRL_AUDIO_CHANNELS_DUAL_MONO) return 1;
    }
    return static_cast<unsigned char>(audio_.size());
}

MediaStream* BDAVStreamsArray::GetVideoStream(unsigned char n) {
    if (n < GetNumberOfVideo()) return video_[n];
    MediaLog(kSource, __LINE__, "Invalid stream number");
    return nullptr;
}

MediaStream* BDAVStreamsArray::GetAudioStream(unsigned char n) {
    // The count can be 1 on the strength of audioCount_ alone, so the index is checked against the
    // list too. While a sole stream is offered as one, its second and third objects are refused
    // here.
    if (n < GetNumberOfAudio() && n < audio_.size()) return audio_[n];
    MediaLog(kSource, __LINE__, "Invalid stream number");
    return nullptr;
}

MediaStream* BDAVStreamsArray::GetSubtitleStream(unsigned char n) {
    if (n < GetNumberOfSubtitle()) return subtitle_[n];
    MediaLog(kSource, __LINE__, "Invalid stream number");
    return nullptr;
}

unsigned int BDAVStreamsArray::GetSPNStart() const { return sequence_ ? sequence_->SPN_program_sequence_start : 0; }

unsigned int BDAVStreamsArray::GetVideoPID(int i) {
    // Out of range is an expected answer here and is not logged, unlike in GetVideoStream.
    if (i < 0 || i >= GetNumberOfVideo()) return kNoPid;
    return video_[i]->GetPID();
}

_tagPE_ISTREAMCTRL_VIDEO_TYPE BDAVStreamsArray::GetVideoCodec(int i) {
    // 0 is also the type of coding type 0x02, so it does not by itself reveal a missing stream;
    // the PID of 0xFFFFFFFF does.
    if (i < 0 || i >= GetNumberOfVideo()) return 0;
    return video_[i]->GetVideoType();
}

// Reached from AddAudioStreams. The class made here decides the selection rules: these streams
// stay out while the auxiliary audio runs, whereas those of the auxiliary array do not.
BDAVAudioStream* BDAVPrimaryStreamsArray::CreateAudioStream(unsigned int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                                            _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES& attributes) {
    return new BDAVAudioStream(pid, type, attributes);
}

BDAVAudioStream* BDAVAuxAudioStreamsArray::CreateAudioStream(unsigned int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                                             _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES& attributes) {
    return new BDAVAuxAudioStream(pid, type, attributes);
}
