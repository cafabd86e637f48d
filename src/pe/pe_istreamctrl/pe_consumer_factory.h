// The choice of consumer class by stream type. Each stream type that has
// consumers has one maker; a class that is not built yet has a maker that
// logs so and yields null, which the factory treats as a failed allocation.
// Tests stand in for a class through the same table.
#pragma once

#include "pe/pe_consumer/pe_types.h"

class cPEConsumer;

// Builds a consumer of the class for the stream type and input, with the base
// defaults and the class's own start values; null when it cannot.
using PEConsumerMaker = cPEConsumer* (*)(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);

// The maker for a stream type; null for the types without consumers (3, 7,
// 8, 9, 18 and above; type 7 reuses the existing main consumer).
PEConsumerMaker peiStrmConsumerMakerFor(_tagPE_ISTREAMCTRL_STREAM_TYPE type);
// Replaces the maker of a stream type and returns the previous one (tests
// restore it). Types without consumers cannot be given one, and a null maker
// is ignored (null returned, nothing changed).
PEConsumerMaker peiStrmSetConsumerMaker(_tagPE_ISTREAMCTRL_STREAM_TYPE type, PEConsumerMaker maker);
