// The stand-in HDMI transmitter and its virtual TV: hot-plug and unplug reach
// the callbacks installed at the time, on the platform's task; the
// capabilities come from the TV's EDID; settings and InfoFrames are kept as
// given.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "decoder/bdvd_hdmi.h"
#include "decoder/hdmi_edid.h"
#include "recorders/log_capture.h"
#include "periph_platform.h"

namespace {

using periph::RunMs;

// Collects the calls the transmitter makes. The static functions have the plain C callback shape
// and get their Recorder back through the context pointer, so one instance can serve all four
// callbacks. Calls are added on the platform's task while the test reads them from its own, hence
// the mutex.
struct Recorder {
    struct Call {
        std::string what;
        std::string task;
        // The answer of bdvd_output_hdmi_hotplug_handler_active as seen from inside the callback,
        // not after it.
        bool handlerActive;
    };
    // May stay null; handlerActive is then recorded as false without asking the transmitter.
    bdvd_output_hdmi* hdmi = nullptr;
    std::mutex m;
    std::vector<Call> calls;

    void add(const char* what) {
        const std::string task = periph::TaskName();
        // Asked before the lock is taken, so the mutex is never held during a call into the
        // transmitter.
        const bool active = hdmi && bdvd_output_hdmi_hotplug_handler_active(hdmi) != 0;
        std::lock_guard lk(m);
        calls.push_back({what, task, active});
    }
    // Returns a copy made under the lock, so a comparison is not disturbed by a callback arriving
    // meanwhile.
    std::vector<std::string> names() {
        std::lock_guard lk(m);
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.what);
        return out;
    }
    static void Hotplug(void* self) { static_cast<Recorder*>(self)->add("hotplug"); }
    static void Disconnect(void* self) { static_cast<Recorder*>(self)->add("disconnect"); }
    static void CecConnect(void* self) { static_cast<Recorder*>(self)->add("cec connect"); }
    static void CecDisconnect(void* self) { static_cast<Recorder*>(self)->add("cec disconnect"); }
};

using Names = std::vector<std::string>;

class HdmiTest : public periph::PlatformTest {
protected:
    // The base set-up has to come first: opening the output yields null while the platform is not
    // initialised. A failed assertion here keeps the test body from running with a null handle.
    void SetUp() override {
        periph::PlatformTest::SetUp();
        hdmi_ = bdvd_output_hdmi_open(1);
        ASSERT_NE(hdmi_, nullptr);
        rec_.hdmi = hdmi_;
    }
    // Uses EXPECT because gtest's ASSERT macros only work in functions returning void. If the read
    // fails, the test is marked failed and goes on with the struct as it then is.
    bdvd_output_hdmi_settings Get() {
        bdvd_output_hdmi_settings s{};
        EXPECT_EQ(bdvd_output_hdmi_get(hdmi_, &s), bdvd_ok);
        return s;
    }
    // Reads, changes and writes back the whole settings block, so CEC callbacks installed earlier
    // stay in place. InstallCec does the same the other way round.
    void InstallHotplug() {
        bdvd_output_hdmi_settings s = Get();
        s.hotplug = Recorder::Hotplug;
        s.hotplug_context = &rec_;
        s.disconnect = Recorder::Disconnect;
        s.disconnect_context = &rec_;
        ASSERT_EQ(bdvd_output_hdmi_set(hdmi_, &s), bdvd_ok);
    }
    void InstallCec() {
        bdvd_output_hdmi_settings s = Get();
        s.cec_connect = Recorder::CecConnect;
        s.cec_connect_context = &rec_;
        s.cec_disconnect = Recorder::CecDisconnect;
        s.cec_disconnect_context = &rec_;
        ASSERT_EQ(bdvd_output_hdmi_set(hdmi_, &s), bdvd_ok);
    }

    bdvd_output_hdmi* hdmi_ = nullptr;
    // The context of the installed callbacks. As a fixture member it lives until after TearDown,
    // so the pointer stays valid for events still pending when a test body ends.
    Recorder rec_;
};

