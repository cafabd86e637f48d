/*
 * Inspection and control of the BD virtual file system stand-in, for tests
 * and the host. The engine never calls these.
 */
#pragma once

#include <string>
#include <vector>

namespace standin::vfs {

/* Closes the module, forgets the calls and the injected failures. */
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

}  // namespace standin::vfs
