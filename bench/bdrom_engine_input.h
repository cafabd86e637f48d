// The presentation engine configured as a navigator configures it, for a
// benchmark that feeds its main input: stream control of the setup's stream
// type with its input streams at the setup's depths (the main one for the
// disc reader's stream 0, so that the reader's pacing sees the consumer's
// fill; the others stay empty), a clip's video and primary audio selected on
// the main input, the stand-in decoders free-running, and a listener that
// counts the ends of stream and asks for the post-clip record as the
// navigator does. BD-ROM's setup (stream type 4, the adapter's four inputs)
// is the default.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "cStream.h"
#include "decoder/standin_decode.h"
#include "os/os.h"
#include "rigs/pe_play_harness.h"

namespace benchdrive {

// How the engine is set up for a format.
struct EngineInputSetup {
    _tagPE_ISTREAMCTRL_STREAM_TYPE streamType = PE_ISTREAMCTRL_STREAM_TYPE_BDROM;
    const char* name = "BD-ROM";
    // One queue depth per input stream: BD-ROM's main and dependent paths,
    // and its preloaded inputs.
    std::vector<i32> depths{135, 135, 8, 8};
    _tagPE_ISTREAMCTRL_VIDEO_TYPE video = PE_ISTREAMCTRL_VIDEO_TYPE_AVC;
    _tagPE_ISTREAMCTRL_AUDIO_TYPE audio = PE_ISTREAMCTRL_AUDIO_TYPE_AC3;
    // The play rate set once running, in thousandths; 0 leaves it unset. A
    // consumer that announces a clip only at a running rate needs it, as its
    // navigator sets it at the start of playback.
    u32 normalRate = 0;
};

class EngineInput {
public:
    explicit EngineInput(EngineInputSetup setup = {}) : setup_(std::move(setup)), engine_{setup_.streamType, nullptr} {}

    // Ends of stream raised on the main input.
    std::atomic<u32> ends{0};

    // The engine up with its input streams; what went wrong, or empty.
    std::string Create() {
        standin::decode::SetPacing(standin::decode::Pacing::Free);
        // With the output configuration: the audio mixer is set on the audio outputs it opens.
        engine_.withConfiguration = true;
        if (setup_.depths.empty() || setup_.depths.size() > PE_ISTREAMCTRL_INPUT_COUNT ||
            !engine_.Create(&EngineInput::OnEvent, this) || !engine_.MakeInput(setup_.depths[0]))
            return "the engine did not start";
        for (u32 n = 1; n < setup_.depths.size(); ++n) {
            blocks_[n] = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(setup_.depths[n]) * kStreamMessageSize));
            inputs_[n] = new cStream;
            if (inputs_[n]->Initialize(blocks_[n], kStreamMessageSize, setup_.depths[n], "input") != 0)
                return "no input stream " + std::to_string(n);
        }
        inputs_[0] = engine_.input_;
        return {};
    }
    cStream* Input() const { return engine_.input_; }

    // The clip's video and primary audio selected on the main input, and the
    // engine running; what went wrong, or empty.
    std::string Run(u32 videoPid, u32 audioPid) {
        void* pe = engine_.pe_;
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
        PEiStreamCtrlGetDefaultVideoAttributes(pe, &video);
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
        PEiStreamCtrlGetDefaultAudioAttributes(pe, &audio);
        if (PEiStreamCtrlConfigure(pe, setup_.streamType, 1) != 0)
            return std::string("stream control was not configured for ") + setup_.name;
        for (u32 n = 0; n < setup_.depths.size(); ++n)
            if (PEiStreamCtrlAttachInputStream(pe, inputs_[n], static_cast<_tagPE_ISTREAMCTRL_INPUT>(n)) != 0)
                return "stream control did not take input stream " + std::to_string(n);
        if (PEiStreamCtrlDemuxAddVideoTS(pe, videoPid, PE_ISTREAMCTRL_INPUT_MAIN,
                                         setup_.video, 0, 0, &video) != 0 ||
            PEiStreamCtrlDemuxAddAudioTS(pe, audioPid, PE_ISTREAMCTRL_INPUT_MAIN, setup_.audio, &audio, 0,
                                         0) != 0 ||
            PEiStreamCtrlRun(pe) != 0)
            return std::string("the main ") + setup_.name + " consumer did not start";
        if (setup_.normalRate == 0) return {};
        _tagPE_ISTREAMCTRL_PLAYRATE normal{};
        if (PEiStreamCtrlConfigPlayRateParam(pe, setup_.normalRate, 0, &normal) != 0 ||
            PEiStreamCtrlSetRate(pe, &normal) != 0)
            return "stream control refused the normal rate";
        return {};
    }

    // Stops and resets stream control; after the reader stopped, so that
    // nothing more is fed.
    void Stop() {
        if (engine_.pe_ && play::State(engine_.pe_) > 0) {
            if (play::State(engine_.pe_) == 3) (void)PEiStreamCtrlStop(engine_.pe_, 0);
            (void)PEiStreamCtrlReset(engine_.pe_);
        }
    }
    // The input streams and the engine taken down; after the reader let go
    // of the main input stream.
    void Destroy() {
        engine_.DropInput();
        for (u32 n = 1; n < PE_ISTREAMCTRL_INPUT_COUNT; ++n)
            if (blocks_[n]) StreamTearDown(inputs_[n], blocks_[n]);
        blocks_ = {}, inputs_ = {};
        engine_.Destroy();
    }

    // Bytes the main input's playback has read.
    static u64 PlayedBytes() { return standin::decode::Playback(1).bytes; }

private:
    static u32 OnEvent(void* self, u64 event, void*) {
        if (event != PE_EVENT_END_OF_STREAM) return 0;
        ++static_cast<EngineInput*>(self)->ends;
        return PE_STREAM_SEND_POSTCLIP;
    }

    EngineInputSetup setup_;
    play::Engine engine_;
    std::array<cStream*, PE_ISTREAMCTRL_INPUT_COUNT> inputs_{};  // 0: the engine's own
    std::array<u8*, PE_ISTREAMCTRL_INPUT_COUNT> blocks_{};
};

}  // namespace benchdrive
