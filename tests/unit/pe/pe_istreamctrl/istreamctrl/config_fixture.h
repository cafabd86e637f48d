// Scaffolding for the tests of the consumer factory, the decoder-event relay,
// the decoder resources, stream selection and play-state control: the real
// presentation engine (PECreate, PECreateiStreamCtrl) with its stream-control
// tasks on the stand-in platform, a test consumer class registered for every
// stream type through the factory's maker table, a PE event listener, and
// helpers that drive the command task the way the interface does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cPayload.h"
#include "cStream.h"
#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_display.h"
#include "decoder/standin_graphics.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"
#include "pe/pe_istreamctrl/pe_consumer_factory.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "usrapi/usrapi.h"
#include "util/env.h"

namespace ctrl2_test {

// Every call the test consumers record, in order, as "<input>:<name>" plus
// arguments where they matter ("1:EventSort_DecodeDone(1,0,77)").
class Journal {
public:
    void Add(const std::string& line) {
        std::lock_guard lock(m_);
        lines_.push_back(line);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_);
        return lines_;
    }
    // The lines whose name part (after "<input>:") starts with the prefix.
    std::vector<std::string> Matching(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : Lines()) {
            const auto colon = line.find(':');
            if (line.compare(colon + 1, prefix.size(), prefix) == 0) out.push_back(line);
        }
        return out;
    }
    bool Has(const std::string& line) const {
        const auto all = Lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    void Clear() {
        std::lock_guard lock(m_);
        lines_.clear();
    }

private:
    mutable std::mutex m_;
    std::vector<std::string> lines_;
};

inline Journal& TheJournal() {
    static Journal journal;
    return journal;
}

// What the test consumers answer, by "<input>:<operation>"; absent: 0 (or the
// base behaviour where the consumer defers to it).
inline std::map<std::string, u32>& Answers() {
    static std::map<std::string, u32> answers;
    return answers;
}
// The input whose consumer the maker refuses to build (-1 none).
inline int& RefuseMakeAt() {
    static int input = -1;
    return input;
}
inline int& Made() {
    static int made = 0;
    return made;
}

// A consumer of any stream type for the tests: it runs the base class's set-up
// and take-down (so that tasks, playback starts and states are real), records
// every operation stream control calls and answers the demultiplexer
// operations as the test says.
class TestConsumer : public cPEConsumer {
public:
    TestConsumer(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input) : type_{type} {
        m_Input = input;
    }
    // Records whether the playback it was configured with was still open:
    // "<input>:Deleted(open)", "(closed)" or "(none)".
    ~TestConsumer() override {
        const char* playback = "none";
        if (playbackIndex) playback = standin::decode::Playback(playbackIndex).open ? "open" : "closed";
        TheJournal().Add(std::to_string(m_Input) + ":Deleted(" + playback + ")");
    }

    _tagPE_CONSUMER_CONFIG_INFO lastConfig{};
    u32 configures = 0;
    // Index of the platform playback it was configured with, 0 none: input + 1,
    // except for input 3, which only exists on the BD types and rides on
    // input 2's playback.
    bdvd_playback_index playbackIndex = 0;
    // While set, the event sorters wait for it (keeps the relay busy).
    u32 gate = 0;
    // The decode-done sorter takes this long (keeps the relay inside it).
    std::atomic<u32> sortMsec{0};
    // PG/IG/subtitle stream the Get operations report.
    int pgPid = -1, pgActive = 0, igPid = -1, igActive = 0, stPid = -1, stActive = 0;

    u32 Answer(const std::string& op, u32 fallback = PE_SUCCESS) const {
        const auto it = Answers().find(std::to_string(m_Input) + ":" + op);
        return it == Answers().end() ? fallback : it->second;
    }
    u32 Note(const std::string& op, const std::string& args = "", u32 fallback = PE_SUCCESS) {
        TheJournal().Add(std::to_string(m_Input) + ":" + op + (args.empty() ? "" : "(" + args + ")"));
        return Answer(op, fallback);
    }
    static std::string Args(std::initializer_list<long> values) {
        std::string s;
        for (long v : values) s += (s.empty() ? "" : ",") + std::to_string(v);
        return s;
    }

