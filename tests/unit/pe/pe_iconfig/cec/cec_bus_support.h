// What the addressing and transmission tests share: the player's frames on
// the stand-in bus, the times of log lines, a host callback that keeps what
// it was given, and a whole configuration brought to CEC with the virtual TV
// on the cable. The task's partners are the engine's own here.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "cec_partners.h"
#include "cec_test_support.h"
#include "decoder/standin_cec.h"
#include "decoder/standin_hdmi.h"
#include "recorders/log_capture.h"
#include "rigs/pe_config_env.h"

namespace cec_bus {

namespace bus = standin::cec;
namespace hdmi = standin::hdmi;

inline std::vector<u8> Edid(const std::string& name) {
    const auto path = std::filesystem::path(METANAV_TEST_DATA_DIR) / "edid" / name;
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

// The player's frames on the bus, in the order they ended.
inline std::vector<bus::LogEntry> PlayerFrames() {
    std::vector<bus::LogEntry> out;
    for (const bus::LogEntry& e : bus::Log())
        if (e.source == bus::Source::Player) out.push_back(e);
    return out;
}
inline std::vector<u8> PolledAddresses() {
    std::vector<u8> out;
    for (const bus::LogEntry& e : PlayerFrames())
        if (e.poll) out.push_back(e.destination);
    return out;
}
inline std::string Describe(const std::vector<bus::LogEntry>& frames) {
    std::string text;
    for (const bus::LogEntry& e : frames) text += bus::Describe(e) + "\n";
    return text;
}
// How long a frame of `bytes` bytes (0: a poll) takes on the wire, in us.
constexpr u64 WireUs(std::size_t bytes) { return 4500 + 24000 * (1 + bytes); }
// When a frame began on the wire, in us of the OS clock.
inline u64 StartUs(const bus::LogEntry& e) { return e.time_us - WireUs(e.bytes.size()); }

// The OS clock times (ms; the log's time of day counts from the clock's
// start) of the logged lines that contain `fragment`, in order.
inline std::vector<u64> LineTimesMs(const std::string& text, const std::string& fragment) {
    std::vector<u64> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        unsigned h = 0, m = 0, s = 0, ms = 0;
        if (line.find(fragment) != std::string::npos &&
            std::sscanf(line.c_str(), "app %u:%u:%u.%u", &h, &m, &s, &ms) == 4)
            out.push_back(((h * 60ull + m) * 60ull + s) * 1000ull + ms);
        start = end + 1;
    }
    return out;
}

// A host event callback keeping every event and a copy of each message.
class HostEvents {
public:
    struct Event {
        _tagCEC_EVENT_TYPE type;
        bool withMessage;
        _tagCEC_MESSAGE message;
    };
    static void Callback(void* context, _tagCEC_EVENT_TYPE type, _tagCEC_MESSAGE* message) {
        auto* self = static_cast<HostEvents*>(context);
        std::lock_guard lock(self->m_);
        self->events_.push_back({type, message != nullptr, message ? *message : _tagCEC_MESSAGE{}});
    }
    std::vector<Event> events() const {
        std::lock_guard lock(m_);
        return events_;
    }
    std::vector<_tagCEC_MESSAGE> messages() const {
        std::vector<_tagCEC_MESSAGE> out;
        for (const Event& e : events())
            if (e.type == CEC_EVENT_MESSAGE_RECEIVED) out.push_back(e.message);
        return out;
    }
    u32 count(_tagCEC_EVENT_TYPE type) const {
        u32 n = 0;
        for (const Event& e : events()) n += e.type == type;
        return n;
    }
    void clear() {
        std::lock_guard lock(m_);
        events_.clear();
    }

private:
    mutable std::mutex m_;  // never held across an OS call
    std::vector<Event> events_;
};

inline std::vector<u8> Bytes(const _tagCEC_MESSAGE& m) {
    std::vector<u8> out;
    if (m.length == 0) return out;
    out.push_back(m.opcode);
    for (u32 i = 0; i + 1 < m.length && i < sizeof m.operands; ++i) out.push_back(m.operands[i]);
    return out;
}

inline _tagCEC_MESSAGE Message(u8 destination, std::vector<u8> bytes) {
    _tagCEC_MESSAGE m{};
    m.destination = destination;
    m.length = static_cast<u8>(bytes.size());
    if (!bytes.empty()) m.opcode = bytes[0];
    for (std::size_t i = 1; i < bytes.size() && i <= sizeof m.operands; ++i) m.operands[i - 1] = bytes[i];
    return m;
}

// A whole configuration with CEC traced, the host's callback installed and,
// once the test plugs the TV in (PlugTv), the virtual TV on the cable.
class CecBusTest : public PeConfigTest {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options o;
        o.env = {{"pe_debug_cec", "y"}};
        return o;
    }
    void SetUp() override {
        cec_partners::Reset();  // the engine's own partners
        PeConfigTest::SetUp();
        ASSERT_TRUE(WaitUntil([this] { return cec_test::StateOf(h()) == CEC_STATE_INACTIVE; }));
        ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe(), &HostEvents::Callback, &host_), PE_SUCCESS);
        ASSERT_TRUE(cec_test::WaitSettled(h()));
    }
    void TearDown() override {
        PeConfigTest::TearDown();
        cec_partners::Reset();
    }

    tagICONFIGUREHANDLE* h() const { return config(); }

    // The TV (with the EDID fixture `edid`, or none for "") plugged in; waits
    // for the acquisition to end, in the active state or not.
    void PlugTv(const std::string& edid = "tv_1080p.edid") {
        hdmi::SetTvEdid(edid.empty() ? std::vector<u8>{} : Edid(edid));
        bus::ClearLog();
        hdmi::Plug();
        ASSERT_TRUE(WaitUntil([this] { return h()->cecHotPlug.load() == 1; }));
        ASSERT_TRUE(WaitIdle());
    }
    // Until CEC is idle: no acquisition, nothing with the platform, nothing
    // queued or being handled.
    bool WaitIdle(u32 msec = 10000) {
        return WaitUntil([this] { return PEiConfigureIsCECIdle(pe()) == 1; }, msec);
    }
    // The TV on the cable and CEC active at logical address 4 (the TV alone
    // answers), with the bus log and the log cleared.
    void GoActive() {
        PlugTv();
        ASSERT_EQ(cec_test::StateOf(h()), CEC_STATE_ACTIVE) << log_.text();
        ASSERT_EQ(bus::LogicalAddress(), 4);
        bus::ClearLog();
        log_.clear();
        host_.clear();
    }

    LogCapture log_;
    HostEvents host_;
};

}  // namespace cec_bus
