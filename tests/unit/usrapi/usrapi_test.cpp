/*
 * Exercises the event registry through its public calls and checks who is called, in what order,
 * with what result and what log text. The callbacks append to one shared journal. Deliver empties
 * that journal, sends an event and turns the entries into a string of context letters, so "AB"
 * means A's slot ran before B's. The fixture starts the registry before a test and stops it
 * afterwards, so a test that stops it midway has to start it again before it ends.
 */
#include "usrapi/usrapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/metanav/engine/metanav_types.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

// The event is held by value because the sender's record is often a local, as in Deliver, and is
// gone by the time a test reads the journal.
struct Delivery {
    char who;
    ZEBU_STATUS_EVENT event;
};

// Every callback appends to one journal, so the order across slots shows.
std::vector<Delivery> gJournal;

// The context must point to a char. The letter comes from there and not from the function, so one
// function registered with two contexts still leaves two different letters.
i32 CallbackA(ZEBU_STATUS_EVENT* e, void* ctx) {
    gJournal.push_back({*static_cast<const char*>(ctx), *e});
    return 0;
}
i32 CallbackB(ZEBU_STATUS_EVENT* e, void* ctx) {
    gJournal.push_back({*static_cast<const char*>(ctx), *e});
    return 1;  // ignored by the registry
}
// The -1 must stay distinct from success: a sender that passed callback results on would then
// return something other than the 0 the tests expect.
i32 CallbackC(ZEBU_STATUS_EVENT* e, void* ctx) {
    gJournal.push_back({*static_cast<const char*>(ctx), *e});
    return -1;
}

// These have static storage, so a registered pointer to one stays valid through teardown. They are
// not const because the context parameter is a plain void*.
char kA = 'A', kB = 'B', kC = 'C', kD = 'D';

// An empty journal gives "", which the tests read as nobody having been called.
std::string Order() {
    std::string s;
    for (const auto& d : gJournal) s += d.who;
    return s;
}

// Sends one event and returns which contexts saw it, in order.
std::string Deliver(u32 type = 1) {
    // Clearing first limits the returned string to this one event.
    gJournal.clear();
    ZEBU_STATUS_EVENT e{type, 0, 0, 0};
    // An EXPECT is needed here, since the ASSERT forms return without a value and do not compile
    // in a function that returns a string.
    EXPECT_EQ(UsrEventHandler(&e), 0);
    return Order();
}

// The leak check is a member, so it is constructed before SetUp starts the registry and consulted
// only after TearDown has stopped it. Whatever the registry creates in between has to be released
// by then.
class UsrApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        gJournal.clear();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // registry that did not start.
        ASSERT_EQ(UsrInitialize(), 0);
    }
    void TearDown() override {
        // Many tests end with callbacks still registered, so stopping has to succeed with occupied
        // slots too.
        EXPECT_EQ(UsrUninitialize(), 0);
        EXPECT_EQ(UsrIsInitialized(), 0);
        leaks_.expectNothingLeft();
    }
    OsLeakCheck leaks_;
};

// Delivery follows slot order, not the order of registration. A takes slot 1 and B slot 2; once A
// is removed, C fills slot 1 and runs before B although B was registered earlier.
TEST_F(UsrApiTest, TwoSlotsThirdRefusedFreedSlotReused) {
    LogCapture cap;
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kA), 0);
    ASSERT_EQ(UsrRegisterCallback(CallbackB, &kB), 0);
    EXPECT_EQ(UsrRegisterCallback(CallbackC, &kC), -1);
    EXPECT_EQ(cap.text(), "") << "a full registry refuses without a message";
    EXPECT_EQ(Deliver(), "AB");

    ASSERT_EQ(UsrRemoveCallback(CallbackA), 0);
    ASSERT_EQ(UsrRegisterCallback(CallbackC, &kC), 0);
    EXPECT_EQ(Deliver(), "CB") << "the new callback lands in slot 1 and runs first";

    // A failed removal must leave both slots alone, which the repeated "CB" below confirms.
    EXPECT_EQ(UsrRemoveCallback(CallbackA), -1) << "no longer registered";
    EXPECT_EQ(Deliver(), "CB");
}

