// sox as the oracle of a sound's length: samples as the sound file holds them
// (16-bit big-endian linear PCM at 48 kHz) written out raw and measured.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "oracles/outside_programs.h"
#include "util/types.h"

// The length in seconds that sox's stat gives; negative when sox fails.
inline double SoxSeconds(const u8* data, u32 size, u32 channels) {
    char path[] = "/tmp/metanav_sound_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    int status = -1;
    const std::string out = written
                                ? outside::Run("sox -t raw -r 48000 -b 16 -e signed -B -c " +
                                                   std::to_string(channels) + " " + path + " -n stat 2>&1",
                                               &status)
                                : "";
    unlink(path);
    if (status != 0) return -1;
    for (const std::string& line : outside::Lines(out)) {
        double seconds = 0;
        if (std::sscanf(line.c_str(), "Length (seconds): %lf", &seconds) == 1) return seconds;
    }
    return -1;
}

// Why sox could not measure: not installed, or what to look at.
inline std::string SoxMissing() {
    const std::string missing = outside::Missing("sox");
    return missing.empty() ? "sox ran but gave no length" : missing;
}
