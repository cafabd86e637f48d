/*
 * Runs probe commands through a messenger and checks, from one shared event log, which thread ran
 * and deleted each command and in what order. Probes write to the Recorder from whichever thread
 * runs or drops them, while the tests read copies of its log. Gates hold a command in the middle
 * of its run, and Sender tasks post on request, so the tests decide when the queue fills, blocks
 * or drains. TearDown stops a messenger that is still set, then expects no live probe and asks the
 * leak check, so a test must drop its own references and delete its gates first.
 */
#include "message/messenger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"

namespace {

enum class What { Ran, Deleted };

struct Event {
    What what;
    int id;
    u32 thread;  // OS_TaskIdSelf of where it happened
    // Equality includes the thread, so comparing against an expected list also checks where each
    // event happened.
    bool operator==(const Event&) const = default;
};

// What the probes did, in the order they did it.
class Recorder {
public:
    // Reads the task id in the caller's context, so the event names the thread that ran or deleted
    // the probe.
    void add(What what, int id) {
        const u32 self = OS_TaskIdSelf();
        std::lock_guard<std::mutex> lock(m_);
        events_.push_back({what, id, self});
    }
    // Returns a copy made under the lock, so callers can walk it while probes on other threads
    // keep adding.
    std::vector<Event> events() const {
        std::lock_guard<std::mutex> lock(m_);
        return events_;
    }
    // Works on a snapshot, so it can be polled while the messenger task is running.
    bool has(What what, int id) const {
        for (const Event& e : events())
            if (e.what == what && e.id == id) return true;
        return false;
    }
    std::vector<int> ranOrder() const {
        std::vector<int> ids;
        for (const Event& e : events())
            if (e.what == What::Ran) ids.push_back(e.id);
        return ids;
    }

