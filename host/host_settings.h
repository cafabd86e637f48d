// The host's words for the engine's settings and queries: `set NAME VALUE...`
// and `get NAME [ARG...]` over one table of the engine's setters and getters,
// `settings` (every getter without arguments in one block) and `pin-check`,
// which compares a recorder directory's PIN without ever showing it.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

class cMetaNav;

enum class HostVerb : u8 { kSet, kGet };

struct HostSettingCall {
    int row = -1;  // the settings table's row
    std::vector<i64> numbers;
};

// Reads "NAME NUMBER..." after the verb at words[at]; on success `at` is the
// last word taken. The row says how many numbers follow and their ranges.
bool HostParseSetting(HostVerb verb, const std::vector<std::string>& words, size_t& at, HostSettingCall& out,
                      std::string& error);
// Runs the call and prints its line, "NAME: value" or "NAME: failed (CODE)";
// false when the engine failed.
bool HostRunSetting(const HostSettingCall& call, cMetaNav& engine);
// Every getter that needs no argument, one line each, in one block.
void HostPrintSettings(cMetaNav& engine);
// Prints "pin: match" or "pin: no match"; false (with the reason) when no
// navigator runs to ask.
bool HostPinCheck(cMetaNav& engine, u8 directory, u32 pin);
// One line per setting, for the help texts.
std::string HostSettingHelp();
