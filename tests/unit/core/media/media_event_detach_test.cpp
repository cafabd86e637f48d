// A manager taken down while the engine and the reader still raise events:
// their callbacks must be gone before the event manager's destruction
// starts. A derived event manager destroys its own members before the base's
// destructor runs, so a call let through until then reaches handlers whose
// state is already freed (the intermittent crash of a player torn down while
// playing). The probe raises both sources from inside its own destructor,
// which is where such a call would land.
#include <gtest/gtest.h>

#include "core/media/media_event.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "unit/core/media/media_test_rig.h"

namespace mediatest {
namespace {

struct Heard {
    int peWhileDying = 0;
    int drWhileDying = 0;
    int peAlive = 0;
    bool dying = false;
};

class ProbeEvents : public MediaEventManager {
public:
    explicit ProbeEvents(Heard& heard) : heard_(heard) {}
    ~ProbeEvents() override {
        heard_.dying = true;
        tagPE_CONSUMER_EVENT_BOS record{};
        (void)mediacalls::RaisePE(PE_EVENT_BEG_OF_STREAM, &record);
        (void)mediacalls::RaiseDR(DR_EVENT_CLIP_READ, nullptr);
    }
    u32 NotifyPEEvent(u64, void*) override {
        ++(heard_.dying ? heard_.peWhileDying : heard_.peAlive);
        return 0;
    }
    u32 NotifyDREvent(_tagDR_EVENT_CODE, void*) override {
        if (heard_.dying) ++heard_.drWhileDying;
        return 0;
    }

private:
    Heard& heard_;
};

class ProbeManager : public TestManager {
public:
    ProbeManager(MediaListener* listener, Heard& heard) : TestManager(listener, {0}), heard_(heard) {}
    MediaEventManager* CreateEventManager() override {
        auto* events = new ProbeEvents(heard_);
        events->RegisterEvents();
        return events;
    }

private:
    Heard& heard_;
};

using EventsDetach = MediaRig;

TEST_F(EventsDetach, NoCallbackReachesTheEventManagerOnceItsDestructionStarts) {
    manager_->DeleteInterfaces();
    delete manager_;
    manager_ = nullptr;

    // Through the manager's own tear-down, and with the event manager alone
    // (as its owner deletes it).
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "DeleteInterfaces" : "DeleteEventManager");
        Heard heard;
        ProbeManager manager(&listener_, heard);
        ASSERT_EQ(manager.CreateInterfaces(), 0);
        tagPE_CONSUMER_EVENT_BOS record{};
        (void)mediacalls::RaisePE(PE_EVENT_BEG_OF_STREAM, &record);
        EXPECT_EQ(heard.peAlive, 1) << "the probe is registered";
        if (whole) {
            manager.DeleteInterfaces();
        } else {
            manager.DeleteEventManager();
            manager.DeleteInterfaces();
        }
        EXPECT_TRUE(heard.dying);
        EXPECT_EQ(heard.peWhileDying, 0);
        EXPECT_EQ(heard.drWhileDying, 0);
        EXPECT_FALSE(mediacalls::PERegistered());
    }
}

}  // namespace
}  // namespace mediatest
