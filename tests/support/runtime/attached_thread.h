// A test's own thread that calls the engine, known to the OS layer while it
// runs, and joined only once it has left the layer: on the virtual clock the
// layer runs one thread at a time, and a thread blocked in a plain join
// would keep the turn from the thread it waits for.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "os/os.h"

class AttachedThread {
public:
    // Returns once the thread is known to the layer: until then the virtual
    // clock would pass the test's waits with nothing to stop it, however
    // long a busy machine keeps the new thread from starting.
    AttachedThread(const char* name, std::function<void()> body)
        : thread_([this, name, body = std::move(body)] {
              OS_ThreadAttach(name);
              attached_ = true;
              body();
              OS_ThreadDetach();
              done_ = true;
          }) {
        while (!attached_.load()) {
            (void)OS_TaskYield();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    ~AttachedThread() {
        // Between leaving the layer and saying so the thread is unknown to
        // it, and on the virtual clock no OS time would pass while a busy
        // machine keeps it from running: the bound is the machine's time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done_.load() && std::chrono::steady_clock::now() < deadline) {
            (void)OS_TaskDelayMsec(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_TRUE(done_.load());
        thread_.join();
    }
    AttachedThread(const AttachedThread&) = delete;
    AttachedThread& operator=(const AttachedThread&) = delete;
    bool done() const { return done_.load(); }

private:
    std::atomic<bool> attached_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};
