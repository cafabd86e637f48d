// The BDAV playback commands: the framework's commands with the auxiliary
// audio sub path started and stopped beside the main path (stream 1 of the
// reader, input 1 of the engine), trick rates and jumps refused on playlists
// without EP maps, and the playlist loaded before it starts.
#pragma once

#include "core/media/media_command.h"

// The base of every BDAV command. Its StartPlayback and StopPlayback replace
// the framework's for every command that derives it, through the virtual
// MediaCommand part.
class BDAVCommand : public virtual MediaCommand {
public:
    ~BDAVCommand() override = default;

    // The main path's result: a failed auxiliary start is logged, leaves the
    // main audio selected and the running flag clear.
    int StartPlayback(unsigned int mediaTime, int preload, int reverse, unsigned char trickLevel) override;
    int StopPlayback() override;

    // 0 also for a playlist without an audio sub path.
    int StartAudioSubpath(unsigned int mediaTime);
    // Leaves the running flag alone.
    int StopAudioSubpath();
};

// Loads the playlist (a playlist database handle, held by the caller) with
// the directory it was read from, resets the stream choices and plays it from
// the start time.
class BDAVStartPlaylistCommand : public MediaPlayCommand, public BDAVCommand {
public:
    BDAVStartPlaylistCommand(unsigned int startTime, void* playlist, unsigned char directory)
        : MediaPlayCommand(startTime), playlist_(playlist), directory_(directory) {}
    void operator()() override;

private:
    void* playlist_;
    unsigned char directory_;
};

// The framework's stop, then the engine stopped.
class BDAVStopCommand : public MediaStopCommand, public BDAVCommand {
public:
    void operator()() override;
};

class BDAVSetRateCommand : public MediaSetRateCommand, public BDAVCommand {
public:
    explicit BDAVSetRateCommand(int rate) : MediaSetRateCommand(rate) {}
    // Trick rates only where the playlist's clips have EP maps.
    bool IsAllowed() override;
};

// Jumps of any kind only where the playlist's clips have EP maps.
class BDAVLinkCommand : public virtual MediaLinkCommand, public BDAVCommand {
public:
    bool IsAllowed() override;
};

class BDAVSkipNextCommand : public MediaSkipNextCommand, public BDAVLinkCommand {};
class BDAVSkipPreviousCommand : public MediaSkipPreviousCommand, public BDAVLinkCommand {};
class BDAVSkipCurrentCommand : public MediaSkipCurrentCommand, public BDAVLinkCommand {};

class BDAVLinkMarkCommand : public MediaLinkMarkCommand, public BDAVLinkCommand {
public:
    explicit BDAVLinkMarkCommand(unsigned int playmark) : MediaLinkMarkCommand(playmark) {}
};

class BDAVLinkTimeCommand : public MediaLinkTimeCommand, public BDAVLinkCommand {
public:
    explicit BDAVLinkTimeCommand(unsigned int mediaTime) : MediaLinkTimeCommand(mediaTime) {}
};

// Switches the auxiliary audio on (when the user's choice allows it) or back
// to the main path's audio at the present media time. Sends no status.
class BDAVSelectAudioSubpathCommand : public BDAVCommand {
public:
    explicit BDAVSelectAudioSubpathCommand(int enable) : enable_(enable) {}
    void operator()() override;

private:
    int enable_;
};
