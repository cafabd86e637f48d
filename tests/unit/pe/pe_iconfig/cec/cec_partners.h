// Test doubles for the CEC task's partners (address acquisition, transmission
// and received messages) and a timer-creation fault. This binary interposes
// them (its definitions take precedence over the engine library's). While
// doubles are switched on (UseDoubles), the task's own handling is tested
// apart from theirs: each double records its call and does nothing else,
// except that peiConfigCECSetPhysAddr stores the armed physical address and
// answers 0 when one is armed (else PE_FAILURE, as for a TV without an
// address). Otherwise (the default, and after Reset) each forwards to the
// engine's own function, which the addressing and transmission tests test.
#pragma once

#include <string>
#include <vector>

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

struct tagICONFIGUREHANDLE;

namespace cec_partners {

// Clears the record, disarms everything and switches the doubles off.
void Reset();
// The partners are doubles until the next Reset.
void UseDoubles();

// The next peiConfigCECSetPhysAddr calls store A.B.C.D and answer 0.
void ArmPhysAddr(u8 a, u8 b, u8 c, u8 d);
void DisarmPhysAddr();

// The next OS_TimerCreateParam made by the engine library fails.
void FailNextEngineTimerCreate();

// Platform faults, for calls made on the CEC task only (the display side
// reads the capabilities too), until Reset:
// - bdvd_output_hdmi_get_capabilities answers `result` with the physical
//   address text `physical` (copied whole, up to 8 bytes, no zero added);
void OverrideCapabilities(u32 result, const std::string& physical);
// - bdvd_output_hdmi_recv_cec_message fetches the frame but reports `length`
//   bytes for the next `count` frames.
void MisreportReceivedLength(u32 length, u32 count = 1);
// - bdvd_output_hdmi_get_cec_status reports transmit status `status` in
//   place of the next `count` finished transmissions' (a status other than 5).
void ReportXmitStatus(u32 status, u32 count = 1);

// The partner calls in the order they were made, as "SetPhysAddr",
// "ScheduleAcqAddrRetry(1)", "AcquireLogAddr", "HandleCECMessage",
// "TransmitReady", "TransmitTimeoutProc", with the host events the test's callback records
// ("event 0") interleaved when the test adds them through Note.
std::vector<std::string> Calls();
void Note(const std::string& entry);
u32 Count(const std::string& entry);

// A host event callback whose context is the configuration handle. It notes
// "event <n>", followed by " message" when it got one, " locked" when the
// CEC mutex was held, " off-task" when it did not run on the CEC task.
void HostCallback(void* context, _tagCEC_EVENT_TYPE event, _tagCEC_MESSAGE* message);

}  // namespace cec_partners
