// The recorded-disc fuzz targets' disc: a platform root of their own in a
// temporary folder, into which each input is written as the file the
// database reads through the OS layer.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "sys/sys.h"

namespace fuzz {

class BdavDisc {
public:
    BdavDisc() {
        std::string pattern = "/tmp/metanav_bdav_fuzz_XXXXXX";
        if (mkdtemp(pattern.data())) root_ = pattern;
        SysSetRootDir(root_.c_str());
    }
    bool ready() const { return !root_.empty(); }
    // Writes `bytes` at the player's path (folders made on the way); a null
    // `bytes` removes the file.
    void put(const std::string& playerPath, const uint8_t* bytes, std::size_t size) const {
        const std::filesystem::path host = root_ + playerPath;
        std::error_code ignored;
        std::filesystem::create_directories(host.parent_path(), ignored);
        if (!bytes) {
            std::filesystem::remove(host, ignored);
            return;
        }
        if (FILE* f = std::fopen(host.c_str(), "wb")) {
            std::fwrite(bytes, 1, size, f);
            std::fclose(f);
        }
    }

private:
    std::string root_;
};

}  // namespace fuzz
