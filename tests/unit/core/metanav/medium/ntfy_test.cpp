// The host notification queue stand-in: notices as the USB task reads them,
// and a queue that holds no OS object while nobody receives.
#include "ntfy/ntfy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

// Checks the notice queue in three steps: packing strings into a message and reading them back,
// sending and receiving in order, and a task that waits until a notice comes. The queue is shared
// by the process, so the fixture empties it before and after each test. A message obtained by
// conversion or by receiving belongs to the caller, who releases it with std::free.
class NtfyTest : public ::testing::Test {
protected:
    void SetUp() override { NtfyReset(); }
    void TearDown() override { NtfyReset(); }
};

TEST_F(NtfyTest, NoticeKeepsTypeAndNumberedParameters) {
    const char* params[] = {"/dev/sda1", nullptr, "/mnt/removable/usba"};
    ntfy_sysv_msg* m = nullptr;
    ASSERT_EQ(ntfy_convert_strings_to_sysv_msg(NTFY_TYPE_MOUNT, 3, params, &m), NTFY_OK);
    EXPECT_EQ(ntfy_get_mtype_from_sysv_msg(m), static_cast<u32>(NTFY_TYPE_MOUNT));
    EXPECT_EQ(ntfy_get_param_count_from_sysv_msg(m), 3u);
    EXPECT_STREQ(ntfy_get_param_from_sysv_msg(m, 1), "/dev/sda1");
    // A null string inside the count is stored as empty text. Parameters count from 1, so 0 and 4
    // are out of range and give a null pointer instead.
    EXPECT_STREQ(ntfy_get_param_from_sysv_msg(m, 2), "");
    EXPECT_STREQ(ntfy_get_param_from_sysv_msg(m, 3), "/mnt/removable/usba");
    EXPECT_EQ(ntfy_get_param_from_sysv_msg(m, 0), nullptr);
    EXPECT_EQ(ntfy_get_param_from_sysv_msg(m, 4), nullptr);
    std::free(m);

    ntfy_sysv_msg* empty = nullptr;
    ASSERT_EQ(ntfy_convert_strings_to_sysv_msg(0, 0, nullptr, &empty), NTFY_OK);
    EXPECT_EQ(ntfy_get_param_count_from_sysv_msg(empty), 0u);
    EXPECT_EQ(ntfy_get_param_from_sysv_msg(empty, 1), nullptr);
    std::free(empty);

    const std::string big(NTFY_MAX_TEXT, 'x');
    const char* tooBig[] = {big.c_str()};
    EXPECT_EQ(ntfy_convert_strings_to_sysv_msg(1, 1, tooBig, &m), NTFY_ERR_INVALID);
    // The array holds only three entries, so the count has to be refused before any entry is read.
    EXPECT_EQ(ntfy_convert_strings_to_sysv_msg(1, NTFY_MAX_PARAMS + 1, params, &m), NTFY_ERR_INVALID);
    EXPECT_EQ(ntfy_get_param_count_from_sysv_msg(nullptr), 0u);
}

TEST_F(NtfyTest, SentNoticesArriveInOrderAsCopies) {
    OsLeakCheck leaks;
    const int q = ntfy_get_mqid();
    ASSERT_EQ(NtfyPostWifi(1, "wlan0"), NTFY_OK);
    ASSERT_EQ(NtfyPostMount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);
    EXPECT_EQ(NtfyPending(), 2u);

    ntfy_sysv_msg* m = nullptr;
    ASSERT_EQ(ntfy_recv_sysv_msg(q, 0, &m), NTFY_OK);
    EXPECT_EQ(ntfy_get_mtype_from_sysv_msg(m), static_cast<u32>(NTFY_TYPE_WIFI_UP));
    std::free(m);
    ASSERT_EQ(ntfy_recv_sysv_msg(q, 1, &m), NTFY_OK);
    EXPECT_EQ(ntfy_get_mtype_from_sysv_msg(m), static_cast<u32>(NTFY_TYPE_MOUNT));
    std::free(m);
    // With 0 as the second argument an empty queue answers at once, where 1 would wait. The output
    // is set to null, which replaces the pointer freed just above.
    EXPECT_EQ(ntfy_recv_sysv_msg(q, 0, &m), NTFY_ERR_EMPTY);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(ntfy_recv_sysv_msg(q + 1, 0, &m), NTFY_ERR_INVALID);
    EXPECT_EQ(ntfy_send_sysv_msg(q, nullptr), NTFY_ERR_INVALID);
    leaks.expectNothingLeft();
}

// The starting values mean "not returned yet": result changes only when the receive call comes
// back.
struct Receiver {
    u32 type = 0xFFFF;
    int result = -99;
    static u32 Run(void* self) {
        auto* r = static_cast<Receiver*>(self);
        ntfy_sysv_msg* m = nullptr;
        r->result = ntfy_recv_sysv_msg(ntfy_get_mqid(), 1, &m);
        r->type = ntfy_get_mtype_from_sysv_msg(m);
        std::free(m);
        return 0;
    }
};

TEST_F(NtfyTest, WaitingReceiverGetsANoticePostedLater) {
    OsLeakCheck leaks;
    Receiver r;
    const u32 task = OS_TaskSpawnParam("NtfyReceiver", 128, 0x10000, &Receiver::Run, &r, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    // Gives the task time to reach its waiting receive before the queue is reset under it.
    OS_TaskDelayMsec(500);
    NtfyReset();  // nothing queued: the receiver keeps waiting
    OS_TaskDelayMsec(500);
    EXPECT_EQ(r.result, -99);
    ASSERT_EQ(NtfyPostUnmount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);
    // The task writes into r on this stack, so it must have ended before the fields are read or
    // the test returns.
    ASSERT_EQ(OS_TaskJoin(task), 0);
    OS_TaskDelete(task);
    EXPECT_EQ(r.result, NTFY_OK);
    EXPECT_EQ(r.type, static_cast<u32>(NTFY_TYPE_UNMOUNT));
    leaks.expectNothingLeft();
}

}  // namespace
