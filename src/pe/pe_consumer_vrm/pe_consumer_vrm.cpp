// The DVD-VR consumer's set-up and take-down, run, stop, flush, audio
// selection and sub-picture routing; its maker for the factory.
#include "decoder/bdvd_decode.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_life.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "pe/pe_consumer_vrm/pe_consumer_vrm_capture_gather.h"
#include "util/log.h"

namespace {

using C = cPEConsumer_VRM;

constexpr u32 kPackPriority = 128;
constexpr u32 kPlaybackPriority = 200;
constexpr u32 kCapturePriority = 128;
constexpr u32 kTaskStack = 16384;

// Named in kProfile as the extra release. Clearing the pointer makes a second call harmless, and
// the fill count goes with the bytes it counted. VideoCaptureTask copies the pointer once when it
// starts, so that task must have ended before this runs.
void FreeCaptureBuffer(C& self) {
    if (!self.m_pVideoCaptureBuffer) return;
    OS_MemFree(self.m_pVideoCaptureBuffer);
    self.m_pVideoCaptureBuffer = nullptr;
    self.m_VideoCaptureFill = 0;
}

// Describes this consumer to the shared DVD-family code. Positions in the stream table matter:
// deleteOrder {4, 2, 1, 0, 3} removes the demultiplexer's input first, then bypass, RDI packs,
// sub-picture and capture. The number after each stream name is its message count; the capture
// stream must keep 1, because AwaitStopTaken takes a free message as proof that the stop was
// handled. Each task is tied to the stream it reads and to its ended flag. CloseCaptureVideoPS
// repeats sub-stream 0x50 when it attaches the RDI output again, so the two must change together.
const DvdFamilyProfile<C> kProfile = {
    .streams = {{
        {"SPUStreamVr", 215, kDemuxOutputMessageSize, "CreateStreams: Could not create subpic cStream",
         &C::m_pSubpicStream, &C::m_pSubpicStreamMemory},
        {"RdiPckStreamVr", 8, kDemuxOutputMessageSize, "CreateStreams: Could not create rdipack cStream",
         &C::m_pRdiPackStream, &C::m_pRdiPackStreamMemory},
        {"BypassStreamVr", 1, kDemuxOutputMessageSize, "CreateStreams: Could not create bypass cStream",
         &C::m_pBypassStream, &C::m_pBypassStreamMemory},
        {"VideoCaptureStreamVr", 1, kDemuxOutputMessageSize,
         "CreateStreams: Could not create video capture cStream", &C::m_pVideoCaptureStream,
         &C::m_pVideoCaptureStreamMemory},
        {"DemuxStreamVr", 1, kStreamMessageSize, "CreateStreams: Could not create PSDemux cStream",
         &C::m_pDemuxStream, &C::m_pDemuxStreamMemory},
    }},
    .streamCount = 5,
    .deleteOrder = {4, 2, 1, 0, 3},
    .tasks = {{
        {"PERdiPck", kPackPriority, kTaskStack, cPEConsumer_VRM_RdiPackTaskEntry, &C::m_hRdiPackTask,
         &C::m_pRdiPackStream, &C::packTaskEnded_},
        {"PEVrPbcTsk", kPlaybackPriority, kTaskStack, cPEConsumer_VRM_PlaybackTaskEntry, &C::m_hPlaybackTask,
         &C::m_pBypassStream, &C::playbackTaskEnded_},
        {"PEVrVideoCaptureTask", kCapturePriority, kTaskStack, cPEConsumer_VRM_VideoCaptureTaskEntry,
         &C::m_hVideoCaptureTask, &C::m_pVideoCaptureStream, &C::captureTaskEnded_},
    }},
    .taskCount = 3,
    .demuxName = "PSDemuxVr",
    .semDmxMsgName = "semDmxMsgVr",
    .semPackStateName = "semRdipckStateVr",
    .releaseExtras = FreeCaptureBuffer,
    .packSubStreamId = 0x50,
    .packKind = OUTPUT_STREAM_RDI_PACK,
    .noStreams = "cPEConsumer_VRM::Configure() - Could not create cStreams",
    .noDemux = "cPEConsumer_VRM::Configure() - Could not create PSDemux",
    .noPackOutput = "cPEConsumer_VRM::Configure() - Could not start RDI pack Demux",
    .noSemDmxMsg = "%s: Could not create semDmxMsgVr\n",
    .noSemPackState = "%s: Could not create semRdipckStateVr\n",
    .noDemuxCreate = "%s: Could not create PSDemuxVr\n",
    .noSubpicOutput = "cPEConsumer_VRM::DemuxAddSubpicPS - Could not add SUBPIC Demux",
};

}  // namespace

u32 cPEConsumer_VRM::Configure(_tagPE_CONSUMER_CONFIG_INFO* config) {
    const u32 result = dvdFamilyConfigureStart(*this, kProfile, config);
    if (result != PE_SUCCESS) return result;
    // Input 1 numbers its clips from 0x80000000, which keeps the two inputs' ids apart in the
    // decoder's reports.
    if (m_Input == PE_ISTREAMCTRL_INPUT_PG) m_ClipId = kSecondInputClipIds;
    // The flush mark starts level with the clip counter, in the same number range; left at 0 on
    // input 1, it would lie far below that input's ids.
    m_FlushedClipId = m_ClipId.load();
    // Allocated before the shared finish step, because VideoCaptureTask takes the buffer's address
    // only once, at its start.
    m_pVideoCaptureBuffer = static_cast<u8*>(OS_MemAlloc(kVrCaptureBufferBytes));
    if (!m_pVideoCaptureBuffer) {
        AppLog("cPEConsumer_VRM::Configure() - Failed to allocate video capture buffer");
        return PE_FAILURE;
    }
    return dvdFamilyConfigureFinish(*this, kProfile);
}

