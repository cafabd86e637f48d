// The recorder of ig_commands_sent.h; included by exactly one source of a
// test binary (the dynamic linker prefers the executable's definition).
#pragma once

#include <mutex>

#include "doubles/ig_commands_sent.h"
#include "doubles/next_symbol.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace ig_commands_sent {
// Records each interactive-graphics command together with the answer it got. The interposed send
// calls the real function first, then appends to gSent under gMutex; SentIgOf hands out copies
// filtered by command, and ClearSentIg empties the list.
inline std::mutex gMutex;
inline std::vector<SentIg> gSent;
}  // namespace ig_commands_sent

std::vector<SentIg> SentIgOf(u32 command) {
    std::lock_guard hold(ig_commands_sent::gMutex);
    std::vector<SentIg> out;
    for (const SentIg& s : ig_commands_sent::gSent)
        if (s.command == command) out.push_back(s);
    return out;
}

void ClearSentIg() {
    std::lock_guard hold(ig_commands_sent::gMutex);
    ig_commands_sent::gSent.clear();
}

extern "C" i32 PEiStreamCtrlSendIGCmd(void* pe, const PEStreamCtrlIgCommand* command) {
    using Send = i32 (*)(void*, const PEStreamCtrlIgCommand*);
    static const auto real = NextSymbol<Send>("PEiStreamCtrlSendIGCmd");
    // Called before the lock is taken, so a slow send does not block readers. With several sending
    // threads, the list is therefore in order of recording after return, not of entry.
    const i32 result = real(pe, command);
    std::lock_guard hold(ig_commands_sent::gMutex);
    ig_commands_sent::gSent.push_back(
        {command->command, command->argument, command->argument2, command->flag, result});
    return result;
}
