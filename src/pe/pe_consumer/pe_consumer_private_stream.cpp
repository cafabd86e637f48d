#include <cstring>

#include "pe/pe_consumer/cPEConsumer_PrivateStream.h"
#include "util/log.h"

namespace {

bool Running(i32 state) { return state == 3 || state == 4; }

}  // namespace

u32 cPEConsumer_PrivateStream::CreateStreams() {
    m_pPrivateStream = new cStream;
    m_pPrivateMemory = OS_MemAlloc(kPrivateStreamMessageSize);
    if (!m_pPrivateStream || !m_pPrivateMemory ||
        m_pPrivateStream->Initialize(static_cast<u8*>(m_pPrivateMemory), kPrivateStreamMessageSize, 1,
                                     m_StreamName) != 0) {
        AppLog("CreateStreams: Could not create bypass cStream");
        (void)DeleteStreams();
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

void cPEConsumer_PrivateStream::GiveBack(u8* slot) {
    tagPE_PRIVATE_STREAM_MESSAGE message;
    std::memcpy(&message, slot, sizeof message);
    if (message.message.payload) {
        OS_TaskLock();
        if (globalPayloadManager) globalPayloadManager->ReleasePayload(message.message.payload);
        OS_TaskUnlock();
    }
    std::memset(slot, 0, kPrivateStreamMessageSize);
    m_pPrivateStream->ReleaseMsg(slot);
}

u32 cPEConsumer_PrivateStream::DeleteStreams() {
    if (m_pPrivateStream && m_pPrivateStream->fullList_) {
        while (u8* slot = m_pPrivateStream->ReceiveMsg(OS_NO_WAIT)) GiveBack(slot);
    }
    // A stream whose Initialize failed part way still owns what it made.
    StreamTearDown(m_pPrivateStream, static_cast<u8*>(m_pPrivateMemory));
    m_pPrivateStream = nullptr;
    m_pPrivateMemory = nullptr;
    return PE_SUCCESS;
}

bool cPEConsumer_PrivateStream::SendTermination(const std::atomic<u32>* readerEnded) {
    if (!m_pPrivateStream) return false;
    const i32 second = static_cast<i32>(OS_GetTickRate());
    do {
        u8* slot = m_pPrivateStream->GetMsg(second);
        if (!slot) continue;
        tagPE_PRIVATE_STREAM_MESSAGE message{};
        message.terminate = 1;
        std::memcpy(slot, &message, sizeof message);
        if (m_pPrivateStream->SendMsg(slot, OS_NO_WAIT) == 0) return true;
        m_pPrivateStream->ReleaseMsg(slot);
        return false;
    } while (readerEnded && !readerEnded->load());
    return false;
}

void cPEConsumer_PrivateStream::ChooseTimestampMode(const char* muteLine, bool audioOnly) {
    if (Running(m_ConsumerState.load())) return;
    OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const bool trick = PlayRate().trickFlag != 0;
    if (bdvd_decode* video = m_hVideoDecoder.load()) {
        if (trick)
            AppLog("%s", muteLine);
        else if (m_VideoParams.sync == 1 && m_AudioParams.sync == 1)
            (void)bdvd_decode_set_tsm_mode(video, false, false, 2, 1);
        else
            (void)bdvd_decode_set_tsm_mode(video, true, true, 2, 1);
    } else if (bdvd_decode* audio = audioOnly ? m_hAudioDecoder.load() : nullptr) {
        if (m_AudioParams.sync == 1) {
            AppLog("%s: DISABLE TSM for audio only stream!!!\n", "Run");
            (void)bdvd_decode_set_tsm_mode(audio, false, false, 2, 1);
        } else {
            AppLog("%s: Enable TSM for audio only stream!!!\n", "Run");
            (void)bdvd_decode_set_tsm_mode(audio, true, true, 2, 1);
        }
    }
    if (bdvd_decode* secondary = m_hSecondaryVideoDecoder.load()) {
        if (trick)
            AppLog("%s", muteLine);
        else
            (void)bdvd_decode_set_tsm_mode(secondary, true, true, 2, 1);
    }
    OS_SemGive(m_bdvdMutex);
}
