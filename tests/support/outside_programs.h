// The programs from outside that the tests run as oracles and to make media,
// each with the Debian package that scripts/deps.sh installs for it. A test
// that needs one and does not find it fails, naming the package: a missing
// tool is a machine set up wrongly, never a reason for a test to pass.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace outside {

struct Program {
    const char* name;
    const char* package;
};

inline constexpr Program kPrograms[] = {
    {"cd-info", "libcdio-utils"}, {"iso-info", "libcdio-utils"}, {"vcdimager", "vcdimager"},
    {"ffmpeg", "ffmpeg"},         {"ffprobe", "ffmpeg"},         {"genisoimage", "genisoimage"},
    {"xorriso", "xorriso"},       {"spumux", "dvdauthor"},       {"mpegdemux", "mpegdemux"},
};

// The Debian package of one of kPrograms.
inline std::string PackageOf(const std::string& program) {
    for (const Program& p : kPrograms)
        if (program == p.name) return p.package;
    return "(no package listed for " + program + " in outside_programs.h)";
}

// What to install so that `package` is there, in the words a failure shows.
inline std::string Install(const std::string& package) {
    return "install the Debian package " + package + " (bash scripts/deps.sh)";
}

// Runs a shell command; its standard output, and in *status its exit status
// (-1 when it could not run or was killed).
inline std::string Run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    if (status) *status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// Empty when `program` is on the PATH; otherwise why not and what to install.
inline std::string Missing(const std::string& program) {
    int status = 0;
    Run("command -v '" + program + "' >/dev/null 2>&1", &status);
    if (status == 0) return "";
    return program + " is not on the PATH: " + Install(PackageOf(program));
}

}  // namespace outside
