// The host's command words: each maps to an engine command, a start or stop
// of navigation, a query, or a pause of the host itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "host_media_evidence.h"
#include "host_library.h"
#include "host_position.h"
#include "host_push.h"
#include "host_settings.h"
#include "host_thumbnail.h"
#include "util/types.h"

class cMetaNav;

struct HostCommand {
    std::string word;
    std::string text;     // the words as given, for the echo
    int row = -1;         // the command table's row
    bool hasArg = false;  // an optional argument was given
    bool saved = false;   // "start [FORMAT] saved": at the location `location save` kept
    u32 arg = 0;
    u32 arg2 = 0;             // "cmd CODE PARAM": the parameter
    std::string path;         // "png LAYER PATH", "push URL|PATH"
    HostSettingCall setting;  // "set" and "get"
    HostLibraryCall library;  // "browse", "meta", "picture", "item-info"
    HostThumbnailCall thumbnail;
};

// Turns words into commands; false with `error` set at the first bad word.
bool HostParseCommandWords(const std::vector<std::string>& words, std::vector<HostCommand>& out,
                           std::string& error);
// One line per command, for the usage text (the settings are HostSettingHelp).
std::string HostCommandHelp();

struct HostSession {
    cMetaNav* engine = nullptr;
    bool disc = false;               // a disc is in the drive
    u32 usbMedium = 8;               // the medium the USB folder was mounted as, 8 none
    std::function<bool()> stop;      // true once the host is to shut down
    size_t mark = 0;                 // events before the last command that was not an await
    HostPositionWatch position;      // printed while waiting
    std::vector<u8> savedLocation;   // kept by "location save"
    HostLibrary* library = nullptr;  // the media library's words; null: not made
    HostPush* push = nullptr;        // the push client's words; null: not made
    // The file navigators' playlist (start video|music, play-item): theirs to
    // walk until the next start, stopnav or exit.
    std::unique_ptr<StreamingPlaylist> playlist;
    std::vector<std::string> playlistUris;  // its items in order, for the item lines
    HostMediaEvidence evidence;             // each item's evidence in a part of its own
};

enum class HostResult { kDone, kFailed, kQuit };
HostResult HostRunCommand(const HostCommand& command, HostSession& session);

// Prints the formats of the disc and of every mounted USB medium.
void HostPrintFormats(const HostSession& session);
