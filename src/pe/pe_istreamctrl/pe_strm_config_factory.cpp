// The consumer class of each stream type. No per-format class is built yet:
// each maker logs so and yields null, which the factory reports like a failed
// allocation.
#include <array>

#include "pe/pe_istreamctrl/pe_consumer_factory.h"
#include "util/not_built.h"

namespace {

template <const char* kName>
cPEConsumer* NotBuiltMaker(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return NotBuiltYet<cPEConsumer*>(kName, nullptr);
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
    NotBuiltMaker<kVCD>,
    NotBuiltMaker<kVCD>,
    NotBuiltMaker<kCDDA>,
    nullptr,
    NotBuiltMaker<kBDROM>,
    NotBuiltMaker<kDVD>,
    NotBuiltMaker<kVRM>,
    nullptr,
    nullptr,
    nullptr,
    NotBuiltMaker<kRepackaged>,
    NotBuiltMaker<kRepackaged>,
    NotBuiltMaker<kRepackaged>,
    NotBuiltMaker<kRepackaged>,
    NotBuiltMaker<kDIVX>,
    NotBuiltMaker<kASF>,
    NotBuiltMaker<kASF>,
    NotBuiltMaker<kBDAV>,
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
