// The elementary streams of one program sequence of a BDAV clip as the media
// framework's stream objects: video, audio (a dual-mono stream, and the only
// audio stream of a program, as three objects, one per dual-mono output
// mode) and presentation-graphics subtitles, with the engine's type values.
// The BDAV rules on top of the framework's selection: no audio or subtitle
// selection in trick play, no main-path audio while the auxiliary audio sub
// path plays.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/bdav/database/bdav_clpinfodb.h"
#include "core/media/media_stream.h"
#include "core/media/media_streams_array.h"

class BDAVVideoStream : public MediaVideoStreamTS {
public:
    using MediaVideoStreamTS::MediaVideoStreamTS;
};

class BDAVAudioStream : public MediaAudioStreamTS {
public:
    using MediaAudioStreamTS::MediaAudioStreamTS;
    int Select() override;
    int Select(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels) override;
};

// Goes to the engine's input 1, beside the main path's audio.
class BDAVAuxAudioStream : public BDAVAudioStream {
public:
    using BDAVAudioStream::BDAVAudioStream;
    int Select() override;
};

class BDAVPGStream : public MediaStream {
public:
    explicit BDAVPGStream(unsigned int pid) : pid_{pid} {}
    int Select() override;
    int Remove() override;

private:
    unsigned int pid_;
};

class BDAVStreamsArray : public MediaStreamsArray {
public:
    explicit BDAVStreamsArray(tagBDAV_CLPI_PROGRAM_SEQUENCE* sequence) : sequence_{sequence} {}
    ~BDAVStreamsArray() override;

    unsigned char GetNumberOfVideo() override;
    MediaStream* GetVideoStream(unsigned char n) override;
    unsigned char GetNumberOfAudio() override;
    MediaStream* GetAudioStream(unsigned char n) override;
    unsigned char GetNumberOfSubtitle() override;
    MediaStream* GetSubtitleStream(unsigned char n) override;
    virtual BDAVAudioStream* CreateAudioStream(unsigned int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                               _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES& attributes) = 0;

    void SetStreamInfoMapping();
    int LoadStreams();
    unsigned int GetSPNStart() const;
    // 0xFFFFFFFF and 0 past the video streams: the position tracking asks for
    // the first video stream of a program that may have none.
    unsigned int GetVideoPID(int i);
    _tagPE_ISTREAMCTRL_VIDEO_TYPE GetVideoCodec(int i);

private:
    void AddAudioStreams(const tagBDAV_CLPI_STREAM& stream);

    tagBDAV_CLPI_PROGRAM_SEQUENCE* sequence_;
    std::vector<std::unique_ptr<MediaStream>> all_;
    std::vector<BDAVVideoStream*> video_;
    std::vector<BDAVAudioStream*> audio_;
    std::vector<BDAVPGStream*> subtitle_;
    std::map<u8, _tagPE_ISTREAMCTRL_VIDEO_TYPE> videoTypes_;
    std::map<u8, _tagPE_ISTREAMCTRL_AUDIO_TYPE> audioTypes_;
    std::map<u8, _tagPE_ISTREAMCTRL_AUDIO_CHANNELS> channels_;
    std::map<u8, _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY> sampling_;
    u32 audioCount_ = 0;
    u8 dualMonoPresent_ = 0;
};

class BDAVPrimaryStreamsArray : public BDAVStreamsArray {
public:
    using BDAVStreamsArray::BDAVStreamsArray;
    BDAVAudioStream* CreateAudioStream(unsigned int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                       _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES& attributes) override;
};

class BDAVAuxAudioStreamsArray : public BDAVStreamsArray {
public:
    using BDAVStreamsArray::BDAVStreamsArray;
    BDAVAudioStream* CreateAudioStream(unsigned int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                       _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES& attributes) override;
};