    u32 Configure(_tagPE_CONSUMER_CONFIG_INFO* config) override {
        ++configures;
        lastConfig = *config;
        playbackIndex = 0;
        if (config->playback)
            playbackIndex = static_cast<bdvd_playback_index>(
                config->input == PE_ISTREAMCTRL_INPUT_TS ? 3 : config->input + 1);
        const u32 answer = Note("Configure", std::to_string(type_));
        return answer != PE_SUCCESS ? answer : cPEConsumer::Configure(config);
    }
    u32 Reset() override {
        (void)Note("Reset");
        return cPEConsumer::Reset();
    }
    u32 Run() override {
        const u32 answer = Note("Run");
        return answer != PE_SUCCESS ? answer : cPEConsumer::Run();
    }
    u32 Stop() override {
        (void)Note("Stop");
        return cPEConsumer::Stop();
    }
    u32 SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override {
        if (gate) OS_SemTakeTrack(gate, OS_WAIT_FOREVER, __FILE__, __LINE__);
        const u32 answer =
            Note("SetRate", Args({static_cast<long>(rate->direction), static_cast<long>(rate->rate)}));
        if (answer == PE_SUCCESS) SetPlayRate(*rate);
        return answer;
    }
    u32 StillOnOff(int on) override { return Note("StillOnOff", Args({on})); }
    u32 RequestDecodeDoneEvent() override { return Note("RequestDecodeDoneEvent"); }
    u32 Flush_SubTasks() override { return Note("Flush"); }
    u32 EventSort_DecodeDone(int kind, unsigned index, unsigned value) override {
        if (gate) OS_SemTakeTrack(gate, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (const u32 ms = sortMsec.load()) (void)OS_TaskDelayMsec(ms);
        return Note("EventSort_DecodeDone", Args({kind, index, value}));
    }
    u32 EventSort_PresentationStart(int kind, unsigned index, unsigned value) override {
        return Note("EventSort_PresentationStart", Args({kind, index, value}));
    }
    u32 SetGraphicsDecoder(void* decoder, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) override {
        return Note("SetGraphicsDecoder", Args({decoder != nullptr, mode}));
    }

    // ---- stream selection ----------------------------------------------------
    u32 DemuxAddVideoPS(int id, int sub, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stc,
                        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) override {
        return Note("DemuxAddVideoPS", Args({id, sub, type, Which(decoder), sync, static_cast<long>(stc)}));
    }
    u32 DemuxAddVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stc,
                        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) override {
        return Note("DemuxAddVideoTS", Args({pid, type, Which(decoder), sync, static_cast<long>(stc)}));
    }
    u32 DemuxAddSSVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                          _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*,
                          int dependentPid, _tagPE_ISTREAMCTRL_INPUT dependentInput) override {
        return Note("DemuxAddSSVideoTS", Args({pid, type, Which(decoder), dependentPid, dependentInput}));
    }
    u32 AttachSSVideoDependent(void*) override { return Note("AttachSSVideoDependent"); }
    u32 DetachSSVideoDependent() override { return Note("DetachSSVideoDependent"); }
    u32 CloseCaptureVideoTS() override { return Note("CloseCaptureVideoTS"); }
    u32 OpenCaptureVideoPS(int id, int sub, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                           _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request) override {
        return Note("OpenCaptureVideoPS", Args({id, sub, type, request != nullptr}));
    }
    u32 CloseCaptureVideoPS() override { return Note("CloseCaptureVideoPS"); }
    u32 DecodeThumbnailImage(void* data, unsigned size, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image,
                             void* context) override {
        return Note("DecodeThumbnailImage", Args({data != nullptr, static_cast<long>(size), image != nullptr,
                                                  context != nullptr}));
    }
    u32 DemuxAddSecondaryVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode* decoder,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE, u32,
                                 _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) override {
        const u32 answer = Note("DemuxAddSecondaryVideoTS", Args({pid, type, Which(decoder)}));
        if (answer == PE_SUCCESS) m_hSecondaryVideoDecoder = decoder;
        return answer;
    }
    u32 DemuxAddAudioPS(int id, int sub, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE, u32) override {
        return Note("DemuxAddAudioPS",
                    Args({id, sub, type, Which(decoder), static_cast<long>(attributes->samplingFrequency),
                          static_cast<long>(attributes->channels)}));
    }
    u32 DemuxAddAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                        _tagPE_ISTREAMCTRL_SYNC_MODE, u32) override {
        return Note("DemuxAddAudioTS",
                    Args({pid, type, Which(decoder), static_cast<long>(attributes->samplingFrequency),
                          static_cast<long>(attributes->channels)}));
    }
    u32 DemuxAddSecondaryAudioTS(int pid, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*, bdvd_decode* decoder,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE, u32) override {
        const u32 answer = Note("DemuxAddSecondaryAudioTS", Args({pid, type, Which(decoder)}));
        if (answer == PE_SUCCESS) m_hSecondaryAudioDecoder = decoder;
        return answer;
    }
    u32 DemuxRemoveVideoPS() override { return Note("DemuxRemoveVideoPS"); }
    u32 DemuxRemoveAudioPS() override { return Note("DemuxRemoveAudioPS"); }
    u32 DemuxRemoveAudioTS() override { return Note("DemuxRemoveAudioTS"); }
    u32 DemuxRemoveSecondaryVideoTS() override {
        m_hSecondaryVideoDecoder = nullptr;
        return Note("DemuxRemoveSecondaryVideoTS");
    }
    u32 DemuxRemoveSecondaryAudioTS() override {
        m_hSecondaryAudioDecoder = nullptr;
        return Note("DemuxRemoveSecondaryAudioTS");
    }
    u32 DemuxAddPGTS(int pid, void*) override { return Note("DemuxAddPGTS", Args({pid})); }
    u32 DemuxAddSSBasePGTS(long pid, void*) override { return Note("DemuxAddSSBasePGTS", Args({pid})); }
    u32 DemuxAddIGTS(int pid, void*) override { return Note("DemuxAddIGTS", Args({pid})); }
    u32 DemuxAddSSBaseIGTS(long pid, void*) override { return Note("DemuxAddSSBaseIGTS", Args({pid})); }
    u32 DemuxAddSubTextTS(int pid, void* decoder, _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES*) override {
        return Note("DemuxAddSubTextTS", Args({pid, decoder != nullptr}));
    }
    u32 DemuxRemovePGTS() override { return Note("DemuxRemovePGTS"); }
    u32 DemuxRemoveDependentPGTS(bool close) override {
        return Note("DemuxRemoveDependentPGTS", Args({close}));
    }
    u32 DemuxRemoveIGTS() override { return Note("DemuxRemoveIGTS"); }
    u32 DemuxRemoveDependentIGTS(bool close) override {
        return Note("DemuxRemoveDependentIGTS", Args({close}));
    }
    u32 DemuxRemoveSubTextTS() override { return Note("DemuxRemoveSubTextTS"); }
    u32 DemuxRemoveSubpicPS() override { return Note("DemuxRemoveSubpicPS"); }
    u32 DemuxGetPGTS(int* pid, int* active) override {
        *pid = pgPid;
        *active = pgActive;
        return PE_SUCCESS;
    }
    u32 DemuxGetIGTS(int* pid, int* active) override {
        *pid = igPid;
        *active = igActive;
        return PE_SUCCESS;
    }
    u32 DemuxGetSubTextTS(int* pid, int* active) override {
        *pid = stPid;
        *active = stActive;
        return PE_SUCCESS;
    }

    // 1 primary, 2 secondary, 0 none, -1 another.
    static long Which(const bdvd_decode* decoder) {
        if (!decoder) return 0;
        if (decoder == WexaDecode.load()) return 1;
        if (decoder == WexaDecodeScnd.load()) return 2;
        return -1;
    }

