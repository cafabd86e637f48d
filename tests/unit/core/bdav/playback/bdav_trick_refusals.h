// What a playlist without EP maps answers to the host's commands: trick rates
// and jumps refused (prohibited, before anything reaches the reader), pausing,
// playing and slow play taken.
#pragma once

#include <gtest/gtest.h>

#include "bdav_manager_fixture.h"

namespace bdavmgrtest {

class TrickRefusalTest : public ManagerTest {
protected:
    // Sends each command to the started playlist and checks its answer.
    void ExpectTrickPlayRefused() {
        struct Row {
            ZEBU_COMMAND code;
            unsigned int parameter;
            int result;
        };
        const Row rows[] = {
            {ZEBU_COMMAND_FWD_PLAY, 4000, 1},      {ZEBU_COMMAND_BWD_PLAY, 1000, 1},
            {ZEBU_COMMAND_NEXT_CHAPTER, 0, 1},     {ZEBU_COMMAND_PREV_CHAPTER, 0, 1},
            {ZEBU_COMMAND_RESTART_CHAPTER, 0, 1},  {ZEBU_COMMAND_GOTO_CHAPTER, 1, 1},
            {ZEBU_COMMAND_GOTO_TIME, 0, 1},        {ZEBU_COMMAND_PAUSE_ON, 0, 0},
            {ZEBU_COMMAND_PLAY, 0, 0},             {ZEBU_COMMAND_FWD_PLAY, 500, 0},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.code);
            SCOPED_TRACE(row.parameter);
            ClearEvents();
            EXPECT_EQ(Host(row.code, row.parameter), row.result);
            EXPECT_EQ(Prohibited(), row.result == 1 ? 1 : 0);
            if (row.result == 1) {
                EXPECT_EQ(Statuses().size(), 1u);
                EXPECT_TRUE(bdavcalls::Plays().empty());
                EXPECT_TRUE(bdavhost::Named("DRStopStream").empty()) << "refused before it was posted";
            }
        }
    }
};

}  // namespace bdavmgrtest
