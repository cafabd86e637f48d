/*
 * Forwards ASF data and info payloads to the playback stream from within the calls that deliver
 * them, so the task spawned here carries no media. Configure creates the streams and then the
 * task; Reset undoes this in reverse, ending the task before the streams it receives from are
 * deleted. Stop leaves both in place. The task and the consumer share the private stream and
 * m_PlaybackEnded, which is 0 from just before the spawn until the task's loop has ended.
 */
#include <cstring>

#include "decoder/bdvd_decode.h"
#include "pe/pe_consumer_asf/cPEConsumer_ASF.h"
#include "util/log.h"

namespace {

constexpr u32 kInfoClipStart = 2;
constexpr u32 kClipStartBytes = 16;
constexpr u32 kPlaybackPriority = 200;
constexpr u32 kPlaybackStack = 16384;

// Copies the bytes because a payload pointer need not be aligned for a u32. There is no bounds
// check: index 3 reads bytes 12 to 15, so the caller must have checked for 16 bytes first.
u32 Word(const u8* data, u32 index) {
    u32 value;
    std::memcpy(&value, data + index * 4, sizeof value);
    return value;
}

bool Spawned(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

}  // namespace

u32 cPEConsumer_ASF::Configure(_tagPE_CONSUMER_CONFIG_INFO* config) {
    AppLog("cPEConsumer_ASF::Configure()");
    const u32 result = cPEConsumer::Configure(config);
    if (result != PE_SUCCESS) return result;
    if (CreateStreams() != PE_SUCCESS) {
        AppLog("cPEConsumer_ASF::Configure() - Could not create cStreams");
        return PE_FAILURE;
    }
    // Cleared before the spawn: a task that ended quickly would otherwise have its 1 overwritten.
    m_PlaybackEnded = 0;
    const u32 task = OS_TaskSpawnParam("PEPbcTsk", kPlaybackPriority, kPlaybackStack,
                                       &peConsumerASFPlaybackTaskCaller, this, 0);
    m_PlaybackTask = Spawned(task) ? task : 0;
    // With no task to set the flag, it is set here. Configure still returns success, as payloads
    // do not pass through the task.
    if (!m_PlaybackTask) m_PlaybackEnded = 1;
    return result;
}

u32 cPEConsumer_ASF::Stop() {
    AppLog("cPEConsumer_ASF::Stop()");
    m_bHoldAfterBOS = 0;
    (void)cPEConsumer::Stop();
    AppLog("cPEConsumer_ASF::Stop() - Exit");
    return PE_SUCCESS;
}

u32 cPEConsumer_ASF::Reset() {
    if (m_ConsumerState.load() == 0) {
        AppLog("%s: PE_INVALID_STATE (%d)\n", "Reset", static_cast<int>(m_ConsumerState.load()));
        return PE_INVALID_STATE;
    }
    AppLog("%s: base clase terminate\n", "Reset");
    // The result is kept for the caller, but the teardown below runs whatever it is.
    const u32 result = cPEConsumer::Reset();
    // The task's single message is free whenever the task does not hold the
    // termination message: waiting for it while the task lives always ends.
    (void)SendTermination(&m_PlaybackEnded);
    AppLog("%s: wait until tasks have terminated\n", "Reset");
    if (m_PlaybackTask) {
        (void)OS_TaskJoin(m_PlaybackTask);
        (void)OS_TaskDelete(m_PlaybackTask);
        // Zero marks the task as gone, so a handle is joined and deleted only once.
        m_PlaybackTask = 0;
    }
    (void)DeleteStreams();
    return result;
}

u32 cPEConsumer_ASF::Run() {
    AppLog("cPEConsumer_ASF::Run (%d)\n", m_Input);
    ChooseTimestampMode("cPEConsumer_ASF::Run() - bdvd_vbi_cc_mute unsupported ", true);
    return cPEConsumer::Run();
}

u32 cPEConsumer_ASF::SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (!rate) {
        AppLog("%s(%d): - ERROR - NULL message!\n", "SetVideoDecodeRate", m_Input);
        return PE_FAILURE;
    }
    // A single step backwards while already stepping changes nothing.
    if (rate->rate == 1 && rate->direction == 1 && PlayRate().rate == 1) return PE_SUCCESS;
    return cPEConsumer::SetVideoDecodeRate(rate);
}