private:
    _tagPE_ISTREAMCTRL_STREAM_TYPE type_;
};

inline cPEConsumer* MakeTestConsumer(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input) {
    if (RefuseMakeAt() == input) return nullptr;
    ++Made();
    return new TestConsumer(type, input);
}

// What a PE listener received.
struct PeEvent {
    u64 event = 0;
    std::vector<u32> words;  // the data record's words (none for null data); a stream notice's code
    const void* noticeContext = nullptr;
};

// The real engine: PE object, stream-control handle with its two tasks, the
// test consumers in the factory, a listener for every PE event and the
// platform's audio outputs (so that the mixer configuration is readable).
class StrmFixture : public ::testing::Test {
protected:
    void SetUp() override {
        leaks_ = std::make_unique<OsLeakCheck>();
        TheJournal().Clear();
        Answers().clear();
        RefuseMakeAt() = -1;
        Made() = 0;
        fTBSS = 0;
        // Controls set by an earlier test (memory modes, refusals) go.
        EXPECT_TRUE(standin::decode::ResetForTests());
        if (graphics_) {
            void* pe = nullptr;
            ASSERT_EQ(PECreate(&pe, PE_ICONFIGURE_VIDEO_FORMAT_INVALID), PE_SUCCESS);
            pe_ = static_cast<tagPEHANDLE*>(pe);
        } else {
            BareEngineUp();
        }
        pe_->hIConfigure = &config_;
        for (u8& id : config_.metadataOffsetId) id = 255;
        ASSERT_EQ(PERegisterForEvents(pe_, &StrmFixture::Listener, ~0ull, this), PE_SUCCESS);
        bdvd_audio_output_open_settings audio{};
        (void)bdvd_audio_output_get_default_config(&audio.config);
        ASSERT_EQ(bdvd_audio_output_open(&audio), bdvd_ok);
        ASSERT_EQ(PECreateiStreamCtrl(pe_), PE_SUCCESS);
        h = pe_->hIStreamCtrl;
        ASSERT_NE(h, nullptr);
        for (i32 type = 0; type < PE_ISTREAMCTRL_STREAM_TYPE_NONE; ++type) {
            if (PEConsumerMaker previous = peiStrmSetConsumerMaker(type, MakeTestConsumer))
                makers_.emplace_back(type, previous);
        }
        savedDeselect_ = fEnableStreamDeselect;
        savedBackground_ = fEnableBDJBackground;
        mutex = pe_->semBdvdMutex;
        (void)UsrInitialize();
        (void)UsrRegisterCallback(&StrmFixture::UsrListener, this);
    }

