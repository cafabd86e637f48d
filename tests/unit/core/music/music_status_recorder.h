// The status events the navigator sends, as the host's callback sees them:
// the type, the first two words, the name of events 85 to 88 (copied while
// delivered) and the clock's time, for the tests of this folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/os.h"
#include "usrapi/usrapi.h"

struct SeenStatus {
    u32 type;
    uintptr_t p1, p2, p3;
    std::string name;
    u64 at;
};

class MusicStatusRecorder {
public:
    MusicStatusRecorder() {
        Seen().clear();
        EXPECT_EQ(UsrInitialize(), 0);
        EXPECT_EQ(UsrRegisterCallback(Record, nullptr), 0);
    }
    ~MusicStatusRecorder() {
        (void)UsrRemoveCallback(Record);
        (void)UsrUninitialize();
    }
    MusicStatusRecorder(const MusicStatusRecorder&) = delete;
    MusicStatusRecorder& operator=(const MusicStatusRecorder&) = delete;

    static std::vector<SeenStatus>& Seen() {
        static std::vector<SeenStatus> seen;
        return seen;
    }
    // {type, p1, p2} of each event, in order.
    static std::vector<std::vector<uintptr_t>> Triples() {
        std::vector<std::vector<uintptr_t>> out;
        for (const SeenStatus& e : Seen()) out.push_back({e.type, e.p1, e.p2});
        return out;
    }

private:
    static i32 Record(ZEBU_STATUS_EVENT* e, void*) {
        const bool named = e->type >= USR_EVENT_FILE_UNPLAYABLE && e->type <= USR_EVENT_FILE_UNPLAYABLE_88;
        Seen().push_back(
            {e->type, e->p1, e->p2, e->p3, named ? reinterpret_cast<const char*>(e->p2) : "", OS_GetTicks64()});
        return 0;
    }
};
