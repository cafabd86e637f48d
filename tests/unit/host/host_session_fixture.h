// The host's words run against an engine object of the test's own: a session
// on it (never asked to stop), the words parsed and run in order, and the
// engine and whatever navigator a test gave it deleted at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "host_commands.h"

class HostSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = new cMetaNav();
        session_.engine = engine_;
        session_.stop = [] { return false; };
    }
    void TearDown() override {
        delete engine_->m_MediaNav.exchange(nullptr);
        delete engine_;
    }

    // Parses and runs the words; the results in order.
    std::vector<HostResult> Run(const std::vector<std::string>& words) {
        std::vector<HostCommand> commands;
        std::string error;
        EXPECT_TRUE(HostParseCommandWords(words, commands, error)) << error;
        std::vector<HostResult> results;
        for (const auto& c : commands) results.push_back(HostRunCommand(c, session_));
        return results;
    }

    cMetaNav* engine_ = nullptr;
    HostSession session_;
};