TEST_F(HdmiTest, HotplugReachesTheArmedCallbackOnThePlatformTask) {
    EXPECT_EQ(bdvd_output_hdmi_open(1), hdmi_) << "one transmitter, the same handle on every open";
    standin::hdmi::SetTvEdid(periph::ReadEdid("tv_1080p.edid"));
    standin::hdmi::Plug();
    RunMs(50);
    EXPECT_TRUE(rec_.names().empty()) << "no callback is installed yet";

    // Installing the callback with the TV present raises hot-plug once; the
    // handler counts as active from then until the callback has returned.
    InstallHotplug();
    // Already active although the callback has not run: the flag covers the waiting event as well
    // as the run itself.
    EXPECT_NE(bdvd_output_hdmi_hotplug_handler_active(hdmi_), 0);
    EXPECT_TRUE(rec_.names().empty()) << "never inside the call that caused it";
    RunMs(1);
    // Has to be an ASSERT, because calls[0] is indexed below.
    ASSERT_EQ(rec_.names(), Names{"hotplug"});
    EXPECT_EQ(rec_.calls[0].task, "standin_hdmi");
    EXPECT_TRUE(rec_.calls[0].handlerActive);
    EXPECT_EQ(bdvd_output_hdmi_hotplug_handler_active(hdmi_), 0);

    // Writing the settings back with the same callbacks is no new hot-plug.
    bdvd_output_hdmi_settings s = Get();
    // Changes an unrelated field, so the write is a real change of settings and still must not
    // raise hot-plug again.
    s.colorimetry = bdvd_video_colorimetry_itu_r_bt_709;
    ASSERT_EQ(bdvd_output_hdmi_set(hdmi_, &s), bdvd_ok);
    RunMs(10);
    EXPECT_EQ(rec_.names(), Names{"hotplug"});

    standin::hdmi::Unplug();
    RunMs(10);
    standin::hdmi::Plug();
    RunMs(10);
    EXPECT_EQ(rec_.names(), (Names{"hotplug", "disconnect", "hotplug"}));
    // Two hot-plugs: one raised by installing the callback and one by plugging in again. The very
    // first Plug found no callback and is not counted.
    const auto made = standin::hdmi::Callbacks();
    EXPECT_EQ(made.hotplug, 2u);
    EXPECT_EQ(made.disconnect, 1u);
}

TEST_F(HdmiTest, CecCableCallbacksPairUpLikeTheHotplugOnes) {
    standin::hdmi::Plug();
    InstallCec();
    RunMs(1);
    EXPECT_EQ(rec_.names(), Names{"cec connect"});
    // No RunMs follows until the cable has been pulled and put back, so all five remaining events
    // are waiting together and their order can be checked. Writing back the CEC callbacks
    // unchanged raises no second "cec connect".
    InstallHotplug();
    standin::hdmi::Unplug();
    standin::hdmi::Plug();
    RunMs(1);
    // The hot-plug raised by its installation comes first, then the cable's events in order.
    EXPECT_EQ(rec_.names(),
              (Names{"cec connect", "hotplug", "disconnect", "cec disconnect", "hotplug", "cec connect"}));
}

// The event is raised by Plug, but the callback is gone before RunMs lets it be delivered. The
// active flag must drop to 0 even though no callback ran to clear it.
TEST_F(HdmiTest, ACallbackRemovedBeforeItsEventRunsIsNotCalled) {
    InstallHotplug();
    standin::hdmi::Plug();
    EXPECT_NE(bdvd_output_hdmi_hotplug_handler_active(hdmi_), 0);
    bdvd_output_hdmi_settings s = Get();
    s.hotplug = nullptr;
    s.hotplug_context = nullptr;
    ASSERT_EQ(bdvd_output_hdmi_set(hdmi_, &s), bdvd_ok);
    RunMs(10);
    EXPECT_TRUE(rec_.names().empty());
    EXPECT_EQ(bdvd_output_hdmi_hotplug_handler_active(hdmi_), 0);
}

// The engine frees a callback's context right after withdrawing it, so a
// withdrawal returns only once a run that had already begun is over; a
// callback may withdraw itself without waiting for itself.
struct SlowCallback {
    // Atomic because the platform's task sets the flags while the test polls them.
    std::atomic<bool> entered{false};
    std::atomic<bool> done{false};
    bdvd_output_hdmi* withdrawFrom = nullptr;  // set: the callback withdraws itself
    static void Run(void* self) {
        auto* me = static_cast<SlowCallback*>(self);
        me->entered = true;
        (void)OS_TaskDelayMsec(40);
        if (me->withdrawFrom) {
            bdvd_output_hdmi_settings s{};
            (void)bdvd_output_hdmi_get(me->withdrawFrom, &s);
            s.hotplug = nullptr;
            s.hotplug_context = nullptr;
            (void)bdvd_output_hdmi_set(me->withdrawFrom, &s);
        }
        // Set last, so in the self-withdrawing case it also shows that the set call made inside
        // the callback has returned.
        me->done = true;
    }
};

