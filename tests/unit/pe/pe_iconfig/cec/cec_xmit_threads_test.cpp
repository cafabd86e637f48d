// Host transmissions and address queries from two threads of their own,
// racing the frames other devices send and the TV's cable being pulled and
// plugged, while the CEC task acquires addresses, sends and receives. On the
// real clock under ThreadSanitizer (and on the virtual clock elsewhere).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cec_test_support.h"
#include "decoder/standin_cec.h"
#include "decoder/standin_hdmi.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

using namespace cec_test;
namespace bus = standin::cec;
namespace hdmi = standin::hdmi;

std::vector<u8> TvEdid() {
    const auto path =
        std::filesystem::path(METANAV_TEST_DATA_DIR) / "edid" / "tv_1080p.edid";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct HostRecord {
    tagICONFIGUREHANDLE* h = nullptr;
    std::atomic<u32> active{0};
    std::atomic<u32> received{0};
    std::atomic<u32> misplaced{0};  // off the task, with the CEC mutex held, or a bad record
};

constexpr i32 kProbeTicks = 1000000;

void RecordingCallback(void* context, _tagCEC_EVENT_TYPE event, _tagCEC_MESSAGE* message) {
    auto* r = static_cast<HostRecord*>(context);
    char name[32] = {};
    OS_TaskNameSelf(name, sizeof name);
    bool misplaced = std::strcmp(name, kCecTaskName) != 0;
    if (OS_SemTakeTrack(r->h->cecMutex, kProbeTicks, __FILE__, __LINE__) == 0)
        OS_SemGive(r->h->cecMutex);
    else
        misplaced = true;
    if (event == CEC_EVENT_MESSAGE_RECEIVED) {
        misplaced = misplaced || !message || message->length == 0 || message->length > 15;
        ++r->received;
    } else if (event == CEC_EVENT_ACTIVE) {
        ++r->active;
    }
    if (misplaced) ++r->misplaced;
}

constexpr int kRounds = 120;

struct Actors {
    void* pe;
    u32 done;  // given by each actor at its end
    std::atomic<u32> unexpected{0};
};

// A host thread: sends to the TV and to an absent device, and reads the
// addresses and the idle state.
u32 HostActor(void* argument) {
    auto* a = static_cast<Actors*>(argument);
    for (int i = 0; i < kRounds; ++i) {
        _tagCEC_MESSAGE m{};
        m.destination = i % 4 ? 0 : 5;
        m.length = static_cast<u8>(1 + i % 3);
        m.opcode = 0x8F;
        const u32 sent = PEiConfigureTransmitCECMessage(a->pe, &m);
        if (sent != PE_SUCCESS && sent != PE_FAILURE && sent != PE_INVALID_STATE) ++a->unexpected;
        u32 physical = 0;
        u8 logical = 0;
        if (PEiConfigureGetCECAddresses(a->pe, &physical, &logical) == PE_SUCCESS &&
            (physical != 0x1000 || (logical != 4 && logical != 8 && logical != 11 && logical != 15)))
            ++a->unexpected;
        (void)PEiConfigureIsCECIdle(a->pe);
        (void)OS_TaskDelayMsec(2);
    }
    (void)OS_SemGive(a->done);
    return 0;
}

// Other devices: the TV sends to the player and to everyone, and aborts.
u32 DeviceActor(void* argument) {
    auto* a = static_cast<Actors*>(argument);
    const bus::Frame frames[] = {{.initiator = 0, .destination = 4, .bytes = {0x44, 0x41}},
                                 {.initiator = 0, .destination = 15, .bytes = {0x36}},
                                 {.initiator = 0, .destination = 4, .bytes = {0xFF}}};
    for (int i = 0; i < 45; ++i) {
        bus::InjectFrame(frames[i % 3]);
        (void)OS_TaskDelayMsec(8);
    }
    (void)OS_SemGive(a->done);
    return 0;
}

// The cable, pulled and plugged now and then.
u32 CableActor(void* argument) {
    auto* a = static_cast<Actors*>(argument);
    for (int i = 0; i < 6; ++i) {
        (void)OS_TaskDelayMsec(40);
        hdmi::Unplug();
        (void)OS_TaskDelayMsec(5);
        hdmi::Plug();
    }
    (void)OS_SemGive(a->done);
    return 0;
}

TEST(CecXmitThreadsTest, HostTransmitsRaceReceivedFramesAndCableEvents) {
    OsLeakCheck leaks;
    LogCapture log;  // the expected overflow and refusal lines stay off the console
    {
        BareCec bare;
        ASSERT_TRUE(bare.Make());
        ASSERT_TRUE(bare.MakeQueues());
        ASSERT_TRUE(bare.StartTask());
        tagICONFIGUREHANDLE* h = bare.h();
        void* pe = bare.pe();
        HostRecord record;
        record.h = h;
        hdmi::SetTvEdid(TvEdid());
        ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe, RecordingCallback, &record), PE_SUCCESS);
        hdmi::Plug();
        ASSERT_TRUE(WaitUntil([&] { return StateOf(h) == CEC_STATE_ACTIVE; }, 10000));

        Actors actors{pe, OS_SemCCreateNamed(0, 0, "actors done")};
        ASSERT_NE(actors.done, 0u);
        const struct {
            const char* name;
            u32 (*entry)(void*);
        } roles[] = {
            {"host1", HostActor}, {"host2", HostActor}, {"device", DeviceActor}, {"cable", CableActor}};
        std::vector<u32> tasks;
        for (const auto& role : roles) {
            const u32 task =
                OS_TaskSpawnParam(role.name, 100, 65536, role.entry, static_cast<void*>(&actors), 0);
            ASSERT_TRUE(task != 0 && task != OS_INVALID_HANDLE);
            tasks.push_back(task);
        }
        for (std::size_t i = 0; i < tasks.size(); ++i)
            ASSERT_EQ(OS_SemTakeTrack(actors.done, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
        for (u32 task : tasks) {
            ASSERT_EQ(OS_TaskJoin(task), 0);
            (void)OS_TaskDelete(task);
        }
        (void)OS_SemDelete(actors.done);
        EXPECT_EQ(actors.unexpected.load(), 0u);

        // Whatever the order was (and whichever cable events a full task
        // queue dropped), one more re-plug brings CEC back to the active
        // state, and a message still goes out acknowledged. Cable events the
        // platform still delivers may reset the transmit side (and lose the
        // message) meanwhile: the host then sends it again.
        hdmi::Unplug();
        ASSERT_TRUE(
            WaitUntil([&] { return h->cecHotPlug.load() == 0 && PEiConfigureIsCECIdle(pe) == 1; }, 30000))
            << log.text();
        hdmi::Plug();
        ASSERT_TRUE(WaitUntil(
            [&] { return StateOf(h) == CEC_STATE_ACTIVE && PEiConfigureIsCECIdle(pe) == 1; }, 30000));
        bool acknowledged = false;
        for (int attempt = 0; attempt < 10 && !acknowledged; ++attempt) {
            bus::ClearLog();
            _tagCEC_MESSAGE m{};
            m.destination = 0;
            m.length = 1;
            m.opcode = 0x83;
            (void)PEiConfigureTransmitCECMessage(pe, &m);
            acknowledged = WaitUntil(
                [&] {
                    for (const bus::LogEntry& e : bus::Log())
                        if (e.source == bus::Source::Player && e.bytes == std::vector<u8>{0x83} &&
                            e.outcome == bus::Answer::Ack)
                            return true;
                    return false;
                },
                3000);
        }
        EXPECT_TRUE(acknowledged);
        EXPECT_GT(record.received.load(), 0u);
        EXPECT_GT(record.active.load(), 0u);
        EXPECT_EQ(record.misplaced.load(), 0u);

        ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe, nullptr, nullptr), PE_SUCCESS);
        ASSERT_TRUE(WaitUntil([&] { return PEiConfigureIsCECIdle(pe) == 1; }, 10000));
        ASSERT_TRUE(bare.StopTask());
        EXPECT_EQ(StateOf(h), CEC_STATE_UNINITIALIZED);
        hdmi::Unplug();
    }
    leaks.expectNothingLeft();
}

}  // namespace
