// The BDAV consumer's life cycle: construction with its capture lock,
// configuration with the capture buffer, reset (which also closes a capture
// still open), the main video's removal, the PG selection's checks and the
// factory's maker.
#include "os/os.h"
#include "pe/pe_consumer_bdav/cPEConsumer_BDAV.h"
#include "util/log.h"

cPEConsumer_BDAV::cPEConsumer_BDAV() : captureLock_(OS_SemBCreateNamed(0, 1, "BdavCapture")) {
    if (!captureLock_) AppLog("cPEConsumer_BDAV: Unable to create the capture lock!");
}

cPEConsumer_BDAV::~cPEConsumer_BDAV() {
    if (captureLock_) OS_SemDelete(captureLock_);
}

u32 cPEConsumer_BDAV::Configure(_tagPE_CONSUMER_CONFIG_INFO* config) {
    const u32 result = cPEConsumer_BDROM::Configure(config);
    // A consumer without its buffer still plays; its captures fail.
    (void)allocateVideoCaptureBuffer();
    return result;
}

u32 cPEConsumer_BDAV::Reset() {
    const u32 result = cPEConsumer_BDROM::Reset();
    // The event task that read the capture channel has ended with the reset.
    m_bCaptureMode = 0;
    (void)closeCaptureChannel();
    (void)releaseVideoCaptureBuffer();
    return result;
}

u32 cPEConsumer_BDAV::DemuxRemoveVideoTS() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    bdvd_decode* decoder = m_hVideoDecoder.load();
    if (!decoder) return PE_SUCCESS;
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES defaults = DefaultVideoAttributes();
    (void)DemuxAddVideoTS(0x1FFF, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder, PE_ISTREAMCTRL_SYNC_MODE_0, 0,
                          &defaults);
    ForgetDecoder(m_hVideoDecoder);
    return PE_SUCCESS;
}

u32 cPEConsumer_BDAV::DemuxAddPGTS(int pid, void* decoder) {
    if (!decoder) {
        AppLog("cPEConsumer_BDAV::DemuxAddPGTS - PE_NULL_POINTER!");
        return PE_NULL_POINTER;
    }
    if (m_ConsumerState.load() == 0) {
        AppLog("cPEConsumer_BDAV::DemuxAddPGTS - PE_INVALID_STATE!");
        return PE_INVALID_STATE;
    }
    // Only the main path carries a PG stream.
    if (m_Input != PE_ISTREAMCTRL_INPUT_MAIN) return PE_INVALID_PARAM;
    return selectPGTS(pid, decoder, false);
}

u32 cPEConsumer_BDAV::bdvdPacketOverflow(void*) {
    AppLog("cPEConsumer_BDAV::bdvdPacketOverflow!!!");
    return PE_SUCCESS;
}

cPEConsumer* peMakeConsumerBDAV(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new cPEConsumer_BDAV;
}
