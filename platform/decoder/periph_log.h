// The log line of the stand-in's HDMI, CEC, audio, power, VBI and crypto
// areas: "app <time> bdvd: <message>". It reads the OS clock, which is a
// scheduling point of the OS layer: never call it with a lock held.
#pragma once

namespace standin {

void PeriphLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace standin
