// The reboot hook: a restart request goes to the hook the host (or a test)
// installed, and without one it is logged and refused, never carried out.
#include "sys/sys_reboot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"

namespace {

struct Seen {
    std::vector<std::string> commands;
    int answer = 0;
};

int Record(const char* command, void* context) {
    auto* seen = static_cast<Seen*>(context);
    seen->commands.emplace_back(command);
    return seen->answer;
}

// Replaces itself with the default while it runs.
int Withdraw(const char*, void*) {
    SysSetRebootHook(nullptr, nullptr);
    return 7;
}

TEST(SysReboot, GoesToTheInstalledHookAndIsRefusedWithoutOne) {
    LogCapture log;
    EXPECT_EQ(SysReboot("reboot -f"), -1);
    EXPECT_TRUE(log.contains("SysReboot: \"reboot -f\" refused")) << log.text();

    Seen seen;
    seen.answer = 3;
    SysSetRebootHook(Record, &seen);
    EXPECT_EQ(SysReboot("reboot -f"), 3) << "the hook's answer is the caller's";
    EXPECT_EQ(SysReboot(nullptr), -1);
    EXPECT_EQ(seen.commands, std::vector<std::string>{"reboot -f"});

    SysSetRebootHook(Withdraw, nullptr);
    EXPECT_EQ(SysReboot("reboot -f"), 7) << "a hook may replace the hook";
    EXPECT_EQ(SysReboot("reboot -f"), -1);
    EXPECT_EQ(seen.commands.size(), 1u);
}

}  // namespace