// Removal goes by function pointer alone and frees one slot per call. With A's function in both
// slots, the first removal drops the kA entry and leaves "D", the second leaves nothing, and the
// third finds no match.
TEST_F(UsrApiTest, SameFunctionTwiceKeepsBothContextsAndRemovesSlotOneFirst) {
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kA), 0);
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kD), 0);
    EXPECT_EQ(Deliver(), "AD");
    ASSERT_EQ(UsrRemoveCallback(CallbackA), 0);
    EXPECT_EQ(Deliver(), "D");
    ASSERT_EQ(UsrRemoveCallback(CallbackA), 0);
    EXPECT_EQ(Deliver(), "");
    EXPECT_EQ(UsrRemoveCallback(CallbackA), -1);
}

// An empty slot 1 must not end the walk over the slots.
TEST_F(UsrApiTest, OnlySlotTwoInUseStillDelivers) {
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kA), 0);
    ASSERT_EQ(UsrRegisterCallback(CallbackB, &kB), 0);
    ASSERT_EQ(UsrRemoveCallback(CallbackA), 0);
    EXPECT_EQ(Deliver(), "B");
}

// Types 0 to 100 are accepted, and 101 is the first one refused. The largest u32 is tried as well
// because, read as a signed number, it would be -1 and slip under the limit.
TEST_F(UsrApiTest, TypeLimit) {
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kA), 0);
    ASSERT_EQ(UsrRegisterCallback(CallbackB, &kB), 0);
    struct Case {
        u32 type;
        i32 result;
        bool delivered;
    };
    for (const Case c :
         {Case{0, 0, true}, Case{100, 0, true}, Case{101, -1, false}, Case{0xFFFFFFFFu, -1, false}}) {
        SCOPED_TRACE(c.type);
        // Made afresh for each row, so a message logged by an earlier row cannot satisfy or spoil
        // this one.
        LogCapture cap;
        gJournal.clear();
        ZEBU_STATUS_EVENT e{c.type, 7, 8, 9};
        EXPECT_EQ(UsrEventHandler(&e), c.result);
        EXPECT_EQ(Order(), c.delivered ? "AB" : "");
        EXPECT_EQ(cap.contains("UsrEventHandler: Invalid status event type!"), !c.delivered);
        if (c.delivered) {
            // The first entry is A's and the second B's, so these two checks together show that
            // both slots receive the parameters.
            EXPECT_EQ(gJournal[0].event.p1, 7u);
            EXPECT_EQ(gJournal[1].event.p3, 9u);
        }
    }
}

// A null pointer is answered with -3, apart from the -1 used for a full registry, an unknown
// callback or a wrong state.
TEST_F(UsrApiTest, BadArgumentsWhileInitialised) {
    LogCapture cap;
    EXPECT_EQ(UsrRegisterCallback(nullptr, &kA), -3);
    EXPECT_TRUE(cap.contains("UsrRegisterCallback: Bad function pointer!"));
    EXPECT_EQ(UsrRemoveCallback(nullptr), -3);
    EXPECT_TRUE(cap.contains("UsrRemoveCallback: Bad function pointer!"));
    EXPECT_EQ(UsrEventHandler(nullptr), -3);
    EXPECT_TRUE(cap.contains("UsrEventHandler: Bad pointer!"));
}