    // Probes constructed and not yet destroyed.
    std::atomic<int> live{0};
    // Probes inside operator(), including one that is waiting on its gate.
    std::atomic<int> running{0};
    // Set once two runs coincide and never cleared, so a single overlap anywhere in a test is
    // still seen at its end.
    std::atomic<bool> overlap{false};

private:
    mutable std::mutex m_;
    std::vector<Event> events_;
};

// A command that records its run and its deletion; it may wait on a gate the
// test gives, and stores a result as its last act.
class Probe : public MessageCommand<unsigned int> {
public:
    // A gate of 0 means the run does not wait. The recorder is held by reference and must outlive
    // the probe, whose destructor still writes to it.
    Probe(Recorder& rec, int id, u32 resultValue = 0, u32 gate = 0)
        : rec_(rec), id_(id), resultValue_(resultValue), gate_(gate) {
        ++rec_.live;
    }
    ~Probe() override {
        // Logged before the count falls, so whoever sees live reach 0 also finds the Deleted
        // event.
        rec_.add(What::Deleted, id_);
        --rec_.live;
    }
    void operator()() override {
        executed = 1;
        // fetch_add returns the count before this run: 0 when it is alone, 1 when another run is
        // still inside, which marks the overlap.
        if (rec_.running.fetch_add(1) != 0) rec_.overlap = true;
        // Logged before the gate, so a Ran event means that the command has started, not that it
        // has finished.
        rec_.add(What::Ran, id_);
        if (gate_) OS_SemTakeTrack(gate_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        OS_TaskDelayMsec(2);  // room for another run to overlap, if one could
        rec_.running.fetch_sub(1);
        result = resultValue_;
    }

private:
    Recorder& rec_;
    int id_;
    u32 resultValue_;
    u32 gate_;
};

// An OS task that sends its messages one by one, each when the test says so.
class Sender {
public:
    Sender(Messenger* messenger, std::vector<MessageBase*> messages, bool sync)
        : messenger_(messenger), messages_(std::move(messages)), sync_(sync) {
        go_ = OS_SemCCreateNamed(0, 0, "test go");
        posted_ = OS_SemCCreateNamed(0, 0, "test posted");
        // Spawned last, because the task may run at once and uses both semaphores.
        task_ = OS_TaskSpawnParam("TestSender", 128, 8192, &Sender::Run, this, 0);
    }
    ~Sender() {
        // Join before deleting the semaphores the task uses. The task ends only after sending its
        // whole list, so a test must call sendNext once per message or this waits forever.
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        OS_SemDelete(go_);
        OS_SemDelete(posted_);
    }
    // Lets the task send its next message; with wait, until SendMsg returned.
    void sendNext(bool wait = true) {
        OS_SemGive(go_);
        if (wait) OS_SemTakeTrack(posted_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }
    int returned() const { return returned_.load(); }
    const std::vector<int>& results() const { return results_; }  // after the destructor's join

private:
    static u32 Run(void* self) {
        auto* s = static_cast<Sender*>(self);
        for (MessageBase* m : s->messages_) {
            OS_SemTakeTrack(s->go_, OS_WAIT_FOREVER, __FILE__, __LINE__);
            s->results_.push_back(s->messenger_->SendMsg(m, s->sync_));
            // Counted before posted_ is given, so when every sendNext waits, each returns with its
            // message already in the count.
            ++s->returned_;
            OS_SemGive(s->posted_);
        }
        return 0;
    }

    Messenger* messenger_;
    std::vector<MessageBase*> messages_;
    bool sync_;
    u32 go_ = 0;
    u32 posted_ = 0;
    u32 task_ = 0;
    std::vector<int> results_;
    std::atomic<int> returned_{0};
};

class MessengerTest : public ::testing::Test {
protected:
    // Depth is the number of entries the queue holds before a further send blocks.
    void start(u32 depth) {
        messenger_ = new CommandMessenger<unsigned int>;
        ASSERT_EQ(MessengerStart(messenger_, "TestMessengerTask", 128, 8192, depth), 0);
        ASSERT_NE(messenger_->queue_, 0u);
        ASSERT_NE(messenger_->task_, 0u);
    }
    void stop() {
        MessengerStop(messenger_);
        // Cleared so that TearDown does not stop the same messenger again.
        messenger_ = nullptr;
    }
    void TearDown() override {
        // Stopping comes before the checks, since carriers still queued can keep probes alive.
        if (messenger_) stop();
        EXPECT_EQ(rec_.live.load(), 0) << "messages left alive";
        leaks_.expectNothingLeft();
    }

