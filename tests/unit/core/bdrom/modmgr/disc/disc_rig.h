// The module manager playing hdmv_mini/ end to end (modmgr_play_rig.h) with
// the recording stand-ins of disc_doubles.h cleared around each test.
#pragma once

#include "disc_doubles.h"
#include "unit/core/bdrom/modmgr/play/modmgr_play_rig.h"
#include "util/env.h"

namespace modmgrplay {

class DiscRig : public ModMgrPlay {
protected:
    void SetUp() override {
        disctest::Reset();
        ModMgrPlay::SetUp();
    }
    void TearDown() override {
        disctest::Reset();
        (void)EnvUnset("MISAUTHORED");
        ModMgrPlay::TearDown();
    }
    // The trail and the log, for a failure's message.
    std::string Trail() const { return disctest::Joined(disctest::Trail()) + log_.text(); }
};

}  // namespace modmgrplay