TEST_F(UsrApiTest, RefusedWhileNotInitialised) {
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kA), 0);
    ASSERT_EQ(UsrUninitialize(), 0);
    EXPECT_EQ(UsrIsInitialized(), 0);
    EXPECT_EQ(UsrUninitialize(), 0) << "a second un-initialise is harmless";

    ZEBU_STATUS_EVENT e{1, 0, 0, 0};
    // Lambdas without captures convert to a plain function pointer, which lets one table hold
    // calls with different arguments. The splash and status rows expect UsrEventHandler's message
    // because those helpers send through it and hand back its -1.
    struct Case {
        const char* name;
        i32 (*call)(ZEBU_STATUS_EVENT*);
        const char* log;
    };
    // The initialised test comes before the argument tests: null arguments get the same refusal.
    const Case cases[] = {
        {"register", [](ZEBU_STATUS_EVENT*) { return UsrRegisterCallback(CallbackB, &kB); },
         "UsrRegisterCallback: USRAPI not initialized!"},
        {"register null", [](ZEBU_STATUS_EVENT*) { return UsrRegisterCallback(nullptr, nullptr); },
         "UsrRegisterCallback: USRAPI not initialized!"},
        {"remove", [](ZEBU_STATUS_EVENT*) { return UsrRemoveCallback(CallbackA); },
         "UsrRemoveCallback: USRAPI not initialized!"},
        {"remove null", [](ZEBU_STATUS_EVENT*) { return UsrRemoveCallback(nullptr); },
         "UsrRemoveCallback: USRAPI not initialized!"},
        {"event", [](ZEBU_STATUS_EVENT* ev) { return UsrEventHandler(ev); },
         "UsrEventHandler: USRAPI not initialized!"},
        {"null event", [](ZEBU_STATUS_EVENT*) { return UsrEventHandler(nullptr); },
         "UsrEventHandler: USRAPI not initialized!"},
        {"splash", [](ZEBU_STATUS_EVENT*) { return UsrSendSplashScreenEvent(1); },
         "UsrEventHandler: USRAPI not initialized!"},
        {"status", [](ZEBU_STATUS_EVENT*) { return UsrSendStatusEvent(USR_EVENT_PLAYING, 0, 0, 0); },
         "UsrEventHandler: USRAPI not initialized!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture cap;
        gJournal.clear();
        EXPECT_EQ(c.call(&e), -1);
        EXPECT_TRUE(cap.contains(c.log)) << cap.text();
        EXPECT_TRUE(gJournal.empty());
    }

    // A fresh start has empty slots: the earlier registration is gone.
    ASSERT_EQ(UsrInitialize(), 0);
    EXPECT_EQ(Deliver(), "");
}

// A refused second start must not reset anything: the callback registered before it still receives
// events.
TEST_F(UsrApiTest, SecondInitialiseRefusedAndKeepsRegistrations) {
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kA), 0);
    // Begun after the registration, so it covers just the refused start and the delivery that
    // follows.
    OsLeakCheck leaks;
    LogCapture cap;
    EXPECT_EQ(UsrInitialize(), -1);
    EXPECT_TRUE(cap.contains("UsrInitialize: USRAPI already initialized!"));
    EXPECT_EQ(UsrIsInitialized(), 1);
    EXPECT_EQ(Deliver(), "A");
    leaks.expectNothingLeft();  // no second lock made
}

TEST_F(UsrApiTest, HelpersSendTheirRecords) {
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kA), 0);
    struct Case {
        const char* name;
        i32 result;
        ZEBU_STATUS_EVENT want;
    };
    // The initialisers do the sending. Elements of a braced list are evaluated in order, so
    // journal entry i belongs to row i; reordering the rows is fine, but sending anything else in
    // between would shift the match.
    const Case cases[] = {
        {"splash on", UsrSendSplashScreenEvent(1), {USR_EVENT_SPLASH_SCREEN, 1, 0, 0}},
        {"splash off", UsrSendSplashScreenEvent(0), {USR_EVENT_SPLASH_SCREEN, 0, 0, 0}},
        {"repeat", UsrSendRepeatEvent(4), {USR_EVENT_REPEAT, 4, 0, 0}},
        {"prohibited",
         UsrSendProhibitedEvent(3, ZEBU_COMMAND_GOTO_CHAPTER),
         {USR_EVENT_PROHIBITED, 3, ZEBU_COMMAND_GOTO_CHAPTER, 0}},
    };
    // Fatal on purpose of the loop below, which indexes the journal by row.
    ASSERT_EQ(gJournal.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].result, 0);
        const ZEBU_STATUS_EVENT& got = gJournal[i].event;
        EXPECT_EQ(got.type, cases[i].want.type);
        EXPECT_EQ(got.p1, cases[i].want.p1);
        EXPECT_EQ(got.p2, cases[i].want.p2);
        EXPECT_EQ(got.p3, cases[i].want.p3);
    }
}

