/* Decoder chip platform: HDMI-CEC on the HDMI transmitter. While CEC is
 * enabled the platform calls the CEC callback on its own thread after every
 * completed transmission (poll or message) and for every received message;
 * the caller then reads the status and fetches what was received. The cable
 * callbacks of CEC live in the HDMI output settings (bdvd_hdmi.h). */
#ifndef METANAV_DECODER_BDVD_CEC_H
#define METANAV_DECODER_BDVD_CEC_H

#include "decoder/bdvd.h"
#include "decoder/bdvd_hdmi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Transmit status of the transmission in progress. */
enum {
    bdvd_cec_xmit_acked = 0,   /* a device acknowledged it */
    bdvd_cec_xmit_pending = 5, /* not finished yet */
    bdvd_cec_xmit_nacked = 28  /* nobody acknowledged it */
};

typedef struct bdvd_cec_status {
    u32 xmit_status; /* above; any other value: the transmission failed */
    u32 recv_status; /* 0 when a received message waits to be fetched */
} bdvd_cec_status;

#define BDVD_CEC_MAX_FRAME 15u    /* opcode and 14 operands */
#define BDVD_CEC_UNREGISTERED 15u /* logical address 15: unregistered, or broadcast as destination */

bdvd_result bdvd_output_hdmi_enable_cec(bdvd_output_hdmi* hdmi, bdvd_hdmi_callback_fn callback,
                                        void* context);
bdvd_result bdvd_output_hdmi_disable_cec(bdvd_output_hdmi* hdmi);
bdvd_result bdvd_output_hdmi_set_cec_addr(bdvd_output_hdmi* hdmi, u8 logical_address);
/* Starts a polling message to a logical address; the outcome arrives through
 * the callback and the transmit status. */
bdvd_result bdvd_output_hdmi_test_cec_addr(bdvd_output_hdmi* hdmi, u8 logical_address);
/* buffer: opcode then operands, length bytes (0: a polling message). */
bdvd_result bdvd_output_hdmi_xmit_cec_message(bdvd_output_hdmi* hdmi, u8 destination, const u8* buffer,
                                              u32 length);
/* length: in, the buffer's size; out, the bytes fetched (0 for a poll). */
bdvd_result bdvd_output_hdmi_recv_cec_message(bdvd_output_hdmi* hdmi, u8* destination, u8* initiator,
                                              u8* buffer, u32* length);
/* Reading the status also clears a pending one. */
bdvd_result bdvd_output_hdmi_get_cec_status(bdvd_output_hdmi* hdmi, bdvd_cec_status* status);

#ifdef __cplusplus
}
#endif

#endif
