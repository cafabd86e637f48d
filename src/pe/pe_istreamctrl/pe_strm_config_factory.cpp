// The consumer class of each stream type; tests put makers of their own in
// its place.
#include <array>

#include "pe/pe_consumer_asf/cPEConsumer_ASF.h"
#include "pe/pe_consumer_bdav/cPEConsumer_BDAV.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pe/pe_consumer_cdda/cPEConsumer_CDDA.h"
#include "pe/pe_consumer_divx/cPEConsumer_DIVX.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "pe/pe_consumer_vcd/cPEConsumer_VCD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "pe/pe_istreamctrl/pe_consumer_factory.h"
#include "util/maker_table.h"

namespace {

// Indexed by stream type; types 3, 7 (reuses the main consumer), 8 and 9
// have no class.
constexpr std::array<PEConsumerMaker, PE_ISTREAMCTRL_STREAM_TYPE_NONE> kBuiltIn = {
    peMakeConsumerVCD,
    peMakeConsumerVCD,
    peMakeConsumerCDDA,
    nullptr,
    peMakeConsumerBDROM,
    peMakeConsumerDVD,
    peMakeConsumerVRM,
    nullptr,
    nullptr,
    nullptr,
    peMakeConsumerRepackagedMedia,
    peMakeConsumerRepackagedMedia,
    peMakeConsumerRepackagedMedia,
    peMakeConsumerRepackagedMedia,
    peMakeConsumerDIVX,
    peMakeConsumerASF,
    peMakeConsumerASF,
    peMakeConsumerBDAV,
};

// Read by the configuration on any task, written by tests.
constinit MakerTable<PEConsumerMaker, PE_ISTREAMCTRL_STREAM_TYPE_NONE> gMakers{kBuiltIn};

bool HasClass(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    return type >= 0 && type < PE_ISTREAMCTRL_STREAM_TYPE_NONE && kBuiltIn[static_cast<std::size_t>(type)];
}

}  // namespace

PEConsumerMaker peiStrmConsumerMakerFor(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    return HasClass(type) ? gMakers.At(static_cast<std::size_t>(type)) : nullptr;
}

PEConsumerMaker peiStrmSetConsumerMaker(_tagPE_ISTREAMCTRL_STREAM_TYPE type, PEConsumerMaker maker) {
    if (!HasClass(type) || !maker) return nullptr;
    return gMakers.Exchange(static_cast<std::size_t>(type), maker);
}
