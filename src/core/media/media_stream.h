// Elementary streams that put themselves into the presentation engine's
// transport-stream demultiplexer and take themselves out again. Every
// operation answers 0, or -6 for any failure of the engine.
#pragma once

#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

class MediaStream {
public:
    virtual ~MediaStream() = default;
    virtual int Select() = 0;
    virtual int Remove() = 0;
};

class MediaVideoStream : public MediaStream {
public:
    int Remove() override;
};

class MediaVideoStreamTS : public MediaVideoStream {
public:
    MediaVideoStreamTS(unsigned int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type) : pid_(pid), type_(type) {}

    int Select() override;
    // A frame grab of this stream into the image (thumbnails).
    virtual int OpenCapture(_tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image);

    unsigned int GetPID() const { return pid_; }
    _tagPE_ISTREAMCTRL_VIDEO_TYPE GetVideoType() const { return type_; }

protected:
    unsigned int pid_;
    _tagPE_ISTREAMCTRL_VIDEO_TYPE type_;
};

class MediaAudioStream : public MediaStream {
public:
    int Remove() override;
};

class MediaAudioStreamTS : public MediaAudioStream {
public:
    // The attributes are copied: word 0 the sampling frequency, word 1 the
    // number of channels, word 2 the dual-mono mode.
    MediaAudioStreamTS(unsigned int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                       _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES& attributes)
        : pid_(pid), type_(type), attributes_(attributes) {}

    int Select() override;
    // Selects the stream with this channel layout, which it keeps.
    virtual int Select(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels);

    unsigned int GetPID() const { return pid_; }
    _tagPE_ISTREAMCTRL_AUDIO_TYPE getCodec() const { return type_; }
    u32 getSamplingFrequency() const { return attributes_.samplingFrequency; }
    _tagPE_ISTREAMCTRL_AUDIO_CHANNELS getNumberOfChannels() const {
        return static_cast<_tagPE_ISTREAMCTRL_AUDIO_CHANNELS>(attributes_.channels);
    }
    u32 getDualMonoMode() const { return attributes_.reserved2; }

protected:
    // The audio type whose channel layout the engine may leave "undefined";
    // then only the dual-mono mode is set.
    static constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kLayoutCheckedType = 18;
    // The layout of one channel pair carried as two mono programs.
    static constexpr _tagPE_ISTREAMCTRL_AUDIO_CHANNELS kDualMono = 1;

    unsigned int pid_;
    _tagPE_ISTREAMCTRL_AUDIO_TYPE type_;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes_;
};