    void TearDown() override {
        if (h) {
            if (h->EngineState != PE_ENGINE_STATE_NOT_CONFIGURED) (void)Send(2, 0);
            for (cPEConsumer*& c : h->consumer) {  // put in place by a test on an unconfigured handle
                if (c) {
                    (void)c->Reset();
                    delete c;
                    c = nullptr;
                }
            }
        }
        for (cStream*& s : inputs_) {
            StreamTearDown(s, nullptr);
            s = nullptr;
        }
        for (u8*& m : inputMemory_) {
            if (m) OS_MemFree(m);
            m = nullptr;
        }
        for (auto& [type, maker] : makers_) (void)peiStrmSetConsumerMaker(type, maker);
        makers_.clear();
        fEnableStreamDeselect = savedDeselect_;
        fEnableBDJBackground = savedBackground_;
        fTBSS = 0;
        (void)UsrRemoveCallback(&StrmFixture::UsrListener);
        (void)UsrUninitialize();
        if (pe_) {
            pe_->hIConfigure = nullptr;
            EXPECT_EQ(PEDeleteiStreamCtrl(pe_), PE_SUCCESS);
            (void)PEDetachEvent(pe_, &StrmFixture::Listener);
            bdvd_audio_output_close();
            if (graphics_)
                (void)PEDelete(pe_);
            else
                BareEngineDown();
        }
        (void)EnvUnset("MISAUTHORED");
        leaks_->expectNothingLeft();
    }

