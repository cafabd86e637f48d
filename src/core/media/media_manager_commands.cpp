// The host commands the framework turns into command objects, one row each.
#include <algorithm>
#include <array>

#include "core/media/media_command.h"
#include "core/media/media_manager.h"

namespace {

constexpr int kPause = 0;
constexpr int kNormalRate = 1000;

// The host counts streams from 1, the commands from 0: stream 0 becomes 255,
// which no stream has.
unsigned char StreamIndex(unsigned int parameter) { return static_cast<unsigned char>((parameter & 0xFF) - 1); }

struct CommandRow {
    ZEBU_COMMAND code;
    MediaCommand* (*make)(unsigned int parameter);
};

constexpr std::array kCommands{
    CommandRow{ZEBU_COMMAND_PAUSE_ON, [](unsigned int) -> MediaCommand* { return new MediaSetRateCommand(kPause); }},
    CommandRow{ZEBU_COMMAND_PAUSE_OFF,
               [](unsigned int) -> MediaCommand* { return new MediaSetRateCommand(kNormalRate); }},
    CommandRow{ZEBU_COMMAND_PLAY, [](unsigned int) -> MediaCommand* { return new MediaSetRateCommand(kNormalRate); }},
    CommandRow{ZEBU_COMMAND_STOP, [](unsigned int) -> MediaCommand* { return new MediaStopCommand(); }},
    CommandRow{ZEBU_COMMAND_NEXT_CHAPTER, [](unsigned int) -> MediaCommand* { return new MediaSkipNextCommand(); }},
    CommandRow{ZEBU_COMMAND_PREV_CHAPTER,
               [](unsigned int) -> MediaCommand* { return new MediaSkipPreviousCommand(); }},
    CommandRow{ZEBU_COMMAND_RESTART_CHAPTER,
               [](unsigned int) -> MediaCommand* { return new MediaSkipCurrentCommand(); }},
    CommandRow{ZEBU_COMMAND_FWD_PLAY,
               [](unsigned int rate) -> MediaCommand* { return new MediaSetRateCommand(static_cast<int>(rate)); }},
    // The rate negated as a signed number: 2000 is -2000.
    CommandRow{ZEBU_COMMAND_BWD_PLAY,
               [](unsigned int rate) -> MediaCommand* { return new MediaSetRateCommand(-static_cast<int>(rate)); }},
    CommandRow{ZEBU_COMMAND_REPEAT,
               [](unsigned int mode) -> MediaCommand* {
                   return new MediaRepeatCommand(static_cast<unsigned char>(mode & 0xFF));
               }},
    CommandRow{ZEBU_COMMAND_AUDIO_STREAM,
               [](unsigned int stream) -> MediaCommand* { return new MediaAudioSelectCommand(StreamIndex(stream)); }},
    CommandRow{ZEBU_COMMAND_GOTO_CHAPTER,
               [](unsigned int mark) -> MediaCommand* { return new MediaLinkMarkCommand(mark); }},
    CommandRow{ZEBU_COMMAND_GOTO_TIME,
               [](unsigned int time) -> MediaCommand* { return new MediaLinkTimeCommand(time); }},
    CommandRow{ZEBU_COMMAND_SUBTITLE_DISPLAY,
               [](unsigned int show) -> MediaCommand* { return new MediaSubtitleDisplayCommand(show != 0 ? 1 : 0); }},
    CommandRow{ZEBU_COMMAND_SUBTITLE_STREAM,
               [](unsigned int stream) -> MediaCommand* {
                   return new MediaSubtitleSelectCommand(StreamIndex(stream));
               }},
};

}  // namespace

MediaCommand* MediaManager::GetCommand(ZEBU_COMMAND code, unsigned int parameter) {
    const auto row = std::ranges::find(kCommands, code, &CommandRow::code);
    return row != kCommands.end() ? row->make(parameter) : nullptr;
}
