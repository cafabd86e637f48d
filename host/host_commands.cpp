/*
 * Turns the host's command words into a list of commands and runs them one at a time against the
 * engine. One table drives both halves: a row's argument form tells the parser which words to
 * take, and its action tells the runner what to do with them. The parser checks the whole list
 * without an engine and stores the row's index in each command; the runner finds the row again by
 * that index. The session carries what outlives a command: the event mark, the saved location and
 * the playlist that a file navigator is still walking.
 */
#include "host_commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/metanav/engine/metanav.h"
#include "core/update/update_app.h"
#include "decoder/standin_graphics.h"
#include "host_bdav.h"
#include "host_events.h"
#include "host_location.h"
#include "host_media.h"
#include "host_names.h"
#include "host_output.h"
#include "host_tmap.h"
#include "host_update.h"
#include "host_vrm.h"
#include "power/power_control.h"

namespace {

// The form of the words after a command's name. The parser's switch handles each form and decides
// which fields of HostCommand are filled, so an action must read the fields its row's form sets.
enum class Arg : u8 {
    kNone,
    kFormat,   // optional: a format word, then optional "saved"
    kMsec,     // required: milliseconds
    kEvent,    // required event, optional milliseconds
    kSeconds,  // required seconds, optional milliseconds
    kUntil,    // required number, optional milliseconds
    kTitle,    // required title (number or name), optional milliseconds
    kCode,     // required command code, optional parameter
    kSetting,  // required setting name, then its numbers
    kPin,      // required directory and PIN
    kNumber,   // required number: the command's parameter
    kLayer,    // required layer name and file path
    kSwitch,   // required "on" or "off": the command's parameter 1 or 0
    kColour,   // required colour key name: the command's parameter 0 to 3
    kSave,     // required "save"
    kLibrary,  // the media library's: the row's code is the HostLibraryCall word
    kSource,   // required URL or file path, optional milliseconds
    // required kind, number and file, optional width and height
    kThumbnail,
    kVrPlay,   // required number, optional entry, bookmark or time (the row's code: 1 a playlist)
    kTmap,     // required file path, optional time
    kBdavList,  // optional directory
    kBdavPlay,  // required directory and playlist number
};
// What the runner does for a row. Several words may share an action and differ only in the row's
// code, such as accept and decline.
enum class Action : u8 {
    kEngine,
    kNumberByFormat,
    kStandby,
    kRaw,
    kStart,
    kStopNav,
    kFormats,
    kStatus,
    kWait,
    kAwait,
    kAwaitTime,
    kAwaitTitle,
    kAwaitChapter,
    kAwaitButton,
    kSet,
    kGet,
    kSettings,
    kPinCheck,
    kLocationSave,
    kPng,
    kLibrary,
    kThumbnail,
    kAnswer,
    kFirmware,
    kPush,
    kPushPts,
    kPushStop,
    kPlayItem,
    kQuit,
    kHelp,
    kVrList,
    kTmap,
    kBdavList
};

// One command word. The meaning of `code` depends on the action and the argument form: an engine
// command, an answer's parameter, a library word, or 1 to tell playlist from program.
struct Row {
    const char* word;
    Arg arg;
    Action action;
    u32 code;  // ZEBU_COMMAND for kEngine; a number argument is its parameter
    const char* help;
};

// The count in the type must equal the number of rows. With a larger count the rows left over
// would have a null word, which the parser's string comparison cannot take; with a smaller one the
// table does not compile.
constexpr std::array<Row, 79> kCommands{{
    {"play", Arg::kNone, Action::kEngine, ZEBU_COMMAND_PLAY,
     "play (with nothing navigating: close the tray)"},
    {"stop", Arg::kNone, Action::kEngine, ZEBU_COMMAND_STOP, "stop playback"},
    {"pause", Arg::kNone, Action::kEngine, ZEBU_COMMAND_PAUSE_TOGGLE, "pause toggle"},
    {"step", Arg::kNone, Action::kEngine, ZEBU_COMMAND_PAUSE_TOGGLE, "frame step (a Video CD)"},
    {"pause-on", Arg::kNone, Action::kEngine, ZEBU_COMMAND_PAUSE_ON, "pause (an audio CD: pause toggle)"},
    {"pause-off", Arg::kNone, Action::kEngine, ZEBU_COMMAND_PAUSE_OFF, "resume from a pause"},
    {"restart", Arg::kNone, Action::kEngine, ZEBU_COMMAND_RESTART_CHAPTER,
     "play the chapter (track) from its start"},
    {"forward", Arg::kNumber, Action::kEngine, ZEBU_COMMAND_FWD_PLAY,
     "forward RATE: play forward at RATE (1000 normal, 4000 four times)"},
    {"backward", Arg::kNumber, Action::kEngine, ZEBU_COMMAND_BWD_PLAY,
     "backward RATE: play backward at RATE (2000 twice as fast)"},
    {"repeat", Arg::kNumber, Action::kEngine, ZEBU_COMMAND_REPEAT,
     "repeat MODE: an audio CD's 0 off, 1 or 2 all, 4 track, 5 or 6 A-B points"},
    {"random", Arg::kNone, Action::kEngine, ZEBU_COMMAND_RANDOM, "random play on or off"},
    {"next", Arg::kNone, Action::kEngine, ZEBU_COMMAND_NEXT_CHAPTER, "next chapter"},
    {"prev", Arg::kNone, Action::kEngine, ZEBU_COMMAND_PREV_CHAPTER, "previous chapter"},
    {"eject", Arg::kNone, Action::kEngine, ZEBU_COMMAND_EJECT, "open the tray, or close it when open"},
    {"up", Arg::kNone, Action::kEngine, ZEBU_COMMAND_UP, "menu: selection up"},
    {"down", Arg::kNone, Action::kEngine, ZEBU_COMMAND_DOWN, "menu: selection down"},
    {"left", Arg::kNone, Action::kEngine, ZEBU_COMMAND_LEFT, "menu: selection left"},
    {"right", Arg::kNone, Action::kEngine, ZEBU_COMMAND_RIGHT, "menu: selection right"},
    {"select", Arg::kNone, Action::kEngine, ZEBU_COMMAND_ACTIVATE, "menu: activate the selected button"},
    {"menu", Arg::kNone, Action::kEngine, ZEBU_COMMAND_MENU, "menu call"},
    {"title-menu", Arg::kNone, Action::kEngine, ZEBU_COMMAND_TITLE_MENU, "title menu"},
    {"return", Arg::kNone, Action::kEngine, ZEBU_COMMAND_RESUME,
     "return: follow the return link (a Video CD)"},
    {"pbc", Arg::kNone, Action::kEngine, ZEBU_COMMAND_MENU, "playback control on or off (a Video CD)"},
    {"chapter", Arg::kNumber, Action::kEngine, ZEBU_COMMAND_GOTO_CHAPTER,
     "chapter N: go to chapter N (an audio CD's track N)"},
    {"time", Arg::kNumber, Action::kEngine, ZEBU_COMMAND_GOTO_TIME, "time S: go to S seconds into the title"},
    {"audio", Arg::kNumber, Action::kEngine, ZEBU_COMMAND_AUDIO_STREAM, "audio N: audio stream N (from 1)"},
    {"subtitle", Arg::kNumber, Action::kEngine, ZEBU_COMMAND_SUBTITLE_STREAM,
     "subtitle N: subtitle stream N (from 1)"},
    {"subtitle-display", Arg::kSwitch, Action::kEngine, ZEBU_COMMAND_SUBTITLE_DISPLAY,
     "subtitle-display on|off: show or hide the subtitles"},
    {"text-style", Arg::kNumber, Action::kEngine, ZEBU_COMMAND_TEXT_SUBTITLE_STYLE,
     "text-style N: text-subtitle style N (BD-ROM)"},
    {"angle", Arg::kNumber, Action::kEngine, ZEBU_COMMAND_ANGLE, "angle N: angle N (from 1)"},
    {"popup", Arg::kSwitch, Action::kEngine, ZEBU_COMMAND_POPUP, "popup on|off: the pop-up menu (BD-ROM)"},
    {"number", Arg::kNumber, Action::kNumberByFormat, ZEBU_COMMAND_BUTTON_NUMBER,
     "number N: number key N: a Video CD's selection N, or selects and activates button N (BD-ROM)"},
    {"colour", Arg::kColour, Action::kEngine, ZEBU_COMMAND_COLOUR_KEY,
     "colour KEY: colour key red, green, yellow or blue (BD-ROM)"},
    {"mute", Arg::kNone, Action::kEngine, ZEBU_COMMAND_MUTE, "mute toggle"},
    {"power", Arg::kNone, Action::kEngine, ZEBU_COMMAND_POWER_TOGGLE, "power toggle (full power <-> off)"},
    {"dark", Arg::kNone, Action::kEngine, ZEBU_COMMAND_DARK, "dark (from off or drowsy; waits)"},
    {"standby", Arg::kNone, Action::kStandby, ZEBU_COMMAND_STANDBY,
     "standby (from dark or drowsy; the box wakes at once by its timer)"},
    {"cmd", Arg::kCode, Action::kRaw, 0, "cmd CODE [PARAM]: any host command code 0-72"},
    {"start", Arg::kFormat, Action::kStart, 0,
     "start [FORMAT] [saved]: navigation on the detected (or given) format (at the saved location); "
     "start update URL: the update downloaded from URL (http or https)"},
    {"accept", Arg::kNone, Action::kAnswer, 0,
     "accept the update the navigator offers (its event 65 kind=info)"},
    {"decline", Arg::kNone, Action::kAnswer, 1, "decline the update the navigator offers"},
    {"firmware", Arg::kNone, Action::kFirmware, 0,
     "print the version and date the flash's boot record names"},
    {"stopnav", Arg::kNone, Action::kStopNav, 0, "stop navigation"},
    {"formats", Arg::kNone, Action::kFormats, 0, "print the detected formats"},
    {"status", Arg::kNone, Action::kStatus, 0, "print power state, active format and medium"},
    {"wait", Arg::kMsec, Action::kWait, 0,
     "wait MS: let the engine run for MS milliseconds (prints each new position)"},
    {"await", Arg::kEvent, Action::kAwait, 0,
     "await EVENT [MS]: wait (default 10000 ms) for an event (number or name; prints each new position)"},
    {"await-time", Arg::kSeconds, Action::kAwaitTime, 0,
     "await-time S [MS]: wait (default 10000 ms) until the title has played S seconds"},
    {"await-title", Arg::kTitle, Action::kAwaitTitle, 0,
     "await-title T [MS]: wait (default 10000 ms) until title T plays (a number, first-playback or "
     "top-menu)"},
    {"await-chapter", Arg::kUntil, Action::kAwaitChapter, 0,
     "await-chapter N [MS]: wait (default 10000 ms) until chapter N plays"},
    {"await-button", Arg::kUntil, Action::kAwaitButton, 0,
     "await-button N [MS]: wait (default 10000 ms) until a BD-ROM or DVD menu shows button N selected"},
    {"location", Arg::kSave, Action::kLocationSave, 0,
     "location save: print the navigator's location and keep it for 'start FORMAT saved'"},
    {"png", Arg::kLayer, Action::kPng, 0, "png LAYER PATH: write a graphics plane to a PNG file"},
    {"thumbnail", Arg::kThumbnail, Action::kThumbnail, 0,
     "thumbnail program|playlist N FILE [W H]: write a DVD-VR program's or playlist's picture (160 x 90 "
     "unless given) to a PNG file; on a recorded Blu-ray disc thumbnail dir D | playlist D N | mark D N M "
     "FILE [W H]: a directory's, playlist's or chapter's picture"},
    {"set", Arg::kSetting, Action::kSet, 0, "set NAME VALUE...: change a setting (names below)"},
    {"get", Arg::kSetting, Action::kGet, 0, "get NAME [ARG...]: print a setting or what is playing"},
    {"settings", Arg::kNone, Action::kSettings, 0, "print every setting 'get' reads without arguments"},
    {"pin-check", Arg::kPin, Action::kPinCheck, 0,
     "pin-check DIR PIN: says whether PIN is the recorder directory's PIN"},
    {"browse", Arg::kLibrary, Action::kLibrary, static_cast<u32>(HostLibraryCall::Word::kBrowse),
     "browse [N|URI] [KIND] [START COUNT]: list a folder of the media library (\"/mnt\" first; "
     "N: an entry of the last listing; KIND pictures, music (the default), video or flash; "
     "100 entries from 0 unless given)"},
    {"meta", Arg::kLibrary, Action::kLibrary, static_cast<u32>(HostLibraryCall::Word::kMeta),
     "meta N|URI [FILE]: print a picture's or a song's metadata, writing its thumbnail or cover to FILE"},
    {"picture", Arg::kLibrary, Action::kLibrary, static_cast<u32>(HostLibraryCall::Word::kPicture),
     "picture N|URI FILE: write the picture's bytes as the library fetches them to FILE"},
    {"item-info", Arg::kLibrary, Action::kLibrary, static_cast<u32>(HostLibraryCall::Word::kItemInfo),
     "item-info N|URI: print what a player is told to open for the item"},
    {"dlna", Arg::kLibrary, Action::kLibrary, static_cast<u32>(HostLibraryCall::Word::kDlna),
     "dlna on|off: look for media servers on the network (--net) or stop; each server found or lost "
     "prints a \"server added\" or \"server removed\" line"},
    {"servers", Arg::kLibrary, Action::kLibrary, static_cast<u32>(HostLibraryCall::Word::kServers),
     "servers: list the media servers found, numbered like browse entries (browse N lists one)"},
    {"play-item", Arg::kLibrary, Action::kPlayItem, static_cast<u32>(HostLibraryCall::Word::kPlayItem),
     "play-item N|URI: play an entry of the last browse (or a URI) on its own: a song through the music "
     "navigator, a clip through the video navigator"},
    {"push", Arg::kSource, Action::kPush, 0,
     "push URL|PATH [MS]: stream a URL (one HTTP transfer) or a file into the push playback device and "
     "play it to its end (default 60000 ms); for transport and program streams and MP3: containers that "
     "need seeks (AVI, MP4 with its index at the end) play through the video and music navigators"},
    {"push-pts", Arg::kNone, Action::kPushPts, 0, "print the pushed stream's presentation time stamp"},
    {"push-stop", Arg::kNone, Action::kPushStop, 0, "flush and close the push playback device"},
    {"program", Arg::kVrPlay, Action::kRaw, 0,
     "program N [entry E | bookmark B | time S]: play program N of a recorded DVD from its start, an entry "
     "point, a bookmark or S seconds in"},
    {"playlist", Arg::kVrPlay, Action::kRaw, 1,
     "playlist N [entry E | bookmark B | time S]: play playlist N of a recorded DVD, as for program"},
    {"still-off", Arg::kNone, Action::kEngine, ZEBU_COMMAND_STILL_OFF, "leave the still picture on screen"},
    {"resume", Arg::kNone, Action::kEngine, ZEBU_COMMAND_RESUME,
     "resume: a recorded DVD plays on from where it stopped"},
    {"vr-list", Arg::kNone, Action::kVrList, 0,
     "print each program and playlist of a recorded DVD: duration, entry points, bookmarks, texts, creation "
     "time"},
    {"bdav-list", Arg::kBdavList, Action::kBdavList, 0,
     "bdav-list [D]: print the directories of a recorded Blu-ray disc (name, locked, loaded, playlists) or, "
     "for a loaded directory D, its playlists (name, duration, record time, chapters with times and names)"},
    {"bdav-play", Arg::kBdavPlay, Action::kRaw, 0,
     "bdav-play D N: play playlist N (from 1) of directory D (0-4) of a recorded Blu-ray disc, resuming it "
     "where it stopped"},
    {"tmap", Arg::kTmap, Action::kTmap, 0,
     "tmap FILE [TIME]: load an HD DVD time map into the engine's store and print its layout, search pointers "
     "and entry counts; for TIME (ticks) the entry holding it, its start and end packs and its bit rate"},
    {"help", Arg::kNone, Action::kHelp, 0, "this list and the settings"},
    {"quit", Arg::kNone, Action::kQuit, 0, "shut down"},
    {"exit", Arg::kNone, Action::kQuit, 0, "shut down"},
}};

// How long a command the engine refuses is tried again before the refusal is reported.
constexpr std::chrono::seconds kCommandRetry{1};

// The planes `png` writes, by name.
struct Layer {
    const char* word;
    bdvd_dfb_ext_layer_kind kind;
    u32 view;
};
// A flat picture shows view 1; the second view is a stereoscopic picture's other eye.
constexpr std::array<Layer, 3> kLayers{{
    {"subpicture", bdvd_dfb_ext_layer_subpicture, 1},
    {"pg", bdvd_dfb_ext_layer_pg, 1},
    {"ig", bdvd_dfb_ext_layer_ig, 1},
}};

// Gives "subpicture, pg, ig" for the help and the error text, so a plane added to the table is
// named in both.
std::string LayerWords() {
    std::string words;
    for (const auto& l : kLayers) words += (words.empty() ? "" : ", ") + std::string(l.word);
    return words;
}

// The colour keys, by the number the command carries.
constexpr std::array<const char*, 4> kColours{"red", "green", "yellow", "blue"};

// The order in which `start` without a format picks among the detected bits.
constexpr std::array<u32, 12> kStartOrder{MEDIA_FORMAT_BDROM,  MEDIA_FORMAT_AVCHD,        MEDIA_FORMAT_DVD_V,
                                          MEDIA_FORMAT_DVD_A,  MEDIA_FORMAT_VRM,          MEDIA_FORMAT_BDAV,
                                          MEDIA_FORMAT_VCD,    MEDIA_FORMAT_SVCD,         MEDIA_FORMAT_CDDA,
                                          MEDIA_FORMAT_UPDATE, MEDIA_FORMAT_STREAM_VIDEO, MEDIA_FORMAT_MUSIC};

// A PIN is decimal digits as typed: a leading zero does not make it octal.
// A recorder directory's PIN is four digits, which the engine gives one per
// byte, the first in the top byte: "4321" is 0x04030201.
std::optional<u32> Pin(const std::string& word) {
    // Exactly four characters, each a digit: "123" and "12345" are refused rather than padded or
    // cut.
    if (word.size() != 4 || !std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    u32 packed = 0;
    // Shifts by a whole byte per digit, so zeros keep their place: "0070" gives 0x00000700.
    for (const char c : word) packed = packed << 8 | static_cast<u32>(c - '0');
    return packed;
}

// A medium's formats when something real was found there.
u32 UsableFormats(cMetaNav& engine, u32 medium) {
    // The value for nothing found becomes 0, so callers can test the result with a plain bit mask.
    const u32 f = engine.GetAvailableMediumInfo(static_cast<ZEBU_MEDIUM_TYPE>(medium)).format;
    return f == MEDIA_FORMAT_NOTHING_FOUND ? 0 : f;
}

// The order matters: the disc comes before the USB medium, and `start` takes the first medium that
// suits it. The list is empty when the session has neither.
std::vector<u32> Media(const HostSession& s) {
    std::vector<u32> media;
    if (s.disc) media.push_back(MEDIUM_DISC);
    if (s.usbMedium != MEDIUM_NONE) media.push_back(s.usbMedium);
    return media;
}

// Waits in short naps so that a stop is noticed and the position is polled about every 20 ms.
// False means the wait was cut short by a stop.
bool Sleep(std::chrono::milliseconds total, HostSession& s) {
    const auto end = std::chrono::steady_clock::now() + total;
    while (std::chrono::steady_clock::now() < end) {
        if (s.stop()) return false;
        s.position.Poll(*s.engine);
        // The last nap is cut to the time left. If the end has passed since the loop's test, the
        // difference is negative and the sleep returns at once.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), end - std::chrono::steady_clock::now()));
    }
    return true;
}

// Waits, looking as often as the position line does, until `reached` holds;
// fails after the command's milliseconds with what did not happen.
HostResult AwaitState(const HostCommand& c, HostSession& s, const std::string& failure,
                      const std::function<bool()>& reached) {
    // The time limit is in `arg2`; `arg` holds the value being waited for.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.arg2);
    // Tested before the clock is looked at, so a state that already holds succeeds even with a
    // limit of 0 ms.
    while (!reached()) {
        // A stop ends the wait without an error: the host is shutting the script down, and the
        // command did not fail.
        if (s.stop()) return HostResult::kDone;
        if (std::chrono::steady_clock::now() >= giveUp) {
            HostError(c.word + ": " + failure + " within " + std::to_string(c.arg2) + " ms");
            return HostResult::kFailed;
        }
        s.position.Poll(*s.engine);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    s.position.Poll(*s.engine, true);
    return HostResult::kDone;
}

// Chooses a format and a medium, prepares the record the navigator starts from, and asks the
// engine to start. The format comes from an update URL, from the command, or from what was
// detected, in that order. Failures found before StartNav leave the running navigation and the
// session's playlist as they were.
HostResult Start(const HostCommand& c, HostSession& s) {
    cMetaNav& engine = *s.engine;
    u32 format = 0;
    u32 medium = MEDIUM_NONE;
    if (!c.path.empty()) {
        // Only a URL sets the path for this command, so a path alone means an update over the
        // network. "start update" without a URL goes through the media like any other given
        // format.
        format = MEDIA_FORMAT_UPDATE;
        medium = kUpdateMediumNetwork;
    } else if (c.hasArg) {
        // Looks for the first medium on which the given format was detected, the disc first.
        format = c.arg;
        for (u32 m : Media(s))
            if (UsableFormats(engine, m) & format) {
                medium = m;
                break;
            }
        // A format the detection did not report still goes to the engine, which refuses it.
        if (medium == MEDIUM_NONE) medium = s.disc ? MEDIUM_DISC : s.usbMedium;
        // With neither a disc nor a USB medium the request names the disc, so the engine always
        // gets a real medium.
        if (medium == MEDIUM_NONE) medium = MEDIUM_DISC;
    } else {
        // The media form the outer loop, so the medium outranks the format order: a disc with only
        // CDDA is started before a USB medium with BDROM. The order of kStartOrder decides only
        // among the formats of one medium.
        for (u32 m : Media(s)) {
            const u32 found = UsableFormats(engine, m);
            for (u32 bit : kStartOrder)
                if (found & bit) {
                    format = bit;
                    medium = m;
                    break;
                }
            // The inner break leaves only the format loop; this one keeps the next medium from
            // replacing the choice.
            if (format) break;
        }
        if (!format) {
            HostError("start: no playable format was detected");
            return HostResult::kFailed;
        }
    }
    // Can only be checked now: the "location save" that fills it may be an earlier command of the
    // same list, which had not run when the words were parsed.
    if (c.saved && s.savedLocation.empty()) {
        HostError("start: no location was saved (location save)");
        return HostResult::kFailed;
    }
    const std::string what =
        HostDescribeFormats(format) + " on " + (c.path.empty() ? HostDescribeMedium(medium) : "network");
    HostPrint("host start " + what + (c.saved ? " at the saved location" : ""));
    // The session keeps the record after the start too: a navigator may read it later.
    std::string url = c.path;  // the adapter copies it as it is made
    // Points into the session's saved bytes, or into the local URL, or is null for an ordinary
    // start. A file format without "saved" replaces it below with its playlist.
    void* location = c.saved ? static_cast<void*>(s.savedLocation.data())
                             : (url.empty() ? nullptr : static_cast<void*>(url.data()));
    // The file navigators walk the host's playlist, which the session keeps
    // until the next start, stopnav or exit; the one playing now goes only
    // once the start has replaced its navigator.
    std::unique_ptr<StreamingPlaylist> previous;
    // A start at a saved location hands over the saved record instead, so no playlist is built and
    // the session keeps the one it has.
    if (HostIsMediaFormat(format) && !c.saved) {
        std::string error;
        auto playlist = HostMediaPlaylist(format, error);
        if (!playlist) {
            HostError("start " + what + ": " + error);
            return HostResult::kFailed;
        }
        HostPrint("host playlist " + std::to_string(playlist->numItems()) + " items");
        s.playlistUris = HostPlaylistUris(*playlist);
        // The old playlist moves into `previous`, which is destroyed when this function returns,
        // after StartNav. Assigning straight to the session would destroy it while its navigator
        // may still be reading it.
        previous = std::exchange(s.playlist, std::move(playlist));
        location = s.playlist.get();
    }
    if (HostIsMediaFormat(format)) s.evidence.Begin();
    if (engine.StartNav(static_cast<tag_ZEBU_MEDIA_FORMAT>(format), location,
                        static_cast<ZEBU_MEDIUM_TYPE>(medium), 1, 0) != 0) {
        HostError("start " + what + ": the engine refused the request");
        return HostResult::kFailed;
    }
    // StartNav answering 0 means only that the request was taken. Whether the navigator runs is
    // read from the active format and printed, and the command counts as done either way.
    const bool running = engine.m_ActiveFormat.load() == format;
    HostPrint("host navigation " + what + (running ? ": running" : ": not started"));
    return HostResult::kDone;
}

// Starts the file navigator for one library item on a playlist of its own,
// then plays it.
HostResult PlayItem(const HostCommand& c, HostSession& s) {
    if (!s.library) {
        HostError(c.word + ": the media library is not there");
        return HostResult::kFailed;
    }
    // The item may be given as a number from the last listing, so it is looked up when the command
    // runs, not when it is parsed.
    const auto object = s.library->Item(c.library);
    if (!object) return HostResult::kFailed;
    // Music and video are the only types with a file navigator here; folders, pictures and the
    // rest are refused before the session changes.
    const bool music = object->m_type == cds::OBJECT_MUSIC;
    if (!music && object->m_type != cds::OBJECT_VIDEO) {
        HostError("play-item: " + object->m_uri + " is neither music nor video");
        return HostResult::kFailed;
    }
    std::string error;
    HostMediaItem item = HostMediaItemPlaylist(object->m_uri, music, error);
    if (!item.playlist) {
        HostError("play-item: " + error);
        return HostResult::kFailed;
    }
    const bool local = item.uri.rfind("file://", 0) == 0;
    // A local file is started on the USB medium when the session has one. Everything else,
    // including a local file without a USB medium, is started on the network medium.
    const u32 medium = local && s.usbMedium != MEDIUM_NONE ? s.usbMedium : kUpdateMediumNetwork;
    const std::string what = HostDescribeFormats(item.format) + " " + item.uri;
    HostPrint("host play-item " + what);
    // The navigator playing now still walks the previous playlist until the start replaced it.
    s.playlistUris = {item.uri};
    // Exchanged as in Start: the old playlist has to outlive the StartNav call that replaces its
    // navigator.
    std::unique_ptr<StreamingPlaylist> previous = std::exchange(s.playlist, std::move(item.playlist));
    s.evidence.Begin();
    // Stricter than Start: a navigator that did not become active is a failure here, because the
    // play command below needs one to act on.
    if (s.engine->StartNav(static_cast<tag_ZEBU_MEDIA_FORMAT>(item.format), s.playlist.get(),
                           static_cast<ZEBU_MEDIUM_TYPE>(medium), 1, 0) != 0 ||
        s.engine->m_ActiveFormat.load() != item.format) {
        HostError("play-item " + what + ": the navigation did not start");
        return HostResult::kFailed;
    }
    // Starting the navigation does not play the item, so a play command follows. It is given at
    // once and then every 5 ms until the engine takes it, for at most about a second.
    const auto giveUp = std::chrono::steady_clock::now() + kCommandRetry;
    while (s.engine->CommandHandler(ZEBU_COMMAND_PLAY, 0) != 0) {
        // A stop ends the retries too, and then counts as a refusal.
        if (std::chrono::steady_clock::now() >= giveUp || s.stop()) {
            HostError("play-item: the engine refused the play command");
            return HostResult::kFailed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return HostResult::kDone;
}

}  // namespace

// Walks the words with one index. Each case checks that the words it needs are there and leaves
// `i` on the last word it used; the loop's step then moves to the next command. The first error
// ends the parse with false, leaving in `out` the commands read before it, so the result is usable
// only on true.
bool HostParseCommandWords(const std::vector<std::string>& words, std::vector<HostCommand>& out,
                           std::string& error) {
    out.clear();
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The match is exact, case included; short forms of a word are not recognised.
        const auto row = std::ranges::find_if(kCommands, [&](const Row& r) { return word == r.word; });
        if (row == kCommands.end()) {
            error = "unknown command '" + word + "' (try --help)";
            return false;
        }
        HostCommand c;
        c.word = word;
        // The runner uses this index to find the row again, so it holds only for this table.
        c.row = static_cast<int>(row - kCommands.begin());
        // True when at least one word follows the command. It is not updated when a case moves
        // `i`, so later optional words are tested against `i + 1` again.
        const bool more = i + 1 < words.size();
        switch (row->arg) {
            case Arg::kNone:
                break;
            case Arg::kFormat:
                // The format is optional: a word that is not a format is left alone and is read as
                // the next command.
                if (more)
                    if (const auto f = HostFormatFromWord(words[i + 1])) {
                        c.hasArg = true;
                        c.arg = *f;
                        ++i;
                    }
                // 0 shares no bit with any detected format, so it is refused here instead of being
                // searched for.
                if (c.hasArg && c.arg == 0) {
                    error = "start: format 0 is no format";
                    return false;
                }
                // An update from the network names its URL.
                if (c.hasArg && c.arg == MEDIA_FORMAT_UPDATE && i + 1 < words.size() &&
                    words[i + 1].find("://") != std::string::npos) {
                    // A word containing "://" after the update format is its URL. Storing it in
                    // the path is what makes Start choose the network.
                    c.path = words[i + 1];
                    ++i;
                }
                // Tested apart from the format, so "start saved" is accepted as well as "start
                // FORMAT saved".
                if (i + 1 < words.size() && words[i + 1] == "saved") {
                    c.saved = true;
                    ++i;
                }
                break;
            case Arg::kSave:
                if (!more || words[i + 1] != "save") {
                    error = word + ": needs save";
                    return false;
                }
                ++i;
                break;
            case Arg::kMsec:
                if (!more || !HostNumber(words[i + 1])) {
                    error = word + ": needs a number of milliseconds";
                    return false;
                }
                c.hasArg = true;
                c.arg = *HostNumber(words[++i]);
                break;
            case Arg::kEvent: {
                const auto type = more ? HostEventTypeFromWord(words[i + 1]) : std::nullopt;
                if (!type) {
                    error = word + ": needs an event type (a number or a name such as MEDIUM_FORMATS)";
                    return false;
                }
                c.arg = *type;
                ++i;
                // The default limit. A number after the event replaces it; any other word is left
                // for the next command, so "await 26 play" waits 10000 ms and then plays.
                c.arg2 = 10000;
                if (i + 1 < words.size() && HostNumber(words[i + 1])) c.arg2 = *HostNumber(words[++i]);
                break;
            }
            case Arg::kSeconds:
            case Arg::kUntil:
            case Arg::kTitle: {
                // The three forms differ only in how the first word is read: a title may also be a
                // name, the others are plain numbers. The rest of the case is shared.
                const auto value = !more                     ? std::nullopt
                                   : row->arg == Arg::kTitle ? HostTitleFromWord(words[i + 1])
                                                             : HostNumber(words[i + 1]);
                if (!value) {
                    error = word + (row->arg == Arg::kSeconds ? ": needs a number of seconds"
                                    : row->arg == Arg::kTitle
                                        ? ": needs a title (a number, first-playback or top-menu)"
                                        : ": needs a number");
                    return false;
                }
                // The target goes in `arg` and the limit in `arg2`, where AwaitState reads it.
                c.arg = *value;
                ++i;
                c.arg2 = 10000;
                if (i + 1 < words.size() && HostNumber(words[i + 1])) c.arg2 = *HostNumber(words[++i]);
                break;
            }
            case Arg::kSetting:
                // "set" and "get" share this form, so the word itself tells which one is parsed.
                // The setting's parser moves `i` over as many words as that setting takes.
                if (!HostParseSetting(word == "set" ? HostVerb::kSet : HostVerb::kGet, words, i, c.setting,
                                      error))
                    return false;
                break;
            case Arg::kPin: {
                // Both words must be there; with only one, neither is read.
                const bool given = i + 2 < words.size();
                // 0x100 marks a missing or unreadable directory. It lies just above the largest
                // valid one, so the range test below refuses it together with numbers that are
                // really too large.
                const u32 directory = given ? HostNumber(words[i + 1]).value_or(0x100) : 0x100;
                const auto pin = given ? Pin(words[i + 2]) : std::nullopt;
                if (directory > 0xFF || !pin) {
                    error = word + ": needs a directory (0 to 255) and a PIN (decimal digits), four of them";
                    return false;
                }
                // At most 0xFF after the test, so the cast to u8 when the command runs loses
                // nothing.
                c.arg = directory;
                c.arg2 = *pin;
                i += 2;
                break;
            }
            case Arg::kNumber:
                if (!more || !HostNumber(words[i + 1])) {
                    error = word + ": needs a number";
                    return false;
                }
                c.hasArg = true;
                c.arg = *HostNumber(words[++i]);
                break;
            case Arg::kLayer: {
                // Without a following word the search is skipped and the result is the end of the
                // table, so one test covers a missing and an unknown layer.
                const auto layer = more ? std::ranges::find_if(
                                              kLayers, [&](const Layer& l) { return words[i + 1] == l.word; })
                                        : kLayers.end();
                if (layer == kLayers.end() || i + 2 >= words.size()) {
                    error = word + ": needs a layer (" + LayerWords() + ") and a file path";
                    return false;
                }
                // The index into kLayers, not the plane's own value; the png action looks it up
                // again. The path is stored as typed and is first used when the command runs.
                c.arg = static_cast<u32>(layer - kLayers.begin());
                c.path = words[i + 2];
                i += 2;
                break;
            }
            case Arg::kSwitch:
                if (!more || (words[i + 1] != "on" && words[i + 1] != "off")) {
                    error = word + ": needs on or off";
                    return false;
                }
                c.hasArg = true;
                // Becomes the engine command's parameter: "popup off" sends 0.
                c.arg = words[++i] == "on" ? 1 : 0;
                break;
            case Arg::kColour: {
                const auto colour = more ? std::ranges::find(kColours, words[i + 1]) : kColours.end();
                if (colour == kColours.end()) {
                    error = word + ": needs a colour key (red, green, yellow or blue)";
                    return false;
                }
                c.hasArg = true;
                // The position in the list is the parameter, so the order of kColours is part of
                // the command: yellow is 2.
                c.arg = static_cast<u32>(colour - kColours.begin());
                ++i;
                break;
            }
            case Arg::kSource:
                if (!more) {
                    error = word + ": needs a URL or a file path";
                    return false;
                }
                c.path = words[++i];
                // Here the limit goes in `arg`, since the source is in the path; the awaits keep
                // theirs in `arg2`.
                c.arg = 60000;
                if (i + 1 < words.size() && HostNumber(words[i + 1])) {
                    c.hasArg = true;
                    c.arg = *HostNumber(words[++i]);
                }
                break;
            case Arg::kTmap:
                if (!more) {
                    error = word + ": needs a time-map file";
                    return false;
                }
                c.path = words[++i];
                if (i + 1 < words.size() && HostNumber(words[i + 1])) {
                    // Tells a given time of 0 from no time at all, which `arg` alone could not.
                    c.hasArg = true;
                    c.arg = *HostNumber(words[++i]);
                }
                break;
            case Arg::kBdavList:
                // Here too the flag separates "bdav-list 0", one directory, from "bdav-list",
                // which lists them all.
                if (more && HostNumber(words[i + 1])) {
                    c.hasArg = true;
                    c.arg = *HostNumber(words[++i]);
                }
                break;
            case Arg::kBdavPlay:
                // The packed parameter goes in `arg2` and the engine command in `arg`, the layout
                // the raw action sends. "bdav-play 1 3" becomes ZEBU_COMMAND_GOTO_TITLE with
                // 0x00010003.
                if (!HostParseBdavPlay(words, i, c.arg2, error)) return false;
                c.arg = ZEBU_COMMAND_GOTO_TITLE;
                // Needed although no optional word was read: without it the raw action would send
                // 0 in place of `arg2`.
                c.hasArg = true;
                break;
            case Arg::kThumbnail:
                if (!HostParseThumbnailCall(words, i, c.thumbnail, error)) return false;
                break;
            case Arg::kVrPlay: {
                HostVrPlay play{};
                // The row's code is the only difference between "program" and "playlist". The
                // parser picks the engine command as well as its parameter, and both go out
                // through the raw action.
                if (!HostParseVrPlay(row->code == 1, words, i, play, error)) return false;
                c.arg = play.code;
                c.arg2 = play.parameter;
                c.hasArg = true;
                break;
            }
            case Arg::kLibrary:
                // The row's code was cast from this enum in the table and is cast back here, so
                // one case serves all the library's words.
                if (!HostParseLibraryCall(static_cast<HostLibraryCall::Word>(row->code), words, i, c.library,
                                          error))
                    return false;
                break;
            case Arg::kCode: {
                // A missing word is treated like one that is no number.
                const auto code = more ? HostNumber(words[i + 1]) : std::nullopt;
                if (!code || *code > kZebuCommandLast) {
                    error = word + ": needs a command code from 0 to 72";
                    return false;
                }
                c.arg = *code;
                ++i;
                // The parameter is optional; left out, the flag stays unset and the command is
                // sent with 0.
                if (i + 1 < words.size() && HostNumber(words[i + 1])) {
                    c.hasArg = true;
                    c.arg2 = *HostNumber(words[++i]);
                }
                break;
            }
        }
        // `word` refers to the element inside `words`, so its address gives the index where the
        // command began, although `i` has moved on. A copy of the word would break this.
        const size_t first = static_cast<size_t>(&word - words.data());
        // Joins the command's words with single spaces for display: "wait", "500" becomes "wait
        // 500".
        for (size_t w = first; w <= i; ++w) c.text += (w == first ? "" : " ") + words[w];
        // The echo of the command would show the PIN that was tried.
        if (row->arg == Arg::kPin) c.text = word + " " + words[i - 1] + " ****";
        out.push_back(c);
    }
    return true;
}

// Built from the command table, so a new row shows up in the help without further work. The layer
// names are added from their own table for the same reason.
std::string HostCommandHelp() {
    std::string text;
    for (const auto& r : kCommands) {
        std::string word = r.word;
        word.resize(12, ' ');
        text += "  " + word + r.help;
        if (r.arg == Arg::kLayer) text += " (layers: " + LayerWords() + ")";
        text += "\n";
    }
    return text;
}

void HostPrintFormats(const HostSession& s) {
    for (u32 m : Media(s)) {
        const ZEBU_MEDIUM_INFO info = s.engine->GetAvailableMediumInfo(static_cast<ZEBU_MEDIUM_TYPE>(m));
        // Prints the value as the engine gives it, the one for nothing found included; only
        // `start` treats that value as 0.
        HostPrint("formats " + HostDescribeMedium(m) + " " + HostHex(info.format) + " " +
                  HostDescribeFormats(info.format));
    }
    if (Media(s).empty()) HostPrint("formats none: no disc and no USB folder given");
}

// Runs one parsed command. The row chosen by the parser decides the action, and the action reads
// the fields which that row's argument form has filled. A stop during a wait returns kDone, so
// that shutting down is not reported as a failed command.
HostResult HostRunCommand(const HostCommand& c, HostSession& s) {
    // Refuses a command that no row belongs to and a session without an engine, before either is
    // used.
    if (c.row < 0 || static_cast<size_t>(c.row) >= kCommands.size() || !s.engine) return HostResult::kFailed;
    const Row& row = kCommands[static_cast<size_t>(c.row)];
    cMetaNav& engine = *s.engine;
    // An await looks for events since the last command that was not one.
    const bool awaits = row.action == Action::kAwait || row.action == Action::kAwaitTime ||
                        row.action == Action::kAwaitTitle || row.action == Action::kAwaitChapter ||
                        row.action == Action::kAwaitButton;
    // Awaits leave the mark alone, so several in a row all look from the same point: after
    // "power", two awaits find their events in whichever order they came. A "wait" does move it,
    // so an await after it no longer sees events from before that wait.
    if (!awaits) s.mark = HostEventMark();
    // The engine's command queue holds one command: one given right after
    // another finds it full for a moment, so the host tries again awhile.
    auto send = [&](u32 code, u32 parameter) {
        // The command is tried at least once, then every 5 ms for up to a second. Every nonzero
        // answer is retried, not only a full queue, so a command the engine will not take at all
        // is reported after that second.
        const auto giveUp = std::chrono::steady_clock::now() + kCommandRetry;
        do {
            if (engine.CommandHandler(static_cast<ZEBU_COMMAND>(code), parameter) == 0)
                return HostResult::kDone;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < giveUp && !s.stop());
        HostError(c.word + ": the engine refused the command");
        return HostResult::kFailed;
    };
    // The stand-in power device holds a standby until something wakes the box;
    // the host's box wakes at once by its timer.
    auto standby = [&](u32 parameter) {
        const u32 state = engine.m_PowerState.load();
        // The wake has to come before the command, which does not return while the device waits.
        // It is given in these two states only, so a standby sent in any other state leaves no
        // wake behind.
        if (state == 3 || state == 4) standin::powerdev::Wake(POWER_EVENT_TIMER);
        return send(ZEBU_COMMAND_STANDBY, parameter);
    };
    switch (row.action) {
        case Action::kEngine:
            // For a command that takes a number, switch or colour, `arg` is its parameter.
            return send(row.code, c.arg);
        case Action::kNumberByFormat: {
            // A Video CD's navigator takes its numbers as selections, every other as a button.
            const u32 format = engine.m_ActiveFormat.load();
            const bool videoCd = format == MEDIA_FORMAT_VCD || format == MEDIA_FORMAT_SVCD;
            // Decided when the command runs, by the active format: the same "number 5" is a
            // selection on a Video CD and button 5 elsewhere.
            return send(videoCd ? ZEBU_COMMAND_NUMBER : row.code, c.arg);
        }
        case Action::kStandby:
            return standby(0);
        case Action::kRaw:
            // "cmd" can name the standby code as well. It takes the same path as the word
            // "standby", or it would wait for a wake that does not come.
            if (c.arg == ZEBU_COMMAND_STANDBY) return standby(c.hasArg ? c.arg2 : 0);
            // In raw commands `arg` is the engine's code and `arg2` its parameter. This serves
            // "cmd" and also "program", "playlist" and "bdav-play", whose parsers fill both.
            return send(c.arg, c.hasArg ? c.arg2 : 0);
        case Action::kStart:
            return Start(c, s);
        case Action::kStopNav:
            if (engine.StopNav() != 0) {
                HostError("stopnav: the engine refused the request");
                return HostResult::kFailed;
            }
            // Released only after the engine has stopped the navigator that walks it; when the
            // stop is refused, the playlist and its URIs stay.
            s.playlist.reset();
            s.playlistUris.clear();
            return HostResult::kDone;
        case Action::kFormats:
            HostPrintFormats(s);
            return HostResult::kDone;
        case Action::kAnswer:
            // The answer travels as the parameter of the activate command: 0 accepts the update, 1
            // declines it.
            return send(ZEBU_COMMAND_ACTIVATE, row.code);
        case Action::kFirmware:
            HostPrint(HostFirmwareLine());
            return HostResult::kDone;
        case Action::kStatus:
            HostPrint("status power=" + HostDescribePowerState(engine.m_PowerState.load()) +
                      " format=" + HostHex(engine.m_ActiveFormat.load()) + " " +
                      HostDescribeFormats(engine.m_ActiveFormat.load()) +
                      " medium=" + HostDescribeMedium(engine.m_ActiveMedium.load()));
            return HostResult::kDone;
        case Action::kWait:
            // The result is not needed: a wait cut short by a stop is done as well.
            Sleep(std::chrono::milliseconds(c.arg), s);
            return HostResult::kDone;
        case Action::kAwait: {
            // Waits for an event that comes after the previous command was given.
            // The wait asks whether to stop at least every 50 ms: the position is looked at then too.
            const bool came = HostAwaitEvent(
                s.mark, [&](const HostEvent& e) { return e.type == c.arg; },
                std::chrono::milliseconds(c.arg2),
                [&] {
                    // The stop question doubles as the polling clock, so position lines keep
                    // coming while the event is awaited.
                    s.position.Poll(engine);
                    return s.stop();
                });
            // An event that came and a stop both count as done; only running out of time is an
            // error.
            if (came || s.stop()) return HostResult::kDone;
            HostError("await: no event " + std::to_string(c.arg) + " within " + std::to_string(c.arg2) +
                      " ms");
            return HostResult::kFailed;
        }
        case Action::kAwaitTime:
            // Satisfied at or beyond the time, so a title already further on passes at once.
            return AwaitState(c, s, "the title did not reach " + std::to_string(c.arg) + " s",
                              [&] { return HostReadPosition(engine).seconds >= c.arg; });
        case Action::kAwaitTitle:
            // With nothing navigating the title query answers 0, which is no
            // title; nor is a DVD's menu, whatever its title register holds.
            return AwaitState(c, s, "title " + HostTitleWord(c.arg) + " did not play", [&] {
                const u32 format = engine.m_ActiveFormat.load();
                if (format == MEDIA_FORMAT_NONE || format == MEDIA_FORMAT_NOTHING_FOUND) return false;
                const HostPosition now = HostReadPosition(engine);
                return now.place == HostPlace::kTitle && now.title == c.arg;
            });
        case Action::kAwaitChapter:
            // Needs the very chapter: unlike the time, a later one does not satisfy it.
            return AwaitState(c, s, "chapter " + std::to_string(c.arg) + " did not play",
                              [&] { return HostReadPosition(engine).chapter == c.arg; });
        case Action::kAwaitButton:
            return AwaitState(c, s, "no menu showed button " + std::to_string(c.arg) + " selected", [&] {
                // Without a menu there is no button to compare, and the wait goes on.
                const auto menu = HostReadMenu(engine);
                return menu && menu->button == c.arg;
            });
        case Action::kSet:
        case Action::kGet:
            // The verb was stored in the setting when it was parsed, so "set" and "get" run
            // through the same call.
            return HostRunSetting(c.setting, engine) ? HostResult::kDone : HostResult::kFailed;
        case Action::kSettings:
            HostPrintSettings(engine);
            return HostResult::kDone;
        case Action::kPinCheck:
            return HostPinCheck(engine, static_cast<u8>(c.arg), c.arg2) ? HostResult::kDone
                                                                        : HostResult::kFailed;
        case Action::kHelp:
            HostPrint("commands:\n" + HostCommandHelp() + "settings:\n" + HostSettingHelp());
            return HostResult::kDone;
        case Action::kVrList:
            HostPrintVrList(engine);
            return HostResult::kDone;
        case Action::kBdavList:
            // The flag becomes an optional, so directory 0 and no directory stay apart.
            return HostPrintBdavList(engine, c.hasArg ? std::optional<u32>(c.arg) : std::nullopt)
                       ? HostResult::kDone
                       : HostResult::kFailed;
        case Action::kTmap:
            return HostTmap(c.path, c.hasArg ? std::optional<u32>(c.arg) : std::nullopt) ? HostResult::kDone
                                                                                       : HostResult::kFailed;
        case Action::kLocationSave: {
            HostLocation l = HostReadLocation(engine);
            // The saved location is replaced only by one that is really there: a status of 0 and
            // at least one byte. Otherwise an earlier one stays usable for "start FORMAT saved".
            if (l.status != 0 || l.size == 0) {
                HostError("location save: the navigator gave no location (status " +
                          std::to_string(l.status) + "); the saved one is kept");
                return HostResult::kFailed;
            }
            // Printed before the bytes are moved into the session; afterwards the record no longer
            // holds them.
            HostPrint("location saved " + HostDescribeLocation(l));
            s.savedLocation = std::move(l.bytes);
            return HostResult::kDone;
        }
        case Action::kPng: {
            // The parser stored an index it had found in this table, so it lies inside.
            const Layer& layer = kLayers[c.arg];
            if (!standin::graphics::WriteLayerPng(layer.kind, layer.view, c.path)) {
                HostError("png: could not write the " + std::string(layer.word) + " plane to " + c.path);
                return HostResult::kFailed;
            }
            HostPrint("png " + std::string(layer.word) + " " + c.path);
            return HostResult::kDone;
        }
        case Action::kThumbnail:
            return HostRunThumbnail(engine, c.thumbnail, s.stop) ? HostResult::kDone : HostResult::kFailed;
        case Action::kLibrary:
            if (!s.library) {
                HostError(c.word + ": the media library is not there");
                return HostResult::kFailed;
            }
            return s.library->Run(c.library) ? HostResult::kDone : HostResult::kFailed;
        case Action::kPush:
        case Action::kPushPts:
        case Action::kPushStop:
            // The three push commands share this test and are told apart below it.
            if (!s.push) {
                HostError(c.word + ": the host has no push client");
                return HostResult::kFailed;
            }
            if (row.action == Action::kPush)
                return s.push->Run(c.path, c.arg, engine, s.stop) ? HostResult::kDone : HostResult::kFailed;
            if (row.action == Action::kPushPts)
                return s.push->PrintPts() ? HostResult::kDone : HostResult::kFailed;
            // False when there was nothing to stop, which is reported as an error.
            if (!s.push->Stop(engine)) {
                HostError("push-stop: nothing is pushed");
                return HostResult::kFailed;
            }
            return HostResult::kDone;
        case Action::kPlayItem:
            return PlayItem(c, s);
        case Action::kQuit:
            // Nothing is shut down here; the result tells the caller to end.
            return HostResult::kQuit;
    }
    // Each action above returns by itself, so this is reached only by a value without a case. The
    // switch has no default, which lets a compiler warn when a new action is left out.
    return HostResult::kFailed;
}
