// The register file keeps each word within its width, starts from its
// defaults and refuses ids past the table.
#include "core/vrm/vrm_spm.h"

#include <gtest/gtest.h>

#include "recorders/log_capture.h"

namespace {

TEST(VrmSpm, InitZeroesAllButTheThreeDefaults) {
    for (u32 id = 0; id < VRM_SPM_PARAM_COUNT; ++id) VRM_SPM_SetParam(id, 0xFFFFFFFF);
    EXPECT_EQ(VRM_SPM_Init(), 0u);
    for (u32 id = 0; id < VRM_SPM_PARAM_COUNT; ++id) {
        const u32 want = id == 13 ? 14 : id == 16 ? 2 : id == 35 ? 1 : 0;
        EXPECT_EQ(VRM_SPM_GetParam(id), want) << "id " << id;
    }
}

struct Store {
    u32 id;
    u64 value;
    u32 kept;
};

TEST(VrmSpm, StoresUnderEachWidth) {
    const Store rows[] = {
        {3, 1025, 1},                 // 10 bits
        {2, 2, 0},                    // 1 bit
        {31, 2000, 2000},             // whole word
        {23, (u64{1} << 32) + 5, 5},  // a 64-bit time keeps its low word
        {13, 13, 13},                 // the aspect codes up to 13 fit
        {13, 0x1F, 0xF},
        {0, 0xFF, 0x7F},
        {6, 9, 1},
        {38, 0x7F, 0x3F},
        {41, 7, 3},
        {48, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Store& r : rows) {
        VRM_SPM_Init();
        VRM_SPM_SetParam(r.id, r.value);
        EXPECT_EQ(VRM_SPM_GetParam(r.id), r.kept) << "id " << r.id << " value " << r.value;
    }
}

TEST(VrmSpm, IdsPastTheTableAreLoggedAndReadZero) {
    VRM_SPM_Init();
    LogCapture log;
    VRM_SPM_SetParam(49, 7);
    EXPECT_EQ(VRM_SPM_GetParam(49), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(0xFFFFFFFF), 0u);
    EXPECT_TRUE(log.contains("VRM_SPM_SetParam(): Invalid parameter id 49"));
    EXPECT_EQ(log.count("VRM_SPM_GetParam(): Invalid parameter id"), 2u);
    for (u32 id = 0; id < VRM_SPM_PARAM_COUNT; ++id)
        EXPECT_EQ(VRM_SPM_GetParam(id), id == 13 ? 14u : id == 16 ? 2u : id == 35 ? 1u : 0u);
}

}  // namespace
