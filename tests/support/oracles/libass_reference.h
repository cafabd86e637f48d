// libass as a reference for when a subtitle track has ink on the picture:
// ffmpeg's `subtitles` filter draws one subtitle stream of a file over a
// blank 1920 x 1080 picture at 25 frames a second, and the frames at the
// asked times are read back (scaled down, grey) and looked at for ink. Only
// whether something shows is an answer: positions, sizes and styles differ
// from the player's on purpose and are never compared.
//
// Any file the filter reads will do (a media file's track, a side subtitle
// file). `subtitleIndex` counts the file's subtitle streams only (0 the
// first), as the filter's `si` does. A time is sampled at the frame that is
// on the picture then, the one starting at or before it (within 40 ms).
// No gtest here: a failed run says so in the answer, and the caller fails.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "oracles/outside_programs.h"
#include "os/os_types.h"

namespace libassref {

inline constexpr u32 kFrameMs = 40;  // 25 frames a second
inline constexpr u32 kWidth = 480, kHeight = 270;
// Grey levels above this are ink; the blank picture is 0 and the filter's
// scaling leaves thin strokes well above it.
inline constexpr u8 kInkLevel = 32;

struct Answer {
    bool ran = false;       // ffmpeg ran and gave every asked frame
    std::string said;       // why not, when it did not
    std::vector<bool> ink;  // per asked time, in the order asked
};

// A path the filtergraph takes as it stands: none of the characters its two
// levels of escaping would need, nor the shell quote around it.
inline bool PlainPath(const std::string& path) {
    return path.find_first_of(":,\\[];'= ") == std::string::npos;
}

inline Answer InkAt(const std::string& path, int subtitleIndex, const std::vector<u64>& timesMs) {
    Answer a;
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) {
        a.said = missing;
        return a;
    }
    if (!PlainPath(path)) {
        a.said = "the path " + path + " needs escaping the filter is not given here";
        return a;
    }
    if (timesMs.empty()) {
        a.ran = true;
        return a;
    }
    std::vector<u64> frames;
    for (u64 t : timesMs) frames.push_back(t / kFrameMs);
    std::vector<u64> unique = frames;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    std::string select;
    for (u64 n : unique)
        select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(n) + ")";
    const u64 seconds = (unique.back() + 1) * kFrameMs / 1000 + 1;
    const std::string command =
        "ffmpeg -nostdin -v error -f lavfi -i color=black:s=1920x1080:r=25:d=" + std::to_string(seconds) +
        " -vf 'subtitles=filename=" + path + ":si=" + std::to_string(subtitleIndex) + ",select=" + select +
        ",scale=" + std::to_string(kWidth) + ":" + std::to_string(kHeight) +
        ":flags=area,format=gray' -fps_mode passthrough -f rawvideo - 2>/dev/null";
    int status = 0;
    const std::string out = outside::Run(command, &status);
    const size_t frameBytes = size_t{kWidth} * kHeight;
    if (status != 0 || out.size() != frameBytes * unique.size()) {
        a.said = "ffmpeg (package ffmpeg) gave " + std::to_string(out.size()) + " bytes for " +
                 std::to_string(unique.size()) + " frames, exit " + std::to_string(status) + ": " + command;
        return a;
    }
    for (u64 n : frames) {
        const size_t at =
            static_cast<size_t>(std::lower_bound(unique.begin(), unique.end(), n) - unique.begin());
        const auto begin = out.begin() + static_cast<std::ptrdiff_t>(at * frameBytes);
        a.ink.push_back(std::any_of(begin, begin + static_cast<std::ptrdiff_t>(frameBytes),
                                    [](char c) { return static_cast<u8>(c) > kInkLevel; }));
    }
    a.ran = true;
    return a;
}

}  // namespace libassref
