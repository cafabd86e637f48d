// The consumer class of each stream type. No per-format class is built yet:
// each maker logs so and yields null, which the factory reports like a failed
// allocation.
#include <array>

#include "pe/pe_istreamctrl/pe_consumer_factory.h"
#include "util/log.h"

namespace {

template <const char* kName>
cPEConsumer* NotBuiltYet(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    AppLog("%s: not built yet", kName);
    return nullptr;
}

constexpr char kVCD[] = "cPEConsumer_VCD";
constexpr char kCDDA[] = "cPEConsumer_CDDA";
constexpr char kBDROM[] = "cPEConsumer_BDROM";
constexpr char kDVD[] = "cPEConsumer_DVD";
constexpr char kVRM[] = "cPEConsumer_VRM";
constexpr char kRepackaged[] = "cPEConsumer_REPACKAGED_MEDIA";
constexpr char kDIVX[] = "cPEConsumer_DIVX";
constexpr char kASF[] = "cPEConsumer_ASF";
constexpr char kBDAV[] = "cPEConsumer_BDAV";

// Indexed by stream type; types 3, 7 (reuses the main consumer), 8 and 9
// have no class.
std::array<PEConsumerMaker, PE_ISTREAMCTRL_STREAM_TYPE_NONE> g_makers = {
    NotBuiltYet<kVCD>,
    NotBuiltYet<kVCD>,
    NotBuiltYet<kCDDA>,
    nullptr,
    NotBuiltYet<kBDROM>,
    NotBuiltYet<kDVD>,
    NotBuiltYet<kVRM>,
    nullptr,
    nullptr,
    nullptr,
    NotBuiltYet<kRepackaged>,
    NotBuiltYet<kRepackaged>,
    NotBuiltYet<kRepackaged>,
    NotBuiltYet<kRepackaged>,
    NotBuiltYet<kDIVX>,
    NotBuiltYet<kASF>,
    NotBuiltYet<kASF>,
    NotBuiltYet<kBDAV>,
};

bool InTable(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    return type >= 0 && type < PE_ISTREAMCTRL_STREAM_TYPE_NONE;
}

}  // namespace

PEConsumerMaker peiStrmConsumerMakerFor(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    return InTable(type) ? g_makers[static_cast<std::size_t>(type)] : nullptr;
}

PEConsumerMaker peiStrmSetConsumerMaker(_tagPE_ISTREAMCTRL_STREAM_TYPE type, PEConsumerMaker maker) {
    if (!InTable(type)) return nullptr;
    PEConsumerMaker& slot = g_makers[static_cast<std::size_t>(type)];
    if (!slot || !maker) return nullptr;
    const PEConsumerMaker previous = slot;
    slot = maker;
    return previous;
}
