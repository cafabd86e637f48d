// What the push playback device's tests share: the stand-in platform taken
// down after each test (the device brings it up itself when no engine did),
// chunks the test owns and the device gives back through the release
// callback, counted per chunk, and a host loop that pushes a file in chunks
// and polls the device as a streaming client does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "decoder/bdvd.h"
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_display.h"
#include "decoder/standin_decode.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "playback_device/MORV_PlaybackDevice.h"
#include "runtime/wait_until.h"

namespace device_rig {

// Releases of the chunks, by data pointer: the callback takes nothing else.
class Releases {
public:
    static Releases& Of() {
        static Releases r;
        return r;
    }
    static void Callback(void* data) {
        std::lock_guard<std::mutex> g(Of().m_);
        ++Of().count_[data];
    }
    int count(const void* data) const {
        std::lock_guard<std::mutex> g(m_);
        auto it = count_.find(const_cast<void*>(data));
        return it == count_.end() ? 0 : it->second;
    }
    size_t total() const {
        std::lock_guard<std::mutex> g(m_);
        size_t n = 0;
        for (const auto& [p, c] : count_) n += static_cast<size_t>(c);
        return n;
    }
    void clear() {
        std::lock_guard<std::mutex> g(m_);
        count_.clear();
    }

private:
    mutable std::mutex m_;
    std::map<void*, int> count_;
};

// Chunks of the test's own memory, alive until the test ends.
class Chunks {
public:
    u8* make(const u8* bytes, size_t n) {
        store_.push_back(std::make_unique<u8[]>(std::max<size_t>(n, 1)));
        if (n) std::copy(bytes, bytes + n, store_.back().get());
        sizes_.push_back(n);
        return store_.back().get();
    }
    u8* make(size_t n, u8 fill = 0x47) {
        const std::vector<u8> bytes(n, fill);
        return make(bytes.data(), n);
    }
    const std::vector<std::unique_ptr<u8[]>>& all() const { return store_; }
    // Every chunk made went back exactly once.
    bool eachReleasedOnce() const {
        for (const auto& c : store_)
            if (Releases::Of().count(c.get()) != 1) return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<u8[]>> store_;
    std::vector<size_t> sizes_;
};

// The platform down before and after each test, free pacing unless asked.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin::decode::ResetForTests());
        standin::decode::SetPacing(pacing());
        Releases::Of().clear();
    }
    void TearDown() override {
        if (WexaDisplay) (void)bdvd_display_close(WexaDisplay);
        WexaDisplay = nullptr;
        WexaDecode = nullptr;
        WexaDecodeWindow = nullptr;
        bdvd_audio_output_close();
        bdvd_uninit();
        const standin::decode::LiveCounts left = standin::decode::LeftAtLastUninit();
        EXPECT_EQ(left.decoders, 0u) << "a decoder left open";
        EXPECT_EQ(left.windows, 0u) << "a decode window left open";
        EXPECT_EQ(left.playbacks, 0u) << "a playback channel left open";
        EXPECT_EQ(left.playback_buffers, 0u) << "playback buffers left";
    }
    virtual standin::decode::Pacing pacing() const { return standin::decode::Pacing::Free; }

    static std::vector<MORV_PlaybackVideoParams> Video(u16 streamId, u8 pesId, u8 subId,
                                                       MORV_VideoCodec codec) {
        return {MORV_PlaybackVideoParams{streamId, pesId, subId, codec}};
    }
    static std::vector<MORV_PlaybackAudioParams> Audio(u16 streamId, u8 pesId, u8 subId, u32 rate,
                                                       u8 channels, MORV_AudioCodec codec) {
        return {MORV_PlaybackAudioParams{streamId, pesId, subId, rate, channels, codec}};
    }

    // An elementary open of the fixture transport stream: H.264 on PID 0x100,
    // AC-3 on 0x101.
    static unsigned OpenTs(MORV_PlaybackDevice& d, unsigned depth = 0) {
        auto v = Video(0x100, 0, 0, 5);
        auto a = Audio(0x101, 0, 0, 48000, 2, 9);
        return d.open(1, v, a, depth, Releases::Callback);
    }

    // Waits on the OS clock until the device's event queue gives `id`;
    // the events taken on the way are kept.
    static bool WaitForEvent(MORV_PlaybackDevice& d, MORV_PlaybackEventID id,
                             std::vector<u64>* values = nullptr, u32 msec = 20000) {
        return WaitUntil(
            [&] {
                MORV_PlaybackEventID got{};
                unsigned long long value = 0;
                while (d.getEvent(got, value) == MORV_OK) {
                    if (values && got == MORV_PlaybackEventPosition) values->push_back(value);
                    if (got == id) return true;
                }
                return false;
            },
            msec);
    }
};

}  // namespace device_rig
