// A test's own thread that calls the engine, known to the OS layer while it
// runs, and joined only once it has left the layer: on the virtual clock the
// layer runs one thread at a time, and a thread blocked in a plain join
// would keep the turn from the thread it waits for.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "os/os.h"
#include "support/wait_until.h"

class AttachedThread {
public:
    AttachedThread(const char* name, std::function<void()> body)
        : thread_([this, name, body = std::move(body)] {
              OS_ThreadAttach(name);
              body();
              OS_ThreadDetach();
              done_ = true;
          }) {}
    ~AttachedThread() {
        EXPECT_TRUE(WaitUntil([this] { return done_.load(); }));
        thread_.join();
    }
    AttachedThread(const AttachedThread&) = delete;
    AttachedThread& operator=(const AttachedThread&) = delete;
    bool done() const { return done_.load(); }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};
