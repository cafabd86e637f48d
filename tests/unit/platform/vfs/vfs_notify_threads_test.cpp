// The BD virtual file system stand-in's notifications reach the registered
// callback on the layer's own thread, with their information as the code
// gives it; unregistering waits for a callback under way and ends delivery.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"
#include "vfs/ns_vfs.h"
#include "vfs/vfs_control.h"

namespace {

// One delivered notification, copied out of the callback's arguments so that the test can look at
// it after the callback has returned.
struct Seen {
    int code;
    std::thread::id thread;
    std::string threadName;
    u32 words[3];
    std::string language, message;
    void* context;
};

// The context object handed over at registration. The layer's thread writes seen and the test
// reads it, so both take m; the atomics are switches and flags that cross between the two threads
// without it.
struct Recorder {
    std::mutex m;
    std::vector<Seen> seen;
    // True from the callback's entry until after its record is stored.
    std::atomic<bool> busy{false};
    std::atomic<u32> holdMsec{0};
    std::atomic<bool> unregisterItself{false};
    // Held false, the callback waits before it goes on (polling through the
    // OS layer, so the virtual clock runs on meanwhile).
    std::atomic<bool> mayGoOn{true};

    // Static, so that it can be registered as a plain function pointer; the recorder comes back
    // through context, which must therefore stay alive while the callback is registered.
    static void Callback(NS_VFS::eNavCallbackCode code, NS_VFS::nav_callback_info_t* info, void* context) {
        auto* self = static_cast<Recorder*>(context);
        self->busy = true;
        // Zeroed first, so a failed name lookup leaves an empty string and the comparison with
        // "standin_vfs" fails cleanly.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        // Filled in member order; the three empty braces zero the words and leave both texts
        // empty, so a field that the code does not carry shows as 0 or "".
        Seen s{code, std::this_thread::get_id(), name, {}, {}, {}, context};
        if (code == NS_VFS::NAV_CB_LOCAL_STORAGE_CHANGED) {
            s.words[0] = info->localStorage.kind;
            s.words[1] = info->localStorage.parameter;
            s.words[2] = info->localStorage.unused;
        } else if (code == NS_VFS::NAV_CB_DELETE_LIST_1 || code == NS_VFS::NAV_CB_DELETE_LIST_2) {
            s.language = info->deleteList.language;
            s.message = info->deleteList.message;
        } else {
            // The three words are ORed into one, so a single nonzero word is enough to show. The
            // test posts 5, 5, 5 under code 7 and expects 0 here.
            s.words[0] = info->localStorage.kind | info->localStorage.parameter | info->localStorage.unused;
        }
        // The hold comes before the record is stored, so the count cannot rise until the hold is
        // over.
        if (self->holdMsec) OS_TaskDelayMsec(self->holdMsec);
        while (!self->mayGoOn) OS_TaskDelayMsec(1);
        // Runs on the layer's own thread, with the callback still on its stack and m not held. The
        // record follows it, so a count of 1 also shows that this call returned.
        if (self->unregisterItself) NS_VFS::UnregisterNavCallback();
        {
            std::lock_guard lock(self->m);
            self->seen.push_back(s);
        }
        // Cleared last: whoever sees busy go false also finds the record in seen.
        self->busy = false;
    }
    size_t count() {
        std::lock_guard lock(m);
        return seen.size();
    }
};

standin::vfs::NavEvent Code(int code) {
    standin::vfs::NavEvent event;
    event.code = code;
    return event;
}

class VfsNotify : public ::testing::Test {
protected:
    void SetUp() override { standin::vfs::Reset(); }
    void TearDown() override {
        // The reset has to come before the leak check, which looks at what remains after it.
        standin::vfs::Reset();
        leaks_.expectNothingLeft();
    }
    OsLeakCheck leaks_;
    Recorder recorder_;
};

TEST_F(VfsNotify, EachCodeArrivesOnTheLayersThreadWithItsInformation) {
    EXPECT_FALSE(standin::vfs::PostNavEvent({})) << "no callback yet";
    NS_VFS::RegisterNavCallback(&Recorder::Callback, &recorder_);
    standin::vfs::NavEvent storage = Code(0);
    storage.words[0] = 2, storage.words[1] = 77, storage.words[2] = 9;
    standin::vfs::NavEvent list1{.code = 1, .language = "eng", .message = "old trailer"};
    standin::vfs::NavEvent list2{.code = 2, .language = "fra", .message = "ancienne"};
    standin::vfs::NavEvent unknown{
        .code = 7, .words = {5, 5, 5}, .language = "x", .message = "y"};  // ignored texts
    for (const auto* e : {&storage, &list1, &list2, &unknown}) ASSERT_TRUE(standin::vfs::PostNavEvent(*e));
    // The record must still say "old trailer": a queued event may not refer back to the caller's
    // strings.
    list1.message = "changed after the post";
    ASSERT_TRUE(WaitUntil([&] { return recorder_.count() == 4; }));
    EXPECT_EQ(standin::vfs::NavEventsDelivered(), 4u);

    // Held to the end of the test, so count() must not be called below: it takes the same
    // non-recursive mutex.
    std::lock_guard lock(recorder_.m);
    const auto& s = recorder_.seen;
    EXPECT_EQ(s[0].code, 0);
    EXPECT_EQ((std::vector<u32>{s[0].words[0], s[0].words[1], s[0].words[2]}), (std::vector<u32>{2, 77, 9}));
    EXPECT_EQ(s[1].code, 1);
    EXPECT_EQ(s[1].language, "eng");
    EXPECT_EQ(s[1].message, "old trailer");
    EXPECT_EQ(s[2].code, 2);
    EXPECT_EQ(s[2].language, "fra");
    EXPECT_EQ(s[2].message, "ancienne");
    EXPECT_EQ(s[3].code, 7);
    EXPECT_EQ(s[3].words[0], 0u) << "an unknown code carries nothing";
    for (const Seen& one : s) {
        EXPECT_NE(one.thread, std::this_thread::get_id());
        EXPECT_EQ(one.thread, s[0].thread);
        EXPECT_EQ(one.threadName, "standin_vfs");
        EXPECT_EQ(one.context, &recorder_);
    }
}

TEST_F(VfsNotify, UnregisteringWaitsForTheCallbackUnderWayAndEndsDelivery) {
    // Long enough for the second post and the unregistering to fall inside the first callback.
    recorder_.holdMsec = 200;
    NS_VFS::RegisterNavCallback(&Recorder::Callback, &recorder_);
    ASSERT_TRUE(standin::vfs::PostNavEvent(Code(0)));
    ASSERT_TRUE(standin::vfs::PostNavEvent(Code(1)));
    // Without this wait the unregistering could come before the first delivery, and the count
    // would be 0 instead of 1.
    ASSERT_TRUE(WaitUntil([&] { return recorder_.busy.load(); }));
    NS_VFS::UnregisterNavCallback();
    EXPECT_FALSE(recorder_.busy.load()) << "returned while the callback ran";
    EXPECT_EQ(recorder_.count(), 1u) << "the second was dropped";
    EXPECT_FALSE(standin::vfs::PostNavEvent(Code(0)));
    // A delivery that must not happen cannot be waited for, so a stray one gets 50 ms to show
    // itself.
    OS_TaskDelayMsec(50);
    EXPECT_EQ(recorder_.count(), 1u);
    // Checked here as well as after TearDown's reset: unregistering alone has to give everything
    // back.
    leaks_.expectNothingLeft();
}

TEST_F(VfsNotify, ACallbackMayUnregisterItself) {
    recorder_.unregisterItself = true;
    // The second event is posted while the first one's callback runs: on a
    // busy machine the callback could otherwise unregister before it.
    recorder_.mayGoOn = false;
    NS_VFS::RegisterNavCallback(&Recorder::Callback, &recorder_);
    ASSERT_TRUE(standin::vfs::PostNavEvent(Code(0)));
    ASSERT_TRUE(standin::vfs::PostNavEvent(Code(2)));
    recorder_.mayGoOn = true;
    // Both conditions are needed, because the record is stored before busy is cleared. The count
    // stays at 1 since the queued code 2 is dropped.
    ASSERT_TRUE(WaitUntil([&] { return recorder_.count() == 1 && !recorder_.busy.load(); }));
    EXPECT_FALSE(standin::vfs::PostNavEvent(Code(0)));
    OS_TaskDelayMsec(50);
    EXPECT_EQ(recorder_.count(), 1u);

    // Registered again, the layer delivers as before.
    recorder_.unregisterItself = false;
    NS_VFS::RegisterNavCallback(&Recorder::Callback, &recorder_);
    ASSERT_TRUE(standin::vfs::PostNavEvent(Code(1)));
    // The same recorder goes on counting, so the one new delivery takes it from 1 to 2.
    ASSERT_TRUE(WaitUntil([&] { return recorder_.count() == 2; }));
    NS_VFS::UnregisterNavCallback();
}

}  // namespace