    // The threaded tests run the engine without DirectFB (whose own threads
    // ThreadSanitizer reports): the PE object's platform parts are made here
    // as PECreate makes them, minus the graphics.
    bool graphics_ = true;
    void BareEngineUp() {
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        void* memory = OS_MemAlloc(sizeof(tagPEHANDLE));
        ASSERT_NE(memory, nullptr);
        pe_ = new (memory) tagPEHANDLE{};
        WexaDisplay = bdvd_display_open(bdvd_display_primary);
        pe_->semBdvdMutex = OS_SemBCreate(0, 1);
        g_bdvdMutex = pe_->semBdvdMutex;
        pe_->semEvent = OS_SemBCreate(0, 1);
    }
    void BareEngineDown() {
        (void)bdvd_display_close(WexaDisplay);
        WexaDisplay = nullptr;
        g_bdvdMutex = 0;
        OS_SemDelete(pe_->semBdvdMutex);
        OS_SemDelete(pe_->semEvent);
        OS_MemFree(pe_);
        pe_ = nullptr;
        bdvd_uninit();
    }

    // As the interface posts a synchronous command.
    u32 Send(u32 code, uintptr_t a1 = 0, uintptr_t a2 = 0, uintptr_t a3 = 0, uintptr_t a4 = 0,
             uintptr_t a5 = 0, uintptr_t a6 = 0) {
        return peiStrmSendCommand(h, code, a1, a2, a3, a4, a5, a6, 1);
    }

    u32 Configure(_tagPE_ISTREAMCTRL_STREAM_TYPE type) { return Send(1, static_cast<uintptr_t>(type)); }

    // An input stream of the kind the disc reader attaches.
    cStream* InputStream(u32 input) {
        if (!inputs_[input]) {
            inputs_[input] = new cStream;
            inputMemory_[input] = static_cast<u8*>(OS_MemAlloc(4 * sizeof(cPEStreamMessage)));
            EXPECT_EQ(inputs_[input]->Initialize(inputMemory_[input], sizeof(cPEStreamMessage), 4, "input"),
                      0);
        }
        return inputs_[input];
    }

