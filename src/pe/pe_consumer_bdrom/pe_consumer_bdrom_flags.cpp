/*
 * Defines the consumer family's shared atomic flags, each starting out cleared.
 */
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"

std::atomic<u32> fTBSS{0};
std::atomic<bool> fSyncSSOn{false};
std::atomic<bool> fSyncSSPreclip{false};
std::atomic<bool> fSyncSSPostclip{false};
