// What the BD-ROM adapter asks of its neighbours, as its tests see it: the
// BD-ROM application's entries, the virtual file system's disc calls and the
// platform's folder and mount calls. While recording, each call is kept in
// order as one line ("SysMount tmpfs /mnt/pstor/bind_tmpfs_mount tmpfs 0x90
// nr_inodes=1k") and answered from the script (success unless set) without
// reaching the library; otherwise the calls pass through. OS_TaskJoin and
// OS_TaskDelete are recorded too but always reach the OS layer. The disc reader's
// and the presentation engine's calls are kept by nav_engine_calls.h. The
// interposers are in adapter_calls_impl.h, which exactly one source file of a
// binary includes.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace adaptercalls {

// Clears the record and the script and starts recording.
void Record();
// While recording, lets the mount calls reach the platform's layer
// unrecorded (its own record: sys_mount_control.h); until the next Record.
void RealMounts();
// Stops recording; later calls reach the library unrecorded.
void PassThrough();

std::vector<std::string> Lines();
// The lines that start with `prefix`.
std::vector<std::string> Starting(const std::string& prefix);
void Clear();

// The result of every later call of that name (the function's own name:
// "SysMount", "NS_VFS::InsertDisc", "BDROMAppInitialize"); for the Sys calls
// errno is set too. A non-zero result makes the NS_VFS calls answer false
// and BDROMAppCheckForMisAuthoredDisk 0.
void Answer(const std::string& name, i32 result, int error = 0);
// Only the nth call of that name from now (1: the next one); the others succeed.
void AnswerNth(const std::string& name, u32 nth, i32 result, int error = 0);
// What BDROMAppDiscEject writes for the unbound application.
void AnswerUnbound(u32 unbound);
// BDROMAppGetPlayTime's answer for a mode.
void AnswerPlayTime(u32 mode, u32 seconds);
// NS_VFS::GetLocalStorageMountPoint's answer.
void AnswerLocalStorage(const std::string& mountPoint);

}  // namespace adaptercalls