// These four wrappers tie the shared DVD-family code to this object; stream names, message counts
// and delete order come from kProfile.
u32 cPEConsumer_VRM::CreateStreams() { return dvdFamilyCreateStreams(*this, kProfile); }
u32 cPEConsumer_VRM::DeleteStreams() { return dvdFamilyDeleteStreams(*this, kProfile); }
u32 cPEConsumer_VRM::CreatePSDemux() { return dvdFamilyCreatePSDemux(*this, kProfile); }
u32 cPEConsumer_VRM::DeletePSDemux() { return dvdFamilyDeletePSDemux(*this); }

u32 cPEConsumer_VRM::Reset() {
    const i32 state = m_ConsumerState.load();
    // State 0 is refused before anything is torn down; DemuxAddAudioPS refuses the same state.
    if (state == 0) {
        AppLog("cPEConsumer_VR::Reset() - PE_INVALID_STATE (%d) expected (%d)\n", state, 0);
        return PE_INVALID_STATE;
    }
    return dvdFamilyReset(*this, kProfile);
}

u32 cPEConsumer_VRM::Run() {
    const i32 state = m_ConsumerState.load();
    // In states 3 and 4 the set-up below is skipped, so a repeated Run changes neither the
    // time-stamp mode nor the sub-picture clock choice.
    if (state == 3 || state == 4) return cPEConsumer::Run();
    dvdFamilyRunStart(*this);
    const u32 trickFlag = PlayRate().trickFlag;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // Only a set trick flag touches the mode here; at normal rate this block leaves it as it
    // stands.
    if (bdvd_decode* video = m_hVideoDecoder.load(); video && trickFlag != 0) {
        bdvd_decode_set_tsm_mode(video, false, false, 2, 1);
        AppLog("cPEConsumer_VRM::Run() - bdvd_vbi_cc_mute unsupported ");
    }
    if (m_hSecondaryVideoDecoder.load())
        AppLog("cPEConsumer_VRM::Run() - Secondary decode not supported in DVD_VRM");
    OS_SemGive(m_bdvdMutex);
    // Both are cleared before the base runs, so a clock choice made in an earlier run does not
    // carry over.
    m_bSpuUseDecoderClock = 0;
    m_SpuUseDecoderClockPts = 0;
    return cPEConsumer::Run();
}

// An open capture is closed before the base stops, so its request gets an answer and the playback,
// RDI and sub-picture outputs are attached again. If the close fails, the base is stopped all the
// same and the close's code is returned. The base's own result is dropped on both paths.
u32 cPEConsumer_VRM::Stop() {
    dvdFamilyClearStopState(*this);
    if (m_bVideoCaptureOpen.load() == 1) {
        const u32 closed = CloseCaptureVideoPS();
        if (closed != PE_SUCCESS) {
            AppLog("cPEConsumer_VRM::Stop() - Failed to close video capture");
            (void)cPEConsumer::Stop();
            return closed;
        }
    }
    (void)cPEConsumer::Stop();
    return PE_SUCCESS;
}

u32 cPEConsumer_VRM::Flush_SubTasks() { return dvdFamilyFlushSubTasks(*this); }
// Every flush passes here before the decoders drop their data: the clips
// numbered so far are emptied, and their completion is no decode done.
u32 cPEConsumer_VRM::Flush_Graphics(int) {
    // Taken before the decoders are flushed, so that a completion reported during the flush
    // already meets the new mark. With the counter at 7, clip 7 counts as emptied and a later clip
    // 8 does not.
    m_FlushedClipId = m_ClipId.load();
    return dvdFamilyFlushGraphics(*this);
}

// The base's selection; its two refusals are logged from here, as the
// DVD-VR consumer's own.
u32 cPEConsumer_VRM::DemuxAddAudioPS(int streamId, int subStreamId, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                     _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode* decoder,
                                     _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stcOffset) {
    // The state is checked before the decoder, so a null decoder in state 0 gives
    // PE_INVALID_STATE, not PE_NULL_POINTER.
    if (m_ConsumerState.load() == 0) {
        AppLog("%s:%u - invalid state!", __FILE__, __LINE__);
        return PE_INVALID_STATE;
    }
    if (!decoder) {
        AppLog("%s:%u - null pointer!", __FILE__, __LINE__);
        return PE_NULL_POINTER;
    }
    return cPEConsumer::DemuxAddAudioPS(streamId, subStreamId, type, attributes, decoder, sync, stcOffset);
}

u32 cPEConsumer_VRM::DemuxAddSubpicPS(int streamId, int subStreamId, void* decoder) {
    // A null decoder is refused before the shared code sees it, so the current sub-picture
    // selection stays untouched.
    if (!decoder) return PE_NULL_POINTER;
    AppLog("---> adding subpic pids 0x%02x 0x%02x\n", static_cast<unsigned>(streamId),
           static_cast<unsigned>(subStreamId));
    return dvdFamilyAddSubpic(*this, kProfile, streamId, subStreamId, decoder, cPEConsumer_VRM_SubpicSyncCb);
}
u32 cPEConsumer_VRM::DemuxRemoveSubpicPS() { return dvdFamilyRemoveSubpic(*this); }
u32 cPEConsumer_VRM::DemuxGetSubpicPS(int* streamId, int* subStreamId, int* active) {
    return dvdFamilyGetSubpic(*this, streamId, subStreamId, active);
}

// The object comes back unconfigured and belongs to the caller. Once configured it needs Reset
// before deletion, since the destructor releases nothing.
cPEConsumer* peMakeConsumerVRM(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new cPEConsumer_VRM;
}
