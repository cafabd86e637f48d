// Reference-counted messages run one at a time, in posting order, on a task of
// their own; the sender either goes on at once or waits until its message ran.
//
// A message's work is its operator()(); it runs only on the messenger task, so
// the state it touches needs no lock. A message must never be sent
// synchronously to its own messenger from inside operator()(): the task would
// wait for itself.
#pragma once

#include <atomic>
#include <cstddef>

#include "util/types.h"

// The messenger queue carries one carrier pointer per entry; a null entry tells
// the task to end. The owner creates the queue with this entry size.
inline constexpr u32 kMessengerEntrySize = sizeof(void*);

// A message is owned by its references and destroyed when the last one goes.
// The sender's thread and the messenger task change the count of the same
// message, hence atomic.
class ReferenceCounter {
public:
    ReferenceCounter() = default;
    ReferenceCounter(const ReferenceCounter&) = delete;
    ReferenceCounter& operator=(const ReferenceCounter&) = delete;
    virtual ~ReferenceCounter() = default;

    void AddReference() { count_.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the object when this was its last reference.
    void DropReference() {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    u32 ReferenceCount() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<u32> count_{0};
};

class MessageBase : public ReferenceCounter {
public:
    ~MessageBase() override = default;
    // Runs the message on the messenger task.
    virtual void operator()() = 0;
};

// A message with an outcome for a synchronous sender: the command's
// operator()() sets executed to 1 when it starts and stores its result when its
// work returns; the sender reads both after SendMsg has returned (executed 0:
// the carrier was dropped without running it).
template <class Result>
class MessageCommand : public MessageBase {
public:
    ~MessageCommand() override = default;

    std::atomic<u8> executed{0};
    std::atomic<Result> result{0};
};

// A counted reference to a message: making or copying one adds a reference,
// destroying it drops one.
class MessageBaseHolder {
public:
    explicit MessageBaseHolder(MessageBase* message);
    MessageBaseHolder(MessageBaseHolder const& other);
    MessageBaseHolder& operator=(MessageBaseHolder const&) = delete;
    ~MessageBaseHolder();

    void operator()() const;

    MessageBase* message;
};

// Holds the queue and the task that its owner made for it; creating and
// ending them is the owner's job (MessengerStart / MessengerStop below).
template <class Holder>
class MessengerBase {
public:
    // What a queue entry points to. Both carriers keep their holder here, so
    // that the task reaches it without knowing which kind it got.
    class MessageCarrier {
    public:
        MessageCarrier(const MessageCarrier&) = delete;
        MessageCarrier& operator=(const MessageCarrier&) = delete;
        virtual ~MessageCarrier() = default;

        Holder* holder;

    protected:
        explicit MessageCarrier(Holder* h) : holder(h) {}
    };

    // Borrows the sender's own holder; the sender waits on the semaphore.
    // Destroying it wakes the sender and then waits for the sender to set
    // done, so the carrier outlives the sender's last touch of it.
    class MessageCarrierSync : public MessageCarrier {
    public:
        MessageCarrierSync(Holder* h, u32 sem) : MessageCarrier(h), semaphore(sem) {}
        ~MessageCarrierSync() override;

        u32 semaphore;
        std::atomic<u8> done{0};
    };

    // Owns a heap copy of the sender's holder: one reference for as long as
    // the message is queued or running.
    class MessageCarrierAsync : public MessageCarrier {
    public:
        explicit MessageCarrierAsync(const Holder& h) : MessageCarrier(new Holder(h)) {}
        ~MessageCarrierAsync() override;
    };

    MessengerBase() = default;
    MessengerBase(const MessengerBase&) = delete;
    MessengerBase& operator=(const MessengerBase&) = delete;
    virtual ~MessengerBase() = default;

    // Runs on the messenger task only.
    virtual void Deliver(Holder& holder) = 0;

    // The messenger task's body: the owner spawns it with the messenger as
    // argument. Ends the task (OS_TaskExit) on a null entry.
    static int TaskCaller(void* messenger);

    // Set by the owner; 0 while there is none.
    u32 queue_ = 0;
    u32 task_ = 0;
};

extern template class MessengerBase<MessageBaseHolder>;

class Messenger : public MessengerBase<MessageBaseHolder> {
public:
    ~Messenger() override = default;

    // Posts the message, waiting while the queue is full; with sync, returns
    // only after the message ran on the task. 0; a messenger without a queue
    // posts nothing and returns 0 at once. -1 (logged) for a null message or
    // when the post itself fails (nothing is left queued then).
    [[nodiscard]] int SendMsg(MessageBase* message, bool sync);

    void Deliver(MessageBaseHolder& holder) override;

    // Takes every message still queued, newest first, without running it.
    // Destroying a carrier drops its message and wakes a synchronous sender,
    // which then finds its message not run. The null entry that ends the task
    // is kept, or the owner's stop would wait for a task that never ends;
    // false when it could not be put back.
    bool DropQueued();
};

template <class Result>
class CommandMessenger : public Messenger {
public:
    ~CommandMessenger() override = default;
};

// The owner's steps, shared by every owner. MessengerStart creates the queue
// (depth entries of kMessengerEntrySize bytes) and spawns the task running
// TaskCaller; 0, or -1 (logged) with neither left behind. MessengerStop posts
// the null entry (waiting forever), joins and deletes the task, deletes the
// queue and deletes the messenger; entries still queued behind the null entry
// are not run. A null messenger is ignored.
[[nodiscard]] int MessengerStart(Messenger* messenger, const char* name, u32 priority, u32 stack, u32 depth);
void MessengerStop(Messenger* messenger);
