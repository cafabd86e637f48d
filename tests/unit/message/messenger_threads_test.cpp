// Several OS tasks send to one messenger at once, synchronously and not; run on
// the real clock under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <vector>

#include "message/messenger.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

constexpr int kSenders = 4;
constexpr int kPerSender = 40;  // every other one synchronous
constexpr int kMessages = kSenders * kPerSender;

struct Board {
    std::array<std::atomic<int>, kMessages> runs{};
    std::atomic<int> deleted{0};
    std::atomic<int> running{0};
    std::atomic<bool> overlap{false};
    // Written on the messenger task only.
    std::array<int, kSenders> lastSeq{};
    bool outOfOrder = false;
};

class Counted : public MessageCommand<unsigned int> {
public:
    Counted(Board& board, int sender, int seq) : board_(board), sender_(sender), seq_(seq) {}
    ~Counted() override { ++board_.deleted; }
    void operator()() override {
        executed = 1;
        if (board_.running.fetch_add(1) != 0) board_.overlap = true;
        ++board_.runs[id()];
        if (seq_ <= board_.lastSeq[sender_] && seq_ != 0) board_.outOfOrder = true;
        board_.lastSeq[sender_] = seq_;
        OS_TaskYield();
        board_.running.fetch_sub(1);
        result = static_cast<unsigned int>(id() * 3 + 1);
    }
    int id() const { return sender_ * kPerSender + seq_; }

private:
    Board& board_;
    int sender_;
    int seq_;
};

struct SenderArgs {
    Messenger* messenger;
    Board* board;
    int sender;
    std::atomic<int> failures{0};
};

u32 SenderTask(void* raw) {
    auto* args = static_cast<SenderArgs*>(raw);
    for (int seq = 0; seq < kPerSender; ++seq) {
        auto* m = new Counted(*args->board, args->sender, seq);
        const bool sync = seq % 2 == 1;
        // Half of the asynchronous messages are kept by the sender across the
        // send, so the sender and the task race on the count.
        const bool keep = sync || seq % 4 == 0;
        if (keep) m->AddReference();
        if (args->messenger->SendMsg(m, sync) != 0) ++args->failures;
        if (sync && (m->executed.load() != 1 || m->result.load() != static_cast<unsigned>(m->id() * 3 + 1)))
            ++args->failures;
        if (keep) m->DropReference();
    }
    return 0;
}

TEST(MessengerThreads, ConcurrentSendersEachMessageRunsOnceInItsSendersOrder) {
    OsLeakCheck leaks;
    Board board;
    auto* messenger = new CommandMessenger<unsigned int>;
    ASSERT_EQ(MessengerStart(messenger, "TestMessengerTask", 128, 8192, 3), 0);

    std::array<SenderArgs, kSenders> args;
    std::array<u32, kSenders> tasks{};
    for (int i = 0; i < kSenders; ++i) {
        args[i].messenger = messenger;
        args[i].board = &board;
        args[i].sender = i;
        tasks[i] = OS_TaskSpawnParam("TestSender", 128, 8192, &SenderTask, &args[i], 0);
        ASSERT_NE(tasks[i], OS_INVALID_HANDLE);
    }
    for (u32 task : tasks) {
        EXPECT_EQ(OS_TaskJoin(task), 0);
        OS_TaskDelete(task);
    }
    MessengerStop(messenger);  // every asynchronous message is queued ahead of the null entry

    for (const SenderArgs& a : args) EXPECT_EQ(a.failures.load(), 0) << "sender " << a.sender;
    for (int id = 0; id < kMessages; ++id) EXPECT_EQ(board.runs[id].load(), 1) << "message " << id;
    EXPECT_EQ(board.deleted.load(), kMessages);
    EXPECT_FALSE(board.overlap.load());
    EXPECT_FALSE(board.outOfOrder);
    leaks.expectNothingLeft();
}

}  // namespace
