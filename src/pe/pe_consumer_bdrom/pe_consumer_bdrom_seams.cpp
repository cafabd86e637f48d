// The parts of the BD-ROM consumer that are not built yet: each logs
// "<name>: not built yet"; the lifecycle operations then do what the base
// does, the stream operations answer "not supported".
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "util/not_built.h"

namespace {

constexpr u32 kNotSupported = 0x80000002;

}  // namespace