TEST_F(HdmiTest, WithdrawingACallbackWaitsForARunInProgress) {
    for (const bool fromInside : {false, true}) {
        SCOPED_TRACE(fromInside ? "withdrawn by itself" : "withdrawn by the engine");
        SlowCallback slow;
        slow.withdrawFrom = fromInside ? hdmi_ : nullptr;
        bdvd_output_hdmi_settings s = Get();
        s.hotplug = SlowCallback::Run;
        s.hotplug_context = &slow;
        ASSERT_EQ(bdvd_output_hdmi_set(hdmi_, &s), bdvd_ok);
        standin::hdmi::Plug();
        // Gives up after 100 steps, so a callback that never starts fails the assertion below
        // instead of hanging the test.
        for (int i = 0; i < 100 && !slow.entered; ++i) RunMs(1);
        ASSERT_TRUE(slow.entered);
        if (!fromInside) {
            s.hotplug = nullptr;
            s.hotplug_context = nullptr;
            ASSERT_EQ(bdvd_output_hdmi_set(hdmi_, &s), bdvd_ok);
            // The callback sleeps 40 ms after setting entered, and the poll notices that within
            // about a step, so the withdrawal lands in the middle of the run. Finding done set
            // right after the call shows that it waited.
            EXPECT_TRUE(slow.done) << "the withdrawal returned while the callback still ran";
        }
        // Matters for the self-withdrawing case, where the test has not waited yet; in the other
        // case done is already true and the loop ends at once.
        for (int i = 0; i < 100 && !slow.done; ++i) RunMs(1);
        EXPECT_TRUE(slow.done);
        EXPECT_EQ(Get().hotplug, nullptr);
        // Leaves the TV unplugged, so that the next round's installation raises nothing and its
        // Plug is what starts the callback.
        standin::hdmi::Unplug();
        RunMs(10);
    }
}

TEST_F(HdmiTest, CapabilitiesAreDecodedFromTheTvsEdid) {
    std::vector<u8> damaged = periph::ReadEdid("tv_1080p.edid");
    // The bytes of an EDID block add up to 0 modulo 256. Flipping the lowest bit of one byte moves
    // the sum by one, to 1 or 255, so the checksum no longer holds.
    damaged[20] ^= 0x01;
    struct Case {
        const char* name;
        std::vector<u8> edid;
        bool plugged;
        bdvd_result result;
        // Text the log must contain, or null where the case expects no particular line.
        const char* logged;
    };
    const Case cases[] = {
        {"unplugged", periph::ReadEdid("tv_1080p.edid"), false, bdvd_err_no_edid, "no sink connected"},
        {"a sink without EDID", {}, true, bdvd_err_no_edid, nullptr},
        {"a damaged EDID", damaged, true, bdvd_err_no_edid, "base block checksum"},
        {"the 1080p TV", periph::ReadEdid("tv_1080p.edid"), true, bdvd_ok, nullptr},
        {"the four-block TV", periph::ReadEdid("tv_4block.edid"), true, bdvd_ok, nullptr},
    };
    // Failed reads count too: the counter must go up by one per case and stands at 5 after the
    // last.
    u32 reads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::hdmi::SetTvEdid(c.edid);
        c.plugged ? standin::hdmi::Plug() : standin::hdmi::Unplug();
        LogCapture log;
        bdvd_hdmi_capabilities caps;
        // Filled with a non-zero pattern so that the zeros expected after a failure must have been
        // written by the call and cannot be left over from initialisation.
        std::memset(&caps, 0x5A, sizeof caps);
        EXPECT_EQ(bdvd_output_hdmi_get_capabilities(hdmi_, &caps), c.result);
        EXPECT_EQ(standin::hdmi::CapabilityReads(), ++reads);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
        if (c.result == bdvd_err_no_edid) {
            // A failed read still fills in the struct, with values that describe no usable sink;
            // F.F.F.F is the CEC notation for an invalid physical address.
            EXPECT_EQ(caps.preferred_format, bdvd_video_format_invalid);
            EXPECT_STREQ(caps.physical_address, "F.F.F.F");
            EXPECT_EQ(caps.is_hdmi, 0);
            EXPECT_EQ(caps.audio[bdvd_edid_audio_pcm].supported, 0);
        } else {
            // The reference comes from the decoder itself, so this checks that its result reaches
            // the caller unchanged, not that the decoding is right.
            const bdvd_hdmi_capabilities expected = standin::edid::Decode(c.edid).caps;
            EXPECT_EQ(caps.preferred_format, expected.preferred_format);
            EXPECT_EQ(std::memcmp(caps.formats, expected.formats, sizeof caps.formats), 0);
            EXPECT_EQ(std::memcmp(caps.audio, expected.audio, sizeof caps.audio), 0);
            EXPECT_STREQ(caps.physical_address, expected.physical_address);
            EXPECT_EQ(caps.is_hdmi, 1);
        }
    }
}

