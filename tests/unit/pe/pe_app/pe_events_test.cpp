// The event registry. A handle with only its event mutex is all the registry
// reads, so these tests need no platform.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"

namespace {

// One delivery as the callback saw it, so that a test can compare each argument with what was
// registered and raised.
struct Call {
    int callback;
    void* context;
    u64 event;
    void* data;
};
// Shared by all instances of Callback and not locked, so it suits only tests that raise events
// from a single task. SetUp empties it, as it outlives each test.
std::vector<Call> g_calls;

// Three distinct callbacks; each returns its number plus 0x100.
template <int N>
u32 Callback(void* context, u64 event, void* data) {
    g_calls.push_back({N, context, event, data});
    // peSendEvent returns the callback's own result, so a result of 0x102 says that Callback<2>
    // ran.
    return 0x100 + N;
}

class PeEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        // The second argument makes the semaphore start available. Started at 0, it would block
        // the first registry call that takes it.
        pe_.semEvent = OS_SemBCreate(0, 1);
        ASSERT_NE(pe_.semEvent, 0u);
    }
    void TearDown() override {
        (void)OS_SemDelete(pe_.semEvent);
        // Comes after the semaphore is deleted, or the fixture's own semaphore would count as a
        // leak.
        leaks_.expectNothingLeft();
    }
    // Constructed with the fixture, before SetUp creates the semaphore, so its baseline holds
    // nothing of the test.
    OsLeakCheck leaks_;
    // The braces zero the handle, which leaves all callback slots null and therefore free.
    tagPEHANDLE pe_{};
};

struct Registration {
    PE_EVENT_CALLBACK fn;
    u64 mask;
};

struct RoutingCase {
    const char* name;
    // At most three entries: the registry has no fourth slot, and the test body has only three
    // contexts.
    std::vector<Registration> registrations;  // slots 0, 1, 2 in order
    u64 event;
    int slot;  // the slot whose callback gets the event; -1 none
};
void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

class PeEventRoutingTest : public PeEventsTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(PeEventRoutingTest, FirstMatchingSlotGetsTheWholeWord) {
    const RoutingCase& c = GetParam();
    // One int for each slot; its address, not its value, identifies the slot that was chosen.
    int contexts[3] = {};
    for (size_t i = 0; i < c.registrations.size(); ++i)
        ASSERT_EQ(PERegisterForEvents(&pe_, c.registrations[i].fn, c.registrations[i].mask, &contexts[i]),
                  PE_SUCCESS);
    int data = 0;
    const u32 result = peSendEvent(&pe_, c.event, &data);
    if (c.slot < 0) {
        EXPECT_EQ(result, PE_FAILURE);
        EXPECT_TRUE(g_calls.empty());
        return;
    }
    // Every slot of a case holds a different callback: callback n+1 sits in slot n.
    EXPECT_EQ(result, u32(0x100 + c.slot + 1));
    // Exactly one delivery: in LowerSlotWinsOnAnOverlap the second slot matches as well, but must
    // not be called.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].callback, c.slot + 1);
    EXPECT_EQ(g_calls[0].context, &contexts[c.slot]);
    // The event arrives unmasked. In SeveralBitsGoToTheFirstMatch slot 0 has mask 0x4 and still
    // receives 0x6, including the bit that only slot 1 asked for.
    EXPECT_EQ(g_calls[0].event, c.event);
    EXPECT_EQ(g_calls[0].data, &data);
}

// Cases have to register these in the order A, B, C, because the test body works out the expected
// callback number from the slot.
const PE_EVENT_CALLBACK A = Callback<1>, B = Callback<2>, C = Callback<3>;

