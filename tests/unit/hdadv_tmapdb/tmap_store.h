// What the time-map tests share: the store created over a file-access source
// of files in memory, deleted and checked for leaks at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fixtures/drdi_memory_files.h"
#include "fixtures/tmap_writer.h"
#include "hdadv_tmapdb/hdadv_tmapdb.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

// Two angles of interleaved units: angle 0 at packs 0-9, 10-21 in unit 0 and
// 50-57 in unit 2; angle 1 at 30-40, 41-49 in unit 1 and 70-76 in unit 3.
// Every entry lasts 20 ticks.
inline tmapfix::Tmap TwoAngles() {
    using tmapfix::Word;
    tmapfix::Tmap t;
    t.angles = {{Word(10, 20, 3), Word(12, 20, 4), Word(8, 20, 2)},
                {Word(11, 20, 3), Word(9, 20, 1), Word(7, 20, 5)}};
    t.units = {{0, 2}, {30, 2}, {50, 1}, {70, 1}};
    return t;
}

class TmapStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files_.installed());
        ASSERT_EQ(TmapMgrCreate(), 0);
    }
    void TearDown() override {
        (void)TmapMgrDelete();
        leaks_.expectNothingLeft();
    }
    // Puts the map (and its twin, when given) and loads it.
    int Load(const std::string& name, const tmapfix::Bytes& bytes,
             _tagDR_VIDEO_SYSTEM system = DR_VIDEO_SYSTEM_60) {
        files_.put(name, bytes);
        std::string copy = name;
        return TmapMgrLoad(copy.data(), system);
    }
    int LoadNamed(const std::string& name) {
        std::string copy = name;
        return TmapMgrLoad(copy.data(), DR_VIDEO_SYSTEM_60);
    }

    OsLeakCheck leaks_;
    LogCapture log_;
    drdimem::MemoryFiles files_;
};
