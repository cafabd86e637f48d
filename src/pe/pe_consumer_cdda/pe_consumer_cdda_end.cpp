// The CD audio consumer's end of stream: a stop right after it lets the
// stream's last buffers play, so that the end of a disc loses no samples.
#include "pe/pe_consumer_cdda/cPEConsumer_CDDA.h"

namespace {

// Four buffers of eight CD sectors play in under half a second.
constexpr u32 kPlayOutMsec = 2000;
constexpr u32 kLookMsec = 20;

}  // namespace

// A sound that never started (fewer than two payloads) returns no buffers:
// then there is nothing to wait for.
u32 cPEConsumer_CDDA::ProcessEndOfStream(void* context) {
    m_bStreamEnded = m_bDtsMode.load() || m_SoundStartCount >= 2 ? 1 : 0;
    return cPEConsumer::ProcessEndOfStream(context);
}

// On the stream-control task; the platform's event task returns the buffers.
void cPEConsumer_CDDA::AwaitPlayOut_() {
    for (u32 waited = 0;
         waited < kPlayOutMsec && m_pBufferStream && m_pBufferStream->NumFull() > 0 && !m_bAbortSend.load();
         waited += kLookMsec)
        OS_TaskDelayMsec(kLookMsec);
}
