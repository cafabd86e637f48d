// The DVD-Video consumer's set-up and take-down, run, stop, rates, flush and
// sub-picture routing; its maker for the factory.
#include "decoder/bdvd_decode.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_dvd/pe_dvd_family_life.h"
#include "util/log.h"

namespace {

using C = cPEConsumer_DVD;

constexpr u32 kPackPriority = 128;
constexpr u32 kPlaybackPriority = 200;
constexpr u32 kTaskStack = 16384;

// The shared DVD-family templates read this table. Streams are made in the listed order and
// deleted by the indexes in deleteOrder, so DemuxStream goes first and SPUStream last; a new
// stream needs both lists and streamCount changed. Each stream's memory is its depth times its
// message size. The semaphore and demux-creation texts are used as formats with one string
// argument, so they must keep exactly one %s; the other failure texts are printed as they are.
const DvdFamilyProfile<C> kProfile = {
    .streams = {{
        {"SPUStream", 100, kDemuxOutputMessageSize, "CreateStreams: Could not create subpic cStream",
         &C::m_pSubpicStream, &C::m_pSubpicStreamMemory},
        {"NvPckStream", 2, kDemuxOutputMessageSize, "CreateStreams: Could not create navpack cStream",
         &C::m_pNavPackStream, &C::m_pNavPackStreamMemory},
        {"BypassStream", 1, kDemuxOutputMessageSize, "CreateStreams: Could not create bypass cStream",
         &C::m_pBypassStream, &C::m_pBypassStreamMemory},
        {"DemuxStream", 1, kStreamMessageSize, "CreateStreams: Could not create PSDemux cStream",
         &C::m_pDemuxStream, &C::m_pDemuxStreamMemory},
    }},
    .streamCount = 4,
    .deleteOrder = {3, 2, 1, 0},
    .tasks = {{
        {"PENavPck", kPackPriority, kTaskStack, cPEConsumer_NavPackTaskEntry, &C::m_hNavPackTask,
         &C::m_pNavPackStream, &C::packTaskEnded_},
        {"PEPbcTsk", kPlaybackPriority, kTaskStack, peConsumerPlaybackTaskCaller, &C::m_hPlaybackTask,
         &C::m_pBypassStream, &C::playbackTaskEnded_},
    }},
    .taskCount = 2,
    .demuxName = "PSDemux",
    .semDmxMsgName = "semDmxMsg",
    .semPackStateName = "semNVpckState",
    .releaseExtras = nullptr,
    .packSubStreamId = 0x00,
    .packKind = OUTPUT_STREAM_NAV_PACK,
    .noStreams = "cPEConsumer_DVD::Configure() - Could not create cStreams",
    .noDemux = "cPEConsumer_DVD::Configure() - Could not create PSDemux",
    .noPackOutput = "cPEConsumer_DVD::Configure() - Could not start Navpack Demux",
    .noSemDmxMsg = "%s: Could not create semDmxMsg\n",
    .noSemPackState = "%s: Could not create semNVpckState\n",
    .noDemuxCreate = "%s: Could not create PSDemux\n",
    .noSubpicOutput = "cPEConsumer_DVD::DemuxAddSubpicPS - Could not add SUBPIC Demux",
};

constexpr u32 kRateStep = 1;

// Timestamp mode of a video decoder while the rate's flag word is clear;
// with it set the closed-caption mute it would go with is not available.
void SetTsmMode(bdvd_decode* decoder, u32 trickFlag) {
    // Run passes both handles unchecked, so a decoder that is not there is skipped here.
    if (!decoder) return;
    if (trickFlag == 0)
        bdvd_decode_set_tsm_mode(decoder, true, true, 2, 1);
    else
        AppLog("cPEConsumer_DVD::Run() - bdvd_vbi_cc_mute unsupported ");
}

}  // namespace

u32 cPEConsumer_DVD::Configure(_tagPE_CONSUMER_CONFIG_INFO* config) {
    const u32 result = dvdFamilyConfigureStart(*this, kProfile, config);
    // The second half attaches the pack output and spawns the tasks, so it may run only once the
    // streams and the demultiplexer exist.
    return result != PE_SUCCESS ? result : dvdFamilyConfigureFinish(*this, kProfile);
}

u32 cPEConsumer_DVD::CreateStreams() { return dvdFamilyCreateStreams(*this, kProfile); }
// Leftover messages are dropped without signalling their sender, because the demultiplexer and its
// semaphore must already be gone.
u32 cPEConsumer_DVD::DeleteStreams() { return dvdFamilyDeleteStreams(*this, kProfile); }
// Attaches the input and bypass streams, so CreateStreams has to come first.
u32 cPEConsumer_DVD::CreatePSDemux() { return dvdFamilyCreatePSDemux(*this, kProfile); }
u32 cPEConsumer_DVD::DeletePSDemux() { return dvdFamilyDeletePSDemux(*this); }