    OsLeakCheck leaks_;
    Recorder rec_;
    Messenger* messenger_ = nullptr;
};

TEST_F(MessengerTest, AsyncMessageIsDeletedOnTheTaskRightAfterItRanUnlessTheSenderKeepsIt) {
    start(4);
    const u32 task = messenger_->task_;
    const u32 self = OS_TaskIdSelf();

    EXPECT_EQ(messenger_->SendMsg(new Probe(rec_, 1), false), 0);  // nobody else holds it
    auto* kept = new Probe(rec_, 2);
    kept->AddReference();
    EXPECT_EQ(messenger_->SendMsg(kept, false), 0);
    auto* barrier = new Probe(rec_, 3);
    // With its own reference the barrier outlives the send. Otherwise its deletion on this thread
    // would be logged too, and the list below would hold five events instead of four.
    barrier->AddReference();
    // The synchronous send returns once probe 3 has run, and by queue order probes 1 and 2 are
    // finished by then, so the log can be read without polling.
    EXPECT_EQ(messenger_->SendMsg(barrier, true), 0);

    const std::vector<Event> expected{
        {What::Ran, 1, task}, {What::Deleted, 1, task}, {What::Ran, 2, task}, {What::Ran, 3, task}};
    EXPECT_EQ(rec_.events(), expected);
    EXPECT_EQ(kept->ReferenceCount(), 1u) << "the carrier's reference went with the carrier";
    EXPECT_EQ(kept->executed.load(), 1);

    kept->DropReference();
    const std::vector<Event> events = rec_.events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[4], (Event{What::Deleted, 2, self})) << "the sender's reference was the last";
    barrier->DropReference();
}

TEST_F(MessengerTest, SyncSendReturnsOnlyAfterTheCommandRan) {
    start(4);
    const u32 self = OS_TaskIdSelf();

    // The sender keeps a reference and reads the outcome.
    auto* command = new Probe(rec_, 1, 0x80001234u);
    command->AddReference();
    EXPECT_EQ(messenger_->SendMsg(command, true), 0);
    EXPECT_EQ(command->executed.load(), 1);
    EXPECT_EQ(command->result.load(), 0x80001234u) << "stored as the command's last act";
    EXPECT_EQ(command->ReferenceCount(), 1u);
    command->DropReference();
    EXPECT_EQ(rec_.events().back(), (Event{What::Deleted, 1, self}));

    // Without a reference of its own, the sender's holder was the last one: the
    // command is gone, on the sender's thread, by the time SendMsg returns.
    EXPECT_EQ(messenger_->SendMsg(new Probe(rec_, 2, 7), true), 0);
    const std::vector<Event> events = rec_.events();
    // Ran 1, Deleted 1, Ran 2, Deleted 2.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], (Event{What::Ran, 2, messenger_->task_}));
    EXPECT_EQ(events[3], (Event{What::Deleted, 2, self}));
}

TEST_F(MessengerTest, MessagesFromTwoTasksRunInQueueOrderOneAtATime) {
    start(8);
    const u32 gate = OS_SemBCreate(0, 0);
    // Holds the task while the queue fills, so the order is the queue's.
    ASSERT_EQ(messenger_->SendMsg(new Probe(rec_, 0, 0, gate), false), 0);

    // Seven messages at most, the gate's and these six, fit in a queue of depth 8, so no sendNext
    // below can block on a full queue.
    Sender a(messenger_, {new Probe(rec_, 10), new Probe(rec_, 11), new Probe(rec_, 12)}, false);
    Sender b(messenger_, {new Probe(rec_, 20), new Probe(rec_, 21), new Probe(rec_, 22)}, false);
    // Each call waits for its post before the next sender is released, so the letters fix the
    // queue order: A sends 10, B 20 and 21, A 11 and 12, B 22.
    for (char who : std::string("ABBAAB")) (who == 'A' ? a : b).sendNext();
    EXPECT_EQ(rec_.ranOrder(), std::vector<int>{0}) << "only the gate message has started";

    OS_SemGive(gate);
    // Both senders have sent everything by now, so nothing uses the messenger after this. The full
    // order can be read once it returns.
    stop();  // the null entry queues behind everything sent
    OS_SemDelete(gate);
    EXPECT_EQ(rec_.ranOrder(), (std::vector<int>{0, 10, 20, 21, 11, 12, 22}));
    EXPECT_FALSE(rec_.overlap.load());
}

TEST_F(MessengerTest, FullQueueBlocksTheSenderUntilTheTaskTakesAnEntry) {
    start(1);
    const u32 gateA = OS_SemBCreate(0, 0);
    const u32 gateB = OS_SemBCreate(0, 0);
    ASSERT_EQ(messenger_->SendMsg(new Probe(rec_, 1, 0, gateA), false), 0);
    // Once probe 1 has started, its entry has left the queue, so the next send finds the slot
    // empty.
    ASSERT_TRUE(WaitUntil([&] { return rec_.has(What::Ran, 1); })) << "the task took the first entry";
    ASSERT_EQ(messenger_->SendMsg(new Probe(rec_, 2, 0, gateB), false), 0);  // fills the one slot
    {
        // The block joins this sender before stop() takes the messenger away.
        Sender late(messenger_, {new Probe(rec_, 3)}, false);
        // No wait here: this send is expected to block, and waiting for it would hang the test
        // while both gates are closed.
        late.sendNext(false);
        // Time for the send to return if it did not block.
        OS_TaskDelayMsec(200);
        EXPECT_EQ(late.returned(), 0) << "the sender must wait while the queue is full";

        OS_SemGive(gateA);  // the first message ends, the task takes the second entry
        ASSERT_TRUE(WaitUntil([&] { return late.returned() == 1; }));
        EXPECT_TRUE(rec_.has(What::Ran, 2));
        EXPECT_FALSE(rec_.has(What::Ran, 3));
        EXPECT_EQ(rec_.running.load(), 1) << "the second message still runs: taking it made the room";
        OS_SemGive(gateB);
    }
    stop();
    OS_SemDelete(gateA);
    OS_SemDelete(gateB);
    EXPECT_EQ(rec_.ranOrder(), (std::vector<int>{1, 2, 3}));
}

TEST_F(MessengerTest, NullEntryEndsTheTaskAndWhatFollowsItNeverRuns) {
    start(4);
    ASSERT_EQ(messenger_->SendMsg(new Probe(rec_, 1), false), 0);
    Messenger::MessageCarrier* none = nullptr;
    // The entry is the carrier pointer itself, so the address of the null pointer is passed.
    // Sending it directly ends the task but leaves the messenger and its queue in place for the
    // sends that follow.
    ASSERT_EQ(OS_MsgQSend(messenger_->queue_, &none, kMessengerEntrySize, OS_WAIT_FOREVER, 0), 0);
    ASSERT_EQ(messenger_->SendMsg(new Probe(rec_, 2), false), 0);
    auto* waiting = new Probe(rec_, 3, 5);
    waiting->AddReference();
    Sender syncSender(messenger_, {waiting}, true);
    // With the task ended, this synchronous send cannot return before the messenger is stopped, so
    // the test must not wait for it here.
    syncSender.sendNext(false);

    EXPECT_EQ(OS_TaskJoin(messenger_->task_), 0) << "the task ended";
    // The two entries are the carriers of probes 2 and 3. Probe 3 is posted from another task, so
    // its arrival has to be polled for.
    ASSERT_TRUE(WaitUntil([&] { return OS_MsgQNumMsgs(messenger_->queue_) == 2; }));
    EXPECT_EQ(rec_.ranOrder(), std::vector<int>{1});
    EXPECT_EQ(syncSender.returned(), 0);

    // Stopping frees the carriers left behind: the asynchronous message goes,
    // and the synchronous sender wakes to see that its command never ran.
    MessengerStop(messenger_);
    messenger_ = nullptr;
    EXPECT_TRUE(rec_.has(What::Deleted, 2));
    ASSERT_TRUE(WaitUntil([&] { return syncSender.returned() == 1; }));
    EXPECT_EQ(waiting->executed.load(), 0);
    EXPECT_EQ(rec_.ranOrder(), std::vector<int>{1});
    // SendMsg has returned, so the sender's holder is gone and this drops the last reference.
    waiting->DropReference();
}

// The sender still writes the carrier after it woke up; the carrier must not go
// before that.
TEST_F(MessengerTest, SyncCarrierWakesItsSenderAndLivesUntilTheSenderIsDone) {
    struct Destroyer {
        Messenger::MessageCarrierSync* carrier;
        std::atomic<bool> finished{false};
        static u32 Run(void* self) {
            auto* d = static_cast<Destroyer*>(self);
            // Blocks until done is set, which is why the delete runs on a task of its own: on the
            // test's thread nobody would be left to set it.
            delete d->carrier;
            d->finished = true;
            return 0;
        }
    };
    MessageBaseHolder holder(new Probe(rec_, 1));
    const u32 sem = OS_SemBCreate(0, 0);
    Destroyer destroyer{new Messenger::MessageCarrierSync(&holder, sem)};
    const u32 task = OS_TaskSpawnParam("TestDestroyer", 128, 8192, &Destroyer::Run, &destroyer, 0);

    EXPECT_EQ(OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__), 0) << "the sender is woken";
    OS_TaskDelayMsec(100);
    EXPECT_FALSE(destroyer.finished.load()) << "gone while the sender still holds it";
    // The last access to the carrier: from here on the other task may free it at any moment.
    destroyer.carrier->done = 1;
    EXPECT_TRUE(WaitUntil([&] { return destroyer.finished.load(); }));
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_FALSE(rec_.has(What::Ran, 1));
    // The holder is a local, so the probe goes when the test body ends, before TearDown counts
    // live probes.
    EXPECT_EQ(holder.message->ReferenceCount(), 1u) << "the sync carrier only borrows the holder";
}

TEST_F(MessengerTest, MessengerWithoutQueueRunsNothing) {
    messenger_ = new Messenger;  // never started
    for (bool sync : {false, true}) {
        SCOPED_TRACE(sync ? "sync" : "async");
        auto* kept = new Probe(rec_, 1);
        kept->AddReference();
        // The send reports 0 although nothing ran; only executed tells the sender that its command
        // was skipped.
        EXPECT_EQ(messenger_->SendMsg(kept, sync), 0);
        EXPECT_EQ(kept->executed.load(), 0);
        EXPECT_EQ(kept->ReferenceCount(), 1u);
        kept->DropReference();

        EXPECT_EQ(messenger_->SendMsg(new Probe(rec_, 2), sync), 0);
        EXPECT_EQ(rec_.live.load(), 0) << "an unreferenced message goes with the sender's holder";
    }
    EXPECT_TRUE(rec_.ranOrder().empty());
    // Deleted directly, as there is no task or queue to stop. The null pointer keeps TearDown from
    // stopping it.
    delete messenger_;
    messenger_ = nullptr;
}

TEST_F(MessengerTest, RefusedInputsFailCleanly) {
    LogCapture log;
    messenger_ = new Messenger;
    EXPECT_EQ(messenger_->SendMsg(nullptr, true), -1);
    EXPECT_TRUE(log.contains("Messenger::SendMsg: NULL message"));

    // A post that the queue refuses (a handle no longer valid) leaves nothing
    // queued, no waiting sender and no extra reference.
    messenger_->queue_ = OS_MsgQCreate(1, kMessengerEntrySize, 0);
    // The stale handle stays nonzero, so SendMsg goes on to post and fails with -1 instead of
    // taking the path without a queue, which returns 0.
    OS_MsgQDelete(messenger_->queue_);
    for (bool sync : {false, true}) {
        SCOPED_TRACE(sync ? "sync" : "async");
        auto* kept = new Probe(rec_, 1);
        kept->AddReference();
        EXPECT_EQ(messenger_->SendMsg(kept, sync), -1);
        EXPECT_EQ(kept->ReferenceCount(), 1u);
        kept->DropReference();
    }
    EXPECT_TRUE(log.contains("Messenger::SendMsg: OS_MsgQSend failed"));
    EXPECT_TRUE(rec_.ranOrder().empty());
    // Drops the stale handle so that the start below begins with no queue.
    messenger_->queue_ = 0;

    EXPECT_EQ(MessengerStart(nullptr, "TestMessengerTask", 128, 8192, 1), -1);
    ASSERT_EQ(MessengerStart(messenger_, "TestMessengerTask", 128, 8192, 1), 0);
    const u32 queue = messenger_->queue_;
    EXPECT_EQ(MessengerStart(messenger_, "TestMessengerTask", 128, 8192, 1), -1);
    EXPECT_TRUE(log.contains("MessengerStart: messenger already started"));
    // A refused second start must leave the running messenger's queue handle as it was.
    EXPECT_EQ(messenger_->queue_, queue);
    stop();
    // Stopping null has no result to check; the call only has to return.
    MessengerStop(nullptr);
}

}  // namespace
