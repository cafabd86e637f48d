// The network status stand-in: the two slots, link state from the flags of a
// real interface or from the test, names as heap copies, refusals.
#include "net/netapp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "net/net_control.h"

namespace {

class NetAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::net::Reset();
        // A failure here skips the test body but not TearDown, which is why TearDown tests the
        // handle before closing it.
        ASSERT_EQ(NetAppOpen(&handle_, 0), NETAPP_OK);
    }
    void TearDown() override {
        if (handle_) {
            EXPECT_EQ(NetAppClose(handle_), NETAPP_OK);
        }
        // Counted before the reset below, so the number is what the test itself left behind.
        EXPECT_EQ(standin::net::OpenSessions(), 0);
        standin::net::Reset();
    }
    int Link(u32 index) {
        // The call's result is dropped, so a state that was never written shows up as -7 instead
        // of passing for a real link state.
        int state = -7;
        (void)NetAppGetLinkState(handle_, index, &state);
        return state;
    }
    // The name belongs to the caller, so it is copied into a string before it is freed. A null
    // name reads as "(none)", and std::free accepts null.
    std::string Name(u32 index, int* result = nullptr) {
        char* name = nullptr;
        const int r = NetAppGetIfaceName(handle_, index, &name);
        if (result) *result = r;
        std::string out = name ? name : "(none)";
        std::free(name);
        return out;
    }
    NetAppHandle handle_ = nullptr;
};

TEST_F(NetAppTest, LinkStateFollowsTheInterfaceFlags) {
    // lo is up and running in every namespace a test can run in; a name no
    // interface has is down, as is an empty slot.
    standin::net::SetInterface(0, "lo");
    standin::net::SetInterface(1, "nosuchif0");
    EXPECT_EQ(Link(0), NETAPP_LINK_UP);
    EXPECT_EQ(Link(1), NETAPP_LINK_DOWN);
    standin::net::SetInterface(1, "");
    EXPECT_EQ(Link(1), NETAPP_LINK_DOWN);
    // The empty slot reports down through the state and, separately, that there is no interface
    // through the result, which Link() throws away.
    int state = 0;
    EXPECT_EQ(NetAppGetLinkState(handle_, 1, &state), NETAPP_ERR_NONE);
}

TEST_F(NetAppTest, ATestOverridesTheFlagsUntilTheSlotIsSetAgain) {
    standin::net::SetInterface(0, "lo");
    standin::net::SetLink(0, 0);
    EXPECT_EQ(Link(0), NETAPP_LINK_DOWN);
    standin::net::SetInterface(1, "wlan7");
    standin::net::SetLink(1, 1);
    EXPECT_EQ(Link(1), NETAPP_LINK_UP) << "told up, whatever the flags say";
    // -1 withdraws the told state, so lo's own flags count again.
    standin::net::SetLink(0, -1);
    EXPECT_EQ(Link(0), NETAPP_LINK_UP) << "back to the flags";
    standin::net::SetLink(1, 0);
    // The name stays the same on purpose: setting a slot drops the told state even when nothing
    // else changes.
    standin::net::SetInterface(1, "wlan7");
    EXPECT_EQ(Link(1), NETAPP_LINK_DOWN) << "setting the slot forgets the told state; no such interface";
}

TEST_F(NetAppTest, NamesAreHeapCopiesOfTheSlots) {
    standin::net::SetInterface(0, "eth0");
    standin::net::SetInterface(1, "wlan0");
    EXPECT_EQ(Name(0), "eth0");
    EXPECT_EQ(Name(1), "wlan0");
    // The slot still holds wlan0 here, so the missing name comes from the forced failure and not
    // from an empty slot.
    standin::net::FailName(1, true);
    int r = 0;
    EXPECT_EQ(Name(1, &r), "(none)");
    EXPECT_NE(r, NETAPP_OK);
    standin::net::SetInterface(0, "");
    EXPECT_EQ(Name(0, &r), "(none)");
    EXPECT_EQ(r, NETAPP_ERR_NONE);
}

TEST_F(NetAppTest, BadArgumentsAndAFailingServiceAreRefused) {
    int state = 0;
    char* name = nullptr;
    // The slots are 0 and 1, so 2 is the first index out of range.
    EXPECT_EQ(NetAppGetLinkState(handle_, 2, &state), NETAPP_ERR_INVALID);
    EXPECT_EQ(NetAppGetLinkState(nullptr, 0, &state), NETAPP_ERR_INVALID);
    EXPECT_EQ(NetAppGetLinkState(handle_, 0, nullptr), NETAPP_ERR_INVALID);
    EXPECT_EQ(NetAppGetIfaceName(handle_, 2, &name), NETAPP_ERR_INVALID);
    EXPECT_EQ(NetAppGetIfaceName(handle_, 0, nullptr), NETAPP_ERR_INVALID);
    EXPECT_EQ(NetAppClose(nullptr), NETAPP_ERR_INVALID);
    EXPECT_EQ(NetAppOpen(nullptr, 0), NETAPP_ERR_INVALID);

    standin::net::FailOpen(true);
    // Starts out non-null so that the check below proves a failed open clears the handle.
    NetAppHandle other = reinterpret_cast<NetAppHandle>(1);
    EXPECT_EQ(NetAppOpen(&other, 0), NETAPP_ERR_FAILED);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(standin::net::OpenSessions(), 1) << "only the fixture's";
}

}  // namespace
