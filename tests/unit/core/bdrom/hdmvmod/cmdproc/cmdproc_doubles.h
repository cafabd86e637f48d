// Test doubles of the command processor's surroundings, defined in this test
// binary in place of the engine's own: the playback-control calls that
// programs make are recorded (as "PlayPLPlayItem 1 0", with " unlocked"
// added when the playback-control semaphore was not held) and answered with
// a result the test chooses; every navigation-command handler is recorded by
// name on its way to the real one; the loop's pauses and the random seeds
// are noted. The
// register file and the semaphore stay the real ones.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace cmdproc_test {

std::vector<std::string> PlayCalls();
// The handlers reached, in order ("NavCmdGoto", ...).
std::vector<std::string> HandlerCalls();
// The seeds given to the processor's random generator, in order.
std::vector<u32> Seeds();
// Pauses of kCmdProcPaceMsec made on the calling thread since the last Clear.
u32 Pauses();
// Forgets the records and the chosen answers; pauses count on this thread.
void Clear();
// The answer of one playback-control call by its short name ("Stop",
// "Resume", ...), until the next Clear; 0 otherwise.
void Answer(const std::string& call, int result);

}  // namespace cmdproc_test