    // Configured, every input of the type attached (state 2) and, when asked,
    // running (state 3).
    void Ready(_tagPE_ISTREAMCTRL_STREAM_TYPE type, bool run = false) {
        ASSERT_EQ(Configure(type), PE_SUCCESS);
        for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input)
            if (h->consumer[input]) {
                ASSERT_EQ(Send(4, input, reinterpret_cast<uintptr_t>(InputStream(input))), 0u);
            }
        ASSERT_EQ(h->EngineState.load(), PE_ENGINE_STATE_READY);
        if (run) {
            ASSERT_EQ(Send(30), PE_SUCCESS);
            ASSERT_EQ(h->EngineState.load(), PE_ENGINE_STATE_RUNNING);
        }
        TheJournal().Clear();
    }

    TestConsumer* Consumer(u32 input) const { return static_cast<TestConsumer*>(h->consumer[input]); }

    // Lets every task finish what it was given: on the virtual clock the
    // delay ends only once nothing else can run before it.
    static void Settle() { (void)OS_TaskDelayMsec(500); }

    // Posts a decoder-event message to "PE_CALLBACK" as the callback (or the
    // display task) would.
    void PostRelay(std::initializer_list<u32> words) {
        u8* raw = h->pCallbackStream->GetMsg(OS_NO_WAIT);
        ASSERT_NE(raw, nullptr);
        std::memset(raw, 0, h->pCallbackStream->msgSize_);
        u32 i = 0;
        for (u32 w : words) reinterpret_cast<tagPE_DECODER_EVENT_MSG*>(raw)->word[i++] = w;
        ASSERT_EQ(h->pCallbackStream->SendMsg(raw, OS_NO_WAIT), 0);
    }

    // The decoder's callback as the platform calls it.
    void Notify(bdvd_decode* decoder, bdvd_decode_event_e event, u32 data1 = 0, u32 data2 = 0,
                bdvd_decode_pts_report report = {}) {
        (void)peDecodeNotify_cb(decoder, event, data1, data2, 0, 0, 0, 0, &report, h);
    }

    std::vector<PeEvent> Events(u64 event) const {
        std::lock_guard lock(eventsLock_);
        std::vector<PeEvent> out;
        for (const auto& e : events_)
            if (e.event == event) out.push_back(e);
        return out;
    }
    void ClearEvents() {
        std::lock_guard lock(eventsLock_);
        events_.clear();
        splash_.clear();
    }
    std::vector<uintptr_t> Splash() const {
        std::lock_guard lock(eventsLock_);
        return splash_;
    }

    // The maker the factory had before the fixture replaced it.
    PEConsumerMaker RealMaker(i32 type) const {
        for (const auto& [t, maker] : makers_)
            if (t == type) return maker;
        return nullptr;
    }

    u32 FreeCallbackMessages() const {
        return static_cast<u32>(OS_MsgQNumMsgs(h->pCallbackStream->freeList_));
    }

    tagPEHANDLE* pe_ = nullptr;
    tagISTREAMCTRLHANDLE* h = nullptr;
    tagICONFIGUREHANDLE config_{};
    u32 mutex = 0;
    u32 ptsAnswer = 0xFFFFFFFF;  // what the listener answers to PE_EVENT_PTS
    u32 ptsGate = 0;             // while set, the PTS listener waits for it
    u32 ptsCommand = 0;          // while set, the PTS listener then sends this command and waits for it

private:
    static u32 Listener(void* context, u64 event, void* data) {
        auto* self = static_cast<StrmFixture*>(context);
        PeEvent e{event, {}};
        u32 words = 0;
        if (event == PE_EVENT_PTS) words = 7;
        if (data && event == PE_EVENT_STREAM_NOTICE) {
            const auto* notice = static_cast<const tagPE_EVENT_STREAM_NOTICE*>(data);
            e.words.push_back(notice->code);
            e.noticeContext = notice->context;
        } else if (data) {
            for (u32 i = 0; i < words; ++i) e.words.push_back(static_cast<const u32*>(data)[i]);
        }
        {
            std::lock_guard lock(self->eventsLock_);
            self->events_.push_back(e);
        }
        if (event == PE_EVENT_PTS) {
            if (self->ptsGate) OS_SemTakeTrack(self->ptsGate, OS_WAIT_FOREVER, __FILE__, __LINE__);
            if (self->ptsCommand) (void)peiStrmSendCommand(self->h, self->ptsCommand, 0, 0, 0, 0, 0, 0, 1);
            return self->ptsAnswer;
        }
        return 0;
    }
    static i32 UsrListener(ZEBU_STATUS_EVENT* event, void* context) {
        auto* self = static_cast<StrmFixture*>(context);
        if (event->type == USR_EVENT_SPLASH_SCREEN) {
            std::lock_guard lock(self->eventsLock_);
            self->splash_.push_back(event->p1);
        }
        return 0;
    }

    std::unique_ptr<OsLeakCheck> leaks_;
    std::vector<std::pair<i32, PEConsumerMaker>> makers_;
    cStream* inputs_[PE_ISTREAMCTRL_INPUT_COUNT] = {};
    u8* inputMemory_[PE_ISTREAMCTRL_INPUT_COUNT] = {};
    u32 savedDeselect_ = 0;
    u32 savedBackground_ = 1;
    mutable std::mutex eventsLock_;
    std::vector<PeEvent> events_;
    std::vector<uintptr_t> splash_;
};

}  // namespace ctrl2_test
