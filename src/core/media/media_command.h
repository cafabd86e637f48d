// Every playback action of a media navigator is a command object, posted to
// the messenger task and run there by its operator()(). The base holds the
// two steps every command shares: StartPlayback (select the streams of the
// clip at a media time and play it through the disc reader) and
// StopPlayback (stop the reader, flush the engine, drop all that is queued).
//
// Below MediaCommand every class derives its base virtually, so that a
// navigator's command deriving two of them holds one MediaCommand part.
// Results are 0, or -6 for a failed step (unless a step's own nonzero result
// is passed on).
#pragma once

#include "message/messenger.h"
#include "util/types.h"

class MediaStreamsArray;
class MediaStream;

class MediaCommand : public MessageCommand<unsigned int> {
public:
    ~MediaCommand() override = default;

    virtual bool IsAllowed() { return true; }
    // The command's status event to the host; sent by ProcessCommand.
    virtual void SendStatus() {}
    virtual int StartPlayback(unsigned int mediaTime, int preload, int reverse, unsigned char trickLevel);
    virtual int StopPlayback();

    // The result as the framework reads it: signed.
    int GetResult() const { return static_cast<int>(result.load()); }
    void SetResult(int value) { result = static_cast<unsigned int>(value); }

protected:
    // The first act of every operator()().
    void MarkExecuted() { executed = 1; }
};

// Plays the playlist from a media time; built by the navigator.
class MediaPlayCommand : public virtual MediaCommand {
public:
    explicit MediaPlayCommand(unsigned int mediaTime) : mediaTime_(mediaTime) {}
    void operator()() override;
    void SendStatus() override;

protected:
    unsigned int mediaTime_;
};

class MediaStopCommand : public virtual MediaCommand {
public:
    void operator()() override;
    void SendStatus() override;
};

// Rate in thousandths of normal speed: 1000 normal, 0 pause, negative
// backward. A change of direction or of trick mode restarts playback at the
// present media time; any other change only reprograms the engine.
class MediaSetRateCommand : public virtual MediaCommand {
public:
    explicit MediaSetRateCommand(int rate) : rate_(rate) {}
    void operator()() override;
    void SendStatus() override;

protected:
    int rate_;
};

class MediaRepeatCommand : public virtual MediaCommand {
public:
    explicit MediaRepeatCommand(unsigned char mode) : mode_(mode) {}
    void operator()() override;
    void SendStatus() override;

protected:
    unsigned char mode_;
};

class MediaSubtitleDisplayCommand : public virtual MediaCommand {
public:
    explicit MediaSubtitleDisplayCommand(int show) : show_(show) {}
    void operator()() override;

protected:
    int show_;
};

// A jump: stop, then play forward at normal speed from the media time the
// variant names.
class MediaLinkCommand : public virtual MediaCommand {
public:
    void operator()() override;
    virtual int GetLinkMediaTime(unsigned int& mediaTime) = 0;
};

class MediaLinkTimeCommand : public virtual MediaLinkCommand {
public:
    explicit MediaLinkTimeCommand(unsigned int mediaTime) : mediaTime_(mediaTime) {}
    int GetLinkMediaTime(unsigned int& mediaTime) override;
    void SendStatus() override;

protected:
    unsigned int mediaTime_;
};

class MediaLinkMarkCommand : public virtual MediaLinkCommand {
public:
    explicit MediaLinkMarkCommand(unsigned int playmark) : playmark_(playmark) {}
    int GetLinkMediaTime(unsigned int& mediaTime) override;
    void SendStatus() override;

protected:
    unsigned int playmark_;
};

// A jump to the playmark at an offset from the present one.
class MediaSkipCommand : public virtual MediaLinkCommand {
public:
    int GetLinkMediaTime(unsigned int& mediaTime) override;
    void SendStatus() override;
    virtual int GetSkipOffset() = 0;

protected:
    // The playmark jumped to; set while the command runs.
    unsigned int target_ = 0;
};

class MediaSkipNextCommand : public virtual MediaSkipCommand {
public:
    int GetSkipOffset() override { return 1; }
};

class MediaSkipPreviousCommand : public virtual MediaSkipCommand {
public:
    int GetSkipOffset() override { return -1; }
};

class MediaSkipCurrentCommand : public virtual MediaSkipCommand {
public:
    int GetSkipOffset() override { return 0; }
};

// Selects stream n (from 0) of the clip playing; the new stream replaces the
// old one in the engine without the old one being removed first.
class MediaStreamSelectCommand : public virtual MediaCommand {
public:
    explicit MediaStreamSelectCommand(unsigned char stream) : stream_(stream) {}
    void operator()() override;
    virtual MediaStream* GetStreamInterface(MediaStreamsArray* streams) = 0;
    virtual unsigned char GetCurrentStreamID() = 0;
    virtual void SetNewStreamID() = 0;

protected:
    unsigned char stream_;
};

class MediaAudioSelectCommand : public virtual MediaStreamSelectCommand {
public:
    explicit MediaAudioSelectCommand(unsigned char stream) : MediaStreamSelectCommand(stream) {}
    MediaStream* GetStreamInterface(MediaStreamsArray* streams) override;
    unsigned char GetCurrentStreamID() override;
    void SetNewStreamID() override;
};

class MediaSubtitleSelectCommand : public virtual MediaStreamSelectCommand {
public:
    explicit MediaSubtitleSelectCommand(unsigned char stream) : MediaStreamSelectCommand(stream) {}
    MediaStream* GetStreamInterface(MediaStreamsArray* streams) override;
    unsigned char GetCurrentStreamID() override;
    void SetNewStreamID() override;
};