// A slot matches when event and mask share a bit. 0x40000 misses 0x0A000000 and 0x1F but is
// contained in 0x11FE7F9E, so slot 2 gets it. The HighBitMatches and TopBit rows would fail if the
// event or mask were cut to 32 bits, and event 0 shares no bit even with a full mask.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeEventRoutingTest,
    ::testing::Values(
        RoutingCase{"LowerSlotWinsOnAnOverlap", {{A, 0x2}, {B, 0x2}}, 0x2, 0},
        RoutingCase{"SeveralBitsGoToTheFirstMatch", {{A, 0x4}, {B, 0x2}}, 0x6, 0},
        RoutingCase{
            "LaterSlotWhenEarlierMasksMiss", {{A, 0x0A000000}, {B, 0x1F}, {C, 0x11FE7F9E}}, 0x40000, 2},
        RoutingCase{"HighBitMatches", {{A, 0x1}, {B, 0x100000000ull}}, 0x100000000ull, 1},
        RoutingCase{"EngineCoreKeepsItsOwnEvents", {{A, 0x0A000000}, {B, 0x11FE7F9E}}, 0x2000000, 0},
        RoutingCase{"TopBit", {{A, 0xFFFFFFFFull}, {B, 0x8000000000000000ull}}, 0x8000000000000000ull, 1},
        RoutingCase{"NoMatch", {{A, 0x1}, {B, 0x2}, {C, 0x4}}, 0x8, -1},
        RoutingCase{"NoRegistrations", {}, 0x2, -1}, RoutingCase{"EventZero", {{A, ~0ull}}, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeEventsTest, TheContextOfTheChosenSlotIsHandedBack) {
    int a = 0, b = 0;
    ASSERT_EQ(PERegisterForEvents(&pe_, A, 0x1, &a), PE_SUCCESS);
    // The same callback may hold several slots, each with its own mask and context; the second
    // registration does not replace the first.
    ASSERT_EQ(PERegisterForEvents(&pe_, A, 0x2, &b), PE_SUCCESS);
    EXPECT_EQ(peSendEvent(&pe_, 0x2, nullptr), 0x101u);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].context, &b);
    EXPECT_EQ(g_calls[0].data, nullptr);
}

TEST_F(PeEventsTest, AFourthRegistrationFailsAndLeavesTheThree) {
    ASSERT_EQ(PERegisterForEvents(&pe_, A, 0x1, nullptr), PE_SUCCESS);
    ASSERT_EQ(PERegisterForEvents(&pe_, B, 0x2, nullptr), PE_SUCCESS);
    ASSERT_EQ(PERegisterForEvents(&pe_, C, 0x4, nullptr), PE_SUCCESS);
    LogCapture log;
    EXPECT_EQ(PERegisterForEvents(&pe_, A, 0x8, nullptr), PE_FAILURE);
    EXPECT_TRUE(log.contains("PERegisterForEvents: Too many PE event callbacks (4) registered!"));
    // The refused mask was not merged into the slot that A already holds, so nobody listens for
    // 0x8.
    EXPECT_EQ(peSendEvent(&pe_, 0x8, nullptr), PE_FAILURE);
    EXPECT_EQ(peSendEvent(&pe_, 0x1, nullptr), 0x101u);
    EXPECT_EQ(peSendEvent(&pe_, 0x2, nullptr), 0x102u);
    EXPECT_EQ(peSendEvent(&pe_, 0x4, nullptr), 0x103u);
}

TEST_F(PeEventsTest, DetachClearsOnlyTheFirstSlotHoldingTheCallback) {
    ASSERT_EQ(PERegisterForEvents(&pe_, A, 0x1, nullptr), PE_SUCCESS);
    ASSERT_EQ(PERegisterForEvents(&pe_, A, 0x2, nullptr), PE_SUCCESS);
    EXPECT_EQ(PEDetachEvent(&pe_, A), PE_SUCCESS);
    EXPECT_EQ(peSendEvent(&pe_, 0x1, nullptr), PE_FAILURE);
    EXPECT_EQ(peSendEvent(&pe_, 0x2, nullptr), 0x101u);
    // Each detach frees one slot, so two registrations take two detaches, and the third call finds
    // nothing left.
    EXPECT_EQ(PEDetachEvent(&pe_, A), PE_SUCCESS);
    EXPECT_EQ(PEDetachEvent(&pe_, A), PE_FAILURE);
    EXPECT_EQ(PEDetachEvent(&pe_, B), PE_FAILURE);
}

