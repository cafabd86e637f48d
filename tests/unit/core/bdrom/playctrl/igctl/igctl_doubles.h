// Recording doubles of what interactive-graphics control calls past its own
// files: the IG command of stream control, the stereoscopic mode and plane
// configuration that the B-B switch uses, and the subtitle change. They
// take the place of the library's functions in this test binary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/types.h"

namespace igdoubles {

struct IgRecord {
    u32 command;
    uintptr_t argument;
    u32 argument2;
    u8 flag;
    bool operator==(const IgRecord&) const = default;
};

struct SubtitleChange {
    uintptr_t stream, alignment, force;
    bool operator==(const SubtitleChange&) const = default;
};

struct Script {
    i32 igResult = 0;        // what PEiStreamCtrlSendIGCmd answers
    u8 ssMode = 0;           // what PEiConfigureGetSSMode reports
    u32 ssConfigResult = 0;  // what PEiConfigureSetSSConfiguration answers
    int subtitleResult = 0;  // what the subtitle change answers
};

Script& script();
std::vector<IgRecord>& igRecords();
std::vector<SubtitleChange>& subtitleChanges();
// Every call in order: "IG <command>", "SSConfig <plane>", "Subtitle <stream>".
std::vector<std::string>& calls();
void Reset();

}  // namespace igdoubles
