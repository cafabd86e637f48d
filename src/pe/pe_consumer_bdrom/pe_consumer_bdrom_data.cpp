// The BD-ROM consumer's data messages: the text-subtitle input preloads its
// source packets into the text-subtitle decoder; the other inputs hand their
// payloads to the playback unless the decoder already reported the clip they
// belong to complete.
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "textst/textst.h"

u32 cPEConsumer_BDROM::processData(cPEStreamMessage* message) {
    cPayload* payload = message ? message->payload : nullptr;
    if (!payload) return PE_SUCCESS;
    if (m_Input == PE_ISTREAMCTRL_INPUT_TS) {
        const u8* start = payload->rd_ptr();
        const auto length = static_cast<u32>(payload->wr_ptr() - start);
        return TextSTAddDataTS(m_hTextSTDecoder.load(), start, length) == 0 ? PE_SUCCESS : PE_FAILURE;
    }
    u32 result = PE_SUCCESS;
    if (payload->wr_ptr() != payload->rd_ptr()) m_bNoDataSinceError = false;
    if (m_CompletedClipId.load() != m_ClipId.load()) result = SendPayloadToPlayback(payload, 0);
    if ((message->pictureKind & 0xFF) == 1) (void)Plunge();
    return result;
}