TEST_F(PeEventsTest, AFreedSlotIsTakenAgainInOrder) {
    ASSERT_EQ(PERegisterForEvents(&pe_, A, 0x1, nullptr), PE_SUCCESS);
    ASSERT_EQ(PERegisterForEvents(&pe_, B, 0x2, nullptr), PE_SUCCESS);
    ASSERT_EQ(PERegisterForEvents(&pe_, C, 0x2, nullptr), PE_SUCCESS);
    ASSERT_EQ(PEDetachEvent(&pe_, B), PE_SUCCESS);
    EXPECT_EQ(peSendEvent(&pe_, 0x2, nullptr), 0x103u);                 // slot 1 is free, slot 2 matches
    ASSERT_EQ(PERegisterForEvents(&pe_, A, 0x2, nullptr), PE_SUCCESS);  // takes slot 1
    // Slot order decides, not age: A was registered last but sits in slot 1, ahead of C in slot 2.
    EXPECT_EQ(peSendEvent(&pe_, 0x2, nullptr), 0x101u);
}

// Registering, detaching and raising from inside a callback: the registry's
// lock is not held while a callback runs.
void* g_pe = nullptr;
u32 Reentrant(void*, u64 event, void*) {
    if (event == 0x1) {
        // The callback detaches itself while it is still running, so the detach must not wait for
        // this very call to end, and the registry's semaphore must be free at this point.
        EXPECT_EQ(PEDetachEvent(g_pe, Reentrant), PE_SUCCESS);
        EXPECT_EQ(PERegisterForEvents(g_pe, Callback<2>, 0x1, nullptr), PE_SUCCESS);
        return peSendEvent(g_pe, 0x1, nullptr);  // now reaches Callback<2>
    }
    return 0;
}

TEST_F(PeEventsTest, CallbacksMayUseTheRegistry) {
    g_pe = &pe_;
    ASSERT_EQ(PERegisterForEvents(&pe_, Reentrant, 0x1, nullptr), PE_SUCCESS);
    // 0x102 is the result of the inner peSendEvent, handed out through Reentrant and then through
    // the outer call.
    EXPECT_EQ(peSendEvent(&pe_, 0x1, nullptr), 0x102u);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].callback, 2);
}

TEST_F(PeEventsTest, BadArguments) {
    EXPECT_EQ(PERegisterForEvents(nullptr, A, 0x1, nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEDetachEvent(nullptr, A), PE_INVALID_HANDLE);
    // Raising reports a null handle as PE_FAILURE, unlike registering and detaching, which return
    // PE_INVALID_HANDLE.
    EXPECT_EQ(peSendEvent(nullptr, 0x1, nullptr), PE_FAILURE);
    // A null callback would leave the slot looking free.
    EXPECT_EQ(PERegisterForEvents(&pe_, nullptr, 0x1, nullptr), PE_FAILURE);
    // All slots are free and hold null here, so a plain comparison would find a match; null has to
    // be turned away first.
    EXPECT_EQ(PEDetachEvent(&pe_, nullptr), PE_FAILURE);
    // Three successful registrations show that the refused null callback used up no slot.
    ASSERT_EQ(PERegisterForEvents(&pe_, A, 0x1, nullptr), PE_SUCCESS);
    ASSERT_EQ(PERegisterForEvents(&pe_, B, 0x1, nullptr), PE_SUCCESS);
    ASSERT_EQ(PERegisterForEvents(&pe_, C, 0x1, nullptr), PE_SUCCESS);
}

}  // namespace