// Every type the registry takes goes out as sent, to both slots in order, and
// the callbacks' own results do not become the sender's.
TEST_F(UsrApiTest, SenderDeliversEveryTypeWithItsParametersToEachCallback) {
    ASSERT_EQ(UsrRegisterCallback(CallbackB, &kB), 0);  // answers 1
    ASSERT_EQ(UsrRegisterCallback(CallbackC, &kC), 0);  // answers -1
    LogCapture cap;
    for (u32 type = 0; type < USR_EVENT_TYPE_LIMIT; ++type) {
        SCOPED_TRACE(type);
        gJournal.clear();
        // The three values differ from each other and from one type to the next, so swapped or
        // stale parameters show. Type 5 sends 1005, 2005 and UINTPTR_MAX - 5; the last would be
        // damaged by any narrowing on a 64-bit build.
        const uintptr_t p1 = type + 1000, p2 = type + 2000, p3 = UINTPTR_MAX - type;
        ASSERT_EQ(UsrSendStatusEvent(type, p1, p2, p3), 0);
        ASSERT_EQ(Order(), "BC");
        for (const Delivery& d : gJournal) {
            EXPECT_EQ(d.event.type, type);
            EXPECT_EQ(d.event.p1, p1);
            EXPECT_EQ(d.event.p2, p2);
            EXPECT_EQ(d.event.p3, p3);
        }
    }
    EXPECT_EQ(cap.text(), "");
}

// The limit itself is already out of range, whether the event is given as separate values or as a
// built record.
TEST_F(UsrApiTest, SenderRefusesTypesPastTheTable) {
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kA), 0);
    struct Case {
        const char* name;
        i32 (*send)();
    };
    const Case cases[] = {
        {"first past", [] { return UsrSendStatusEvent(USR_EVENT_TYPE_LIMIT, 1, 2, 3); }},
        {"largest", [] { return UsrSendStatusEvent(0xFFFFFFFFu, 0, 0, 0); }},
        {"record",
         [] {
             return UsrSendStatusEvent(ZEBU_STATUS_EVENT{USR_EVENT_TYPE_LIMIT, 1, 2, 3});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture cap;
        EXPECT_EQ(c.send(), -1);
        EXPECT_TRUE(cap.contains("UsrEventHandler: Invalid status event type!")) << cap.text();
        // The journal is not cleared between rows: SetUp emptied it, and no refused event may add
        // to it.
        EXPECT_TRUE(gJournal.empty());
    }
}

// The parameters 3, 1 and 9 all differ, so a record unpacked in the wrong order would fail.
TEST_F(UsrApiTest, SenderTakesABuiltRecordWhole) {
    ASSERT_EQ(UsrRegisterCallback(CallbackA, &kA), 0);
    ASSERT_EQ(UsrSendStatusEvent(ZEBU_STATUS_EVENT{USR_EVENT_ZOOM_ON, 3, 1, 9}), 0);
    ASSERT_EQ(gJournal.size(), 1u);
    const ZEBU_STATUS_EVENT& got = gJournal[0].event;
    EXPECT_EQ(got.type, USR_EVENT_ZOOM_ON);
    EXPECT_EQ(got.p1, 3u);
    EXPECT_EQ(got.p2, 1u);
    EXPECT_EQ(got.p3, 9u);
}

TEST_F(UsrApiTest, PointerParameterReachesCallbackWhole) {
    // Static, so the lambda can use it without a capture and still convert to the callback type.
    static std::string seen;
    auto readName = [](ZEBU_STATUS_EVENT* e, void*) -> i32 {
        // p2 counts the terminating zero. For "wlan0" it is 6, so 5 characters are copied.
        seen.assign(reinterpret_cast<const char*>(e->p1), e->p2 - 1);
        return 0;
    };
    // A null context is accepted; only the function pointer has to be non-null.
    ASSERT_EQ(UsrRegisterCallback(readName, nullptr), 0);
    static const char kName[] = "wlan0";
    ZEBU_STATUS_EVENT e{USR_EVENT_WIFI_APPEARED, reinterpret_cast<uintptr_t>(kName), sizeof kName, 0};
    ASSERT_EQ(UsrEventHandler(&e), 0);
    EXPECT_EQ(seen, "wlan0");
}

}  // namespace
