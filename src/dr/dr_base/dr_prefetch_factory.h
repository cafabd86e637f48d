// The choice of prefetcher by the class that DRIdentifyType derives from the
// disk type (bits 12 to 15 of the handle's state). Each class has one maker;
// a class whose prefetcher is not built yet has a maker that logs so and
// yields null, which DRAttachStream refuses like a class without prefetcher.
// Tests stand in for a class through the same table.
#pragma once

#include "dr/dr_base/dr_prefetch.h"

// Prefetcher classes (the T of the state word 0xT0N0).
inline constexpr u32 kPrefetchClassCDDA = 0x1;
inline constexpr u32 kPrefetchClassVCD = 0x2;
inline constexpr u32 kPrefetchClassDVD = 0x3;
inline constexpr u32 kPrefetchClassBDROM = 0x4;
inline constexpr u32 kPrefetchClassHDDVDStandard = 0x5;  // no prefetcher class
inline constexpr u32 kPrefetchClassHDDVDAdvanced = 0x6;  // no prefetcher class
inline constexpr u32 kPrefetchClassRepackagedMedia = 0x7;
inline constexpr u32 kPrefetchClassDIVX = 0x8;
inline constexpr u32 kPrefetchClassASF = 0x9;
inline constexpr u32 kPrefetchClassVRM = 0xA;
inline constexpr u32 kPrefetchClassBDAV = 0xC;
inline constexpr u32 kPrefetchClasses = 0x10;

// Builds a prefetcher with the base construction and the class's own start
// values; null when it cannot.
using DRPrefetchMaker = DRPrefetch* (*)();

// The maker of a class; null for the classes without a prefetcher (5, 6 and
// the unused ones).
DRPrefetchMaker DRPrefetchMakerFor(u32 prefetchClass);
// Replaces the maker of a class and returns the previous one (tests restore
// it). Classes without a prefetcher cannot be given one.
DRPrefetchMaker DRSetPrefetchMaker(u32 prefetchClass, DRPrefetchMaker maker);
