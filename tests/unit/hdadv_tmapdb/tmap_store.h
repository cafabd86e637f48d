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
    int Load(const std::string& name, const tmapfix::Bytes& bytes, _tagDR_VIDEO_SYSTEM system = DR_VIDEO_SYSTEM_60) {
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
