/*
 * Configuration and inspection of the BD-J module stand-in, for tests and
 * the host. The engine never calls these.
 *
 * The stand-in runs no Java and verifies nothing. An object is configured by
 * its five-digit name ("00003" for ".../BDJO/00003.bdjo"): its disc-unbound
 * answer, terminal info, key-interest table and script. Loading needs the
 * object's file to exist under the disc mount (below the platform root);
 * an object without configuration loads with every answer 0 and no steps.
 *
 * A script runs on the stand-in's one thread (an OS task) after
 * BDJ_RunBDJO; BDJ_TerminateBDJO stops it before its next step (a wait or a
 * sleep under way ends at once) without waiting for it. Callbacks are only
 * ever made from that thread, never from inside a BDJ_* call.
 */
#pragma once

#include <string>
#include <vector>

#include "bdj/bdj.h"

namespace standin::bdj {

/* One script step.
 *  - Call: the process's function `name` (a PlayCtrl* function: PlayCtrl*,
 *    PlayCtrlVPC*, PlayCtrlAM*) with up to kMaxArgs u32 arguments, found at
 *    run time; its u32 result goes to the step log.
 *  - WaitEvent: until BDJ_SystemEvent of type `value` arrives (counting the
 *    events since the run began that no earlier wait took).
 *  - Sleep: `value` milliseconds on the OS clock.
 *  - Callback: the registered callback with (`value`, `parameter`, `wait`).
 *  - Rt: the engine's runtime service `name` (RT_*), of a signature the
 *    stand-in knows, with the script's `words` as its arguments. */
struct Step {
    enum Kind { Call, WaitEvent, Sleep, Callback, Rt };
    Kind kind = Call;
    std::string name;
    std::vector<u32> args;
    std::vector<std::string> words;  // Rt
    std::string folder;              // Rt: where a relative image file lies
    u32 value = 0;
    u32 parameter = 0;
    u32 wait = 0;
};
constexpr size_t kMaxArgs = 6;

/* True for the names a call step may reach. */
bool CallableName(const std::string& name);

/* Parses one script text, one step a line, '#' to the end of a line is a
 * comment, numbers decimal or 0x hex:
 *   call <name> [u32 ...]
 *   wait <system event type>
 *   sleep <ms>
 *   callback <event> <parameter> [wait]
 *   rt <name> [word ...]
 * An rt step calls one of the engine's runtime services, each with its own
 * words (N a 32-bit number, signed or not, or "$": the result of the last rt
 * step; F a float such as 1.0; B 0 or 1; BUF an LPCM buffer made by an
 * earlier RT_ParseLPCM step of the same run, numbered from 1):
 *   RT_GetLoadedPlaylistNum                    logs "= R number N"
 *   RT_LoadPlaylist N, RT_DBGetPlaylistSS N, RT_ValidateAlignment N N,
 *   RT_GetPrevTitleNumber, RT_GetMarkType N,
 *   RT_DBGetSTNTable N N                       logs "= R table set|null"
 *   RT_DBGetPlayItemCount N, RT_DBGetPlayListDuration N,
 *   RT_DBGetPlayListPlayBackType N, RT_DBGetTitleNumber, RT_DBGetTitleType N,
 *   RT_DBGetBDJOName N, RT_GetNumChannels N, RT_GetSoundDuration N,
 *   RT_PlayFromSoundDB N F, RT_PlaySound BUF F,
 *   RT_PauseIA N B, RT_GetIAPosition N, RT_SetIAPosition N N,
 *   RT_StopIASound N, RT_ReplayIASound N F,
 *   RT_ParseLPCM FILE                          logs "object BUF size S channels C"
 *                                              or "object null"
 *   RT_LockRefreshSoundBuffer BUF, RT_UnlockSoundBuffer BUF,
 *   RT_FreeSoundBuffer BUF
 * FILE is a player path ("/mnt/cdrom/..." below the platform root) or the
 * plain name of a file in `folder` (the script folder; a script without one
 * takes player paths only); the service is given the file's bytes and their
 * length. Buffers a run leaves unfreed are freed when it ends: a script
 * stops the sounds it plays from them first.
 * False with `error` naming the line when a line is not understood; the
 * steps are then left empty. */
bool ParseScript(const std::string& text, std::vector<Step>& steps, std::string& error,
                 const std::string& folder = "");

struct ObjectConfig {
    u32 discUnbound = 0;
    bool menuCallMask = false;
    bool titleSearchMask = false;
    u32 keyInterest = 0;
    std::vector<Step> script;
};

/* Configures objects from the files of one folder, for the host (its
 * --bdj-scripts option). Each object is one regular file directly in `dir`
 * named "NNNNN.script" (five ASCII digits: the object's name); other files
 * are passed over, a ".script" file with any other name fails the load, and
 * neither links nor subfolders are followed, so nothing outside the folder
 * is read (but the player paths an rt step names, below the platform root).
 * A plain file name in an rt step is a file of this folder. A file holds a script in the ParseScript syntax, and may add
 * configuration lines anywhere among its steps:
 *   disc-unbound <u32>                the load's disc-unbound answer
 *   terminal-info <menu> <search>     the terminal info's two masks, 0 or 1
 *   key-interest <u32>                the key-interest table
 * A file is at most kMaxScriptFileSize bytes. False with `error` naming the
 * file (and its line) when one is not understood; nothing is configured
 * then. */
constexpr size_t kMaxScriptFileSize = 64 * 1024;
bool LoadScriptFolder(const std::string& dir, std::string& error);

/* Closes the module (stopping its thread), forgets every configuration,
 * record and injected result. */
void Reset();

void SetObject(const std::string& objectName, const ObjectConfig& config);
/* What BDJ_TerminateBDJO answers (0 at first); the script stops all the same. */
void SetTerminateResult(int result);
/* The next `count` BDJ_OpenBDJModule calls fail. */
void FailOpen(int count);
/* What BDJ_RunBDJO answers when an object is loaded (0 at first); a non-zero
 * result starts no script. */
void SetRunResult(int result);

/* Every BDJ_* call in order, as "Name(arg, ...)", e.g.
 * "LoadBDJO(/mnt/cdrom/BDMV/BDJO/00003.bdjo)". */
std::vector<std::string> Calls();

/* The user and system events, in the order they came. */
struct Event {
    enum Kind { User, System };
    Kind kind = User;
    u32 a = 0;  // key, or system event type
    u32 b = 0;  // pressed, or parameter
    u32 c = 0;  // parameter2 (system events)
    bool operator==(const Event&) const = default;
};
std::vector<Event> Events();
void ClearEvents();

/* The path of the last successful load ("" when none). */
std::string LoadedPath();
/* What the script steps did, one line each: "call PlayCtrlX(1, 2) = 0",
 * "refused PlayCtrlY", "missing PlayCtrlZ", "waited 12", "slept 40",
 * "callback 0 0x3 wait 1 = 0", then "end" or "stopped". */
std::vector<std::string> StepLog();
/* Scripts that ended or were stopped since the reset. */
unsigned ScriptsFinished();

}  // namespace standin::bdj
