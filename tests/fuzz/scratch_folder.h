// A target's scratch folder below $TMPDIR (or /tmp), made on first use and
// removed when the run ends the ordinary way (libFuzzer's exit after
// -max_total_time or -runs, a merge): a campaign of many runs must not fill
// /tmp. A run that ends on a finding leaves by _Exit and keeps it, which is
// what one wants while looking at the finding.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline const std::string& ScratchFolder(const char* tag) {
    static const std::string folder = [tag] {
        const char* top = std::getenv("TMPDIR");
        std::string pattern = std::string(top && *top ? top : "/tmp") + "/metanav_" + tag + "_XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    static const bool removing = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)removing;
    return folder;
}

}  // namespace fuzz
