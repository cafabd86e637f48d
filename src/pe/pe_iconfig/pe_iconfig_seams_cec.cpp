// The CEC task's partners that a later piece of work builds: the address
// acquisition and the transmission and reception of messages. Each says so
// in the log and fails; CEC then stays inactive after a cable-in (no
// physical address is ever stored).
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/pe_iconfig_cec.h"
#include "util/not_built.h"

namespace {
void NotBuiltYetVoid(const char* name) { (void)NotBuiltYet(name, 0); }
}  // namespace

extern "C" {

u32 peiConfigCECSetPhysAddr(tagICONFIGUREHANDLE*) { return NotBuiltYet(__func__, PE_FAILURE); }
void peiConfigCECScheduleAcqAddrRetry(tagICONFIGUREHANDLE*, u32) { NotBuiltYetVoid(__func__); }
void peiConfigCECAcqAddrTimerProc(void*) { NotBuiltYetVoid(__func__); }
void peiConfigCECAcquireLogAddr(tagICONFIGUREHANDLE*) { NotBuiltYetVoid(__func__); }
u32 PEiConfigureGetCECAddresses(void*, u32*, u8*) { return NotBuiltYet(__func__, PE_INVALID_STATE); }

u32 PEiConfigureTransmitCECMessage(void*, _tagCEC_MESSAGE*) {
    return NotBuiltYet(__func__, PE_INVALID_STATE);
}
void peiConfigCECTransmitReady(tagICONFIGUREHANDLE*) { NotBuiltYetVoid(__func__); }
void peiConfigHandleCECMessage(tagICONFIGUREHANDLE*) { NotBuiltYetVoid(__func__); }
void peiConfigCECScheduleXmitRetry(tagICONFIGUREHANDLE*) { NotBuiltYetVoid(__func__); }
void peiConfigCECXmitRetryTimerProc(void*) { NotBuiltYetVoid(__func__); }
void peiConfigCECTransmitTimeoutProc(void*) { NotBuiltYetVoid(__func__); }

}  // extern "C"
