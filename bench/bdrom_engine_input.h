// The presentation engine configured for BD-ROM (stream type 4) as the BD-ROM
// adapter configures it, for a benchmark that feeds its main input: stream
// control with the factory's four BD-ROM consumers and their input streams
// at the adapter's depths (the main one for the disc reader's stream 0, so
// that the reader's pacing sees the consumer's fill; the others stay empty),
// a clip's video and primary audio selected on the main input, the stand-in
// decoders free-running, and a listener that counts the ends of stream and
// asks for the post-clip record as the navigator does.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "cStream.h"
#include "decoder/standin_decode.h"
#include "os/os.h"
#include "rigs/pe_play_harness.h"

namespace benchdrive {

class BdromEngineInput {
public:
    // Queues of the main and dependent paths, and of the preloaded inputs.
    static constexpr std::array<i32, PE_ISTREAMCTRL_INPUT_COUNT> kDepths{135, 135, 8, 8};

    // Ends of stream raised on the main input.
    std::atomic<u32> ends{0};

    // The engine up with its four input streams; what went wrong, or empty.
    std::string Create() {
        standin::decode::SetPacing(standin::decode::Pacing::Free);
        // With the output configuration: BD-ROM's audio mixer is set on the audio outputs it opens.
        engine_.withConfiguration = true;
        if (!engine_.Create(&BdromEngineInput::OnEvent, this) || !engine_.MakeInput(kDepths[0]))
            return "the engine did not start";
        for (u32 n = 1; n < PE_ISTREAMCTRL_INPUT_COUNT; ++n) {
            blocks_[n] = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(kDepths[n]) * kStreamMessageSize));
            inputs_[n] = new cStream;
            if (inputs_[n]->Initialize(blocks_[n], kStreamMessageSize, kDepths[n], "input") != 0)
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
        if (PEiStreamCtrlConfigure(pe, PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 1) != 0)
            return "stream control was not configured for BD-ROM";
        for (u32 n = 0; n < PE_ISTREAMCTRL_INPUT_COUNT; ++n)
            if (PEiStreamCtrlAttachInputStream(pe, inputs_[n], static_cast<_tagPE_ISTREAMCTRL_INPUT>(n)) != 0)
                return "stream control did not take input stream " + std::to_string(n);
        if (PEiStreamCtrlDemuxAddVideoTS(pe, videoPid, PE_ISTREAMCTRL_INPUT_MAIN,
                                         PE_ISTREAMCTRL_VIDEO_TYPE_AVC, 0, 0, &video) != 0 ||
            PEiStreamCtrlDemuxAddAudioTS(pe, audioPid, PE_ISTREAMCTRL_INPUT_MAIN,
                                         PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &audio, 0, 0) != 0 ||
            PEiStreamCtrlRun(pe) != 0)
            return "the main BD-ROM consumer did not start";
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
        engine_.Destroy();
    }

    // Bytes the main input's playback has read.
    static u64 PlayedBytes() { return standin::decode::Playback(1).bytes; }

private:
    static u32 OnEvent(void* self, u64 event, void*) {
        if (event != PE_EVENT_END_OF_STREAM) return 0;
        ++static_cast<BdromEngineInput*>(self)->ends;
        return PE_STREAM_SEND_POSTCLIP;
    }

    play::Engine engine_{PE_ISTREAMCTRL_STREAM_TYPE_BDROM, nullptr};
    std::array<cStream*, PE_ISTREAMCTRL_INPUT_COUNT> inputs_{};  // 0: the engine's own
    std::array<u8*, PE_ISTREAMCTRL_INPUT_COUNT> blocks_{};
};

}  // namespace benchdrive