u32 cPEConsumer_ASF::processData(cPEStreamMessage* message) {
    if (!message) {
        AppLog("cPEConsumer_ASF::processData(%d) - ERROR - NULL message!\n", m_Input);
        return PE_FAILURE;
    }
    if (message->infoFlag) {
        AppLog("cPEConsumer_ASF::processData(%d) - ERROR - Not a data payload!\n", m_Input);
        return PE_FAILURE;
    }
    if (message->payload) (void)SendPayloadToPlayback(message->payload, 0);
    return PE_SUCCESS;
}

u32 cPEConsumer_ASF::processInfo(cPEStreamMessage* message) {
    AppLog("cPEConsumer_ASF::processInfo()");
    if (!message || !message->payload) return PE_SUCCESS;
    const u8* data = message->payload->rd_ptr();
    const u32 size = static_cast<u32>(message->payload->wr_ptr() - data);
    // A clip start needs words 0 to 3: the first must be 2, and the words at bytes 8 and 12 go to
    // SendPreClipInfo. Shorter or other records skip this block and are only forwarded.
    if (size >= kClipStartBytes && Word(data, 0) == kInfoClipStart) {
        // The mutex covers both fetching the decoder pointer and using it. The audio decoder
        // serves when there is no video decoder.
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        bdvd_decode* decoder = m_hVideoDecoder.load();
        if (!decoder) decoder = m_hAudioDecoder.load();
        if (decoder) (void)bdvd_decode_set_tsm_mode(decoder, true, true, 1, 1);
        OS_SemGive(m_bdvdMutex);
        (void)SendPreClipInfo(Word(data, 2), Word(data, 3), message->context);
    }
    (void)SendPayloadToPlayback(message->payload, 0);
    return PE_SUCCESS;
}

void cPEConsumer_ASF::PlaybackTask() {
    AppLog("cPEConsumer_ASF::PlaybackTask() - BEGIN");
    cStream* stream = m_pPrivateStream;
    for (;;) {
        u8* slot = stream ? stream->ReceiveMsg(OS_WAIT_FOREVER) : nullptr;
        if (!slot) {
            // Without a stream or message the loop would spin, so it sleeps: a tick rate of 1000
            // gives 50 ticks.
            OS_TaskDelay(OS_GetTickRate() / 20);
            continue;
        }
        u32 terminate = 0;
        // Read before GiveBack, since the slot must not be touched once returned.
        std::memcpy(&terminate, slot + offsetof(tagPE_PRIVATE_STREAM_MESSAGE, terminate), sizeof terminate);
        if (terminate == 1) {
            AppLog("\n>>>> PlaybackTask TERMINATION MESSAGE <<<<\n");
            GiveBack(slot);
            break;
        }
        // Nothing else is ever sent here; a stray message goes back.
        GiveBack(slot);
    }
    AppLog("cPEConsumer_ASF::PlaybackTask() - OS_TaskExit");
    m_PlaybackEnded = 1;
}

// Configure passes its own cPEConsumer_ASF pointer, the exact type this cast from void* requires.
u32 peConsumerASFPlaybackTaskCaller(void* consumer) {
    if (consumer) static_cast<cPEConsumer_ASF*>(consumer)->PlaybackTask();
    OS_TaskExit();
    return 0;
}

// Both arguments are ignored, and the caller receives a newly allocated consumer that is not yet
// configured.
cPEConsumer* peMakeConsumerASF(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new cPEConsumer_ASF;
}
