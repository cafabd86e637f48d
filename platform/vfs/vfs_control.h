/*
 * Inspection and control of the BD virtual file system stand-in, for tests
 * and the host. The engine never calls these.
 */
#pragma once

#include <string>
#include <vector>

#include "vfs/ns_vfs.h"

namespace standin::vfs {

/* Closes the module, forgets the calls and the injected failures, stops the
 * notification thread and puts every setting below back to its default. */
void Reset();

/* Every NS_VFS call in order, as "Name(arg, arg)" with null arguments shown
 * as "null", e.g. "OpenModule(null, /mnt/pstor/ps)". */
std::vector<std::string> Calls();
void ClearCalls();

/* The next `count` OpenModule calls fail (after being recorded). */
void FailOpenModule(int count);
/* CloseModule fails while set. */
void FailCloseModule(bool fail);

/* Opened at least once more than closed. */
bool IsOpen();
/* OpenModule calls that succeeded and were not yet closed. */
unsigned OpenCount();
/* The persistent root OpenModule was given ("" when none). */
std::string PersistentRoot();
/* The player path of the local storage now in use. */
std::string LocalStoragePath();
/* SetLocalStorageMountPoint calls so far. */
unsigned LocalStorageMounts();
/* Where the local storage lives, as PrepareLocalStorageMountPoint would put
 * it: on the removable medium mounted at `removableMountPath` (its "/BUDA"
 * folder), or for "" the internal storage. GetLocalStorageMountPoint then
 * answers that mount path, or the internal storage's folder
 * "/mnt/pstor/bd_vfs/lstor". Nothing is created. */
void ChooseLocalStorage(const std::string& removableMountPath);

/* ---- notifications ---- */

/* One notification: code 0 carries `words`, codes 1 and 2 the two texts,
 * any other code an information of zeros. */
struct NavEvent {
    int code = 0;
    u32 words[3] = {0, 0, 0};
    std::string language;
    std::string message;
};
/* Queues the notification for the layer's own thread, which calls the
 * registered callback with it. False when no callback is registered. */
bool PostNavEvent(const NavEvent& event);
/* Notifications handed to a callback so far. */
unsigned NavEventsDelivered();

/* ---- titles, profile and updates ---- */

/* The last SetTitleNumber; -1 before any. */
int TitleNumber();
/* What GetBDProfile answers (5 at first). */
void SetBDProfile(int profile);

/* The update state now. */
NS_VFS::eVfsState UpdateState();
void SetUpdateState(NS_VFS::eVfsState state);
/* States the file system moves through: each GetState first moves to the
 * next scripted state, if any is left, and answers the state it is in. */
void ScriptUpdateStates(std::vector<NS_VFS::eVfsState> states);
/* The update's folder (a player path holding BDMV/index.bdmv, ...), whose
 * files ApplyUpdate lays over the disc's. "" when there is none. */
void SetUpdateFolder(const std::string& playerPath);
/* The disc paths that show the update's files now. */
std::vector<std::string> UpdatedPaths();

enum class UpdateCall { GetState, Apply, Finish, Cancel };
/* The call fails (after being recorded) while set. */
void FailUpdateCall(UpdateCall call, bool fail);

/* ---- the disc in the package ---- */

/* InsertDisc shows the files of "/mnt/cdrom" (as the engine sees them then:
 * the drive's disc, or a folder bound there) at its mount point through the
 * platform's mount table, without recording a sys_mount.h call; RemoveDisc
 * takes that mount away. The FinishUpdate right after an insertion commits
 * the package and succeeds, whichever its argument. */

/* The mount point of the inserted disc's package; "" when none is. */
std::string DiscMountPoint();
/* True after EnableDiscUnbound, false after DisableDiscUnbound (and at first). */
bool DiscUnbound();

enum class DiscCall { Insert, Remove };
/* The call fails (after being recorded) while set. */
void FailDiscCall(DiscCall call, bool fail);

/* ---- progressive download ---- */

/* Adds the clip at `path` (as IsEnabledClip is asked, e.g.
 * "/mnt/cdrom/BDMV/STREAM/00011.m2ts") to the set of clips not yet
 * downloaded. It leaves the set once `queries` IsEnabledClip calls on it have
 * been answered false, or at the first call at or after OS_GetTicks64()
 * `atTicks`, whichever comes first. */
void HoldClip(const std::string& path, unsigned queries = ~0u, unsigned long long atTicks = ~0ull);
/* Takes the clip out of the set at once. */
void ReleaseClip(const std::string& path);
/* IsEnabledClip calls on `path` so far. */
unsigned ClipQueries(const std::string& path);

}  // namespace standin::vfs
