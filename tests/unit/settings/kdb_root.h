// A platform root of its own for one test, with helpers for the settings
// database file below it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kdb/kdb.h"
#include "runtime/temp_root.h"

class KdbRoot : public TempRoot {
public:
    KdbRoot() : TempRoot("settings") {}

    std::string db() const { return host(KDB_DATABASE_PATH); }

    // Files next to the database whose names start with "keys.db.bad.".
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> names;
        const auto dir = std::filesystem::path(db()).parent_path();
        if (!std::filesystem::exists(dir)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("keys.db.bad.", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Makes the next database write fail: the temporary file's place is taken by a directory.
    void blockWrites() const { std::filesystem::create_directories(db() + ".tmp"); }
    void unblockWrites() const { std::filesystem::remove(db() + ".tmp"); }
};
