// The parts of the BD-ROM consumer that are not built yet: each logs
// "<name>: not built yet"; the lifecycle operations then do what the base
// does, the stream operations answer "not supported".
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "util/not_built.h"

namespace {

constexpr u32 kNotSupported = 0x80000002;

}  // namespace

u32 cPEConsumer_BDROM::EventSort_DecodeDone(int kind, unsigned index, unsigned value) {
    NotBuiltYet("cPEConsumer_BDROM::EventSort_DecodeDone", 0u);
    return cPEConsumer::EventSort_DecodeDone(kind, index, value);
}
u32 cPEConsumer_BDROM::processInfo(cPEStreamMessage* message) {
    NotBuiltYet("cPEConsumer_BDROM::processInfo", 0u);
    return cPEConsumer::processInfo(message);
}
u32 cPEConsumer_BDROM::ProcessBegOfStream(void* context) {
    NotBuiltYet("cPEConsumer_BDROM::ProcessBegOfStream", 0u);
    return cPEConsumer::ProcessBegOfStream(context);
}
u32 cPEConsumer_BDROM::ProcessEndOfStream(void* context) {
    NotBuiltYet("cPEConsumer_BDROM::ProcessEndOfStream", 0u);
    return cPEConsumer::ProcessEndOfStream(context);
}
void cPEConsumer_BDROM::syncSS(std::atomic<bool>&) { NotBuiltYet("cPEConsumer_BDROM::syncSS", 0); }
