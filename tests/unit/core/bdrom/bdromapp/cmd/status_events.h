// The host's status events recorded while the object lives: the user
// interface brought up, a callback registered, both undone at the end.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "usrapi/usrapi.h"

class StatusEvents {
public:
    StatusEvents() {
        EXPECT_EQ(UsrInitialize(), 0);
        EXPECT_EQ(UsrRegisterCallback(Record, this), 0);
    }
    ~StatusEvents() {
        (void)UsrRemoveCallback(Record);
        (void)UsrUninitialize();
    }
    StatusEvents(const StatusEvents&) = delete;
    StatusEvents& operator=(const StatusEvents&) = delete;

    // The events of one type, in order.
    std::vector<ZEBU_STATUS_EVENT> Of(u32 type) const {
        std::lock_guard hold(m_);
        std::vector<ZEBU_STATUS_EVENT> out;
        for (const ZEBU_STATUS_EVENT& e : events_)
            if (e.type == type) out.push_back(e);
        return out;
    }
    void Clear() {
        std::lock_guard hold(m_);
        events_.clear();
    }

private:
    static i32 Record(ZEBU_STATUS_EVENT* event, void* self) {
        auto* me = static_cast<StatusEvents*>(self);
        std::lock_guard hold(me->m_);
        me->events_.push_back(*event);
        return 0;
    }
    mutable std::mutex m_;
    std::vector<ZEBU_STATUS_EVENT> events_;
};
