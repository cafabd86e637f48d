// Readable names for the engine's codes: status events, media formats,
// medium slots and power states.
#pragma once

#include <optional>
#include <string>

#include "util/types.h"

struct HostEventName {
    u32 type;
    const char* name;
    enum Params : u8 { kPlain, kFormats, kMedium, kText, kUpdate, kFileName } params;
};

// The row of a status event type, or null for a type no navigator names.
const HostEventName* HostFindEvent(u32 type);
// The same table, looked up by name (case-insensitive) or number.
std::optional<u32> HostEventTypeFromWord(const std::string& word);

// "DVD-Video", "DVD-Video+AVCHD", "none", "nothing found", ...
std::string HostDescribeFormats(u32 formats);
// A format chosen on the command line: a name ("dvd", "bd", ...) or a number.
std::optional<u32> HostFormatFromWord(const std::string& word);
// The names `HostFormatFromWord` takes, for the usage text.
std::string HostFormatWords();

std::string HostDescribeMedium(u32 medium);
std::string HostDescribePowerState(u32 state);

// Hexadecimal with eight digits: "0x00000002".
std::string HostHex(u32 value);

// A number as typed: decimal, 0x hexadecimal or 0 octal, up to 0xFFFFFFFF.
std::optional<u32> HostNumber(const std::string& word);
// The same with an optional leading '-'.
std::optional<i64> HostInteger(const std::string& word);
