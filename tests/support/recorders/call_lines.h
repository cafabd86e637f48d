// Searches over the ordered log of readable lines ("DRStop",
// "Event(8,2)") that recording test doubles keep of the calls they saw.
#pragma once

#include <string>
#include <vector>

namespace calllines {

// The lines that start with `head`, in order.
inline std::vector<std::string> Starting(const std::vector<std::string>& log, const std::string& head) {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.compare(0, head.size(), head) == 0) out.push_back(line);
    return out;
}

// The index of the first line equal to `line` from `from` on, -1 if none.
inline int Find(const std::vector<std::string>& log, const std::string& line, int from = 0) {
    for (int i = from; i < static_cast<int>(log.size()); ++i)
        if (log[i] == line) return i;
    return -1;
}

}  // namespace calllines
