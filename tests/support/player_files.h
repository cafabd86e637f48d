// What the engine sees at a player path, read through the OS layer's file and
// directory calls (and so through every path mapping of the platform).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "os/os.h"

// The file's bytes as text; "<missing>" when it cannot be opened.
inline std::string PlayerText(const std::string& path) {
    u32 file = 0;
    if (OS_FileOpen(path.c_str(), &file) != 0) return "<missing>";
    std::string text;
    char chunk[4096];
    u32 got = 0;
    for (;;) {
        const int r = OS_FileRead(file, chunk, sizeof chunk, &got);
        text.append(chunk, got);
        if (r != 0) break;
    }
    (void)OS_FileClose(file);
    return text;
}

// The folder's entries, sorted (folders marked with a trailing '/'); empty
// when it cannot be opened or holds nothing.
inline std::vector<std::string> PlayerListing(const std::string& path) {
    std::vector<std::string> names;
    u32 dir = 0;
    OS_DIRENTRY entry{};
    if (OS_OpenDirectoryAndReadFirstEntry(path.c_str(), 0, &dir, &entry) != 0) return names;
    do names.push_back(std::string(entry.name) + (entry.isDirectory ? "/" : ""));
    while (OS_ReadNextDirectoryEntry(dir, &entry) == 0);
    (void)OS_CloseDirectory(dir);
    std::sort(names.begin(), names.end());
    return names;
}
