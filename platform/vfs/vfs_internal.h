// What the parts of the BD virtual file system stand-in share: the call
// record and each part's reset.
#pragma once

#include <string>

namespace standin::vfs::detail {

// Appends one "Name(arg, ...)" line to the record of calls.
void Record(std::string call);
// A call argument as the record shows it ("null" for a null text).
std::string Arg(const char* text);
// A regular file at the player path (redirections followed).
bool IsFile(const std::string& playerPath);

// An inserted disc awaits a FinishUpdate (true), or no longer (false).
void AwaitInsertionFinish(bool awaiting);

void ResetNavigation();
void ResetUpdate();
void ResetClips();
void ResetDisc();

}  // namespace standin::vfs::detail