u32 cPEConsumer_DVD::Reset() {
    const i32 state = m_ConsumerState.load();
    if (state == 0) {
        AppLog("cPEConsumer_DVD::Reset() - PE_INVALID_STATE (%d)\n", state);
        return PE_INVALID_STATE;
    }
    // The shared code tells the tasks to end, joins them, and only then removes the demultiplexer
    // and the streams they read.
    return dvdFamilyReset(*this, kProfile);
}

u32 cPEConsumer_DVD::Run() {
    const i32 state = m_ConsumerState.load();
    // In these two states the demultiplexer, the decoders' timestamp mode and the hold flags are
    // left as they are.
    if (state == 3 || state == 4) return cPEConsumer::Run();
    // Set before the demultiplexer starts, so that the playback task sees the first timing record
    // as a new segment and sends no post-clip information ahead of it.
    m_bNewSegment = 1;
    dvdFamilyRunStart(*this);
    const u32 trickFlag = PlayRate().trickFlag;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    SetTsmMode(m_hVideoDecoder.load(), trickFlag);
    SetTsmMode(m_hSecondaryVideoDecoder.load(), trickFlag);
    OS_SemGive(m_bdvdMutex);
    // A hold left over from earlier stepping would stop the data task at the next VOBU record.
    m_bStepHold = 0;
    m_bSpuUseDecoderClock = 0;
    m_SpuUseDecoderClockPts = 0;
    return cPEConsumer::Run();
}

u32 cPEConsumer_DVD::Stop() {
    // Clears the pending ESTD times, the sub-picture clock override and the hold after BOS before
    // the base class stops.
    dvdFamilyClearStopState(*this);
    (void)cPEConsumer::Stop();
    return PE_SUCCESS;
}

u32 cPEConsumer_DVD::SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    const u32 result = cPEConsumer::SetRate(rate);
    // A rate of 0 keeps the hold, so a data task waiting in processInfo stays there.
    if (result == PE_SUCCESS && rate->rate != 0) m_bStepHold = 0;
    return result;
}

u32 cPEConsumer_DVD::SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (!rate) {
        AppLog("cPEConsumer_DVD::SetVideoDecodeRate(%d) - ERROR - NULL message!\n", m_Input);
        return PE_FAILURE;
    }
    // A step request while stepping releases the data task for one more
    // step; the decoders step on their own.
    if (rate->rate == kRateStep && rate->direction == 1 && PlayRate().rate == kRateStep) {
        // The loop in processInfo looks at this flag every 100 ms, so the data task moves on at
        // its next look.
        m_bStepHold = 0;
        return PE_SUCCESS;
    }
    return cPEConsumer::SetVideoDecodeRate(rate);
}

u32 cPEConsumer_DVD::Flush_SubTasks() {
    dvdFamilyFlushSubTasks(*this);
    // Set once the wait for both tasks is over, so the next timing record does not close a clip
    // whose data was flushed.
    m_bNewSegment = 1;
    m_bStepHold = 0;
    return PE_SUCCESS;
}

// Succeeds at once without a decoder; otherwise it waits until the decoder has left its flushing
// state or the tasks are told to end.
u32 cPEConsumer_DVD::Flush_Graphics(int) { return dvdFamilyFlushGraphics(*this); }

u32 cPEConsumer_DVD::DemuxAddSubpicPS(int streamId, int subStreamId, void* decoder) {
    // The first decoder passed in stays bound; later calls only move its input to other ids. The
    // demultiplexer gets the low byte of each id, so 0x1BD is attached as 0xBD, while the full
    // values are recorded.
    return dvdFamilyAddSubpic(*this, kProfile, streamId, subStreamId, decoder, cPEConsumer_DVD_SubpicSyncCb);
}
// The ids return to -1 but the decoder stays bound for a later add.
u32 cPEConsumer_DVD::DemuxRemoveSubpicPS() { return dvdFamilyRemoveSubpic(*this); }
u32 cPEConsumer_DVD::DemuxGetSubpicPS(int* streamId, int* subStreamId, int* active) {
    // Null output pointers are skipped; active is 1 only with a bound decoder and a stream id
    // other than -1.
    return dvdFamilyGetSubpic(*this, streamId, subStreamId, active);
}

cPEConsumer* peMakeConsumerDVD(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new cPEConsumer_DVD;
}