TEST_F(HdmiTest, SettingsComeBackAsSetAndBadValuesChangeNothing) {
    bdvd_output_hdmi_settings s = Get();
    EXPECT_EQ(s.hotplug, nullptr);
    EXPECT_EQ(s.colorimetry, bdvd_video_colorimetry_auto);
    EXPECT_EQ(s.color_depth, bdvd_video_color_depth_24bit);
    EXPECT_EQ(s.audio.coding, static_cast<u32>(bdvd_edid_audio_none));
    EXPECT_EQ(s.audio.digital_out_mode, 6u);

    s.colorimetry = bdvd_video_colorimetry_xvycc_709;
    s.color_depth = bdvd_video_color_depth_36bit;
    s.pixel_repetition = bdvd_pixel_repetition_2x;
    // Filled by position: the second value is digital_out_mode, the third sample_rate and the
    // fifth channel_info.
    s.audio = {bdvd_edid_audio_ac3, 2, 48000, 77, 0x0206, 1};
    ASSERT_EQ(bdvd_output_hdmi_set(hdmi_, &s), bdvd_ok);
    const bdvd_output_hdmi_settings back = Get();
    EXPECT_EQ(back.colorimetry, s.colorimetry);
    EXPECT_EQ(back.pixel_repetition, s.pixel_repetition);
    EXPECT_EQ(std::memcmp(&back.audio, &s.audio, sizeof s.audio), 0);

    LogCapture log;
    bdvd_output_hdmi_settings bad = s;
    bad.colorimetry = static_cast<bdvd_video_colorimetry_e>(7);
    // A valid change next to the invalid colorimetry. The later read must still give 2x, which
    // shows that a refused block is not applied in part.
    bad.pixel_repetition = bdvd_pixel_repetition_none;
    EXPECT_NE(bdvd_output_hdmi_set(hdmi_, &bad), bdvd_ok);
    // Starts again from the accepted settings, so that the audio mode is the only bad value. 6,
    // the initial mode, is accepted; 7 is refused.
    bad = s;
    bad.audio.digital_out_mode = 7;
    EXPECT_NE(bdvd_output_hdmi_set(hdmi_, &bad), bdvd_ok);
    EXPECT_TRUE(log.contains("bdvd_output_hdmi_set: value out of range")) << log.text();
    EXPECT_EQ(Get().pixel_repetition, bdvd_pixel_repetition_2x);
    EXPECT_EQ(Get().audio.digital_out_mode, 2u);
}

TEST_F(HdmiTest, InfoFramesAreRecordedAsGiven) {
    const char vendor[8] = {'M', 'E', 'T', 'A', 'N', 'A', 'V', 'X'};  // the full length: no terminator
    char description[16] = {};
    // Copies the nine characters without a terminator; the other seven bytes stay zero and must
    // not show up in descriptionText.
    std::memcpy(description, "BD Player", 9);
    ASSERT_EQ(bdvd_output_hdmi_set_spd_info(hdmi_, vendor, description), bdvd_ok);
    const auto spd = standin::hdmi::SpdInfoFrames();
    ASSERT_EQ(spd.size(), 1u);
    EXPECT_EQ(spd[0].vendorText(), "METANAVX");
    EXPECT_EQ(spd[0].descriptionText(), "BD Player");

    bdvd_output_hdmi_settings s = Get();
    s.audio = {bdvd_edid_audio_pcm, 0, 44100, 0, 2, 0};
    // Must precede bdvd_display_set_hdmi_audio, which takes no audio values of its own: the
    // recorded InfoFrame carries those from the settings.
    ASSERT_EQ(bdvd_output_hdmi_set(hdmi_, &s), bdvd_ok);
    auto* display = reinterpret_cast<bdvd_display*>(&s);  // any non-null display: only recorded
    ASSERT_EQ(bdvd_display_set_hdmi_audio(display, hdmi_), bdvd_ok);
    const auto audio = standin::hdmi::AudioInfoFrames();
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].display, display);
    EXPECT_EQ(audio[0].audio.sample_rate, 44100u);
    EXPECT_EQ(audio[0].audio.channel_info, 2u);
}

TEST_F(HdmiTest, BadHandlesAndArgumentsFailWithALogLine) {
    LogCapture log;
    bdvd_output_hdmi_settings s{};
    bdvd_hdmi_capabilities caps{};
    // A non-null pointer that never came from bdvd_output_hdmi_open, to tell a foreign handle from
    // a null one; the two are logged with different messages.
    auto* stranger = reinterpret_cast<bdvd_output_hdmi*>(&s);
    EXPECT_EQ(bdvd_output_hdmi_open(2), nullptr);
    EXPECT_NE(bdvd_output_hdmi_get(nullptr, &s), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_get(stranger, &s), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_set(hdmi_, nullptr), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_get_capabilities(hdmi_, nullptr), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_get_capabilities(stranger, &caps), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_set_spd_info(hdmi_, nullptr, "x"), bdvd_ok);
    EXPECT_NE(bdvd_display_set_hdmi_audio(nullptr, hdmi_), bdvd_ok);
    // This query has no error code to return, so a foreign handle reads as not active.
    EXPECT_EQ(bdvd_output_hdmi_hotplug_handler_active(stranger), 0);
    EXPECT_TRUE(log.contains("bdvd_output_hdmi_open: no HDMI output 2"));
    EXPECT_TRUE(log.contains("bdvd_output_hdmi_get: not an open HDMI output"));
    EXPECT_TRUE(log.contains("bdvd_output_hdmi_get: null HDMI output"));
    EXPECT_TRUE(log.contains("bdvd_display_set_hdmi_audio: null display"));
}

// A TV plugged in before the player starts is there once the engine installs
// its callback; the TV itself outlives the platform.
TEST(HdmiLifeCycle, TheTvOutlivesThePlatform) {
    // The TV's state is kept outside the platform and survives bdvd_uninit, so it is reset both
    // before and after to keep tests independent.
    periph::ResetControls();
    OsLeakCheck leaks;
    {
        LogCapture log;
        EXPECT_EQ(bdvd_output_hdmi_open(1), nullptr);
        EXPECT_TRUE(log.contains("bdvd_output_hdmi_open: the platform is not initialised"));
    }
    standin::hdmi::SetTvEdid(periph::ReadEdid("monitor_720p.edid"));
    standin::hdmi::Plug();
    // The second round shows that the platform can be started again, with fresh settings but with
    // the TV still plugged in from before.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        bdvd_output_hdmi* hdmi = bdvd_output_hdmi_open(1);
        ASSERT_NE(hdmi, nullptr);
        // Declared inside the round but destroyed only after bdvd_uninit, so the context stays
        // valid for the event left waiting at shutdown.
        Recorder rec;
        bdvd_output_hdmi_settings s{};
        ASSERT_EQ(bdvd_output_hdmi_get(hdmi, &s), bdvd_ok);
        EXPECT_EQ(s.hotplug, nullptr) << "the transmitter's settings start afresh";
        s.hotplug = Recorder::Hotplug;
        s.hotplug_context = &rec;
        ASSERT_EQ(bdvd_output_hdmi_set(hdmi, &s), bdvd_ok);
        RunMs(1);
        EXPECT_EQ(rec.names(), Names{"hotplug"});
        bdvd_hdmi_capabilities caps{};
        EXPECT_EQ(bdvd_output_hdmi_get_capabilities(hdmi, &caps), bdvd_ok);
        EXPECT_EQ(caps.preferred_format, bdvd_video_format_720p);
        // Pulled out while the event is still queued: the platform goes down regardless.
        standin::hdmi::Unplug();
        standin::hdmi::Plug();
        bdvd_uninit();
        // The handle stops being accepted once the platform is down, although the pointer itself
        // has not changed.
        EXPECT_NE(bdvd_output_hdmi_get(hdmi, &s), bdvd_ok);
        EXPECT_TRUE(standin::hdmi::TvPlugged());
        // 128 bytes is a single EDID block, the base block without extensions.
        EXPECT_EQ(standin::hdmi::TvEdid().size(), 128u);
    }
    leaks.expectNothingLeft();
    periph::ResetControls();
}

}  // namespace
